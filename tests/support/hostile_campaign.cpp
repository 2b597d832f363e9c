/*
 * Writes a source and a target game in which names, references, index entries, rules and file
 * names look like paths, and then reports which planted files or outer folders were touched. One
 * list, `hostile_names`, feeds nearly all of it, filtered by what each format can hold.
 * `write_hostile_campaign` writes the games first and plants the sentinel files last. A
 * `SentinelWatch` has to be made after that and before the run under test, because it sees only
 * folders that exist and events from then on. `offences` is read after the run.
 */
#include "support/hostile_campaign.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "common/bytes.h"
#include "common/common.h"
#include "common/latin1.h"
#include "dialogue/dialogue.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/fixture_bytes.h"
#include "support/fixture_game.h"
#include "support/item_fixture.h"
#include "support/script_games.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

namespace fs = std::filesystem;

// The types a sentinel waits as: every type a reference field, a script
// string or a rule can name.
const char* const kSentinelTypes[] = {"ITM", "SPL", "CRE", "BCS", "DLG", "BAM", "WAV", "MOS",
                                      "2DA", "VVC", "EFF", "ARE", "WED", "TIS", "STO", "PRO",
                                      "BMP", "IDS", "WMP", "GAM", "MVE", "BS",  "bif"};

// Opcodes by the symbols the effect translation knows, the same in both games.
constexpr const char* kOpcodes =
    "IDS V1.0\n67 Summon_creature\n111 Create_item\n122 Create_inventory_item\n"
    "146 Cast_spell\n148 Learn_spell\n174 Play_sound\n177 Set_AI_script\n215 Play_movie\n"
    "233 Polymorph\n235 Change_portrait\n";

// Wraps round, so a counter may run past the end of the list: index 23 of 21 names is entry 2. The
// list must not be empty.
std::string short_names_joined(const std::vector<std::string>& names, size_t index) {
  return names[index % names.size()];
}

// The names of eight characters or fewer.
std::vector<std::string> field_names(const std::string& out) {
  // Eight is the width of a resource name field. The order of `hostile_names` is kept, which
  // matters because `write_source` uses the first four entries by position.
  std::vector<std::string> fields;
  for (const std::string& name : hostile_names(out))
    if (name.size() <= 8) fields.push_back(name);
  return fields;
}

// Names a script string can hold: no quote, no line break.
bool fits_a_script_string(const std::string& name) {
  // Of the fixed names this drops the ones with a zero byte, a line feed or a carriage return.
  // Other control characters, as in "S\x01", pass.
  for (char c : name)
    if (c == '"' || c == '\n' || c == '\r' || c == '\0') return false;
  return true;
}

Bytes hostile_creature(const std::vector<std::string>& names) {
  BgCreature creature;
  creature.set_u32(0x08, 1).set_u32(0x0C, 1);
  // One counter runs through both the header fields and the item slots: the six fields take names
  // 0 to 5 and slot 0 goes on with name 6, wrapping at the end of the list.
  size_t next = 0;
  for (size_t field : {0x34, 0x3C, 0x250, 0x258, 0x260, 0x268})
    creature.set_text(field, short_names_joined(names, next++));
  // The rest of the campaign's hostile resources hang off the creature.
  creature.set_text(0x248, "HOSTILE").set_text(0x2CC, "HOSTILE");
  // Leads on to HOSTILE.ITM and HOSTILE.SPL, so converting this one creature reaches their
  // references too.
  creature.item("HOSTILE", 30).memorize("HOSTILE");
  // Ten characters, which the list of short names cannot supply, so it is written out here.
  creature.set_text(0x280, "../../../S");  // the death variable
  for (int slot = 0; slot < 20; ++slot) creature.item(short_names_joined(names, next++), slot);
  // Each of these reaches a different path source: ABSARCH and DRIVEARC are listed in archives
  // with an absolute and a drive path, and RULEITM is renamed to a relative path by the target's
  // rules.
  creature.item("ABSARCH", 20).item("RULEITM", 21).item("DRIVEARC", 22);
  for (size_t i = 0; i < names.size(); ++i) creature.memorize(names[i]);
  return creature.bytes();
}

FixtureEffect effect(uint16_t opcode, const std::string& resource) {
  FixtureEffect e;
  e.opcode = opcode;
  e.resource = resource;
  return e;
}

// Keeps every second pair of opcode and name, which halves the number of effects. The counter runs
// on from one opcode to the next, so with an odd number of names the halves alternate: for names
// a, b, c the first opcode gets b and the second a and c. An even number would give each opcode
// the same half.
std::vector<FixtureEffect> effects_naming(const std::vector<std::string>& names) {
  std::vector<FixtureEffect> effects;
  // These numbers have to match the lines of the identifier text above, which has the same name at
  // namespace scope and is hidden inside this function.
  const uint16_t kOpcodes[] = {67, 111, 122, 146, 148, 174, 177, 215, 233, 235};
  size_t i = 0;
  for (uint16_t opcode : kOpcodes)
    for (const std::string& name : names) {
      if (++i % 2 == 0) effects.push_back(effect(opcode, name));
    }
  return effects;
}

Bytes hostile_item(const std::vector<std::string>& names) {
  FixtureItem item;
  // String 1 is the "Hostile text" that `write_source` adds as its second string.
  item.unidentified_name = 1;
  item.identified_name = 1;
  item.icon = names[0];
  // The remainder keeps the index in range for a list shorter than four; at least one name is
  // required.
  item.ground_icon = names[1 % names.size()];
  item.description_icon = names[2 % names.size()];
  FixtureAbility ability;
  ability.use_icon = names[3 % names.size()];
  ability.effects = effects_naming(names);
  item.abilities = {ability};
  item.equipping_effects = effects_naming(names);
  return item.bytes();
}

// The campaign's own item: the hostile one that also casts the hostile spell.
Bytes campaign_item(const std::vector<std::string>& names) {
  FixtureItem item;
  FixtureAbility ability;
  ability.use_icon = names[0];
  // The link from the item to HOSTILE.SPL; the other names of this item sit in the icon and the
  // equipping effects.
  ability.effects = {effect(146, "HOSTILE")};
  item.abilities = {ability};
  item.equipping_effects = effects_naming(names);
  return item.bytes();
}

Bytes hostile_spell(const std::vector<std::string>& names) {
  FixtureSpell spell;
  spell.unidentified_name = 1;
  spell.casting_sound = names[0];
  spell.icon = names[1 % names.size()];
  spell.abilities = {{names[2 % names.size()], effects_naming(names)}};
  spell.casting_effects = effects_naming(names);
  return spell.bytes();
}

// Writes one block per usable name, with the name as an item, a creature, a movie, a cut scene, a
// dialogue and the scope of a variable. A quote or line break inside a name would end the string
// early and spoil the source for the compiler, hence the filter.
std::string hostile_script_source(const std::vector<std::string>& names) {
  std::string baf;
  for (const std::string& n : names) {
    if (!fits_a_script_string(n)) continue;
    baf += "IF\n  HasItem(\"" + n + "\",Myself)\n  Global(\"X\",\"" + n +
           "\",1)\nTHEN\n  RESPONSE #100\n    CreateCreature(\"" + n + "\",[0.0],0)\n" +
           "    StartMovie(\"" + n + "\")\n    StartCutScene(\"" + n + "\")\n" +
           "    SetDialog(\"" + n + "\")\n    StartDialog(\"" + n + "\",Myself)\n" +
           "    SetGlobal(\"X\",\"" + n + "\",1)\nEND\n\n";
  }
  return baf;
}

// Builds a single state with one transition per usable name. The name stands in the trigger, in
// the action and in the link to the next dialogue, so script text and a plain resource reference
// are both covered.
Bytes hostile_dialogue(const std::vector<std::string>& names) {
  Dialogue d;
  d.name = "HOSTILE";
  DialogueState state;
  state.text = StrRef{1};
  for (const std::string& n : names) {
    if (!fits_a_script_string(n)) continue;
    DialogueTransition t;
    t.text = StrRef{1};
    t.trigger = "HasItem(\"" + n + "\",Myself)";
    t.action = "CreateCreature(\"" + n + "\",[0.0],0)\nStartCutScene(\"" + n + "\")";
    t.next = DialogueLink{n, 0};
    state.transitions.push_back(t);
  }
  d.states = {state};
  CapturedCommon c;
  return marshal_dlg(c.common, d);
}

// `dir` is where the game goes, while `out` is the root that the absolute names point into. Record
// fields get the short names only; scripts and dialogues get the whole list, since their strings
// may be longer.
void write_source(const std::string& dir, const std::string& out) {
  std::vector<std::string> names = field_names(out);
  FixtureGame g;
  add_ids_files(g, script_source_ids());
  g.add_override("SRCOP.IDS", kOpcodes);
  g.add_biff_file("data\\AREA2700.bif", "AR2700", "ARE", "AREAV1.0" + pattern_bytes(64, 1));
  // Entries under ordinary names, each a signature followed by pattern bytes. The eight animations
  // share one seed and therefore have equal contents.
  for (const char* bam : {"MBASG1", "MBASG2", "MBASG1E", "MBASG2E", "MTASG1", "MTASG1E",
                          "MTASG2", "MTASG2E"})
    g.add_biff_file("data\\Default.bif", bam, "BAM", "BAM V1  " + pattern_bytes(64, 9));
  g.add_biff_file("data\\Default.bif", "WTLAVA2", "TIS", "TIS V1  " + pattern_bytes(64, 10));
  g.add_biff_file("data\\Default.bif", "GUICHP0B", "MOS", "MOS V1  " + pattern_bytes(256, 2));
  for (const char* table : {"PDIALOG", "INTERDIA", "NPCLEVEL", "RNDTREAS", "RNDSCROL",
                            "RNDMAGIC", "RNDEQUIP"})
    g.add_biff_file("data\\Default.bif", table, "2DA", "2DA V1.0\n*\n A B\n");
  // The order fixes the numbers: 0 is the empty text and 1 the text that the items, the spell and
  // the dialogue refer to.
  g.add_string("<NO TEXT>");
  g.add_string("Hostile text");
  g.add_file("baldur.ini", "[Alias]\r\nCD1:=C:\\BG1\\CD1\\\r\nHD0:=C:\\BG1\\\r\n");

  // The campaign: the saved game's party and area, the world map's areas.
  std::vector<Record> npcs = {game_npc("HOSTILE", "AR0100")};
  std::vector<Record> actors = {area_actor("Hostile", "HOSTILE")};
  std::vector<Record> map_areas = {map_area("AR0100", "AR0200")};
  // Each short name gets a party member, an actor and a map area, and is used for both arguments
  // every time. The entries made above with ordinary names keep a valid path through the campaign.
  for (const std::string& name : names) {
    npcs.push_back(game_npc(name, name));
    actors.push_back(area_actor(name, name));
    map_areas.push_back(map_area(name, name));
  }
  // The `min` keeps the end iterator inside a list shorter than ten; the same holds for five
  // below.
  std::vector<std::string> first_ten(names.begin(), names.begin() + std::min<size_t>(10, names.size()));
  std::vector<std::string> first_five(names.begin(), names.begin() + std::min<size_t>(5, names.size()));
  g.add_override("BALDUR.GAM",
                 saved_game_file("GAMEV1.1", "AR0100").table(kGameNpcs, npcs).bytes());
  // Entries 0 to 3 are used directly here and in the area files, without wrapping, so the list
  // must hold at least four short names.
  g.add_override("WORLDMAP.WMP", world_map_file(names[0], 1, names[1])
                                     .table(kMapAreas, map_areas)
                                     .table(kMapLinks, {map_link(first_five)})
                                     .bytes());
  SectionedFile area = bg1_area("AR0100");
  area.table(kAreaActors, actors);
  area.table(kAreaSpawnPoints, {area_spawn_point(first_ten)});
  // The count is taken from the same list that is passed as the names, so the two agree when the
  // list is shorter than ten.
  area.table(kAreaAmbientSounds, {area_ambient_sound(static_cast<uint16_t>(first_ten.size()), first_ten)});
  area.single(kAreaRest, area_rest_entry(first_ten));
  g.add_override("AR0100.ARE", area.bytes());
  g.add_override("AR0100.WED", bg1_tileset(names[2], 2, 2, {0, 1}));
  g.add_override("AR0200.ARE", bg1_area(names[3]).bytes());

  // The HOSTILE files refer to each other by this ordinary name, starting from the actor and the
  // party member above, while their remaining references carry the listed names.
  g.add_override("HOSTILE.CRE", hostile_creature(names));
  g.add_override("HOSTILE.ITM", campaign_item(names));
  g.add_override("HOSTILE.SPL", hostile_spell(names));
  // Starts again from the full list, so names longer than eight characters, such as the absolute
  // ones, are included.
  g.add_override("HOSTILE.BCS", compiled_source(hostile_script_source(hostile_names(out))));
  g.add_override("HOSTILE.DLG", hostile_dialogue(hostile_names(out)));
  // Index entries under hostile names, of converted and of carried-over types.
  for (const std::string& name : names) {
    // The names fit the eight-byte field of the index whole, including the one with a zero byte in
    // its middle.
    g.add_biff_file("data\\Hostile.bif", name, "ITM", hostile_item(names));
    g.add_biff_file("data\\Hostile.bif", name, "WAV", "RIFF" + pattern_bytes(64, 3));
    g.add_biff_file("data\\Hostile.bif", name, "BAM", "BAM V1  " + pattern_bytes(64, 4));
  }
  // Archives whose paths are absolute or carry a drive: each is looked for
  // below the game, so the sentinel archives never open.
  g.add_biff_file(out + "/abs/S.bif", "ABSARCH", "ITM", hostile_item(names));
  // Nothing is written for this archive, but its name is the very path where
  // `write_hostile_campaign` later puts a valid empty archive. Opening the index's name unchanged
  // would therefore succeed and show up in the watch.
  g.place_biff(out + "/abs/S.bif", "");
  g.add_biff_file("C:\\S.bif", "DRIVEARC", "ITM", hostile_item(names));
  g.place_biff("C:\\S.bif", "");
  g.write(dir);
}

// The fixture writes the game itself first; the configuration, rules and prepared files then go
// below its vexmoor folder. `source_dir` is needed only for the configuration, and `out` only for
// names and rules with absolute paths.
void write_target(const std::string& dir, const std::string& source_dir, const std::string& out) {
  FixtureGame g;
  add_ids_files(g, script_target_ids(false));
  g.add_override("TARGOP.IDS", kOpcodes);
  g.add_biff_file("data\\Default.bif", "CURSORS", "BAM", "BAM V1  " + pattern_bytes(128, 8));
  g.add_biff_file("data\\Default.bif", "XPBONUS", "2DA", "2DA V1.0\n0\n 1 2\nLEVEL 2500 999\n");
  g.add_biff_file("data\\Default.bif", "BALDUR", "GAM", "GAMEV2.0" + pattern_bytes(64, 11));
  for (int i = 0; i < 10; ++i) g.add_string(i == 0 ? "<NO TEXT>" : "BG2 string");
  g.add_file("baldur.ini",
             "[Program Options]\r\n3D Acceleration=1\r\n[Alias]\r\nCD1:=C:\\BG2\\CD1\\\r\n");
  g.add_file("BGMain.exe", Bytes(7843886, '\0'));
  g.add_file("override/.keep", "");
  g.write(dir);

  write_file_with_parents(dir + "/vexmoor/configuration",
                          "~source.variant~ [ ~BG1~ ]\n"
                          "~target.variant~ [ ~BG2~ ]\n"
                          "~error.files.in~ [ ~vexmoor/errors~ ]\n"
                          "~source~ [ ~" + source_dir + "~ ]\n"
                          "~target~ [ ~" + dir + "~ ]\n"
                          "~parse.rules.in~ [ ~vexmoor/rules~ ]\n"
                          "~backup.files.in~ [ ~vexmoor/backup~ ]\n");
  // Three fixed rules give a relative animation path, an absolute one and a relative item name.
  // The loop then adds one spell rule per name, for example "~../S.SPL~ [ ~../S~ ]".
  std::string rules =
      "~MBASG2.convert_animation~ [ ~../S.BAM~ ]\n"
      "~MTASG1.convert_animation~ [ ~" + out + "/abs/S.BAM~ ]\n"
      "~RULEITM.ITM~ [ ~../../S~ ]\n";
  // A tilde closes a value in this format, so a name containing one is left out. That can happen
  // only through the root folder, which is part of the absolute names.
  for (const std::string& name : hostile_names(out))
    if (fits_a_script_string(name) && name.find('~') == std::string::npos)
      rules += "~" + name + ".SPL~ [ ~" + name + "~ ]\n";
  write_file_with_parents(dir + "/vexmoor/rules/hostile.rules", rules);
  write_file_with_parents(dir + "/vexmoor/tra/english/vexmoor.tra", "@2 = ~Hostile~\n");
  write_file_with_parents(dir + "/vexmoor/cres/khalid.cre", "CRE V1.0" + pattern_bytes(0x2D4, 9));
  // Prepared creatures and kits under names no game may hold.
  write_file_with_parents(dir + "/vexmoor/cres/C:S.cre", "CRE V1.0" + pattern_bytes(0x2D4, 5));
  // Colons, backslashes and control characters are ordinary in Linux file names, so such files can
  // really exist in the folder. A slash could not be part of one name, which is why these and the
  // tile fix-ups below avoid it.
  write_file_with_parents(dir + "/vexmoor/cres/S\x01.cre", "CRE V1.0" + pattern_bytes(0x2D4, 6));
  write_file_with_parents(dir + "/vexmoor/kits/Khalid/kensai_khalid.cre",
                          "CRE V1.0" + pattern_bytes(0x2D4, 10));
  write_file_with_parents(dir + "/vexmoor/kits/Khalid/C:S.cre",
                          "CRE V1.0" + pattern_bytes(0x2D4, 11));
  // An otherwise empty folder exists only because a file is written into it; the configuration
  // names this one for backups.
  write_file_with_parents(dir + "/vexmoor/backup/.keep", "");
  write_file_with_parents(dir + "/vexmoor/copyback/.keep", "");
  // Tile fix-ups, whose file names name the tilesets they patch.
  for (const char* fixup : {"..:S.wed", "C:S.wed", "S\x01\x1B.wed", "\\..\\S.wed"})
    write_file_with_parents(dir + "/vexmoor/weds/" + fixup, "0\n");
}

void plant_sentinels(const std::string& folder) {
  fs::create_directories(folder);
  // Both spellings are planted because Linux file systems usually tell case apart: S.ITM and s.itm
  // are two files, and their contents show which one was used. The base name is S because names
  // such as "../S" end in it.
  for (const char* type : kSentinelTypes) {
    write_file_with_parents(folder + "/S." + type, std::string("SENTINEL ") + type);
    write_file_with_parents(folder + "/s." + to_lower_ascii(type), std::string("sentinel ") + type);
  }
}

}  // namespace

std::vector<std::string> hostile_names(const std::string& out) {
  // Made absolute so that the names built from it mean the same folder whatever the current
  // directory is. For "/tmp/x" the first of them is "/tmp/x/abs/S", which with a type appended is
  // a planted file.
  std::string root = fs::absolute(out).string();
  // The length 6 is needed for the name with a zero byte; without it the string would stop at "N".
  // New entries belong after the first four, whose positions `write_source` relies on.
  return {"../S",       "..\\S",      "../../S",  "..\\..\\S", "./../S",   ".\\..\\S",
          "/S",         "\\S",        "C:S",      "C:\\S",     "c:/S",     "C:..\\S",
          "S/../../S",  "..",         "../",      std::string("N\0../S", 6),
          "S\x01",      "\x1B../S",   "S\n../S",  "S\r\\..\\S", "S\x7F",    "S:S",
          "../../../S", "..\\..\\..\\S", root + "/abs/S", root + "\\abs\\S", "C:" + root + "/abs/S"};
}

HostileCampaign write_hostile_campaign(const std::string& out) {
  std::string root = fs::absolute(out).string();
  // Three extra levels give upward paths somewhere to land inside `root`. From the folder
  // l1/l2/l3/bg1, "../S" falls in l3, "../../S" in l2 and "../../../S" in l1, all of which hold
  // sentinels.
  std::string games = root + "/l1/l2/l3";
  HostileCampaign campaign;
  campaign.source = games + "/bg1";
  campaign.target = games + "/bg2";
  campaign.outside = {root, root + "/l1", root + "/l1/l2", games, root + "/abs"};
  write_source(campaign.source, root);
  write_target(campaign.target, campaign.source, root);
  campaign.sentinel_folders = campaign.outside;
  // Sentinels inside the games catch shorter climbs, such as "../S" from the override folder,
  // which ends in the game folder. The override folders themselves get none.
  for (const std::string& game : {campaign.source, campaign.target})
    for (const std::string& folder : {game, game + "/data", game + "/vexmoor"})
      campaign.sentinel_folders.push_back(folder);
  // Has to precede the archive written next: it puts plain text at abs/S.bif, which is then
  // replaced by a valid archive without entries.
  for (const std::string& folder : campaign.sentinel_folders) plant_sentinels(folder);
  // A real archive at the absolute sentinel path, in case it is opened.
  write_file_with_parents(root + "/abs/S.bif", biff_bytes({}, {}));
  campaign.converted = {"BALDUR.GAM",  "WORLDMAP.WMP", "AR0100.ARE", "AR0100.WED",
                        "AR0200.ARE",  "HOSTILE.CRE",  "HOSTILE.ITM", "HOSTILE.BCS",
                        "HOSTILE.DLG"};
  campaign.answers = "K\nN\n";
  return campaign;
}

SentinelWatch::SentinelWatch(const HostileCampaign& campaign) : outside_(campaign.outside) {
  // Non-blocking, so that `offences` can read until the queue is empty without waiting for another
  // event.
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
  for (const std::string& folder : campaign.sentinel_folders) {
    // A watch covers the direct contents of one folder and not its subfolders, hence one per
    // sentinel folder. The folder must already exist, or the call fails and the constructor
    // throws.
    int wd = inotify_add_watch(fd_, folder.c_str(),
                               IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                   IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    if (wd < 0) throw std::runtime_error("inotify_add_watch failed for " + folder);
    // Events carry only the watch number, so the folder is kept beside it to name the place in a
    // report.
    watches_.emplace_back(wd, folder);
  }
}

SentinelWatch::~SentinelWatch() {
  if (fd_ >= 0) close(fd_);
}

// Drains the queued events and returns every distinct offence since construction, so a second call
// repeats the earlier lines and adds new ones. The buffer is aligned because event structs are
// read from it in place.
std::vector<std::string> SentinelWatch::offences() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t length = read(fd_, buffer, sizeof buffer);
    // An empty queue gives -1 on a non-blocking descriptor, which is the normal end of the loop.
    if (length <= 0) break;
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // `len` includes the zero padding after the name, so the step has to use it and not the
      // length of the text. It comes before the `continue` below, which would otherwise repeat the
      // same event.
      at += sizeof(inotify_event) + event->len;
      if (event->len == 0) continue;  // the folder itself (a listing)
      std::string name(event->name);
      std::string folder;
      for (const auto& [wd, path] : watches_)
        if (wd == event->wd) folder = path;
      bool outside = false;
      for (const std::string& o : outside_) outside = outside || o == folder;
      // Matches "S.ITM" and "s.itm" but not "SW1H01.ITM", whose second character is no dot.
      bool sentinel = name.size() > 2 && (name[0] == 'S' || name[0] == 's') && name[1] == '.';
      const char* what = (event->mask & IN_ACCESS)       ? "read"
                         : (event->mask & IN_OPEN)       ? "opened"
                         : (event->mask & IN_MODIFY)     ? "written"
                         : (event->mask & IN_ATTRIB)     ? "changed"
                         : (event->mask & IN_CREATE)     ? "created"
                         : (event->mask & IN_DELETE)     ? "deleted"
                         : (event->mask & IN_MOVED_FROM) ? "moved away"
                                                         : "moved in";
      // Merely opening something in an outer folder is not reported unless it is a sentinel, but
      // an entry that appears or vanishes there is, whatever its name. A new X.CRE in l1 counts,
      // while one in the target game folder does not.
      bool appears_or_goes =
          (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
      std::string line = std::string(what) + " " + name + " in " + folder;
      // Repeated events give the same line, for instance several reads of one file, and are listed
      // once.
      if ((sentinel || (outside && appears_or_goes)) &&
          std::find(seen_.begin(), seen_.end(), line) == seen_.end())
        seen_.push_back(line);
    }
  }
  return seen_;
}

}  // namespace vexmoor::testing
