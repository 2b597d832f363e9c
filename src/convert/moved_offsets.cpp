/*
 * Keeps a resource's offset fields right while bytes are inserted into or cut out of its buffer.
 * Callers register the fields first; each insertion or removal then collects the values at the old
 * positions, changes the bytes, and only afterwards shifts positions and rewrites values. The
 * buffer belongs to the caller and must change size only through these calls, or the recorded
 * positions go stale.
 */
#include "convert/moved_offsets.h"

#include <algorithm>

#include "common/error.h"

namespace vexmoor {

namespace {

constexpr size_t kWordLimit = 0xFFFF;

}  // namespace

void MovedOffsets::add_field(size_t position, int width) {
  // Subtracting after the first test avoids the overflow that position + width could have.
  if (position > data_->size() || data_->size() - position < static_cast<size_t>(width))
    throw Failure("offset field outside the file");
  fields_.push_back({position, width});
}

size_t MovedOffsets::value_of(const Field& field) const {
  return field.width == 2 ? read_u16(*data_, field.position) : read_u32(*data_, field.position);
}

void MovedOffsets::set_value(const Field& field, size_t value) {
  if (field.width == 2) {
    // A word offset that would no longer fit keeps its value: it cannot
    // have pointed into a file this size anyway.
    if (value <= kWordLimit) write_u16(*data_, field.position, static_cast<uint32_t>(value));
  } else {
    write_u32(*data_, field.position, static_cast<uint32_t>(value));
  }
}

void MovedOffsets::insert(size_t at, size_t length) {
  const size_t size = data_->size();
  if (at > size) throw Failure("insertion outside the file");
  // Values first, from the old positions; then the bytes and positions.
  std::vector<size_t> values;
  values.reserve(fields_.size());
  for (const Field& field : fields_) values.push_back(value_of(field));
  data_->insert(at, length, '\0');
  for (size_t i = 0; i < fields_.size(); ++i) {
    Field& field = fields_[i];
    // The position moves first because set_value writes through it into the grown buffer.
    if (field.position >= at) field.position += length;
    if (values[i] >= at && values[i] <= size) set_value(field, values[i] + length);
  }
}

void MovedOffsets::remove(size_t at, size_t length) {
  const size_t size = data_->size();
  if (at > size || size - at < length) throw Failure("removal outside the file");
  const size_t end = at + length;
  std::vector<Field> kept;
  std::vector<size_t> values;
  for (const Field& field : fields_) {
    // Overlap by one byte is enough to drop a field: remove(8, 4) drops a 4-byte field at 6.
    if (field.position + static_cast<size_t>(field.width) > at && field.position < end) continue;
    kept.push_back(field);
    values.push_back(value_of(field));
  }
  data_->erase(at, length);
  fields_ = std::move(kept);
  for (size_t i = 0; i < fields_.size(); ++i) {
    Field& field = fields_[i];
    if (field.position >= end) field.position -= length;
    size_t value = values[i];
    if (value > size) continue;
    // With at 16 and length 8, a value of 32 becomes 24, 20 becomes 16, and 16 stays.
    if (value >= end)
      set_value(field, value - length);
    else if (value > at)
      set_value(field, at);
  }
}

}  // namespace vexmoor
