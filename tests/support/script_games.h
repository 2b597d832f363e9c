// Two games for the script and dialogue converters, for tests and
// benchmarks: a BG1-like Source and a Target that is BG2-like or IWD2-like
// (SUBRACE and the longer object layout). Their identifier files differ
// where the converter has work to do:
//
//   - triggers: Dead and CreateItem have other numbers in the Target;
//     Acquired and the action Dance exist only in the Source; Clicked and
//     the action Shout take a string in the Target where the Source takes
//     an object and an integer; Kit and the
//     action SetMoraleAI are named by no parameter rule;
//   - objects: NearestEnemyOf 7 -> 17, LastSeenBy 9 -> 19; EA EVILCUTOFF
//     200 -> 201; ALIGN (Source) against ALIGNMNT (IWD2 Target) or ALIGN (BG2);
//   - spells: CLERIC_BLESS 1101 -> 1111; WIZARD_ONLY_BG1 2112 has no Target
//     symbol.
//
// Scripts are written as source text and compiled with the Source's files
// (`compiled_source`).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "convert/convert_context.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {

using IdsTexts = std::map<std::string, std::string>;

IdsTexts script_source_ids();
IdsTexts script_target_ids(bool iwd2);

// Adds every file as "NAME.IDS" of the game's archive data\Scripts.bif (so
// that SUBRACE makes the game one with subraces).
void add_ids_files(FixtureGame& game, const IdsTexts& files);

// Both games' identifier files and string tables (Source: "<NO TEXT>",
// "Hello", "Farewell", "Quest begun"; Target: "<NO TEXT>", "Target one",
// "Hello").
void describe_script_games(FixtureGame& source, FixtureGame& target, bool iwd2);

// The compiled text of script source read with the Source's files.
std::string compiled_source(std::string_view baf);

// A converter for the references scripts name that other converters own:
// accepts every name but "BAD", for which it fails.
void accept_all_but_bad(ConvertContext& ctx, const std::string& target_name,
                        const std::string& source_name);

}  // namespace vexmoor::testing
