// Reading script source (BAF) into the script model.
//
// Blocks are IF triggers THEN RESPONSE #weight actions END; calls are checked
// against the signatures of the game's TRIGGER and ACTION identifier files,
// and each written argument becomes the typed value its parameter asks for
// (symbols become identifier numbers, brackets become specifiers or points,
// nested calls become OBJECT functions). Mistakes whose meaning is clear
// (too few or too many arguments, a bare word for a string, an unknown
// symbol for a number) are reported and repaired; the others end the read.
//
// The parser is recursive descent over a one-token lookahead; nesting of
// calls and ActionOverride is bounded (kMaxBafNesting).
#pragma once

#include <string_view>
#include <vector>

#include "common/parse_context.h"
#include "scripts/script.h"
#include "scripts/script_game.h"

namespace vexmoor {

inline constexpr int kMaxBafNesting = 64;

// The caller pushes the parse context that names the text in reports.
Script parse_baf_script(ScriptGame& game, ParseStack& parse, std::string_view text);
std::vector<Trigger> parse_baf_triggers(ScriptGame& game, ParseStack& parse, std::string_view text);
std::vector<Action> parse_baf_actions(ScriptGame& game, ParseStack& parse, std::string_view text);

}  // namespace vexmoor
