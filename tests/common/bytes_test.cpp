/*
 * Checks two ways of handling little-endian fields in a byte string: a reader that advances its
 * own position, and free functions that take an explicit offset. Both throw Failure when a field
 * would not fit, and a refused read leaves the reader where it was.
 */
#include "common/bytes.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
  // The explicit length keeps the trailing NULs: 1 + 2 + 4 + 8 bytes, so the last field ends
  // exactly at the end.
  const std::string data("\x01\x02\x03\x04\x05\x06\xF7NAME\0\0\0\0", 15);
  ByteReader r(data, "t");
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.u16(), 0x0302);
  EXPECT_EQ(r.u32(), 0xF7060504u);
  EXPECT_EQ(r.resref(), "NAME");
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, EveryReadPastTheEndFailsWithoutMoving) {
  const std::string data("\x01\x02\x03", 3);
  ByteReader r(data, "short.bin");
  r.skip(2);
  EXPECT_THROW(r.u16(), Failure);
  EXPECT_THROW(r.u32(), Failure);
  EXPECT_THROW(r.bytes(2), Failure);
  EXPECT_THROW(r.seek(4), Failure);
  EXPECT_THROW(r.sub(2, 2), Failure);
  EXPECT_EQ(r.position(), 2u);
  EXPECT_EQ(r.u8(), 3);
  EXPECT_EQ(failure_text([&] { r.u8(); }),
            "short.bin: 1 bytes at offset 3 past the end of 3 bytes");
}

TEST(ByteReader, CountCheckDoesNotOverflow) {
  const std::string data(16, '\0');
  ByteReader r(data, "t");
  EXPECT_NO_THROW(r.check_count(0, 2, 8));
  EXPECT_THROW(r.check_count(8, 2, 8), Failure);
  EXPECT_THROW(r.check_count(0, 0xFFFFFFFFFFFFFFFFull, 8), Failure);
  // An offset beyond the data is refused even when no items are wanted.
  EXPECT_THROW(r.check_count(17, 0, 8), Failure);
}

TEST(FixedOffsetFields, ReadAndWriteWithBoundsChecks) {
  Bytes b(8, '\0');
  write_u8(b, 0, -1);
  write_u16(b, 1, 0xBEEF);
  write_u32(b, 3, 0x80000001u);
  EXPECT_EQ(read_u8(b, 0), 0xFF);
  EXPECT_EQ(read_s8(b, 0), -1);
  EXPECT_EQ(read_u16(b, 1), 0xBEEF);
  EXPECT_EQ(read_i32(b, 3), static_cast<int32_t>(0x80000001u));
  EXPECT_THROW(write_u32(b, 5, 0), Failure);
  EXPECT_THROW(read_u16(b, 7), Failure);
  // npos + 4 wraps round to 3, which a plain end-of-field sum would take for in range.
  EXPECT_THROW(read_u32(b, std::string::npos), Failure);
  Bytes names(10, 'x');
  write_resref(names, 1, "ABCDEFGHIJ");
  EXPECT_EQ(read_resref(names, 1), "ABCDEFGH");
  // The shorter name must zero the rest of the field, or CDEFGH would remain.
  write_resref(names, 1, "AB");
  EXPECT_EQ(names.substr(1, 8), std::string("AB\0\0\0\0\0\0", 8));
  EXPECT_EQ(read_text_field(names, 1, 4), "AB");
  EXPECT_EQ(fit_text("abc", 2), "ab");
  EXPECT_EQ(le32(0x01020304), std::string("\x04\x03\x02\x01", 4));
}

}  // namespace
}  // namespace vexmoor
