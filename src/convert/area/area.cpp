// The area converter, step by step: signature, songs, tileset and its
// images, neighbours, area script, actors (with the actor report), then the
// other sections in the order of the format table. Offsets mirror the
// "AREAV1.0" layout; only the fields the conversion reads or writes are named.
#include "convert/area/area.h"

#include "common/latin1.h"
#include "convert/area/area_v91.h"
#include "convert/readback.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kAreaSignature = "AREAV1.0";
constexpr size_t kHeaderExtent = 0xCC;  // up to the automap note count
constexpr size_t kTileset = 0x08;
constexpr size_t kNeighbours[] = {0x18, 0x24, 0x30, 0x3C};
constexpr size_t kAreaScript = 0x94;

constexpr uint32_t kActorOffset = 0x54, kActorCount = 0x58, kActorSize = 272;
constexpr size_t kActorName = 0x00, kActorNameLength = 32;
constexpr size_t kActorCreature = 0x80;
constexpr uint32_t kInfoPointCount = 0x5A, kInfoPointOffset = 0x5C, kInfoPointSize = 196;
constexpr uint32_t kSpawnOffset = 0x60, kSpawnCount = 0x64, kSpawnSize = 200;
constexpr uint32_t kSpawnCreatures = 0x24;
constexpr uint32_t kContainerOffset = 0x70, kContainerCount = 0x74, kContainerSize = 192;
constexpr uint32_t kItemCount = 0x76, kItemOffset = 0x78, kItemSize = 20;
constexpr uint32_t kAmbientCount = 0x82, kAmbientOffset = 0x84, kAmbientSize = 212;
constexpr uint32_t kDoorCount = 0xA4, kDoorOffset = 0xA8, kDoorSize = 200;
constexpr uint32_t kAnimationCount = 0xAC, kAnimationOffset = 0xB0, kAnimationSize = 76;
constexpr uint32_t kSongOffset = 0xBC;
constexpr size_t kSongNumbers[] = {0x00, 0x04, 0x0C};
constexpr uint32_t kSongExtent = 0x4C;  // up to the last sound
constexpr int32_t kFirstMovedSong = 33;
constexpr uint32_t kRestOffset = 0xC0, kRestExtent = 0x98;  // up to the tenth creature
constexpr uint32_t kNoteOffset = 0xC4, kNoteCount = 0xC8, kNoteSize = 52;

constexpr int kSlots = 10;  // spawn creatures, ambient sounds, rest creatures
const std::vector<const char*> kCreatureSlots = {"creature 1", "creature 2", "creature 3",
                                                 "creature 4", "creature 5", "creature 6",
                                                 "creature 7", "creature 8", "creature 9",
                                                 "creature 10"};
const std::vector<const char*> kSoundSlots = {"sound 1", "sound 2", "sound 3", "sound 4",
                                              "sound 5", "sound 6", "sound 7", "sound 8",
                                              "sound 9", "sound 10"};

// The area the engine's own scripts take over: followed, never written.
constexpr const char* kFollowedOnlyArea = "AR0608";
// Spawn points name creature groups that the Target keeps under "RD" names.
constexpr const char* kSpawnPrefix = "RD";

enum SectionIndex {
  kHeader, kActors, kInfoPoints, kSpawnPoints, kContainers, kItems, kAmbientSounds, kDoors,
  kAnimations, kSongEntry, kRestEntry, kAutomapNotes, kSectionCount
};

std::vector<ReferenceField> concat(std::vector<ReferenceField> a,
                                   const std::vector<ReferenceField>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<ReferenceSection> make_sections() {
  using P = SectionPlacement;
  std::vector<ReferenceSection> s(kSectionCount);
  s[kHeader] = {"header", P::Header, 0, 0, 0, kHeaderExtent,
                {{kTileset, "WED", "tileset"},
                 {0x18, "ARE", "area north"},
                 {0x24, "ARE", "area east"},
                 {0x30, "ARE", "area south"},
                 {0x3C, "ARE", "area west"},
                 {kAreaScript, "BCS", "area script"}}};
  s[kActors] = {"actors", P::Table, kActorOffset, kActorCount, 2, kActorSize,
                concat(concat({{0x48, "DLG", "dialogue"}},
                              repeated_fields(0x50, 8, 6, "BCS",
                                              {"override script", "general script",
                                               "class script", "race script", "default script",
                                               "specific script"})),
                       {{kActorCreature, "CRE", "creature"}})};
  s[kInfoPoints] = {"info points", P::Table, kInfoPointOffset, kInfoPointCount, 2,
                    kInfoPointSize,
                    {{0x38, "ARE", "destination"},
                     {0x64, kStrrefField, "text"},
                     {0x7C, "BCS", "script"},
                     {0xBC, "DLG", "dialogue"}}};
  s[kSpawnPoints] = {"spawn points", P::Table, kSpawnOffset, kSpawnCount, 4, kSpawnSize,
                     repeated_fields(kSpawnCreatures, 8, kSlots, "CRE", kCreatureSlots)};
  s[kContainers] = {"containers", P::Table, kContainerOffset, kContainerCount, 2,
                    kContainerSize, {{0x48, "BCS", "trap script"}, {0x78, "ITM", "key"}}};
  s[kItems] = {"items", P::Table, kItemOffset, kItemCount, 2, kItemSize, {{0x00, "ITM", "item"}}};
  // All ten sound slots, whatever the entry's own sound count says.
  s[kAmbientSounds] = {"ambient sounds", P::Table, kAmbientOffset, kAmbientCount, 2,
                       kAmbientSize, repeated_fields(0x30, 8, kSlots, "WAV", kSoundSlots)};
  s[kDoors] = {"doors", P::Table, kDoorOffset, kDoorCount, 4, kDoorSize,
               {{0x58, "WAV", "open sound"},
                {0x60, "WAV", "close sound"},
                {0x78, "ITM", "key"},
                {0x80, "BCS", "script"},
                {0x98, kStrrefField, "lockpick text"},
                {0xB4, kStrrefField, "name"},
                {0xB8, "DLG", "dialogue"}}};
  s[kAnimations] = {"animations", P::Table, kAnimationOffset, kAnimationCount, 4,
                    kAnimationSize, {{0x28, "BAM", "animation"}}};
  s[kSongEntry] = {"song entry", P::Single, kSongOffset, 0, 0, kSongExtent,
                   {{0x28, "WAV", "day ambient 1"},
                    {0x30, "WAV", "day ambient 2"},
                    {0x3C, "WAV", "night ambient 1"},
                    {0x44, "WAV", "night ambient 2"}}};
  s[kRestEntry] = {"rest-interruption entry", P::Single, kRestOffset, 0, 0, kRestExtent,
                   repeated_fields(0x48, 8, kSlots, "CRE", kCreatureSlots)};
  s[kAutomapNotes] = {"automap notes", P::Table, kNoteOffset, kNoteCount, 4, kNoteSize,
                      {{0x04, kStrrefField, "text"}}};
  return s;
}

// A name as a reference field holds it: at most eight bytes.
void set_name(BytePatcher& p, size_t offset, const std::string& name) {
  p.set_resref(offset, name.substr(0, 8));
}

// The Target numbers its songs from 33 one higher: the first song of the
// entry that is 33 or more moves up, the others stay.
void convert_songs(ResourcePatcher& area) {
  for_each_entry(area, area_reference_sections()[kSongEntry], [](ResourcePatcher& songs, size_t) {
    for (size_t field : kSongNumbers) {
      int32_t song = songs.i32(field);
      if (song >= kFirstMovedSong) {
        songs.set_i32(field, int64_t{song} + 1);
        return;
      }
    }
  });
}

// Converts the tileset and writes its Target name; returns the Source name.
std::string convert_tileset_reference(ResourcePatcher& area) {
  ConvertContext& ctx = area.context();
  std::string tileset = area.resref_at(kTileset);
  ctx.convert_resource(tileset, "WED");
  set_name(area, kTileset, target_name(ctx.rules, tileset, "WED"));
  return tileset;
}

// The area's images are taken over from the Source under the area's name.
void link_area_images(ConvertContext& ctx, const std::string& area, const std::string& tileset) {
  ctx.out().log_and_print("ARE: Making %sHT.BMP, etc.\n", area.c_str());
  struct Image {
    const char* suffix;
    const char* type;
  };
  static constexpr Image kImages[] = {{"HT", "BMP"}, {"LM", "BMP"}, {"SR", "BMP"}, {"LN", "BMP"},
                                      {"", "MOS"},   {"N", "MOS"},  {"N", "TIS"}};
  for (const Image& image : kImages)
    link_source_resource(ctx.rules, area + image.suffix, tileset + image.suffix, image.type);
}

void convert_neighbours(ResourcePatcher& area) {
  for (size_t field : kNeighbours) area.resref(field, "ARE");
}

void convert_area_script(ResourcePatcher& area) {
  std::string script = area.resref_at(kAreaScript);
  set_name(area, kAreaScript, area.context().convert_resource(script, "BCS"));
}

// Every actor's references, and one line per actor in the "ARE" error file.
void convert_actors(ResourcePatcher& area, const std::string& target_area) {
  const ReferenceSection& actors = area_reference_sections()[kActors];
  for_each_entry(area, actors, [&](ResourcePatcher& actor, size_t) {
    std::string creature = actor.resref_at(kActorCreature);
    convert_fields(actor, actors);
    area.context().out().report_error("ARE", "%s.ARE has actor [%s] [%s]\n", target_area.c_str(),
                                      actor.text(kActorName, kActorNameLength).c_str(),
                                      creature.c_str());
  });
}

// A spawn point names creatures by their last characters: the Target's
// creature is the "RD" one. An empty slot stays empty.
void convert_spawn_points(ResourcePatcher& area) {
  const ReferenceSection& spawns = area_reference_sections()[kSpawnPoints];
  for_each_entry(area, spawns, [&](ResourcePatcher& spawn, size_t) {
    for (const ReferenceField& field : spawns.fields) {
      std::string creature = spawn.resref_at(field.offset);
      if (creature.size() >= 2) spawn.set_resref(field.offset, kSpawnPrefix + creature.substr(2));
    }
    convert_fields(spawn, spawns);
  });
}

}  // namespace

const std::vector<ReferenceSection>& area_reference_sections() {
  static const std::vector<ReferenceSection> sections = make_sections();
  return sections;
}

void convert_area(ConvertContext& ctx, const std::string& target_name,
                  const std::string& source_name) {
  std::string upper = to_upper_latin1(source_name);
  Bytes data = load_source_resource(ctx.rules, source_name, "ARE");
  ResourcePatcher area(ctx, data, upper + ".ARE");
  check_signature(area, kAreaSignature, "not a valid ARE 1.0 file (wrong sig)");
  const std::vector<ReferenceSection>& sections = area_reference_sections();
  // The IWD2 form's larger header first: a short header fails by its size
  // before its sections are placed in it.
  if (ctx.writes_iwd2_formats()) check_area_v91_sections(area);
  check_sections(area, sections);

  convert_songs(area);
  std::string tileset = convert_tileset_reference(area);
  link_area_images(ctx, target_name, tileset);
  convert_neighbours(area);
  convert_area_script(area);
  convert_actors(area, target_name);
  for (int section = kInfoPoints; section < kSectionCount; ++section) {
    if (section == kSpawnPoints)
      convert_spawn_points(area);
    else
      convert_section(area, sections[section]);
  }

  if (upper == kFollowedOnlyArea) return;
  if (ctx.writes_iwd2_formats()) data = write_area_v91(ctx.out(), upper + ".ARE", target_name, data);
  save_converted_resource(ctx, target_name, "ARE", data);
}

}  // namespace vexmoor
