// Writing a creature record as an IWD2 creature (CRE V2.2).
#include "convert/creature/creature_iwd2_writer.h"
#include "convert/creature/creature_mutation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/error.h"
#include "common/latin1.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

// CRE V2.2 header fields.
constexpr std::string_view kSignature = "CRE V2.2";
constexpr size_t kLongName = 0x08;
constexpr size_t kShortName = 0x0C;
constexpr size_t kCleared = 0x10;
constexpr size_t kExperienceValue = 0x14;
constexpr size_t kStatus = 0x20;
constexpr size_t kCurrentHp = 0x24;
constexpr size_t kMaxHp = 0x26;
constexpr size_t kAnimation = 0x28;
constexpr size_t kColours = 0x2C;
// Index into the seven colours, not a header offset. The same goes for the hair index below it.
constexpr size_t kSkinColour = 3;
constexpr size_t kHairColour = 6;
constexpr size_t kSmallPortrait = 0x34;
constexpr size_t kLargePortrait = 0x3C;
constexpr size_t kArmourClass = 0x46;
constexpr size_t kUnknown50 = 0x50;
constexpr size_t kFortitude = 0x52;
constexpr size_t kReflex = 0x53;
constexpr size_t kWill = 0x54;
constexpr size_t kResistances = 0x55;
constexpr size_t kExtraResistance = 0x60;
constexpr size_t kTotalLevel = 0x8A;
constexpr size_t kClassLevels = 0x8B;  // barbarian ... wizard
constexpr size_t kFeats = 0x1C0;  // three 32-bit bit fields
constexpr size_t kFeatWords = 3;
constexpr size_t kWeaponRanks = 0x1D8;  // to 0x1E3
constexpr size_t kWeaponRankCount = 12;
// This byte lies outside the run from 0x1D8 to 0x1E3, so write_header has to set it separately
// from the other weapon ranks.
constexpr size_t kBastardSwordRank = 0x1F1;
constexpr size_t kToughnessRank = 0x1E4;
constexpr size_t kArmouredArcanaRank = 0x1E5;
constexpr size_t kCleaveRank = 0x1E6;
constexpr size_t kSpellFocusRanks = 0x1E8;  // feats 60 to 64: 0x1E8 to 0x1EC
constexpr size_t kSkills = 0x218;
constexpr size_t kSkillCount = 16;
constexpr size_t kChallengeRating = 0x25A;
constexpr size_t kSubrace = 0x263;
constexpr size_t kAbilities = 0x266;
constexpr size_t kScripts = 0x294;  // default; the others 8 bytes apart down to 0x274
constexpr size_t kEa = 0x384;       // then general, race, class, specific, gender
constexpr size_t kAlignment = 0x38F;
constexpr size_t kDeathVariable = 0x394;
constexpr size_t kDeathVariableWritten = 16;
constexpr size_t kClassMask = 0x3B6;
constexpr size_t kClassPageOffsets = 0x3BA;  // 63 offsets, then 63 counts at 0x4B6
constexpr size_t kClassPageCounts = 0x4B6;
constexpr size_t kDomainPageOffsets = 0x5B2;  // 9 offsets, then 9 counts at 0x5D6
constexpr size_t kDomainPageCounts = 0x5D6;
constexpr size_t kInnateOffset = 0x5FA;
constexpr size_t kInnateCount = 0x5FE;
constexpr size_t kSongsOffset = 0x602;
constexpr size_t kSongsCount = 0x606;
constexpr size_t kShapesOffset = 0x60A;
constexpr size_t kShapesCount = 0x60E;
constexpr size_t kSlotTableOffset = 0x612;
constexpr size_t kItemsOffset = 0x616;
constexpr size_t kItemsCount = 0x61A;
constexpr size_t kEffectsOffset = 0x61E;
constexpr size_t kEffectsCount = 0x622;
constexpr size_t kDialogue = 0x626;

// The order is the order of the pages in the file, and casting_class must return numbers that
// follow it. Seven classes of nine levels make 63 pages, and 63 four-byte offsets from 0x3BA end
// exactly where the counts begin, at 0x4B6.
constexpr int kCastingClasses = 7;  // bard, cleric, druid, paladin, ranger, sorcerer, wizard
constexpr int kSpellLevels = 9;
constexpr int kClassPages = kCastingClasses * kSpellLevels;
constexpr size_t kSpellEntrySize = 16;
// Marks an empty slot in the slot table. append_items also tests for it to see whether a slot is
// still free.
constexpr uint32_t kNoItem = 0xFFFF;
constexpr uint32_t kFist = 1000;

// Where each Source sound slot goes in the Target's sound table.
struct SoundSlot {
  // Index into the record's sounds. The largest one used is 65, so the record needs at least 66
  // entries.
  size_t source_slot;
  // Absolute header offset, not a slot number. source_sound_slot has to turn a slot number into an
  // offset before it can compare.
  size_t target_offset;
};
constexpr size_t kSoundTable = 0xAC;
constexpr SoundSlot kSoundSlots[] = {
    {1, 0xAC},   {9, 0xB4},   {10, 0xB8},  {11, 0xBC},  {12, 0xC0},  {13, 0xC4},  {6, 0xC8},
    {7, 0xD0},   {8, 0xD8},   {20, 0xE0},  {26, 0xE8},  {27, 0xEC},  {28, 0xF0},  {29, 0xF4},
    {30, 0xF8},  {31, 0xFC},  {32, 0x104}, {33, 0x108}, {34, 0x10C}, {35, 0x110}, {36, 0x114},
    {37, 0x118}, {38, 0x11C}, {63, 0x120}, {64, 0x124}, {18, 0x130}, {19, 0x13C}, {53, 0x144},
    {54, 0x148}, {65, 0x14C},
};

// The casting-class page of a class index, or nothing for a class that
// casts no spells.
std::optional<int> casting_class(int target_class) {
  switch (target_class) {
    case kBard: return 0;
    case kCleric: return 1;
    case kDruid: return 2;
    case kPaladin: return 3;
    case kRanger: return 4;
    case kSorcerer: return 5;
    case kWizard: return 6;
    default: return std::nullopt;
  }
}

// Pages 0, 5 and 6 are bard, sorcerer and wizard. Each other page number counts as divine, so a
// new casting class would have to be considered here too.
bool arcane(int page_class) { return page_class == 0 || page_class == 5 || page_class == 6; }

// The casting class whose pages hold the spell: the creature's first
// casting class of the spell's kind (wizard spells arcane, priest spells
// divine), else its first casting class, else the kind's own class.
int page_class_of(const CreatureRecord& record, const std::string& spell) {
  // The prefix is compared in upper case, so the case of the spell's name does not matter. A name
  // shorter than four letters matches neither prefix.
  std::string upper = to_upper_latin1(spell);
  bool priest = upper.compare(0, 4, "SPPR") == 0;
  bool wizard = upper.compare(0, 4, "SPWI") == 0;
  std::optional<int> first;
  for (const auto& pair : record.classes) {
    std::optional<int> page = casting_class(pair.first);
    if (!page) continue;
    if (!first) first = page;
    if ((wizard && arcane(*page)) || (priest && !arcane(*page))) return *page;
  }
  // Reached when no class suits the spell's kind, which includes a name with neither prefix. A
  // fighter and cleric with an SPWI spell gets it on the cleric's pages. Without a casting class,
  // priest spells go to page class 1 and the rest to 6.
  if (first) return *first;
  return priest ? 1 : 6;
}

struct SpellEntry {
  uint32_t row;
  uint32_t count;
};

// The LISTSPLL row of a memorised spell.
uint32_t listspll_row(ConvertContext& ctx, const std::string& source_name,
                      const std::string& spell) {
  // The row comes back as text. An empty answer fails this creature with a Failure, while text
  // that is no number raises ExitRequest instead.
  std::string answer = ctx.convert_resource(spell, "listspll");
  if (answer.empty()) {
    ctx.out().report_error("CRE", "SERIALIZE: %s is not in LISTSPLL.2DA\n", spell.c_str());
    throw Failure(spell + " not in listspll.2da");
  }
  // Nine digits at most keep the value below 2^32, so the conversion at the end can neither
  // overflow nor lose digits in the cast. The empty text, for which all_of would be true, has
  // already been dealt with.
  bool number = std::all_of(answer.begin(), answer.end(),
                            [](char c) { return c >= '0' && c <= '9'; }) &&
                answer.size() <= 9;
  if (!number) {
    ctx.out().log_and_print("ERROR: CRE: SERIALIZE: %s convert %s listspll -> %s\n",
                            source_name.c_str(), spell.c_str(), answer.c_str());
    throw ExitRequest(1);
  }
  return static_cast<uint32_t>(std::stoul(answer));
}

// Every class level is cleared first, not only the fighter's: a template
// of another class would otherwise keep its levels beside the record's.
void write_levels(BytePatcher& cre, const CreatureRecord& record) {
  cre.clear(kClassLevels, kWizard + 1);
  int sum = 0;
  for (const auto& [c, level] : record.classes) {
    // A class index outside the table has no level byte. It is left out of the sum as well, so the
    // total always agrees with the bytes written.
    if (c < 0 || c > kWizard) continue;
    cre.set_u8(kClassLevels + static_cast<size_t>(c), static_cast<uint32_t>(level) & 0xFF);
    sum += level;
  }
  cre.set_u8(kTotalLevel, static_cast<uint32_t>(sum) & 0xFF);
  // Two thirds of the summed levels, rounded down and at least 1: levels 9 and 3 give 24 / 3 = 8,
  // and a single level gives 2 / 3 = 0, raised to 1.
  cre.set_u8(kChallengeRating, static_cast<uint32_t>(std::max(1, 2 * sum / 3)) & 0xFF);
}

// What the feats change besides their bits: resistances, saves and hit
// points, written after the feats.
struct FeatEffects {
  // Starts as a copy of the record's values. write_feats adds to it, and write_header stores the
  // result, so the record itself stays unchanged.
  int current_hp, max_hp, fortitude, reflex, will;
  std::array<int, kResistanceCount> resistances;
};

// Sets one bit for each feat and writes rank bytes at once, but only collects the changes to
// saves, hit points and resistances in `effects`. The caller must write those fields afterwards,
// or the bonuses are lost.
void write_feats(BytePatcher& cre, const CreatureRecord& record, FeatEffects& effects) {
  std::array<uint32_t, kFeatWords> words{};
  for (const auto& [feat, rank] : record.feats) {
    // The three words hold feats 0 to 95. A number outside them has no bit, and shifting by a
    // negative one would be undefined.
    if (feat < 0 || static_cast<size_t>(feat) >= 32 * kFeatWords) continue;
    // Feat 65 is bit 1 of word 2, since 65 / 32 = 2 and 65 % 32 = 1.
    words[static_cast<size_t>(feat) / 32] |= uint32_t{1} << (feat % 32);
    uint32_t rank_byte = static_cast<uint32_t>(rank) & 0xFF;
    switch (feat) {
      // The flat bonuses from here to feat 34 ignore the rank. The index is the resistance's place
      // in the record's own array, which is also the order of the header bytes.
      case 0: effects.resistances[1] += 5; break;
      case 2: effects.resistances[3] += 5; break;
      case 51: effects.resistances[2] += 5; break;
      case 65: effects.resistances[0] += 5; break;
      case 26: effects.fortitude += 2; break;
      case 35: effects.reflex += 2; break;
      case 34: effects.will += 2; break;
      case 69:
        cre.set_u8(kToughnessRank, rank_byte);
        // The one bonus that grows with the rank: rank 2 adds 6 to both current and maximum hit
        // points.
        effects.current_hp += 3 * rank;
        effects.max_hp += 3 * rank;
        break;
      case 4: cre.set_u8(kArmouredArcanaRank, rank_byte); break;
      case 8: cre.set_u8(kCleaveRank, rank_byte); break;
      case 60: case 61: case 62: case 63: case 64:
        // The five ranks lie side by side in feat order, so feat 62 goes to 0x1E8 + 2 = 0x1EA.
        cre.set_u8(kSpellFocusRanks + static_cast<size_t>(feat - 60), rank_byte);
        break;
      default: break;
    }
  }
  // All three words are written even when they are zero, which removes the feats the template came
  // with.
  for (size_t i = 0; i < kFeatWords; ++i) cre.set_u32(kFeats + 4 * i, words[i]);
}

void write_header(ConvertContext& ctx, BytePatcher& cre, const CreatureRecord& record) {
  cre.set_u32(kLongName, static_cast<uint32_t>(record.name_strref));
  // The record carries a single name reference, so the long and the short name show the same text.
  cre.set_u32(kShortName, static_cast<uint32_t>(record.name_strref));
  cre.set_u32(kCleared, 0);
  cre.set_u32(kExperienceValue, record.xp_value);
  cre.set_u32(kStatus, record.status);
  cre.set_u16(kAnimation, static_cast<uint32_t>(record.animation) & 0xFFFF);
  write_creature_colours(ctx, cre, record);
  cre.set_bytes(kSmallPortrait, fit_text(record.small_portrait, 8));
  cre.set_bytes(kLargePortrait, fit_text(record.large_portrait, 8));
  cre.set_u16(kArmourClass, static_cast<uint32_t>(record.armour_class) & 0xFFFF);
  write_creature_sounds(cre, record);
  write_levels(cre, record);
  for (size_t i = 0; i < kWeaponRankCount; ++i)
    cre.set_u8(kWeaponRanks + i, static_cast<uint32_t>(record.weapon_rank) & 0xFF);
  cre.set_u8(kBastardSwordRank, static_cast<uint32_t>(record.weapon_rank) & 0xFF);

  // The initialisers follow the member order of FeatEffects. Reordering the struct without this
  // line would silently swap values, as nearly all of them are plain ints.
  FeatEffects effects{record.current_hp, record.max_hp,    record.save_fortitude,
                      record.save_reflex, record.save_will, record.resistances};
  write_feats(cre, record, effects);
  cre.set_u16(kCurrentHp, static_cast<uint32_t>(effects.current_hp) & 0xFFFF);
  cre.set_u16(kMaxHp, static_cast<uint32_t>(effects.max_hp) & 0xFFFF);
  cre.set_u8(kFortitude, static_cast<uint32_t>(effects.fortitude) & 0xFF);
  cre.set_u8(kReflex, static_cast<uint32_t>(effects.reflex) & 0xFF);
  cre.set_u8(kWill, static_cast<uint32_t>(effects.will) & 0xFF);
  // Only the upper end is limited: 125 + 5 is stored as 127. A negative resistance keeps its low
  // byte, so -10 becomes 0xF6.
  for (size_t i = 0; i < kResistanceCount; ++i)
    cre.set_u8(kResistances + i,
               static_cast<uint32_t>(std::min(127, effects.resistances[i])) & 0xFF);
  cre.set_u8(kExtraResistance, static_cast<uint32_t>(record.extra_resistance) & 0xFF);

  // Bit n stands for class index n, so indexes 4 and 10 give 0x0410. The range check is the one
  // write_levels uses, which keeps mask and level bytes in step.
  uint32_t mask = 0;
  for (const auto& pair : record.classes)
    if (pair.first >= 0 && pair.first <= kWizard) mask |= uint32_t{1} << pair.first;
  cre.set_u16(kClassMask, mask);
  cre.clear(kSkills, kSkillCount);  // the template's own skills are not the record's
  for (const auto& [skill, rank] : record.skills)
    if (skill >= 0 && static_cast<size_t>(skill) < kSkillCount)
      cre.set_u8(kSkills + static_cast<size_t>(skill), static_cast<uint32_t>(rank) & 0xFF);
  cre.set_u8(kUnknown50, 4);
  cre.set_u8(kSubrace, static_cast<uint32_t>(record.extra_flag) & 0xFF);
  for (size_t i = 0; i < kAbilityCount; ++i)
    cre.set_u8(kAbilities + i, static_cast<uint32_t>(record.abilities[i]) & 0xFF);
  write_creature_scripts(cre, record);
  write_creature_identity(cre, record);
}

void append_u32(Bytes& out, uint32_t value) { out += le32(value); }

// Offset and count fields of the tables after the header, set once the
// tables are laid out (a patcher is not kept over a growing buffer).
using TableFields = std::vector<std::pair<size_t, uint32_t>>;

// One page: its entries, then its trailer (total slots, free slots).
void append_page(Bytes& out, TableFields& fields, size_t offset_field, size_t count_field,
                 const std::vector<SpellEntry>& entries) {
  // The page starts where the buffer now ends, and since the buffer begins with the header this is
  // already a file offset. The count covers the entries but not the trailer.
  fields.emplace_back(offset_field, static_cast<uint32_t>(out.size()));
  fields.emplace_back(count_field, static_cast<uint32_t>(entries.size()));
  uint32_t prepared = 0;
  for (const SpellEntry& entry : entries) {
    append_u32(out, entry.row);
    // The same count is stored twice, and the trailer repeats the sum. Entries with counts 2 and 3
    // end in a trailer of 5 and 0.
    append_u32(out, entry.count);
    append_u32(out, entry.count);
    append_u32(out, 0);
    prepared += entry.count;
  }
  append_u32(out, prepared);
  append_u32(out, 0);
}

// Spells are first sorted into pages and then written, because each page must be contiguous while
// the record lists its spells in any order. Within a page they keep the record's order.
void append_spell_pages(ConvertContext& ctx, const std::string& source_name, Bytes& out,
                        TableFields& fields, const CreatureRecord& record) {
  std::array<std::vector<SpellEntry>, kClassPages> pages;
  for (const MemorizedSpell& spell : record.memorized) {
    uint32_t row = listspll_row(ctx, source_name, spell.name);
    // The limits keep the page index inside its class. Level 0 would otherwise land on the last
    // page of the class before, or in front of the array for the first one.
    int level = std::clamp(target_spell_level(ctx, spell.name), 1, kSpellLevels);
    // A third-level spell of page class 1 goes to page 1 * 9 + 3 - 1 = 11, whose offset field is
    // 0x3BA + 44 = 0x3E6 and whose count field is 0x4B6 + 44 = 0x4E2.
    int page = page_class_of(record, spell.name) * kSpellLevels + level - 1;
    pages[static_cast<size_t>(page)].push_back({row, static_cast<uint32_t>(spell.count)});
  }
  for (size_t i = 0; i < pages.size(); ++i)
    append_page(out, fields, kClassPageOffsets + 4 * i, kClassPageCounts + 4 * i, pages[i]);
  // The record's spells all go to class pages, so these twelve pages hold nothing but a trailer.
  // They must still be written, as each has offset and count fields that would otherwise keep the
  // template's values.
  for (size_t i = 0; i < kSpellLevels; ++i)
    append_page(out, fields, kDomainPageOffsets + 4 * i, kDomainPageCounts + 4 * i, {});
  append_page(out, fields, kInnateOffset, kInnateCount, {});
  append_page(out, fields, kSongsOffset, kSongsCount, {});
  append_page(out, fields, kShapesOffset, kShapesCount, {});
}

// The slot table, the items it points at and the empty effect table.
void append_items(Bytes& out, TableFields& fields, const CreatureRecord& record) {
  // Indexed by Target slot; the value is the item's position in the item table, not its position
  // in the record. The two differ as soon as an item is skipped.
  std::array<uint32_t, kCre22SlotCount> slots;
  slots.fill(kNoItem);
  std::vector<const CreatureItem*> written;
  for (const CreatureItem& item : record.items) {
    // An item without a Target slot could not be referred to by the slot table, so it is left out
    // of the file altogether.
    if (item.slot < 0 || item.slot >= kCre22SlotCount) continue;
    uint32_t& slot = slots[static_cast<size_t>(item.slot)];
    if (slot != kNoItem) continue;  // the first item given a slot keeps it
    // The size before the push is the index the item is about to get. Swapping these two lines
    // would make each slot point one item too far.
    slot = static_cast<uint32_t>(written.size());
    written.push_back(&item);
  }
  fields.emplace_back(kSlotTableOffset, static_cast<uint32_t>(out.size()));
  // Fifty two-byte slots and the two selection fields after them make the 104 bytes of
  // kCre22SlotTableSize.
  for (uint32_t slot : slots) out += le16(slot);
  out += le16(slots[9] == kNoItem ? kFist : 0);  // selected weapon: the first set
  out += le16(0);                                // selected ability
  fields.emplace_back(kItemsOffset, static_cast<uint32_t>(out.size()));
  fields.emplace_back(kItemsCount, static_cast<uint32_t>(written.size()));
  for (const CreatureItem* item : written) out += creature_item_entry(*item);
  // With no effects to store, the offset is simply the end of the file.
  fields.emplace_back(kEffectsOffset, static_cast<uint32_t>(out.size()));
  fields.emplace_back(kEffectsCount, 0);
}

}  // namespace

void write_creature_colours(ConvertContext& ctx, BytePatcher& cre, const CreatureRecord& record) {
  for (size_t i = 0; i < record.colours.size(); ++i) {
    // Values up to and including 119 are kept as they are. A higher one is replaced by a draw, so
    // two runs may colour the same creature differently.
    int64_t colour = record.colours[i];
    if (colour > 119) {
      const std::vector<int64_t>* list = i == kSkinColour   ? &ctx.rules.rules.random_skin
                                         : i == kHairColour ? &ctx.rules.rules.random_hair
                                                            : nullptr;
      // An empty skin or hair list is treated like no list, since there would be nothing to draw
      // from.
      if (list && !list->empty())
        colour = (*list)[static_cast<size_t>(ctx.random.below(static_cast<int>(list->size())))];
      else
        colour = ctx.random.between(0, 59);
    }
    cre.set_u8(kColours + i, static_cast<uint64_t>(colour) & 0xFF);
  }
}

void write_creature_sounds(BytePatcher& cre, const CreatureRecord& record) {
  for (const SoundSlot& slot : kSoundSlots)
    cre.set_u32(slot.target_offset, static_cast<uint32_t>(record.sounds[slot.source_slot]));
}

// Searches the table backwards, from Target to Source. Slot 2 is offset 0xB4 and gives Source slot
// 9; slot 1 is 0xB0, which is not in the table, and gives nothing.
std::optional<size_t> source_sound_slot(size_t target_slot) {
  for (const SoundSlot& slot : kSoundSlots)
    if (slot.target_offset == kSoundTable + 4 * target_slot) return slot.source_slot;
  return std::nullopt;
}

void write_creature_identity(BytePatcher& cre, const CreatureRecord& record) {
  // The order is that of the file: six neighbouring bytes from 0x384 to 0x389.
  const int32_t identifiers[] = {record.ea,           record.general,  record.race,
                                 record.class_number, record.specific, record.gender};
  for (size_t i = 0; i < std::size(identifiers); ++i)
    cre.set_u8(kEa + i, static_cast<uint32_t>(identifiers[i]) & 0xFF);
  cre.set_u8(kAlignment, static_cast<uint32_t>(record.alignment) & 0xFF);
  cre.set_bytes(kDeathVariable, fit_text(record.death_variable, kDeathVariableWritten));
  cre.set_bytes(kDialogue, fit_text(record.dialogue, 8));
}

void write_creature_scripts(BytePatcher& cre, const CreatureRecord& record) {
  // The scripts run downwards in the header: script 0 is at 0x294 and script 4 at 0x294 - 32 =
  // 0x274. The limit of five protects the fields below them.
  for (size_t i = 0; i < record.scripts.size() && i < 5; ++i)
    cre.set_bytes(kScripts - 8 * i, fit_text(record.scripts[i], 8));
}

Bytes creature_item_entry(const CreatureItem& item) {
  // The name takes 8 bytes, the four 16-bit fields 8 and the flags 4, which makes kCre22ItemSize.
  Bytes entry = fit_text(item.name, 8);
  entry += le16(0);  // expiry
  entry += le16(item.charges1);
  entry += le16(item.charges2);
  entry += le16(item.charges3);
  entry += le32(item.flags);
  return entry;
}

namespace {

// Only the fixed header is kept: the template's own pages and tables would
// lie under the ones written here.
const Bytes& template_header(ConvertContext& ctx) {
  // The template is loaded once and kept with the rules for later creatures. Callers get a
  // reference to that shared copy and must copy it before patching.
  std::optional<Bytes>& kept = ctx.rules.rules.creature_template_header;
  if (!kept) {
    Bytes charbase = load_target_resource(ctx.rules, "CHARBASE", "CRE");
    if (charbase.size() < kCre22HeaderSize ||
        std::string_view(charbase).substr(0, 8) != kSignature)
      throw Failure("CHARBASE.CRE is not a CRE V2.2 file with its " +
                    std::to_string(kCre22HeaderSize) + "-byte header");
    charbase.resize(kCre22HeaderSize);
    // Stored only after both checks have passed, so a failure leaves nothing behind and the next
    // creature tries the load again.
    kept = std::move(charbase);
  }
  return *kept;
}

}  // namespace

Bytes write_creature_iwd2(ConvertContext& ctx, const std::string& source_name,
                          const CreatureRecord& record) {
  // A copy, so the patches below do not reach the kept template. It is exactly 0x62E bytes long,
  // which makes the first page appended start at 0x62E.
  Bytes out = template_header(ctx);
  {
    // The block ends this patcher's life before the buffer grows, since growing may move the
    // bytes.
    BytePatcher cre(out, source_name + ".CRE");
    write_header(ctx, cre, record);
  }
  // Room for 75 trailers of 8 bytes, one entry per spell, the slot table and the items. Four
  // spells and three items need up to 600 + 64 + 104 + 60 = 828 bytes after the header.
  out.reserve(kCre22HeaderSize + 75 * 8 + record.memorized.size() * kSpellEntrySize +
              kCre22SlotTableSize + record.items.size() * kCre22ItemSize);
  TableFields fields;
  append_spell_pages(ctx, source_name, out, fields, record);
  append_items(out, fields, record);
  // The buffer has its final size now, so a new patcher can fill in the offsets and counts
  // gathered on the way.
  BytePatcher cre(out, source_name + ".CRE");
  for (const auto& [field, value] : fields) cre.set_u32(field, value);
  return out;
}

}  // namespace vexmoor
