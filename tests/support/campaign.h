// A connected campaign generated into a pair of fixture games, for the
// sample installation, the end-to-end runs and the campaign benchmark:
//
//   CampaignShape shape;                   // the small sample
//   add_bg1_campaign(source, shape);       // BG1-like Source
//   add_bg2_target_tables(target, shape);  // what the BG1-to-BG2 run reads
//
// The Source holds a saved game (BALDUR.GAM, with the joinable characters
// in its non-party table) and a world map (WORLDMAP.WMP) that reach every
// area; each area has its tileset (WED, TIS), minimap and bitmaps (day and
// night), an area script, actors, an info point leading to the next area,
// a spawn point, a container with items, a door, ambient sounds, an
// animation, a song entry, rest-interruption creatures and an automap note. Areas form
// a chain through their neighbour fields, so a walk reaches every one of
// them from the first whatever the map says. Creatures carry scripts,
// items, memorised spells and (one per area) a dialogue whose replies open
// a store; stores sell items and cure with spells. The tables the batch
// steps read (joinable characters, random treasure) name the same
// resources, and SPELL.IDS lists every spell.
//
// The BG2-like Source of `add_bg2_campaign` has the same shape with BG2's
// saved-game signature and identifier files; `add_iwd2_target_tables`
// gives an IWD2-like Target everything its creature and script converters
// read, and `premade_character` the joinable characters' templates.
//
// Names follow the index: area i is AR(2700 + step * i) (AR2700 first, the
// archive the start-up check looks for), creature j CR00000j, item IT000j
// (six characters, as the random-treasure tables' counted entries need),
// dialogue DL0000j, store ST000j; spawn points name SPnnnnnn, which the
// area converter turns into RDnnnnnn, the creatures that exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/fixture_game.h"

namespace vexmoor::testing {

struct CampaignShape {
  int areas = 4;
  int creatures_per_area = 3;
  int items = 8;
  int stores = 2;
  int scripts = 3;  // creature scripts shared between the creatures
  int spells_per_school = 2;
  // Source strings besides the ones the resources name.
  int extra_strings = 20;
};

// About the size of BG1: 20 000 index entries, 60 000 strings, thousands
// of areas, creatures and items.
CampaignShape bg1_sized_campaign();

enum class CampaignGame { Bg1, Bg2 };

// Names of the generated resources.
std::string campaign_area(const CampaignShape& shape, int index);
std::string campaign_creature(int index);
std::string campaign_item(int index);
std::string campaign_store(int index);
std::string campaign_dialogue(int index);
// The joinable characters: their creatures and dialogues keep these names.
const std::vector<std::string>& campaign_joinable_characters(CampaignGame game);

// The creature of a joinable character: its override script is NAME, its
// death variable NAME_DEAD, its dialogue NAME + "J", its portraits NAME
// + "S" and + "L" (NAME cut to seven characters); the name strref is also
// its battle cry.
Bytes joinable_character(const std::string& name, int32_t name_strref, const std::string& item);

// Writes the campaign into the Source, after the strings the caller added
// (strref 0 among them). Returns the number of strings the
// Source table holds afterwards.
size_t add_bg1_campaign(FixtureGame& source, const CampaignShape& shape);
size_t add_bg2_campaign(FixtureGame& source, const CampaignShape& shape);

// The Target files a BG1-to-BG2 run reads: identifier files (the script
// symbols it writes; SPELL knows the last spell of each school, so the
// others are converted), XPBONUS.
void add_bg2_target_tables(FixtureGame& target, const CampaignShape& shape);
// The Target files a BG2-to-IWD2 run reads: identifier files, the spell
// tables, LISTSPLL and the CHARBASE template.
void add_iwd2_target_tables(FixtureGame& target, const CampaignShape& shape);

// The rule file of the random draws the IWD2 creature conversion makes
// (memorised spells, weapons, colours) and of the joinable characters'
// joining dialogues.
std::string iwd2_creature_rules(const CampaignShape& shape);

// The prepared IWD2 creature (CRE V2.2) of a joinable character, as the
// premade-character folder holds it.
Bytes premade_character();

}  // namespace vexmoor::testing
