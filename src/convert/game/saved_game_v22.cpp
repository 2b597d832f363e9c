// GAMEV2.0 -> GAMEV2.2, step by step: the BG2 sections checked, the header
// fields IWD2 reads otherwise cleared, every character record rebuilt (its
// references converted where the BG2 pass left them, its creature
// embedded), and the file laid out again with fresh offsets.
//
// Choices where the IWD2 format leaves one open:
// - A BG2 quick weapon i becomes IWD2 weapon word 2i. Its slot (a SLOTS.IDS
//   number) SLOT_WEAPONk becomes SLOT_WEAPON(2k), the weapon of set k in
//   IWD2, whose off-hand is SLOT_WEAPON(2k+1); the off-hand words are empty
//   (0xFFFF), since BG2 keeps one shield for every set.
// - Quick spells keep their order in the first three of IWD2's nine; their
//   class bytes are 0. Quick items keep their SLOTS.IDS numbers, which are
//   the same in both games.
// - A character whose BG2 record embeds a creature gets the Target creature
//   the run wrote for it; when there is none, the record embeds nothing and
//   the "GAM" error file says so.
#include "convert/game/saved_game_v22.h"

#include <algorithm>
#include <optional>

#include "common/error.h"
#include "common/files.h"
#include "convert/creature/creature_reader.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kSignature = "GAMEV2.2";
constexpr const char* kCreatureSignature = "CRE V2.2";
constexpr size_t kHeaderSize = 0xB4;
constexpr size_t kBg2CharacterSize = 0x160;

// Header fields.
constexpr uint32_t kPartyOffset = 0x20, kPartyCount = 0x24;
constexpr uint32_t kInventoryOffset = 0x28, kInventoryCount = 0x2C;
constexpr uint32_t kNpcOffset = 0x30, kNpcCount = 0x34;
constexpr uint32_t kGlobalOffset = 0x38, kGlobalCount = 0x3C, kGlobalSize = 0x54;
constexpr size_t kCurrentArea = 0x40;
constexpr uint32_t kJournalCount = 0x4C, kJournalOffset = 0x50, kJournalSize = 0x0C;
constexpr size_t kFamiliarOffset = 0x68;
constexpr uint32_t kPocketOffset = 0x78, kPocketCount = 0x7C, kPocketSize = 0x0C;
constexpr uint32_t kStoredOffset = 0x6C, kStoredCount = 0x70;
// BG2 fields IWD2 reads as something else (or not at all).
constexpr size_t kClearedDwords[] = {0x1C, 0x48, 0x64, kStoredOffset, kStoredCount};
constexpr size_t kFamiliarSize = 0x190, kFamiliarNames = 9 * 8;

// Character records.
constexpr size_t kCreatureOffset = 0x04, kCreatureSize = 0x08, kCreatureName = 0x0C;
constexpr size_t kArea = 0x18;
constexpr size_t kSharedPart = 0x8C;
constexpr size_t kBg2QuickWeapons = 0x8C, kBg2QuickWeaponAbilities = 0x94;
constexpr size_t kQuickWeapons = 0x8C, kQuickWeaponAbilities = 0x9C;
constexpr int kWeaponSets = 4;
constexpr size_t kBg2QuickSpells = 0x9C, kQuickSpells = 0xAC;
constexpr int kBg2QuickSpellCount = 3, kQuickSpellCount = 9;
constexpr size_t kBg2QuickItems = 0xB4, kBg2QuickItemAbilities = 0xBA;
constexpr size_t kQuickItems = 0xFE, kQuickItemAbilities = 0x104;
constexpr int kQuickItemCount = 3;
constexpr uint16_t kEmptySlot = 0xFFFF;
constexpr uint16_t kBg2FirstWeaponSlot = 35, kBg2LastWeaponSlot = 38;  // SLOT_WEAPON0-3
struct Moved {
  size_t bg2;
  size_t iwd2;
  size_t length;
};
constexpr Moved kMovedFields[] = {
    {0xC0, 0x1BE, 32},     // name
    {0xE0, 0x1DE, 4},      // talk count
    {0xE4, 0x1E2, 0x74},   // character statistics
    {0x158, 0x256, 8},     // sound set
};

// SLOT_WEAPONk of BG2 is the weapon of IWD2's set k, SLOT_WEAPON(2k).
uint16_t iwd2_weapon_slot(uint16_t slot) {
  if (slot < kBg2FirstWeaponSlot || slot > kBg2LastWeaponSlot) return slot;
  return static_cast<uint16_t>(kBg2FirstWeaponSlot + 2 * (slot - kBg2FirstWeaponSlot));
}

struct Table {
  const char* name;
  uint32_t offset_field;
  uint32_t count_field;
  size_t entry_size;
};
constexpr Table kBg2Party{"party members", kPartyOffset, kPartyCount, kBg2CharacterSize};
constexpr Table kBg2Npcs{"non-party characters", kNpcOffset, kNpcCount, kBg2CharacterSize};
constexpr Table kCopiedTables[] = {
    {"global variables", kGlobalOffset, kGlobalCount, kGlobalSize},
    {"journal entries", kJournalOffset, kJournalCount, kJournalSize},
    {"pocket-plane locations", kPocketOffset, kPocketCount, kPocketSize},
};

// The bytes of a table of the BG2 file, checked against it.
std::string_view table_bytes(const BytePatcher& game, const Table& table) {
  uint32_t count = game.u32(table.count_field);
  if (count == 0) return {};
  uint32_t offset = game.u32(table.offset_field);
  game.check_section(table.name, offset, count, table.entry_size);
  return game.bytes(offset, count * table.entry_size);
}

void report_dropped(ConvertContext& ctx, const std::string& what, const BytePatcher& game,
                    uint32_t count_field, const char* part) {
  uint32_t count = game.u32(count_field);
  if (count == 0) return;
  ctx.out().report_error("INFO", "%s: %u %s left out, IWD2 saved games have none\n",
                         what.c_str(), count, part);
}

// The Target creature written for the character, if the run wrote one.
std::optional<Bytes> target_creature(ConvertContext& ctx, const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string path = target_override_path(ctx.rules, name, "CRE");
  // Through the write layer: the file may be held in memory (a dry run) or
  // be waiting to be written.
  const WriteLayer& writes = ctx.common().writes;
  if (!writes.exists(path)) return std::nullopt;
  Bytes creature = writes.load(ctx.out(), path);
  if (creature.compare(0, 8, kCreatureSignature) != 0) return std::nullopt;
  return creature;
}

struct Character {
  Bytes record;
  Bytes creature;  // empty: none embedded
};

// One character of either table as IWD2 keeps it. Party members' references
// were not converted by the BG2 pass; every character's quick spells are
// converted here.
Character rebuild_character(ConvertContext& ctx, const std::string& what,
                            std::string_view bg2_record, bool party_member, size_t index) {
  Character character{iwd2_character_record(bg2_record), {}};
  ResourcePatcher record(ctx, character.record,
                         what + (party_member ? " party member " : " non-party character ") +
                             std::to_string(index));
  if (party_member) {
    if (!record.resref_at(kCreatureName).empty()) record.resref(kCreatureName, "CRE");
    if (!record.resref_at(kArea).empty()) record.resref(kArea, "ARE");
  }
  for (int i = 0; i < kQuickSpellCount; ++i) {
    size_t field = kQuickSpells + 8 * static_cast<size_t>(i);
    if (!record.resref_at(field).empty()) record.resref(field, "SPL");
  }
  if (read_u32(bg2_record, kCreatureSize) == 0) return character;
  std::string name = record.resref_at(kCreatureName);
  if (std::optional<Bytes> creature = target_creature(ctx, name)) {
    character.creature = std::move(*creature);
  } else {
    std::string label = name.empty() ? record.what() : name + ".CRE";
    ctx.out().report_error("GAM", "[%s] no IWD2 creature to embed in the saved game\n",
                           label.c_str());
  }
  return character;
}

std::vector<Character> rebuild_table(ConvertContext& ctx, const std::string& what,
                                     BytePatcher& game, const Table& table, bool party) {
  std::vector<Character> characters;
  game.for_each(table.name, table.offset_field, table.count_field, table.entry_size,
                [&](BytePatcher& entry, size_t index) {
                  characters.push_back(
                      rebuild_character(ctx, what, entry.view(), party, index));
                });
  return characters;
}

// Appends the records, then their creatures, fixing each record's creature
// offset and size; returns the records' offset.
size_t append_characters(Bytes& out, std::vector<Character>& characters) {
  const size_t records = out.size();
  for (const Character& c : characters) out += c.record;
  for (size_t i = 0; i < characters.size(); ++i) {
    const Bytes& creature = characters[i].creature;
    size_t record = records + i * kIwd2CharacterSize;
    write_u32(out, record + kCreatureOffset, creature.empty() ? 0 : static_cast<uint32_t>(out.size()));
    write_u32(out, record + kCreatureSize, static_cast<uint32_t>(creature.size()));
    out += creature;
  }
  return records;
}

}  // namespace

void check_saved_game_v22_sections(const BytePatcher& game) {
  game.check_section("header", 0, 1, kHeaderSize);
  table_bytes(game, kBg2Party);
  for (const Table& table : kCopiedTables) table_bytes(game, table);
}

Bytes iwd2_character_record(std::string_view bg2) {
  if (bg2.size() < kBg2CharacterSize) throw Failure("character record shorter than 0x160 bytes");
  Bytes record(kIwd2CharacterSize, '\0');
  write_bytes(record, 0, bg2.substr(0, kSharedPart));
  write_u32(record, kCreatureOffset, 0);
  write_u32(record, kCreatureSize, 0);
  for (int i = 0; i < kWeaponSets; ++i) {
    size_t bg2_word = 2 * static_cast<size_t>(i), pair = 4 * static_cast<size_t>(i);
    write_u16(record, kQuickWeapons + pair, iwd2_weapon_slot(read_u16(bg2, kBg2QuickWeapons + bg2_word)));
    write_u16(record, kQuickWeapons + pair + 2, kEmptySlot);
    write_u16(record, kQuickWeaponAbilities + pair, read_u16(bg2, kBg2QuickWeaponAbilities + bg2_word));
    write_u16(record, kQuickWeaponAbilities + pair + 2, kEmptySlot);
  }
  for (int i = 0; i < kBg2QuickSpellCount; ++i)
    write_bytes(record, kQuickSpells + 8 * static_cast<size_t>(i),
                bg2.substr(kBg2QuickSpells + 8 * static_cast<size_t>(i), 8));
  for (int i = 0; i < kQuickItemCount; ++i) {
    size_t word = 2 * static_cast<size_t>(i);
    write_u16(record, kQuickItems + word, read_u16(bg2, kBg2QuickItems + word));
    write_u16(record, kQuickItemAbilities + word, read_u16(bg2, kBg2QuickItemAbilities + word));
  }
  for (const Moved& field : kMovedFields)
    write_bytes(record, field.iwd2, bg2.substr(field.bg2, field.length));
  return record;
}

Bytes write_saved_game_v22(ConvertContext& ctx, const std::string& what, std::string_view bg2_game,
                           std::string_view familiars) {
  Bytes data(bg2_game);
  BytePatcher game(data, what);
  check_saved_game_v22_sections(game);
  std::vector<std::string_view> copied;
  for (const Table& table : kCopiedTables) copied.push_back(table_bytes(game, table));
  report_dropped(ctx, what, game, kInventoryCount, "party inventory items");
  report_dropped(ctx, what, game, kStoredCount, "stored locations");
  std::vector<Character> party = rebuild_table(ctx, what, game, kBg2Party, true);
  std::vector<Character> npcs = rebuild_table(ctx, what, game, kBg2Npcs, false);

  Bytes out(game.bytes(0, kHeaderSize));
  out.replace(0, 8, kSignature);
  for (size_t field : kClearedDwords) write_u32(out, field, 0);
  write_u32(out, kInventoryOffset, 0);
  write_u32(out, kInventoryCount, 0);
  write_u32(out, kPartyOffset, static_cast<uint32_t>(append_characters(out, party)));
  write_u32(out, kNpcOffset, static_cast<uint32_t>(append_characters(out, npcs)));
  for (size_t i = 0; i < std::size(kCopiedTables); ++i) {
    write_u32(out, kCopiedTables[i].offset_field, static_cast<uint32_t>(out.size()));
    out += copied[i];
  }
  write_u32(out, kFamiliarOffset, static_cast<uint32_t>(out.size()));
  Bytes familiar(kFamiliarSize, '\0');
  write_bytes(familiar, 0, familiars.substr(0, std::min(familiars.size(), kFamiliarNames)));
  out += familiar;
  return out;
}

const std::vector<ReferenceSection>& saved_game_v22_reference_sections() {
  using P = SectionPlacement;
  static const std::vector<ReferenceSection> sections = [] {
    // Named as in the BG2 layout, so that the two versions line up.
    std::vector<ReferenceField> character = {{kCreatureName, "CRE", "creature"},
                                             {kArea, "ARE", "area"}};
    std::vector<ReferenceField> spells = repeated_fields(
        kQuickSpells, 8, kQuickSpellCount, "SPL",
        {"quick spell 1", "quick spell 2", "quick spell 3", "quick spell 4", "quick spell 5",
         "quick spell 6", "quick spell 7", "quick spell 8", "quick spell 9"});
    character.insert(character.end(), spells.begin(), spells.end());
    return std::vector<ReferenceSection>{
        {"header", P::Header, 0, 0, 0, kHeaderSize, {{kCurrentArea, "ARE", "current area"}}},
        {"party members", P::Table, kPartyOffset, kPartyCount, 4, kIwd2CharacterSize, character},
        {"non-party characters", P::Table, kNpcOffset, kNpcCount, 4, kIwd2CharacterSize,
         character},
        {"familiars", P::Single, kFamiliarOffset, 0, 0, kFamiliarSize,
         repeated_fields(0, 8, 9, "CRE")},
    };
  }();
  return sections;
}

void check_embedded_creatures(std::string_view bytes, const std::string& what) {
  Bytes data(bytes);
  BytePatcher game(data, what);
  for (const Table& table : {Table{"party members", kPartyOffset, kPartyCount, kIwd2CharacterSize},
                             Table{"non-party characters", kNpcOffset, kNpcCount,
                                   kIwd2CharacterSize}}) {
    game.for_each(table.name, table.offset_field, table.count_field, table.entry_size,
                  [&](BytePatcher& record, size_t index) {
                    uint32_t size = record.u32(kCreatureSize);
                    if (size == 0) return;
                    std::string creature = std::string(table.name) + " " + std::to_string(index) +
                                           " creature";
                    uint32_t offset = record.u32(kCreatureOffset);
                    game.check_section(creature, offset, 1, size);
                    if (game.bytes(offset, 8) != kCreatureSignature)
                      throw Failure(what + ": " + creature + " is not a CRE V2.2 file");
                    check_creature(game.bytes(offset, size), what + " " + creature);
                  });
  }
}

}  // namespace vexmoor
