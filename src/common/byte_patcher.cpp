/*
 * Reads and writes little-endian fields of one shared buffer through views that carry a base and a
 * length. Field access goes through need, which tests the view's own length and throws before a
 * byte is touched. for_each reads a section's offset and count, checks the whole section once and
 * hands out each entry as a child view. Child views point into the same buffer, so a write through
 * one shows in the others that cover it.
 */
#include "common/byte_patcher.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "common/error.h"

namespace vexmoor {

namespace {

std::string hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIX64, value);
  return text;
}

}  // namespace

BytePatcher::BytePatcher(Bytes& data, std::string what)
    : data_(&data), base_(0), length_(data.size()), what_(std::move(what)) {}

// An entry view climbs through parent_ to build its name, so a loop over many entries builds no
// strings unless one fails. Entry 2 of section "item" in "A.CRE" gives "A.CRE item 2".
std::string BytePatcher::what() const {
  if (section_ == nullptr) return what_;
  return parent_->what() + " " + *section_ + " " + std::to_string(index_);
}

bool BytePatcher::holds(size_t offset, size_t length) const {
  // Subtracting avoids the wrap that offset + length could suffer. In a view of 10 bytes, offset 8
  // with length 4 fails because 4 > 10 - 8, while offset 10 with length 0 holds.
  return offset <= length_ && length <= length_ - offset;
}

void BytePatcher::need(size_t offset, size_t length) const {
  if (holds(offset, length)) return;
  // Positions are given for the whole buffer: offset 4 in a view based at 0x20 is reported as
  // 0x24, and the size is where the view ends.
  throw Failure(what() + ": field at " + hex(base_ + static_cast<uint64_t>(offset)) + " (" +
                std::to_string(length) + " bytes) past the end (size " +
                std::to_string(base_ + length_) + ")");
}

uint8_t BytePatcher::u8(size_t offset) const {
  need(offset, 1);
  return static_cast<uint8_t>((*data_)[base_ + offset]);
}

int8_t BytePatcher::i8(size_t offset) const { return static_cast<int8_t>(u8(offset)); }

uint16_t BytePatcher::u16(size_t offset) const {
  need(offset, 2);
  const char* p = data_->data() + base_ + offset;
  // char may be signed, so without the uint8_t casts a low byte of 0xFF would extend its sign over
  // the high byte.
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

int16_t BytePatcher::i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }

uint32_t BytePatcher::u32(size_t offset) const {
  need(offset, 4);
  const char* p = data_->data() + base_ + offset;
  uint32_t value = 0;
  // Goes from the highest byte down: 78 56 34 12 in the buffer gives 0x12345678.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(p[i]);
  return value;
}

int32_t BytePatcher::i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }

std::string BytePatcher::text(size_t offset, size_t length) const {
  std::string_view field = bytes(offset, length);
  size_t end = field.find('\0');
  // Without a zero byte, end is npos and the whole field is kept.
  return std::string(field.substr(0, end));
}

std::string_view BytePatcher::bytes(size_t offset, size_t length) const {
  need(offset, length);
  return std::string_view(*data_).substr(base_ + offset, length);
}

// The value arrives in 64 bits so that one too large is refused here instead of being cut to its
// low byte.
void BytePatcher::set_u8(size_t offset, uint64_t value) {
  if (value > 0xFF)
    throw Failure(what() + ": value " + std::to_string(value) + " does not fit the 1-byte field at " +
                  hex(base_ + offset));
  need(offset, 1);
  (*data_)[base_ + offset] = static_cast<char>(value);
}

void BytePatcher::set_u16(size_t offset, uint64_t value) {
  if (value > 0xFFFF)
    throw Failure(what() + ": value " + std::to_string(value) + " does not fit the 2-byte field at " +
                  hex(base_ + offset));
  need(offset, 2);
  char* p = data_->data() + base_ + offset;
  p[0] = static_cast<char>(value & 0xFF);
  p[1] = static_cast<char>((value >> 8) & 0xFF);
}

void BytePatcher::set_u32(size_t offset, uint64_t value) {
  if (value > 0xFFFFFFFFu)
    throw Failure(what() + ": value " + std::to_string(value) + " does not fit the 4-byte field at " +
                  hex(base_ + offset));
  need(offset, 4);
  char* p = data_->data() + base_ + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void BytePatcher::set_i8(size_t offset, int64_t value) {
  if (value < INT8_MIN || value > INT8_MAX)
    throw Failure(what() + ": value " + std::to_string(value) +
                  " does not fit the signed 1-byte field at " + hex(base_ + offset));
  // The cast keeps the bit pattern: -1 becomes 0xFF and passes the range check of set_u8, whereas
  // -1 widened straight to uint64_t would be refused.
  set_u8(offset, static_cast<uint8_t>(value));
}

void BytePatcher::set_i16(size_t offset, int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX)
    throw Failure(what() + ": value " + std::to_string(value) +
                  " does not fit the signed 2-byte field at " + hex(base_ + offset));
  set_u16(offset, static_cast<uint16_t>(value));
}

void BytePatcher::set_i32(size_t offset, int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX)
    throw Failure(what() + ": value " + std::to_string(value) +
                  " does not fit the signed 4-byte field at " + hex(base_ + offset));
  set_u32(offset, static_cast<uint32_t>(value));
}

void BytePatcher::set_text(size_t offset, size_t length, std::string_view text) {
  if (text.size() > length)
    throw Failure(what() + ": text [" + std::string(text) + "] does not fit the " +
                  std::to_string(length) + "-byte field at " + hex(base_ + offset));
  need(offset, length);
  char* p = data_->data() + base_ + offset;
  // A text as long as the field leaves no zero byte at its end, so readers must go by the field
  // length.
  for (size_t i = 0; i < length; ++i) p[i] = i < text.size() ? text[i] : '\0';
}

void BytePatcher::set_bytes(size_t offset, std::string_view bytes) {
  need(offset, bytes.size());
  // Equal lengths are exchanged, so the buffer keeps its size and the bounds of other views still
  // hold.
  data_->replace(base_ + offset, bytes.size(), bytes);
}

void BytePatcher::clear(size_t offset, size_t length) {
  need(offset, length);
  std::fill_n(data_->data() + base_ + offset, length, '\0');
}

BytePatcher BytePatcher::sub(size_t offset, size_t length, const std::string& name) const {
  need(offset, length);
  // The copy takes parent_, section_ and index_ along, so an unnamed view of an entry is still
  // reported under that entry's name.
  BytePatcher view = *this;
  view.base_ = base_ + offset;
  view.length_ = length;
  if (!name.empty()) {
    view.what_ = what() + " " + name;
    // With section_ left set, what() would build the name from the parent again and lose the part
    // just added.
    view.section_ = nullptr;
  }
  return view;
}

void BytePatcher::check_section(const std::string& section, uint64_t offset, uint64_t count,
                                size_t entry_size) const {
  // Dividing the room left avoids an overflow in count * entry_size. With 100 bytes, offset 40 and
  // entries of 16, 60 / 16 allows 3 entries. An offset past the end fails even for a count of
  // zero, and an entry size of zero passes with any count.
  bool fits = offset <= length_ &&
              (entry_size == 0 || count <= (length_ - offset) / entry_size);
  if (fits) return;
  throw Failure(what() + ": section " + section + " (" + std::to_string(count) + " entries of " +
                std::to_string(entry_size) + " bytes at " + hex(offset) +
                ") does not fit the file (" + std::to_string(length_) + " bytes)");
}

uint64_t BytePatcher::count_at(size_t count_field, size_t count_size) const {
  switch (count_size) {
    case 1: return u8(count_field);
    case 2: return u16(count_field);
    // Any size other than 1 or 2 is read as 4 bytes.
    default: return u32(count_field);
  }
}

void BytePatcher::for_each(const std::string& section, size_t offset_field, size_t count_field,
                           size_t entry_size,
                           const std::function<void(BytePatcher&, size_t)>& visit,
                           size_t count_size) {
  // Offset and count are read before the first visit, so a visit that rewrites those fields does
  // not change the loop.
  for_each_at(section, u32(offset_field), count_at(count_field, count_size), entry_size, visit);
}

void BytePatcher::for_each_at(const std::string& section, uint64_t offset, uint64_t count,
                              size_t entry_size,
                              const std::function<void(BytePatcher&, size_t)>& visit) {
  check_section(section, offset, count, entry_size);
  for (uint64_t i = 0; i < count; ++i) {
    // The section offset is relative to this view and base_ makes it absolute: base 0x100, offset
    // 0x20 and entries of 8 bytes put entry 2 at 0x130.
    BytePatcher entry(data_, base_ + static_cast<size_t>(offset + i * entry_size), entry_size,
                      std::string());
    entry.parent_ = this;
    entry.section_ = &section;
    entry.index_ = static_cast<size_t>(i);
    visit(entry, static_cast<size_t>(i));
  }
}

}  // namespace vexmoor
