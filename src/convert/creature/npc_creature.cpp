/*
 * Turns a copy of the prepared creature's bytes into the finished one in two stages. First a
 * patcher overwrites identity fields, slot words and the item list's offset and count, none of
 * which changes the file's length. Then the items are appended in record order. The stages depend
 * on each other: the slot words hold positions in that list, and the offset is the length before
 * anything is appended.
 */
#include "convert/creature/npc_creature.h"

#include <array>

#include "common/byte_patcher.h"
#include "common/error.h"
#include "common/latin1.h"
#include "convert/creature/creature_iwd2_writer.h"

namespace vexmoor {

namespace {

constexpr const char* kSignature = "CRE V2.2";
constexpr size_t kLongName = 0x08, kShortName = 0x0C;
constexpr size_t kStatus = 0x20;
constexpr size_t kSmallPortrait = 0x34, kLargePortrait = 0x3C;
constexpr size_t kSlotTableOffset = 0x612;
constexpr size_t kItemsOffset = 0x616, kItemsCount = 0x61A;
constexpr uint16_t kNoItem = 0xFFFF;

// Both name fields get the same strref; a record without a name (-1) is stored as 0xFFFFFFFF.
void write_identity(ConvertContext& ctx, BytePatcher& cre, const CreatureRecord& record) {
  cre.set_u32(kLongName, static_cast<uint32_t>(record.name_strref));
  cre.set_u32(kShortName, static_cast<uint32_t>(record.name_strref));
  cre.set_u32(kStatus, record.status);
  write_creature_colours(ctx, cre, record);
  cre.set_bytes(kSmallPortrait, fit_text(record.small_portrait, 8));
  cre.set_bytes(kLargePortrait, fit_text(record.large_portrait, 8));
  write_creature_sounds(cre, record);
  write_creature_scripts(cre, record);
  write_creature_identity(cre, record);
}

// The template's slot table, pointed at the record's items: the prepared
// creature's own items are gone, so no slot keeps an entry number of theirs.
void point_slots_at_items(BytePatcher& cre, const CreatureRecord& record) {
  BytePatcher slots = cre.sub(cre.u32(kSlotTableOffset), kCre22SlotTableSize, "item slots");
  for (int slot = 0; slot < kCre22SlotCount; ++slot) slots.set_u16(2 * slot, kNoItem);
  // Items with slots 4, 4 and -1 put entry 0 in the word at byte 8; entries 1 and 2 are still
  // written to the file, but no slot refers to them.
  for (size_t entry = 0; entry < record.items.size(); ++entry) {
    int slot = record.items[entry].slot;
    if (slot < 0 || slot >= kCre22SlotCount) continue;
    size_t field = 2 * static_cast<size_t>(slot);
    if (slots.u16(field) == kNoItem) slots.set_u16(field, entry);  // the first item keeps it
  }
}

}  // namespace

Bytes write_npc_creature(ConvertContext& ctx, const std::string& source_name,
                         const CreatureRecord& record, const Bytes& template_bytes) {
  std::string what = to_upper_latin1(source_name) + ".CRE";
  Bytes out = template_bytes;
  {
    BytePatcher cre(out, what + " template");
    // The size test comes first, so the signature is read only once the header is known to fit.
    if (!cre.holds(0, kCre22HeaderSize) || cre.bytes(0, 8) != kSignature)
      throw Failure(what + ": the template is not a CRE V2.2 file with its " +
                    std::to_string(kCre22HeaderSize) + "-byte header");
    write_identity(ctx, cre, record);
    point_slots_at_items(cre, record);
    // The size is still the template's here, which is where the first item will land.
    cre.set_u32(kItemsOffset, out.size());
    cre.set_u32(kItemsCount, record.items.size());
  }
  // The patcher over the buffer is gone before the buffer grows.
  out.reserve(out.size() + record.items.size() * kCre22ItemSize);
  // The order must stay that of the record, since the slot words already hold these positions.
  for (const CreatureItem& item : record.items) out += creature_item_entry(item);
  return out;
}

}  // namespace vexmoor
