/*
 * Generates a synthetic game of a chosen size, as Source for conversion tests, along with the
 * tables and rules a Target needs for it. Resource names are computed from an index and the
 * CampaignShape, so one resource can refer to another before that one is written. CampaignWriter
 * goes through the resource kinds, adding strings and files to a FixtureGame as it goes. The
 * Target functions work out the same spell names again, so they must be given the shape the Source
 * was built with.
 */
#include "support/campaign.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "common/format.h"
#include "dialogue/dialogue.h"
#include "scripts/baf_parser.h"
#include "scripts/bcs.h"
#include "scripts/fake_script_game.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/item_fixture.h"
#include "support/script_games.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

// Areas are spread over several archives by area_archive, which starts from these first two names;
// the other kinds each keep to one archive.
constexpr const char* kAreaArchive = "data\\Areas.bif";
constexpr const char* kFirstAreaArchive = "data\\AREA2700.bif";
constexpr const char* kCreatureArchive = "data\\Creature.bif";
constexpr const char* kItemArchive = "data\\Items.bif";
constexpr const char* kScriptArchive = "data\\Scripts.bif";
constexpr const char* kDialogueArchive = "data\\Dialog.bif";
constexpr const char* kDefaultArchive = "data\\Default.bif";
constexpr const char* kSoundArchive = "data\\Sound.bif";

// Carried-over resources every area or item shares.
constexpr const char* kAmbientSounds[] = {"AMBWIND1", "AMBBIRD1"};
constexpr const char* kDoorSounds[] = {"DOOROPEN", "DOORCLOS"};
constexpr const char* kAreaAnimation = "ANIFIRE";
// Indexed by the item kind of write_items: 0 weapon, 1 potion, 2 scroll.
constexpr const char* kItemIcons[] = {"ISWORD", "IPOTION", "ISCROLL"};
constexpr const char* kSpellIcon = "ISPELL";

// Format fields the generator fills besides what the fixture builders name.
constexpr size_t kInfoPointSize = 196, kContainerSize = 192, kAreaItemSize = 20;
constexpr size_t kDoorSize = 200, kAnimationSize = 76, kNoteSize = 52;
constexpr size_t kStoreDrinkSize = 20, kStoreCureSize = 12;

// The actions and triggers the campaign's scripts and dialogues use, in
// both games (StartStore opens the shops; the rest come from the script
// fixtures).
constexpr const char* kOpcodes = "IDS V1.0\n0 Bonus_to_AC\n12 Damage\n17 Healing\n";
// Added to the ACTION list of the Source and of both Targets, so StartStore has number 150 on
// either side. The line break at the end keeps the list open for further lines.
constexpr const char* kStoreAction = "150 StartStore(S:Store*,O:Target*)\n";

// Keeps area numbers at four digits. In steps of 100 from 2700, 70 areas end at 9600, while the
// 74th would be 10000; larger campaigns count by 1, so 1100 areas run from 2700 to 3799.
int area_step(const CampaignShape& shape) { return shape.areas <= 70 ? 100 : 1; }

// Pads with zeros but never cuts. numbered("CR", 6, 12) gives CR000012, which fills the eight
// bytes of a resource name; a number with more digits makes a longer name, which Record::resref
// rejects by throwing.
std::string numbered(const char* prefix, int width, int number) {
  return format("%s%0*d", prefix, width, number);
}

// The two lists run in parallel: entry i of both is the same spell, with the priest spells first
// and the wizard spells after them.
struct CampaignNames {
  CampaignGame game;
  std::vector<std::string> spells;                     // the Source's spell resources
  std::vector<std::pair<int, std::string>> spell_ids;  // number, symbol
};

// Spells: priest spells 1L01.. and wizard spells 2L01.. of levels 1 to 3.
CampaignNames campaign_names(CampaignGame game, const CampaignShape& shape) {
  CampaignNames names{game, {}, {}};
  for (int school = 1; school <= 2; ++school) {
    for (int n = 0; n < shape.spells_per_school; ++n) {
      // Levels take turns while the index rises every third spell. For wizard spell n = 4 this
      // gives level 2, index 2, number 2202, symbol WIZARD_SPELL_2202 and resource SPWI202. The
      // index keeps to two digits for up to 297 spells per school.
      int level = 1 + n % 3, index = 1 + n / 3;
      int number = school * 1000 + level * 100 + index;
      std::string symbol = format("%s_SPELL_%d", school == 1 ? "CLERIC" : "WIZARD", number);
      names.spell_ids.emplace_back(number, symbol);
      names.spells.push_back(format("%s%d%02d", school == 1 ? "SPPR" : "SPWI", level, index));
    }
  }
  return names;
}

std::string spell_ids_text(const CampaignNames& names) {
  std::string text = "IDS V1.0\n";
  for (const auto& [number, symbol] : names.spell_ids)
    text += format("%d %s\n", number, symbol.c_str());
  return text;
}

// A BG2 Source starts from the same lists as the BG2 Target. ACTION is extended, but SPELL is
// replaced outright, so that it holds just the campaign's own spells.
IdsTexts source_ids(const CampaignNames& names) {
  IdsTexts ids = names.game == CampaignGame::Bg1 ? script_source_ids() : script_target_ids(false);
  ids["ACTION"] += kStoreAction;
  ids["SPELL"] = spell_ids_text(names);
  return ids;
}

// Compiled script text read with the Source's identifier files.
std::string compiled(const IdsTexts& ids, bool iwd2_objects, const std::string& baf) {
  CapturedCommon c;
  // The same iwd2_objects value goes to the game that reads the script and to print_bcs, so both
  // work with one form of objects.
  FakeScriptGame game(c.common.out, c.common.parse, iwd2_objects,
                      std::map<std::string, std::string>(ids.begin(), ids.end()));
  // Names the text for the parser's error reports. It is declared after `c`, whose parse context
  // it uses, and so is destroyed before it.
  FileContextGuard context(c.common.parse, "CAMPAIGN.BAF");
  return print_bcs(iwd2_objects, parse_baf_script(game, c.common.parse, baf));
}

// Creatures share scripts in turn: with 400 scripts, creature 401 runs CRSCR001. A shape without
// scripts still yields CRSCR000, which write_scripts writes in that case too. Three digits bring
// the name to eight characters, enough for 1000 scripts.
std::string creature_script(const CampaignShape& shape, int index) {
  return format("CRSCR%03d", index % std::max(1, shape.scripts));
}

// About four areas share one spawn creature. Ten areas have 10 / 4 + 1 = 3 of them, so area 7 gets
// RDSP0001. write_spawn_creatures repeats this count and has to change along with it.
std::string spawn_creature(const CampaignShape& shape, int area) {
  return numbered("RDSP", 4, area % std::max(1, shape.areas / 4 + 1));
}

// The area script marks the visit and gives the party an item.
std::string area_script(const std::string& area, const std::string& item) {
  std::string text = "IF\n  Global(\"Visited\",\"AREA\",0)\nTHEN\n  RESPONSE #100\n";
  text += "    SetGlobal(\"Visited\",\"AREA\",1)\n    CreateItem(\"ITEM\",1,0,0)\nEND\n";
  // Each call replaces the first placeholder still left, hence one call for each of the two. This
  // works because an area name, AR and digits, does not itself contain AREA; otherwise the second
  // call would hit the name just inserted.
  text.replace(text.find("AREA"), 4, area);
  text.replace(text.find("AREA"), 4, area);
  text.replace(text.find("ITEM"), 4, item);
  return text;
}

// The second block sets the local variable it tests, so it creates the item once and then stays
// off. Its two triggers, one of them negated, give the compiled script more than one form of
// condition.
std::string fighting_script(const std::string& item) {
  std::string text = "IF\n  See([ENEMY])\nTHEN\n  RESPONSE #100\n";
  text += "    Attack(NearestEnemyOf(Myself))\nEND\n";
  text += "IF\n  HPGT(Myself,10)\n  !Global(\"Armed\",\"LOCALS\",1)\nTHEN\n  RESPONSE #100\n";
  text += "    CreateItem(\"ITEM\",1,0,0)\n    SetGlobal(\"Armed\",\"LOCALS\",1)\nEND\n";
  text.replace(text.find("ITEM"), 4, item);
  return text;
}

// Writes one campaign into a FixtureGame. It holds references to the game and the shape, so both
// must outlive it. write() is meant to run once per object, as a second run would add the same
// resources again.
class CampaignWriter {
 public:
  CampaignWriter(FixtureGame& source, const CampaignShape& shape, CampaignGame game)
      : source_(source),
        shape_(shape),
        names_(campaign_names(game, shape)),
        ids_(source_ids(names_)) {}

  // The order of the steps settles which reference each string gets. The result is one past the
  // reference of the string added last, so a new step that adds strings belongs above the return.
  size_t write() {
    add_ids_files(source_, ids_);
    write_shared_resources();
    write_spells();
    write_items();
    write_stores();
    write_scripts();
    for (int i = 0; i < shape_.areas; ++i) write_area(i);
    write_spawn_creatures();
    write_joinable_characters();
    write_saved_game();
    write_world_map();
    write_tables();
    // These strings belong to no resource; they are there to make the string table larger.
    for (int i = 0; i < shape_.extra_strings; ++i)
      string("Sword Coast string " + std::to_string(i));
    return static_cast<size_t>(source_.add_string("The last string.")) + 1;
  }

 private:
  bool bg1() const { return names_.game == CampaignGame::Bg1; }
  // A new Source string.
  int32_t string(const std::string& text) { return source_.add_string(text); }

  // Just the leading signature of these files follows the format; the rest is pattern bytes. They
  // serve as resources to be found and copied, not to be decoded.
  void write_shared_resources() {
    for (const char* sound : kAmbientSounds)
      source_.add_biff_file(kSoundArchive, sound, "WAV", "RIFF" + pattern_bytes(96, 1));
    for (const char* sound : kDoorSounds)
      source_.add_biff_file(kSoundArchive, sound, "WAV", "RIFF" + pattern_bytes(64, 2));
    source_.add_biff_file(kDefaultArchive, kAreaAnimation, "BAM",
                          "BAM V1  " + pattern_bytes(64, 3));
    for (const char* icon : kItemIcons)
      source_.add_biff_file(kDefaultArchive, icon, "BAM", "BAM V1  " + pattern_bytes(48, 4));
    source_.add_biff_file(kDefaultArchive, kSpellIcon, "BAM", "BAM V1  " + pattern_bytes(48, 5));
    // write_world_map refers to this picture and to MAPICONS by name. The world map itself is also
    // called WORLDMAP and differs from the picture in its type alone.
    source_.add_biff_file(kDefaultArchive, "WORLDMAP", "MOS", "MOS V1  " + pattern_bytes(128, 6));
    source_.add_biff_file(kDefaultArchive, "MAPICONS", "BAM", "BAM V1  " + pattern_bytes(64, 7));
  }

  // Spells as a game holds them: the name, the school's type and the level
  // (both in the name: SPPR1.., SPWI2..), and one ability cast on a
  // creature that heals (priest) or harms (wizard).
  void write_spells() {
    for (size_t i = 0; i < names_.spells.size(); ++i) {
      const std::string& name = names_.spells[i];
      const bool priest = name.starts_with("SPPR");
      FixtureSpell spell;
      spell.unidentified_name = string("Spell " + name);
      spell.description = string("The description of spell " + name + ".");
      spell.type = priest ? 2 : 1;
      // The fifth character is the level digit: '2' in SPWI202.
      spell.level = static_cast<uint32_t>(name[4] - '0');
      spell.icon = kSpellIcon;
      FixtureSpellAbility cast;
      cast.use_icon = kSpellIcon;
      cast.type = 1;
      cast.location = 2;
      cast.target = 1;
      cast.range = 30;
      cast.minimum_level = 1;
      cast.casting_time = static_cast<uint16_t>(spell.level);
      FixtureEffect effect;
      effect.opcode = priest ? 17 : 12;  // Healing, Damage
      effect.target = 2;
      effect.timing_mode = 1;
      // The level is the number of dice, so a priest spell of level 3 heals 3d8 and a wizard spell
      // of level 3 does 3d4 damage.
      effect.dice_count = spell.level;
      effect.dice_sides = priest ? 8 : 4;
      cast.effects.push_back(effect);
      spell.abilities.push_back(cast);
      source_.add_biff_file(kDefaultArchive, name, "SPL", spell.bytes());
    }
  }

  // Weapons, potions and scrolls in turn.
  void write_items() {
    for (int i = 0; i < shape_.items; ++i) {
      FixtureItem item;
      int kind = i % 3;
      // These three categories are the ones add_iwd2_target_tables names in TARGCAT.IDS and
      // TARGNAME.IDS: 20 long sword, 9 potion, 11 scroll. A new kind needs a line there as well.
      item.category = kind == 0 ? 20 : kind == 1 ? 9 : 11;
      item.icon = kItemIcons[kind];
      item.unidentified_name = string("Item " + campaign_item(i));
      item.identified_name = string("Item " + campaign_item(i) + " (identified)");
      item.identified_description = string("What " + campaign_item(i) + " does.");
      // A price that rises with the index gives each item a different one, so mixed-up items show.
      item.price = 10 + static_cast<uint32_t>(i);
      FixtureAbility ability;
      ability.type = kind == 0 ? 1 : 3;
      ability.use_icon = kItemIcons[kind];
      if (kind == 0) {
        ability.dice_count = 1;
        ability.dice_sides = 8;
      } else {
        // A potion heals the drinker; a scroll harms its target.
        FixtureEffect effect;
        effect.opcode = kind == 1 ? 17 : 12;  // Healing, Damage
        effect.target = kind == 1 ? 1 : 2;
        effect.timing_mode = 1;
        // A potion heals a fixed 10 points and rolls no dice; a scroll has no fixed amount and
        // rolls 2d6.
        effect.parameter1 = kind == 1 ? 10 : 0;
        effect.dice_count = kind == 1 ? 0 : 2;
        effect.dice_sides = kind == 1 ? 0 : 6;
        ability.effects.push_back(effect);
      }
      item.abilities.push_back(ability);
      source_.add_biff_file(kItemArchive, campaign_item(i), "ITM", item.bytes());
    }
  }

  // Wraps around, so callers can ask for item(i + 4) without checking the range: with 5 items,
  // item(7) is IT0002. The lower bound of 1 avoids a division by zero.
  std::string item(int index) const { return campaign_item(index % std::max(1, shape_.items)); }
  // Needs at least one spell per school, as an empty list would mean a remainder by zero. The
  // wizard spells come up once the index has passed all the priest spells.
  std::string spell(int index) const { return names_.spells[index % names_.spells.size()]; }

  void write_stores() {
    for (int i = 0; i < shape_.stores; ++i) {
      SectionedFile store = store_file(string("Store " + campaign_store(i)), "", "");
      // Neighbouring items with stock 0 and 5 give each store two different stock values. This
      // call and the two below fill the tables that store_file left empty.
      store.table(kStoreItems, {store_item(item(i), 0), store_item(item(i + 1), 5)});
      Record drink(kStoreDrinkSize);
      drink.i32(0x08, string("Ale of " + campaign_store(i)));
      store.table(kStoreDrinks, {drink});
      Record cure(kStoreCureSize);
      cure.resref(0x00, spell(i));
      store.table(kStoreCures, {cure});
      source_.add_biff_file(kDefaultArchive, campaign_store(i), "STO", store.bytes());
    }
  }

  void write_scripts() {
    // Runs at least once, because creature_script names CRSCR000 even for a shape without scripts.
    for (int i = 0; i < std::max(1, shape_.scripts); ++i)
      source_.add_biff_file(kScriptArchive, creature_script(shape_, i), "BCS",
                            compiled(ids_, !bg1(), fighting_script(item(i))));
  }

  // One talker per area: its dialogue greets, opens a store and ends.
  Bytes dialogue(int creature, int area) {
    Dialogue d;
    d.name = campaign_dialogue(creature);
    DialogueState greeting;
    greeting.text = StrRef{string("Welcome to " + campaign_area(shape_, area) + ".")};
    greeting.trigger = "Global(\"Met\",\"GLOBAL\",0)";
    DialogueTransition shop;
    shop.text = StrRef{string("Show me your wares.")};
    std::string action = "SetGlobal(\"Met\",\"GLOBAL\",1)";
    // Without stores there is nothing to open, and the remainder below would divide by zero, so
    // the action then just sets the variable.
    if (shape_.stores > 0)
      action += "\r\nStartStore(\"" + campaign_store(area % shape_.stores) + "\",Myself)";
    shop.action = action;
    // Leads to state 1 of this same dialogue, which is `again` in the list of states below;
    // reordering that list would break the link.
    shop.next = DialogueLink{d.name, 1};
    // With no `next` set, this transition ends the dialogue. Both states use it and so share one
    // "Farewell." string.
    DialogueTransition leave;
    leave.text = StrRef{string("Farewell.")};
    greeting.transitions = {shop, leave};
    DialogueState again;
    again.text = StrRef{string("Back again?")};
    again.transitions = {leave};
    d.states = {greeting, again};
    CapturedCommon c;
    return marshal_dlg(c.common, d);
  }

  Bytes creature(int index, bool talker) {
    BgCreature cre;
    cre.set_u32(0x08, static_cast<uint32_t>(string("Creature " + campaign_creature(index))));
    cre.set_u32(0x0C, static_cast<uint32_t>(string("CR " + std::to_string(index))));
    cre.set_u16(0x28, 0x6000);         // a human fighter's animation
    // Levels run from 1 to 5 and then start over.
    cre.set_u8(0x234, 1 + index % 5);  // level
    cre.set_u8(0x270, 255);            // enemy
    cre.set_u8(0x271, 1).set_u8(0x272, 1).set_u8(0x273, 2).set_u8(0x275, 1);
    cre.set_text(0x248, creature_script(shape_, index));
    cre.set_text(0x280, "cr" + std::to_string(index) + "_dead");
    // A talker gets its dialogue and a second write to 0x270, which replaces the enemy value set
    // above. This has to stay below that first write.
    if (talker) {
      cre.set_text(0x2CC, campaign_dialogue(index));
      cre.set_u8(0x270, 128);
    }
    cre.item(item(index), 9);
    cre.item(item(index + 1), 18);
    // Creatures with odd numbers memorize a spell and those with even numbers do not, so both
    // cases occur in one campaign.
    if (index % 2 == 1) cre.memorize(spell(index));
    return cre.bytes();
  }

  // An archive lists at most 63 tilesets (6 bits of the index's locator),
  // and an area has two: the areas after the first are spread over archives
  // of 31 areas each.
  static std::string area_archive(int i) {
    // The first area has an archive to itself. Areas 1 to 31 go to Areas.bif, 32 to 62 to
    // Areas001.bif, and area 1099 of the large campaign to Areas035.bif. 31 areas bring 62
    // tilesets, one below the limit.
    if (i == 0) return kFirstAreaArchive;
    int group = (i - 1) / 31;
    return group == 0 ? std::string(kAreaArchive) : format("data\\Areas%03d.bif", group);
  }

  // Writes an area together with what belongs to it alone: creatures, the talker's dialogue,
  // tileset, maps and script. The sections replace the empty ones bg1_area set up, for a BG2
  // campaign too.
  void write_area(int i) {
    const std::string name = campaign_area(shape_, i);
    const std::string archive = area_archive(i);
    SectionedFile area = bg1_area(name);
    // The areas form a chain with open ends: the last has no following area and the first no
    // preceding one, and those fields stay zero.
    if (i + 1 < shape_.areas) area.header().resref(0x18, campaign_area(shape_, i + 1));
    if (i > 0) area.header().resref(0x24, campaign_area(shape_, i - 1));
    area.header().resref(0x94, name);

    std::vector<Record> actors;
    for (int k = 0; k < shape_.creatures_per_area; ++k) {
      // Gives each creature a number of its own: with 4 per area, area 2 holds 8 to 11. The first
      // of them is the talker, and its dialogue DL000008 carries the same number.
      int index = i * shape_.creatures_per_area + k;
      bool talker = k == 0;
      source_.add_biff_file(kCreatureArchive, campaign_creature(index), "CRE",
                            creature(index, talker));
      if (talker)
        source_.add_biff_file(kDialogueArchive, campaign_dialogue(index), "DLG",
                              dialogue(index, i));
      actors.push_back(area_actor("Actor " + std::to_string(index), campaign_creature(index)));
    }
    area.table(kAreaActors, actors);

    Record info(kInfoPointSize);
    info.text(0x00, 32, "To the next area");
    // Unlike the header's neighbours, this link wraps from the last area to the first; a campaign
    // of one area points to itself.
    info.resref(0x38, campaign_area(shape_, (i + 1) % shape_.areas));
    info.i32(0x64, string("You see the way to the next area."));
    area.table(kAreaInfoPoints, {info});
    // The spawn point names SPnnnnnn; the conversion reads RDnnnnnn.
    area.table(kAreaSpawnPoints, {area_spawn_point({"SP" + spawn_creature(shape_, i).substr(2)})});
    Record container(kContainerSize);
    container.text(0x00, 32, "Chest");
    container.resref(0x78, item(i));
    area.table(kAreaContainers, {container});
    Record first(kAreaItemSize), second(kAreaItemSize);
    first.resref(0x00, item(i + 2));
    second.resref(0x00, item(i + 3));
    area.table(kAreaItems, {first, second});
    area.table(kAreaAmbientSounds, {area_ambient_sound(2, {kAmbientSounds[0], kAmbientSounds[1]})});
    Record door(kDoorSize);
    door.text(0x00, 32, "Door");
    door.resref(0x58, kDoorSounds[0]).resref(0x60, kDoorSounds[1]).resref(0x78, item(i + 4));
    door.i32(0x98, string("The door is locked.")).i32(0xB4, -1);
    area.table(kAreaDoors, {door});
    Record animation(kAnimationSize);
    animation.resref(0x28, kAreaAnimation);
    area.table(kAreaAnimations, {animation});
    area.single(kAreaSongs, area_songs(40, 50, 0));
    // The rest entry holds the creature's real resource name, such as RDSP0001, while the spawn
    // point above holds SPSP0001 for the same creature.
    area.single(kAreaRest, area_rest_entry({spawn_creature(shape_, i)}));
    Record note(kNoteSize);
    note.i32(0x04, string("A note about " + name + "."));
    area.table(kAreaNotes, {note});
    // bytes() takes the sections as they are now, so changes to the area have to come before this
    // line.
    source_.add_biff_file(archive, name, "ARE", area.bytes());

    source_.add_biff_file(archive, name, "WED", bg1_tileset(name, 2, 2, {0, 1, 0, 1}));
    source_.add_biff_tileset(archive, name, 4, 64);
    source_.add_biff_file(archive, name, "MOS", "MOS V1  " + pattern_bytes(64, 8));
    // The night versions of the minimap and the tiles.
    source_.add_biff_file(archive, name + "N", "MOS", "MOS V1  " + pattern_bytes(64, 10));
    // The second of the two tilesets that area_archive reckons with. A third one per area would
    // leave room for just 21 areas in an archive.
    source_.add_biff_tileset(archive, name + "N", 4, 64);
    for (const char* map : {"HT", "LM", "SR", "LN"})
      source_.add_biff_file(archive, name + map, "BMP", "BM" + pattern_bytes(64, 9));
    // The script bears the area's own name, which is what the header holds at 0x94.
    source_.add_biff_file(kScriptArchive, name, "BCS",
                          compiled(ids_, !bg1(), area_script(name, item(i))));
  }

  void write_spawn_creatures() {
    // The first bound is the divisor in spawn_creature, so each name an area can ask for gets its
    // creature. The second matters only for a campaign without areas, which then gets none.
    for (int i = 0; i < shape_.areas / 4 + 1 && i < shape_.areas; ++i) {
      BgCreature cre;
      std::string name = spawn_creature(shape_, i);
      cre.set_u32(0x08, static_cast<uint32_t>(string("Spawned " + name)));
      cre.set_u32(0x0C, static_cast<uint32_t>(string(name)));
      cre.set_u8(0x270, 255).set_u8(0x273, 2);
      cre.set_text(0x248, creature_script(shape_, i));
      cre.item(item(i), 9);
      source_.add_biff_file(kCreatureArchive, name, "CRE", cre.bytes());
    }
  }

  void write_joinable_characters() {
    // campaign_joinable_characters returns a reference to a static list, so the loop and the
    // comparison of addresses below look at the same strings. Returning a copy would break the
    // choice of the first character.
    for (const std::string& name : campaign_joinable_characters(names_.game)) {
      // The character's name is added as one string here, and joinable_character uses that
      // reference for both name fields and the battle cry.
      Bytes bytes = joinable_character(name, string(name), item(0));
      // Seven letters of the name and the size letter fit a resource name: JAHEIRAS, JAHEIRAL.
      // joinable_character cuts the name in the same way, so both places must agree.
      for (const char* size : {"S", "L"})
        source_.add_biff_file(kDefaultArchive, name.substr(0, 7) + size, "BMP",
                              "BM" + pattern_bytes(64, 12));
      // One character lives in the Source override, as a patched game has it.
      if (&name == &campaign_joinable_characters(names_.game).front())
        source_.add_override(name + ".CRE", bytes);
      else
        source_.add_biff_file(kCreatureArchive, name, "CRE", bytes);
      source_.add_biff_file(kScriptArchive, name, "BCS",
                            compiled(ids_, !bg1(), fighting_script(item(1))));
      // J is the joining dialogue, which the creature itself names, and P the one for a character
      // left waiting. PDIALOG lists both and INTERDIA the P one.
      for (const char* suffix : {"J", "P"}) {
        Dialogue d;
        d.name = name + suffix;
        DialogueState state;
        state.text = StrRef{string(name + (*suffix == 'J' ? " joins you." : " waits."))};
        // One blank transition gives the single state a way out of the dialogue.
        state.transitions.emplace_back();
        d.states = {state};
        CapturedCommon c;
        source_.add_biff_file(kDialogueArchive, d.name, "DLG", marshal_dlg(c.common, d));
      }
    }
  }

  void write_saved_game() {
    const std::string first = campaign_area(shape_, 0);
    SectionedFile game = saved_game_file(bg1() ? "GAMEV1.1" : "GAMEV2.0", first);
    std::vector<Record> npcs;
    // All joinable characters stand in the first area, which is also the saved game's current one.
    for (const std::string& name : campaign_joinable_characters(names_.game))
      npcs.push_back(game_npc(name, first));
    game.table(kGameNpcs, npcs);
    // BG2 saved games end with their familiar block; BG1's have none.
    if (!bg1()) game.single(kGameFamiliars, game_familiars());
    source_.add_biff_file(kDefaultArchive, "BALDUR", "GAM", game.bytes());
  }

  void write_world_map() {
    SectionedFile map = world_map_file("WORLDMAP", string("The Sword Coast"), "MAPICONS");
    std::vector<Record> areas;
    for (int i = 0; i < shape_.areas; ++i)
      areas.push_back(map_area(campaign_area(shape_, i), campaign_area(shape_, i)));
    map.table(kMapAreas, areas);
    // The single link has the campaign's last area as its encounter area, so the reference leads
    // to an area that was written.
    map.table(kMapLinks, {map_link({campaign_area(shape_, shape_.areas - 1)})});
    source_.add_biff_file(kDefaultArchive, "WORLDMAP", "WMP", map.bytes());
  }

  void write_tables() {
    const auto& joinable = campaign_joinable_characters(names_.game);
    std::string pdialog = "2DA V1.0\n***\n   POST_DIALOG_FILE JOIN_DIALOG_FILE\n";
    std::string interdia = "2DA V1.0\n***\n   FILE\n";
    std::string npclevel = "2DA V1.0\n****\n   2 3 4 5 6 7\n";
    for (const std::string& name : joinable) {
      // P comes before J because the heading above puts POST_DIALOG_FILE first; the cells are
      // matched to it by position.
      pdialog += name + " " + name + "P " + name + "J\n";
      interdia += name + " " + name + "P\n";
      // The six cells stand under levels 2 to 7, so the two `****` cells, which repeat the table's
      // default, fall on 3 and 4 and the others name the creature.
      npclevel += name + " " + name + " **** **** " + name + " " + name + " " + name + "\n";
    }
    source_.add_biff_file(kDefaultArchive, "PDIALOG", "2DA", pdialog);
    source_.add_biff_file(kDefaultArchive, "INTERDIA", "2DA", interdia);
    source_.add_biff_file(kDefaultArchive, "NPCLEVEL", "2DA", npclevel);
    // Random treasure: item names, counts and RND references, 19 columns.
    // The last column names another table where the step leaves such names
    // alone.
    auto row = [&](const std::string& name, int first, bool with_counts, const char* last) {
      std::string line = name;
      // With counts, cells 1, 5, 9, 13 and 17 get a "*2": in row RNDTRE02, which starts at item 5,
      // cell 1 reads IT0006*2. `last` takes the final cell, and an empty `last` leaves an item
      // there.
      for (int c = 0; c < 19; ++c) {
        if (c == 18 && *last)
          line += std::string(" ") + last;
        else if (with_counts && c % 4 == 1)
          line += " " + item(first + c) + "*2";
        else
          line += " " + item(first + c);
      }
      return line + "\n";
    };
    std::string header;
    // Headings 2 to 20 make 19 columns, as many as `row` writes cells; the two loops have to
    // change together.
    for (int c = 2; c <= 20; ++c) header += " " + std::to_string(c);
    auto table = [&](bool with_counts, const char* last) {
      return "2DA V1.0\n*\n " + header + "\n" + row("RNDTRE01", 0, with_counts, last) +
             row("RNDTRE02", 5, with_counts, last);
    };
    source_.add_biff_file(kDefaultArchive, "RNDTREAS", "2DA", table(false, "RNDTRE02"));
    source_.add_biff_file(kDefaultArchive, "RNDSCROL", "2DA", table(false, ""));
    source_.add_biff_file(kDefaultArchive, "RNDMAGIC", "2DA", table(true, "RNDMAG02"));
    source_.add_biff_file(kDefaultArchive, "RNDEQUIP", "2DA", table(true, "RNDMAG02"));
    if (!bg1()) {
      // Spawn groups of the areas' spawn creatures.
      std::string groups = "2DA V1.0\n0\n   group1 group2\n";
      groups += "MEMBER1 " + spawn_creature(shape_, 0) + " " + campaign_creature(0) + "\n";
      source_.add_biff_file(kDefaultArchive, "SPAWNGRP", "2DA", groups);
    }
  }

  FixtureGame& source_;
  const CampaignShape& shape_;
  // Members are initialized in this order, and ids_ is built from names_, so names_ has to be
  // declared first.
  CampaignNames names_;
  IdsTexts ids_;
};

}  // namespace

// The name ties the character to its other resources: portraits NAMES and NAMEL, a script called
// NAME, dialogue NAMEJ, and death variable NAME_DEAD, which iwd2_creature_rules uses as the key
// for the joining dialogue. An empty item leaves the character without one.
Bytes joinable_character(const std::string& name, int32_t name_strref, const std::string& item) {
  BgCreature cre;
  cre.set_u32(0x08, static_cast<uint32_t>(name_strref));
  cre.set_u32(0x0C, static_cast<uint32_t>(name_strref));
  cre.set_u32(0x14, 75);  // experience value
  cre.set_text(0x34, name.substr(0, 7) + "S").set_text(0x3C, name.substr(0, 7) + "L");
  // The tenth entry of a list of 4-byte string references that starts at 0xA4, so it lies at 0xC8.
  cre.set_u32(0xA4 + 4 * 9, static_cast<uint32_t>(name_strref));  // battle cry
  cre.set_u16(0x28, 0x6000).set_u8(0x234, 3);
  cre.set_u8(0x270, 2).set_u8(0x271, 1).set_u8(0x272, 1).set_u8(0x273, 2).set_u8(0x275, 1);
  cre.set_text(0x248, name);
  cre.set_text(0x280, name + "_DEAD");
  cre.set_text(0x2CC, name + "J");
  if (!item.empty()) cre.item(item, 9);
  return cre.bytes();
}

// 1100 areas of 4 creatures make 4400 creatures with their files, besides 276 spawn creatures and
// 240 spells. More than 70 areas also means area numbers that rise by 1.
CampaignShape bg1_sized_campaign() {
  CampaignShape shape;
  shape.areas = 1100;
  shape.creatures_per_area = 4;
  shape.items = 2600;
  shape.stores = 120;
  shape.scripts = 400;
  shape.spells_per_school = 120;
  shape.extra_strings = 24500;
  return shape;
}

// The shape decides the step, so one index can have different names: index 1 is AR2800 in a small
// campaign and AR2701 in the large one.
std::string campaign_area(const CampaignShape& shape, int index) {
  return numbered("AR", 4, 2700 + area_step(shape) * index);
}
std::string campaign_creature(int index) { return numbered("CR", 6, index); }
std::string campaign_item(int index) { return numbered("IT", 4, index); }
std::string campaign_store(int index) { return numbered("ST", 4, index); }
std::string campaign_dialogue(int index) { return numbered("DL", 6, index); }

// The lists live as long as the program, and write_joinable_characters relies on getting the same
// one at each call. Names of at most seven letters leave room for the J, P, S or L added to them.
const std::vector<std::string>& campaign_joinable_characters(CampaignGame game) {
  static const std::vector<std::string> bg1 = {"IMOEN", "KHALID", "JAHEIRA"};
  static const std::vector<std::string> bg2 = {"AERIE", "ANOMEN"};
  return game == CampaignGame::Bg1 ? bg1 : bg2;
}

size_t add_bg1_campaign(FixtureGame& source, const CampaignShape& shape) {
  return CampaignWriter(source, shape, CampaignGame::Bg1).write();
}

size_t add_bg2_campaign(FixtureGame& source, const CampaignShape& shape) {
  add_bg2_creature_tables(source);
  // The same opcode names serve as TARGOP.IDS in the IWD2 Target, so Source and Target agree on
  // opcodes 0, 12 and 17.
  source.add_override("SRCOP.IDS", kOpcodes);
  return CampaignWriter(source, shape, CampaignGame::Bg2).write();
}

// The Target's spell list: the last spell of each school under its
// Source symbol, so the rest are converted rather than mapped.
std::string target_spell_ids(CampaignGame game, const CampaignShape& shape) {
  CampaignNames names = campaign_names(game, shape);
  std::string text = "IDS V1.0\n";
  // Both schools have the same number of spells, so the last of each is found by remainder: with 3
  // per school, entries 2 and 5 stay, CLERIC_SPELL_1301 and WIZARD_SPELL_2301. Without spells the
  // loop does not run, and the lower bound of 1 keeps the divisor valid.
  const size_t per_school = static_cast<size_t>(std::max(1, shape.spells_per_school));
  for (size_t i = 0; i < names.spell_ids.size(); ++i)
    if (i % per_school == per_school - 1)
      text += format("%d %s\n", names.spell_ids[i].first, names.spell_ids[i].second.c_str());
  return text;
}

void add_bg2_target_tables(FixtureGame& target, const CampaignShape& shape) {
  IdsTexts ids = script_target_ids(false);
  ids["ACTION"] += kStoreAction;
  // Replaces the SPELL list that came with the script fixtures. The game passed here does not
  // change the text, as campaign_names builds the same spells for both.
  ids["SPELL"] = target_spell_ids(CampaignGame::Bg1, shape);
  add_ids_files(target, ids);
  std::string xp = "2DA V1.0\n0\n";
  for (int level = 1; level <= 40; ++level) xp += " " + std::to_string(level);
  xp += "\n";
  for (const char* row : {"LEVEL", "BONUS"}) {
    xp += row;
    // Each level's value differs, from 250 at level 1 to 10000 at level 40, so reading the wrong
    // column shows in the result. Both rows hold the same values.
    for (int level = 1; level <= 40; ++level) xp += " " + std::to_string(level * 250);
    xp += "\n";
  }
  target.add_biff_file(kDefaultArchive, "XPBONUS", "2DA", xp);
}

void add_iwd2_target_tables(FixtureGame& target, const CampaignShape& shape) {
  IdsTexts ids = script_target_ids(true);
  ids["ACTION"] += kStoreAction;
  ids["SPELL"] = target_spell_ids(CampaignGame::Bg2, shape);
  add_ids_files(target, ids);
  add_iwd2_creature_tables(target);
  // The item rebuild names the kinds of the campaign's items: weapons,
  // potions, scrolls.
  target.add_override("TARGOP.IDS", kOpcodes);
  target.add_override("TARGCAT.IDS", "IDS V1.0\n9 Potion\n11 Scroll\n20 Long_sword\n");
  target.add_override("TARGNAME.IDS", "IDS V1.0\n9 Potion\n11 Scroll\n20 Long_Sword\n");
  std::string listspll = "2DA V1.0\n0\n   RESREF\n";
  CampaignNames names = campaign_names(CampaignGame::Bg2, shape);
  // Lists all the Source's spells by resource name, in rows numbered from 1, including those that
  // the Target's SPELL list above leaves out.
  for (size_t i = 0; i < names.spells.size(); ++i)
    listspll += std::to_string(i + 1) + " " + names.spells[i] + "\n";
  target.add_biff_file(kDefaultArchive, "LISTSPLL", "2DA", listspll);
}

std::string iwd2_creature_rules(const CampaignShape& shape) {
  // `priest` and `wizard` below refer to strings inside this object, so it has to stay alive until
  // the rules are complete. At least one spell per school is needed: the priest's place is
  // spells_per_school - 1, which would wrap around at zero.
  CampaignNames names = campaign_names(CampaignGame::Bg2, shape);
  // The spells the Target knows: the last of each school.
  const std::string& priest =
      names.spell_ids[static_cast<size_t>(shape.spells_per_school) - 1].second;
  const std::string& wizard = names.spell_ids.back().second;
  std::string rules = "// Random draws of the IWD2 creature conversion; joining dialogues.\n";
  for (int slot = 0; slot < 10; ++slot)
    rules += format("~%d.random_memorize~ [ ~%s~ ~%s~ ]\n", slot, priest.c_str(), wizard.c_str());
  // Items 0, 3 and 6 stand for the three tiers. Multiples of 3 are weapons in write_items, and a
  // campaign needs at least 7 items for all three to exist.
  for (const char* table : {"melee", "bow", "arrow", "sling", "bullet", "xbow", "bolt"})
    for (int tier = 0; tier < 3; ++tier)
      rules += format("~%d.random_%s~ [ ~%s~ ]\n", tier, table, campaign_item(tier * 3).c_str());
  // The joining dialogue of each joinable character, which its scripts open.
  for (const std::string& name : campaign_joinable_characters(CampaignGame::Bg2))
    rules += "~" + name + "_DEAD.join_dialog~ [ ~" + name + "J~ ]\n";
  rules += "~0.random_skin~ [ ~10~ ~11~ ~12~ ]\n~0.random_hair~ [ ~20~ ~21~ ]\n";
  return rules;
}

// A well-formed CRE V2.2: the header (a third-level fighter), 75 empty
// spell pages (their 8-byte
// trailers) from 0x62E, the 104-byte item-slot table with every slot empty,
// no items, no effects.
Bytes premade_character() {
  // Fills the header while working out where the parts behind it will lie, then appends those
  // parts in the same order. A part added or moved below needs its offsets changed to match.
  Record header(kCharbaseHeader);
  header.text(0x00, 8, "CRE V2.2").u8(0x33, 1);
  // A third-level human fighter, as the prepared characters are.
  header.u16(0x24, 28).u16(0x26, 28).u16(0x28, 0x6000);
  header.u8(0x8A, 3).u8(0x8F, 3);
  for (size_t ability = 0x266; ability <= 0x26B; ++ability) header.u8(ability, 14);
  uint32_t at = kCharbaseHeader;
  // Fills two parallel lists of 4-byte fields, offsets and counts. `at` is captured by reference
  // and moves on 8 bytes per page, so each call continues where the last one stopped.
  auto pages = [&](size_t offsets, size_t counts, int n) {
    for (int i = 0; i < n; ++i, at += 8) {
      header.u32(offsets + 4 * static_cast<size_t>(i), at);
      header.u32(counts + 4 * static_cast<size_t>(i), 0);
    }
  };
  // The first call's 63 offsets take up 252 bytes and end at 0x4B6, just where its counts begin.
  // The five calls add up to 63 + 9 + 3 = 75 pages, or 600 bytes.
  pages(0x3BA, 0x4B6, 63);
  pages(0x5B2, 0x5D6, 9);
  pages(0x5FA, 0x5FE, 1);
  pages(0x602, 0x606, 1);
  pages(0x60A, 0x60E, 1);
  const uint32_t slots = at, end = at + 104;
  // The slot table starts right after the pages. The two empty lists both point to the end of the
  // file with a count of 0, so their offsets still lie within it.
  header.u32(0x612, slots).u32(0x616, end).u32(0x61A, 0).u32(0x61E, end).u32(0x622, 0);
  Bytes out = header.bytes() + Bytes(slots - kCharbaseHeader, '\0');
  Record table(104);
  // Fifty 2-byte slots fill bytes 0 to 99, and 0xFFFF marks a slot as empty, since 0 would be a
  // valid item index. The value at 100 comes after them, and the last two bytes stay zero.
  for (size_t slot = 0; slot < 50; ++slot) table.u16(2 * slot, 0xFFFF);
  table.u16(100, 1000);
  return out + table.bytes();
}

}  // namespace vexmoor::testing
