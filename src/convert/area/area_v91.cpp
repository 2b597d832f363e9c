// AREAV1.0 -> AREAV9.1, in the order of the steps:
//   1. the projectile traps are removed (IWD2 has no such section);
//   2. 16 bytes are inserted at 0x54, moving every later header field and
//      every offset into the file (header sections, the actors' embedded
//      creatures, the tiled objects' search squares) by 0x10;
//   3. the header: signature, party levels, area flags, and a zero tail from
//      0xDC (where BG2 kept the traps and the rest movies);
//   4. actors appear at every difficulty; spawn points spawn when revealed.
//
// Choices where the IWD2 format leaves one open:
// - Party levels (0x54, 0x55): the levels at which IWD2 brings in the actors
//   of difficulty 2 and 3. They follow the area's rest-interruption
//   difficulty (BG2's only measure of how hard an area is) with the pairs
//   IWD2's own areas use: 11/13 for difficulty 0 and 1, 13/15 for 2, 16/19
//   for 3 and above. The average party level (0x56) is 0, as in every IWD2
//   area. Since every converted actor appears at every difficulty, the
//   pairs do not change who appears.
// - Area flags: bits 1-3 (tutorial, dead magic, dream in BG2) mean other
//   things in IWD2 and are cleared.
// - Actor script slots stay where they are: the override slot means the
//   same, and IWD2 runs the other slots as BG2 does, in slot order.
// - Spawn method: IWD2 knows 1 (on rest) and 2 (when revealed); BG2 spawn
//   points fire as the party comes near, which is 2. BG2's frequency,
//   countdown and creature weights (0x90-0xA1) are cleared.
#include "convert/area/area_v91.h"

#include "common/byte_patcher.h"
#include "common/error.h"
#include "common/format.h"
#include "convert/area/area.h"
#include "convert/moved_offsets.h"
#include "convert/reference_layout.h"

namespace vexmoor {

namespace {

constexpr const char* kSignature = "AREAV9.1";
constexpr size_t kBg2HeaderSize = 0x11C;
constexpr size_t kInserted = 0x54, kInsertedSize = 0x10;
constexpr size_t kHeaderSize = kBg2HeaderSize + kInsertedSize;  // 0x12C

// AREAV1.0 offset fields into the file (dwords, and one word).
constexpr size_t kBg2SectionOffsets[] = {0x54, 0x5C, 0x60, 0x68, 0x70, 0x78, 0x7C, 0x84, 0x88,
                                         0xA0, 0xA8, 0xB0, 0xB8, 0xBC, 0xC0, 0xC4, 0xCC};
constexpr size_t kBg2TiledObjectFlagsOffset = 0x90;  // a word
constexpr uint32_t kBg2ActorOffset = 0x54, kBg2ActorCount = 0x58, kActorSize = 0x110;
constexpr size_t kActorCreatureOffset = 0x88;  // embedded creature
constexpr uint32_t kBg2TiledOffset = 0xB8, kBg2TiledCount = 0xB4, kTiledSize = 0x68;
constexpr size_t kTiledSearchSquares[] = {0x2C, 0x34};
constexpr uint32_t kBg2TrapOffset = 0xCC, kBg2TrapCount = 0xD0, kTrapSize = 0x1C;
constexpr size_t kBg2RestMovies[] = {0xD4, 0xDC};
constexpr uint32_t kBg2RestOffset = 0xC0;
constexpr size_t kRestDifficulty = 0x9A;

constexpr size_t kFlags = 0x14;
constexpr uint32_t kBg2OnlyFlags = 0x0E;  // bits 1-3
constexpr size_t kDifficulty2Level = 0x54, kDifficulty3Level = 0x55, kPartyLevel = 0x56;
constexpr size_t kZeroTail = 0xDC;  // to the end of the header

constexpr uint32_t kActorOffset = 0x64, kActorCount = 0x68;
constexpr size_t kActorDifficulties = 0x2F, kActorObjectDistance = 0x3E;
constexpr uint8_t kEveryDifficulty = 0x07;
constexpr uint32_t kSpawnOffset = 0x70, kSpawnCount = 0x74, kSpawnSize = 0xC8;
constexpr size_t kSpawnMethod = 0x7A, kSpawnTimersAndWeights = 0x90, kSpawnTimersSize = 0x12;
constexpr uint16_t kSpawnWhenRevealed = 2;

struct PartyLevels {
  uint16_t up_to_difficulty;  // of the rest interruptions, inclusive
  uint8_t difficulty2;
  uint8_t difficulty3;
};
constexpr PartyLevels kPartyLevels[] = {{1, 11, 13}, {2, 13, 15}, {0xFFFF, 16, 19}};

// Every BG2 offset field, registered before anything moves.
void register_offsets(MovedOffsets& moved, BytePatcher& area) {
  for (size_t field : kBg2SectionOffsets) moved.add_field(field, 4);
  moved.add_field(kBg2TiledObjectFlagsOffset, 2);
  area.for_each("actors", kBg2ActorOffset, kBg2ActorCount, kActorSize,
                [&](BytePatcher& actor, size_t) {
                  moved.add_field(actor.base() + kActorCreatureOffset, 4);
                }, 2);
  area.for_each("tiled objects", kBg2TiledOffset, kBg2TiledCount, kTiledSize,
                [&](BytePatcher& tiled, size_t) {
                  for (size_t field : kTiledSearchSquares) moved.add_field(tiled.base() + field, 4);
                });
}

uint64_t count_of(const BytePatcher& area, uint32_t field, int width) {
  return width == 2 ? area.u16(field) : area.u32(field);
}

uint16_t rest_difficulty(const BytePatcher& area) {
  uint32_t rest = area.u32(kBg2RestOffset);
  if (rest == 0 || !area.holds(rest, kRestDifficulty + 2)) return 0;
  return area.u16(rest + kRestDifficulty);
}

void drop_projectile_traps(Output& out, const std::string& name, BytePatcher& area,
                           MovedOffsets& moved) {
  uint32_t count = area.u32(kBg2TrapCount);
  if (count == 0) return;
  uint32_t offset = area.u32(kBg2TrapOffset);
  out.report_error("INFO", "%s.ARE: %u projectile traps left out, IWD2 areas have none\n",
                   name.c_str(), count);
  moved.remove(offset, size_t{count} * kTrapSize);
}

void report_rest_movies(Output& out, const std::string& name, const BytePatcher& area) {
  std::string day = area.resref_at(kBg2RestMovies[0]), night = area.resref_at(kBg2RestMovies[1]);
  if (day.empty() && night.empty()) return;
  out.report_error("INFO", "%s.ARE: rest movies [%s] [%s] left out, IWD2 areas have none\n",
                   name.c_str(), day.c_str(), night.c_str());
}

void write_header(BytePatcher& area, uint16_t difficulty) {
  area.set_text(0, 8, kSignature);
  for (const PartyLevels& row : kPartyLevels) {
    if (difficulty > row.up_to_difficulty) continue;
    area.set_u8(kDifficulty2Level, row.difficulty2);
    area.set_u8(kDifficulty3Level, row.difficulty3);
    break;
  }
  area.set_u16(kPartyLevel, 0);
  area.set_u32(kFlags, area.u32(kFlags) & ~kBg2OnlyFlags);
  area.clear(kZeroTail, kHeaderSize - kZeroTail);
}

void write_actors(BytePatcher& area) {
  area.for_each("actors", kActorOffset, kActorCount, kActorSize, [](BytePatcher& actor, size_t) {
    actor.set_u8(kActorDifficulties, kEveryDifficulty);
    actor.set_u16(kActorObjectDistance, 0);
  }, 2);
}

void write_spawn_points(BytePatcher& area) {
  area.for_each("spawn points", kSpawnOffset, kSpawnCount, kSpawnSize,
                [](BytePatcher& spawn, size_t) {
                  spawn.set_u16(kSpawnMethod, kSpawnWhenRevealed);
                  spawn.clear(kSpawnTimersAndWeights, kSpawnTimersSize);
                });
}

std::vector<ReferenceSection> moved_sections() {
  std::vector<ReferenceSection> sections = area_reference_sections();
  auto moved = [](uint32_t field) { return field >= kInserted ? field + kInsertedSize : field; };
  for (ReferenceSection& section : sections) {
    if (section.placement == SectionPlacement::Header) {
      section.entry_size = kHeaderSize;
      for (ReferenceField& field : section.fields) field.offset = moved(field.offset);
    } else {
      section.offset_field = moved(section.offset_field);
      if (section.placement == SectionPlacement::Table)
        section.count_field = moved(section.count_field);
    }
  }
  return sections;
}

}  // namespace

void check_area_v91_sections(const BytePatcher& area) {
  area.check_section("header", 0, 1, kBg2HeaderSize);
  // The header grows at its end: a section inside BG2's header would lie
  // under IWD2's.
  check_sections(area, area_reference_sections(), kBg2HeaderSize);
  struct Moved {
    const char* name;
    uint32_t offset_field, count_field;
    int count_width;
    size_t entry_size;
  };
  static constexpr Moved kMoved[] = {
      {"actors", kBg2ActorOffset, kBg2ActorCount, 2, kActorSize},
      {"tiled objects", kBg2TiledOffset, kBg2TiledCount, 4, kTiledSize},
      {"projectile traps", kBg2TrapOffset, kBg2TrapCount, 4, kTrapSize},
  };
  for (const Moved& section : kMoved) {
    uint64_t count = count_of(area, section.count_field, section.count_width);
    if (count == 0) continue;
    uint32_t offset = area.u32(section.offset_field);
    area.check_section(section.name, offset, count, section.entry_size);
    // These move with the rest, or are cut out (the traps): laid over the
    // header, they would move or cut the header's own bytes.
    if (offset < kBg2HeaderSize)
      throw Failure(format("%s: section %s (at 0x%X) lies in the header (its first %zu bytes)",
                           area.what().c_str(), section.name, offset, kBg2HeaderSize));
  }
}

Bytes write_area_v91(Output& out, const std::string& what, const std::string& target_name,
                     std::string_view bg2_area) {
  Bytes data(bg2_area);
  BytePatcher bg2(data, what);
  check_area_v91_sections(bg2);
  MovedOffsets moved(data);
  register_offsets(moved, bg2);
  const uint16_t difficulty = rest_difficulty(bg2);
  const uint32_t flags = bg2.u32(kFlags);
  report_rest_movies(out, target_name, bg2);
  drop_projectile_traps(out, target_name, bg2, moved);
  // The bytes change size from here on: views are made afresh.
  moved.insert(kInserted, kInsertedSize);
  BytePatcher area(data, what);
  write_header(area, difficulty);
  if ((flags & kBg2OnlyFlags) != 0)
    out.report_error("INFO",
                     "%s.ARE: area flags 0x%X (tutorial, dead magic, dream) cleared, IWD2 gives "
                     "those bits other meanings\n",
                     target_name.c_str(), flags & kBg2OnlyFlags);
  write_actors(area);
  write_spawn_points(area);
  return data;
}

const std::vector<ReferenceSection>& area_v91_reference_sections() {
  static const std::vector<ReferenceSection> sections = moved_sections();
  return sections;
}

}  // namespace vexmoor
