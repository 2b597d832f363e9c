// A bounded view for reading and patching fixed-layout records in place.
//
// Converters rewrite game resources field by field. A `BytePatcher` covers
// [base, base + length) of one buffer and names the resource in every
// error: a field outside the view, a value that does not fit its field, or
// a section (offset, count, entry size read from the file) that does not fit
// fails with a `Failure` instead of touching bytes outside the buffer. A
// section is checked once by `section` / `for_each`, which hand out bounded
// child views, so no caller computes `offset + i * size` itself.
//
// The view keeps a pointer into the buffer: the buffer must not be resized
// while a patcher over it is in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace vexmoor {

class BytePatcher {
 public:
  // The whole buffer; `what` names it in errors ("AR0100.ARE").
  BytePatcher(Bytes& data, std::string what);

  size_t size() const { return length_; }
  // The name used in errors. An entry view handed out by `for_each` names
  // itself from its parent, section and index only when asked.
  std::string what() const;
  // Offset of this view in the whole buffer.
  size_t base() const { return base_; }
  // The bytes of this view.
  std::string_view view() const { return std::string_view(*data_).substr(base_, length_); }

  // Reads at an offset of this view.
  uint8_t u8(size_t offset) const;
  int8_t i8(size_t offset) const;
  uint16_t u16(size_t offset) const;
  int16_t i16(size_t offset) const;
  uint32_t u32(size_t offset) const;
  int32_t i32(size_t offset) const;
  // A fixed-length text field cut at its first zero byte.
  std::string text(size_t offset, size_t length) const;
  // An 8-byte resource name, cut at its first zero byte.
  std::string resref_at(size_t offset) const { return text(offset, 8); }
  std::string_view bytes(size_t offset, size_t length) const;

  // Writes; each fails when the value does not fit the field.
  void set_u8(size_t offset, uint64_t value);
  void set_u16(size_t offset, uint64_t value);
  void set_u32(size_t offset, uint64_t value);
  void set_i8(size_t offset, int64_t value);
  void set_i16(size_t offset, int64_t value);
  void set_i32(size_t offset, int64_t value);
  // The text padded with zero bytes to the field; a longer text fails.
  void set_text(size_t offset, size_t length, std::string_view text);
  // An 8-byte resource name; a longer name fails.
  void set_resref(size_t offset, std::string_view name) { set_text(offset, 8, name); }
  void set_bytes(size_t offset, std::string_view bytes);
  // Zero bytes over [offset, offset + length).
  void clear(size_t offset, size_t length);

  // True when [offset, offset + length) lies inside the view.
  bool holds(size_t offset, size_t length) const;

  // A view over [offset, offset + length) of this one; `name` joins the
  // resource name in errors ("AR0100.ARE actor 3").
  BytePatcher sub(size_t offset, size_t length, const std::string& name = "") const;

  // Checks that `count` entries of `entry_size` bytes from `offset` fit in
  // this view; fails with a message naming the section otherwise.
  void check_section(const std::string& section, uint64_t offset, uint64_t count,
                     size_t entry_size) const;
  // The section whose offset and count are the u32 fields at `offset_field`
  // and `count_field` (a count field of 2 bytes when `count_size` is 2),
  // checked once; calls `visit(entry view, index)` for each entry.
  void for_each(const std::string& section, size_t offset_field, size_t count_field,
                size_t entry_size, const std::function<void(BytePatcher&, size_t)>& visit,
                size_t count_size = 4);
  // As for_each, with the offset and count given. An entry view refers to
  // this view and to `section`: it is valid only during its visit.
  void for_each_at(const std::string& section, uint64_t offset, uint64_t count,
                   size_t entry_size, const std::function<void(BytePatcher&, size_t)>& visit);

 protected:
  BytePatcher(Bytes* data, size_t base, size_t length, std::string what)
      : data_(data), base_(base), length_(length), what_(std::move(what)) {}
  // Fails unless [offset, offset + length) lies inside the view.
  void need(size_t offset, size_t length) const;
  // Reads the count field of `count_size` bytes.
  uint64_t count_at(size_t count_field, size_t count_size) const;

  Bytes* data_;
  size_t base_;
  size_t length_;
  // The name; for an entry view, the parent, section and index instead.
  std::string what_;
  const BytePatcher* parent_ = nullptr;
  const std::string* section_ = nullptr;
  size_t index_ = 0;
};

}  // namespace vexmoor
