/*
 * Tests BytePatcher, which reads and writes little-endian fields directly in a byte buffer, along
 * with the narrower views it hands out for parts and section entries. Offsets given to a view
 * count from its own start, while its error messages count from the start of the whole buffer.
 * Failures are compared by their full text, so the view names, offsets and sizes in them are
 * tested too.
 */
#include "common/byte_patcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;

TEST(BytePatcher, ReadsAndWritesLittleEndianFieldsInPlace) {
  // Nine bytes of numeric fields and an 8-byte resref at 9 fill the buffer exactly.
  Bytes data(17, '\0');
  BytePatcher p(data, "T.ARE");
  p.set_u16(0, 0xBEEF);
  p.set_i16(2, -2);
  p.set_u32(4, 0x01020304);
  p.set_i8(8, -1);
  p.set_resref(9, "AB");
  EXPECT_EQ(data.substr(0, 9), std::string("\xEF\xBE\xFE\xFF\x04\x03\x02\x01\xFF", 9));
  EXPECT_EQ(p.u16(0), 0xBEEF);
  EXPECT_EQ(p.i16(2), -2);
  EXPECT_EQ(p.u32(4), 0x01020304u);
  EXPECT_EQ(p.i8(8), -1);
  EXPECT_EQ(p.text(9, 7), "AB");
}

TEST(BytePatcher, RefusesFieldsOutsideTheViewAndValuesThatDoNotFit) {
  Bytes data(8, '\0');
  BytePatcher p(data, "T.ARE");
  // Covers bytes 4 to 7. A 2-byte write at its offset 3 starts at byte 7 and would need byte 8,
  // hence "0x7" and "size 8" in the message.
  BytePatcher entry = p.sub(4, 4, "actor 1");
  struct Case {
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {[&] { p.u32(6); }, "T.ARE: field at 0x6 (4 bytes) past the end (size 8)"},
      {[&] { entry.set_u16(3, 1); }, "T.ARE actor 1: field at 0x7 (2 bytes) past the end (size 8)"},
      {[&] { p.set_u16(0, 0x10000); }, "T.ARE: value 65536 does not fit the 2-byte field at 0x0"},
      {[&] { p.set_u8(0, 256); }, "T.ARE: value 256 does not fit the 1-byte field at 0x0"},
      {[&] { p.set_i16(0, 40000); },
       "T.ARE: value 40000 does not fit the signed 2-byte field at 0x0"},
      {[&] { p.set_resref(0, "NINECHARS"); },
       "T.ARE: text [NINECHARS] does not fit the 8-byte field at 0x0"},
      {[&] { p.sub(6, 4); }, "T.ARE: field at 0x6 (4 bytes) past the end (size 8)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_text([&] { c.action(); }), c.message);
  // The refused writes must not have stored even part of their value.
  EXPECT_EQ(data, Bytes(8, '\0'));
}

TEST(BytePatcher, SectionsAreCheckedOnceAndVisitedAsBoundedEntries) {
  // Header: offset 8, count 3; entries of 4 bytes.
  Bytes data = Bytes("\x08\0\0\0\x03\0\0\0", 8) + Bytes(12, '\0');
  BytePatcher p(data, "T.STO");
  std::vector<size_t> seen;
  // The offset is read from header position 0 and the count from position 4; each entry is 4
  // bytes.
  p.for_each("items", 0, 4, 4, [&](BytePatcher& entry, size_t index) {
    seen.push_back(entry.base());
    entry.set_u32(0, index + 1);
    // Offset 4 is just past the entry, and fails even where the buffer continues with the next
    // entry.
    EXPECT_THROW(entry.u8(4), Failure);
  });
  EXPECT_EQ(seen, (std::vector<size_t>{8, 12, 16}));
  EXPECT_EQ(p.u32(16), 3u);

  // Four entries need 8 + 16 = 24 of 20 bytes. Offset 21 is past the end even with no entries.
  // 0x40000001 entries of 4 bytes come to 0x100000004, which cut to 32 bits would be 4 and seem to
  // fit.
  struct Case {
    uint32_t offset, count;
    const char* message;
  } cases[] = {
      {8, 4, "T.STO: section items (4 entries of 4 bytes at 0x8) does not fit the file (20 bytes)"},
      {21, 0, "T.STO: section items (0 entries of 4 bytes at 0x15) does not fit the file (20 bytes)"},
      {8, 0x40000001,
       "T.STO: section items (1073741825 entries of 4 bytes at 0x8) does not fit the file (20 "
       "bytes)"},
  };
  for (const Case& c : cases) {
    p.set_u32(0, c.offset);
    p.set_u32(4, c.count);
    bool visited = false;
    EXPECT_EQ(failure_text([&] {
                p.for_each("items", 0, 4, 4, [&](BytePatcher&, size_t) { visited = true; });
              }),
              c.message);
    // The whole section is checked before the first entry is handed out.
    EXPECT_FALSE(visited);
  }
}

TEST(BytePatcher, EntryViewsNameTheirSectionAndIndexInErrors) {
  // Two 4-byte entries at 0; each holds one 4-byte record.
  Bytes data(8, '\0');
  BytePatcher p(data, "T.ITM");
  std::vector<std::string> messages;
  // Takes the offset and count directly instead of reading them from a header.
  p.for_each_at("abilities", 0, 2, 4, [&](BytePatcher& entry, size_t) {
    messages.push_back(failure_text([&] { entry.u8(4); }));
    // A sub-view made without a label adds nothing to the name in the message.
    messages.push_back(failure_text([&] { entry.sub(0, 4).set_u8(0, 256); }));
    entry.for_each_at("effects", 0, 1, 4, [&](BytePatcher& effect, size_t) {
      // The view has 2 bytes, so a 4-byte read fails: at byte 2 in the first ability, at 4 + 2 = 6
      // in the second.
      messages.push_back(failure_text([&] { effect.sub(2, 2, "target").u32(0); }));
    });
  });
  // The size reported is where the view ends in the buffer, 4 for the first entry and 8 for the
  // second, not the view's length.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "T.ITM abilities 0: field at 0x4 (1 bytes) past the end (size 4)",
                "T.ITM abilities 0: value 256 does not fit the 1-byte field at 0x0",
                "T.ITM abilities 0 effects 0 target: field at 0x2 (4 bytes) past the end (size 4)",
                "T.ITM abilities 1: field at 0x8 (1 bytes) past the end (size 8)",
                "T.ITM abilities 1: value 256 does not fit the 1-byte field at 0x4",
                "T.ITM abilities 1 effects 0 target: field at 0x6 (4 bytes) past the end (size 8)",
            }));
}

}  // namespace
}  // namespace vexmoor
