// Offset fields kept right while a resource grows or shrinks in the middle.

#include "convert/moved_offsets.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/error.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

// A 0x40-byte file: dword offset fields at 0x00, 0x04, 0x08, a word at 0x0C,
// and a dword at 0x30 (inside what the second case removes).
struct File {
  Bytes bytes = Bytes(0x40, '\0');
  File(uint32_t a, uint32_t b, uint32_t c, uint16_t w, uint32_t inner) {
    write_u32(bytes, 0x00, a);
    write_u32(bytes, 0x04, b);
    write_u32(bytes, 0x08, c);
    write_u16(bytes, 0x0C, w);
    write_u32(bytes, 0x30, inner);
  }
};

void add_fields(MovedOffsets& moved) {
  for (size_t field : {0x00, 0x04, 0x08, 0x30}) moved.add_field(field, 4);
  moved.add_field(0x0C, 2);
}

TEST(MovedOffsets, InsertionMovesWhatLiesAtOrAfterIt) {
  File file(0x10, 0x20, 0x9999, 0x40, 0x3C);
  MovedOffsets moved(file.bytes);
  add_fields(moved);
  moved.insert(0x20, 0x08);
  ASSERT_EQ(file.bytes.size(), 0x48u);
  EXPECT_EQ(read_u32(file.bytes, 0x00), 0x10u);    // before: stays
  EXPECT_EQ(read_u32(file.bytes, 0x04), 0x28u);    // at the insertion: moves
  EXPECT_EQ(read_u32(file.bytes, 0x08), 0x9999u);  // outside the file: an empty section's
  EXPECT_EQ(read_u16(file.bytes, 0x0C), 0x48);     // the file's end moves too
  EXPECT_EQ(read_u32(file.bytes, 0x38), 0x44u);    // the field itself moved to 0x38
}

TEST(MovedOffsets, RemovalMovesBackAndForgetsFieldsInsideIt) {
  File file(0x10, 0x2C, 0x38, 0x24, 0x10);
  MovedOffsets moved(file.bytes);
  add_fields(moved);
  moved.remove(0x20, 0x14);  // 0x20-0x33, with the field at 0x30
  ASSERT_EQ(file.bytes.size(), 0x2Cu);
  EXPECT_EQ(read_u32(file.bytes, 0x00), 0x10u);
  EXPECT_EQ(read_u32(file.bytes, 0x04), 0x20u);  // into the removed bytes: their start
  EXPECT_EQ(read_u32(file.bytes, 0x08), 0x24u);
  EXPECT_EQ(read_u16(file.bytes, 0x0C), 0x20);
  // A later insertion no longer writes where the forgotten field was.
  moved.insert(0x00, 0x04);
  EXPECT_EQ(read_u32(file.bytes, 0x20), 0u);
}

TEST(MovedOffsets, AWordThatWouldOverflowKeepsItsValue) {
  Bytes bytes(0x10000, '\0');
  write_u16(bytes, 0x00, 0xFFF0);
  MovedOffsets moved(bytes);
  moved.add_field(0x00, 2);
  moved.insert(0x10, 0x20);
  EXPECT_EQ(read_u16(bytes, 0x00), 0xFFF0);
  EXPECT_EQ(testing::failure_text([&] { moved.add_field(bytes.size() - 1, 2); }),
            "offset field outside the file");
}

}  // namespace
}  // namespace vexmoor
