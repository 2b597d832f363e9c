// Growing or shrinking a fixed-layout resource in the middle.
//
// IWD2's forms of areas and stores have longer headers than BG2's, and an
// area loses a section IWD2 has no form of. The bytes after such a place
// move, so every offset field that points past it must move with them: a
// `MovedOffsets` knows where the resource's offset fields lie (in the
// header and inside records) and keeps their positions and values right
// through each insertion and removal.
//
// Only a value that lies in the file is an offset to move: an empty
// section's offset field may hold anything, and is left as it is.
#pragma once

#include <cstddef>
#include <vector>

#include "common/bytes.h"

namespace vexmoor {

class MovedOffsets {
 public:
  explicit MovedOffsets(Bytes& data) : data_(&data) {}

  // An offset field of `width` bytes (2 or 4) at `position` of the file.
  void add_field(size_t position, int width);

  // `length` zero bytes inserted at `at`: fields at or after `at` and
  // offsets at or after `at` move by `length`.
  void insert(size_t at, size_t length);
  // [at, at + length) removed: what lay after it moves back by `length`, an
  // offset into the removed bytes becomes `at`, a field inside them is gone.
  void remove(size_t at, size_t length);

 private:
  struct Field {
    size_t position;
    int width;
  };
  size_t value_of(const Field& field) const;
  void set_value(const Field& field, size_t value);

  Bytes* data_;
  std::vector<Field> fields_;
};

}  // namespace vexmoor
