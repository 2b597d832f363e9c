#include "gamefiles/tlk.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/files.h"

#include "support/failure_text.h"
#include "support/fixture_bytes.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::tlk_bytes;
using testing::TlkSpec;

// The entries cover an empty text, line breaks, a zero byte inside a text and a sound name that
// fills all 8 bytes. The explicit length 10 is needed because a plain literal would end at the
// zero byte.
std::vector<TlkSpec> sample_entries() {
  return {{"Hello", "GREET01", 7, 1, 2}, {"", "", 0}, {"two\r\nlines", "", 3},
          {std::string("nul\0inside", 10), "LONGNAME", 5, 0xFFFFFFFF, 9}};
}

TEST(Tlk, LoadsEntriesAndReports) {
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, "dialog.tlk", tlk_bytes(sample_entries(), 3));
  EXPECT_EQ(cc.console.str(), "[dialog.tlk] 4 string entries\n");
  ASSERT_EQ(table.size(), 4u);
  // The spec starts with the text, while TlkEntry ends with it, so the same values appear here in
  // another order.
  EXPECT_EQ(table[0], (TlkEntry{7, "GREET01", 1, 2, "Hello"}));
  EXPECT_EQ(table[2].text, "two\r\nlines");
  EXPECT_EQ(table[3].text, std::string("nul\0inside", 10));
  EXPECT_EQ(table[3].sound, "LONGNAME");
  EXPECT_EQ(table[3].volume, 0xFFFFFFFFu);
}

TEST(Tlk, SavedTableLoadsBackWithLanguageZero) {
  CapturedCommon cc;
  Bytes original = tlk_bytes(sample_entries(), 3);
  TlkTable table = load_tlk(cc.common, "t", original);
  Bytes saved = encode_tlk(table);
  // The table does not carry the language number: a file with 3 in that field is saved with 0.
  // Everything else must match byte for byte.
  EXPECT_EQ(saved, tlk_bytes(sample_entries(), 0));
  EXPECT_EQ(load_tlk(cc.common, "t", saved), table);

  testing::TempDir dir;
  // The load has already written to the console, so it is emptied to compare the output of the
  // save alone.
  cc.console.str("");
  save_tlk(cc.common, dir / "dialog.tlk", table);
  EXPECT_EQ(dir.read("dialog.tlk"), saved);
  EXPECT_EQ(cc.console.str(), "[" + (dir / "dialog.tlk") + "] created, 4 string entries\n");
  // No file with the extra suffix may be left beside the saved one.
  EXPECT_FALSE(std::filesystem::exists(dir / "dialog.tlk.vexmoor-new"));
}

// The report gives the count found in the file, 0, and only then is the default entry added. The
// table thus has an entry 0 even for an empty file.
TEST(Tlk, EmptyTableGetsDefaultEntry) {
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, "e.tlk", tlk_bytes({}));
  EXPECT_EQ(table, (TlkTable{TlkEntry{0, "", 0, 0, "<NO TEXT>"}}));
  EXPECT_EQ(cc.console.str(), "[e.tlk] 0 string entries\n[e.tlk] creating default entry #0\n");
}

TEST(Tlk, TextOutsideTheDataBecomesEmpty) {
  CapturedCommon cc;
  Bytes bytes = tlk_bytes({{"abc"}, {""}, {"defg"}});
  size_t data_size = bytes.size();
  // A record has 2 + 8 + 4 + 4 = 18 bytes before its text offset, and the records start at byte 18
  // with 26 bytes each.
  write_u32(bytes, 18 + 26 * 1 + 18, 0x7FFFFFFF);  // empty text, garbage offset: never looked at
  write_u32(bytes, 18 + 26 * 2 + 18, 1000);         // text past the end
  TlkTable table = load_tlk(cc.common, "t", bytes);
  EXPECT_EQ(table[0].text, "abc");
  EXPECT_EQ(table[1].text, "");
  EXPECT_EQ(table[2].text, "");
  // In the message, 96 is where the texts start (18 + 3 * 26), followed by the entry's offset, its
  // length and the file size. Entry 1 is not mentioned, since a text of length 0 needs no bytes.
  EXPECT_EQ(cc.console.str(), "[t] error with string entry 2: 96 + 1000 4 " +
                                  std::to_string(data_size) + "\n[t] 3 string entries\n");
}

// Loaded texts are views of the file's bytes: a 200 KiB table whose 4 000
// entries all name one 100 000-byte text holds that text once.
TEST(Tlk, EntriesNamingOneTextShareIt) {
  const uint32_t count = 4000, length = 100000;
  Bytes bytes = "TLK V1  " + le16(0) + le32(count) + le32(18 + 26 * count);
  for (uint32_t i = 0; i < count; ++i)
    bytes += le16(1) + fit_text("", 8) + le32(0) + le32(0) + le32(0) + le32(length);
  bytes += std::string(length, 't');
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, "t", std::move(bytes));
  ASSERT_EQ(table.size(), count);
  const Bytes* file = table.file_bytes();
  ASSERT_NE(file, nullptr);
  for (const TlkEntry& entry : table) {
    // The same data pointer in each entry shows that the text was not copied, and the comparison
    // with file_bytes() further down shows that it lies in the table's own buffer.
    ASSERT_EQ(entry.text.data(), table[0].text.data());
    ASSERT_FALSE(entry.text.owned());
  }
  EXPECT_EQ(table[0].text.data(), file->data() + 18 + 26 * count);
  EXPECT_EQ(table[3999].text, std::string(length, 't'));
}

// A string table whose entries share one text is written with that text
// once: a 400 KiB table (7 876 entries naming one 200 KiB text) used to be
// written as 1.6 GB. It is written back byte for byte, and appending a
// string adds its entry and its text only.
TEST(Tlk, SharedTextIsWrittenOnce) {
  const uint32_t count = 7876, length = 200 * 1024;
  Bytes bytes = "TLK V1  " + le16(0) + le32(count) + le32(18 + 26 * count);
  for (uint32_t i = 0; i < count; ++i)
    bytes += le16(1) + fit_text("", 8) + le32(0) + le32(0) + le32(0) + le32(length);
  bytes += std::string(length, 's');
  const Bytes original = bytes;
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, "t", std::move(bytes));
  EXPECT_EQ(encode_tlk(table), original);

  table.push_back(entries_of_string({"new", "", "", ""}).first);
  Bytes saved = encode_tlk(table);
  EXPECT_EQ(saved.size(), original.size() + 26 + 3);
  TlkTable reloaded = load_tlk(cc.common, "t", saved);
  ASSERT_EQ(reloaded.size(), count + 1);
  EXPECT_EQ(reloaded[count - 1].text.data(), reloaded[0].text.data());
  EXPECT_EQ(reloaded[count], table[count]);
}

// Texts viewing overlapping bytes of the file keep their overlap, a text
// set since and texts equal to one another are laid out once, and the
// runs of the file's bytes come in the order of their first entries.
TEST(Tlk, OverlappingAndEqualTextsShareTheirBytes) {
  // String data "abcdefghij" + "XYZ": entries 0-4 view parts of it.
  Bytes bytes = "TLK V1  " + le16(0) + le32(5) + le32(18 + 26 * 5);
  const std::pair<uint32_t, uint32_t> views[] = {{10, 3}, {2, 5}, {0, 4}, {5, 5}, {11, 2}};
  for (auto [offset, length] : views)
    bytes += le16(1) + fit_text("", 8) + le32(0) + le32(0) + le32(offset) + le32(length);
  bytes += "abcdefghijXYZ";
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, "t", std::move(bytes));
  table[4] = TlkEntry{7, "", 0, 0, "new"};
  table.push_back(TlkEntry{7, "", 0, 0, "new"});
  table.push_back(TlkEntry{7, "", 0, 0, ""});

  auto record = [](uint32_t offset, uint32_t length, uint16_t flags) {
    return le16(flags) + fit_text("", 8) + le32(0) + le32(0) + le32(offset) + le32(length);
  };
  Bytes expected = "TLK V1  " + le16(0) + le32(7) + le32(18 + 26 * 7);
  expected += record(0, 3, 1) + record(5, 5, 1) + record(3, 4, 1) + record(8, 5, 1) +
              record(13, 3, 7) + record(13, 3, 7) + record(16, 0, 7);
  expected += "XYZabcdefghijnew";
  Bytes saved = encode_tlk(table);
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(load_tlk(cc.common, "t", saved), table);
}

// A copied entry owns its text, so it outlives the table it came from;
// set and new entries own theirs; moving a table keeps its views valid.
TEST(Tlk, CopiesOwnTheirTexts) {
  CapturedCommon cc;
  TlkEntry kept;
  TlkTable moved;
  {
    // The inner block ends the life of this table before the entries are read again, so a copy
    // that still pointed into its bytes would show up below.
    TlkTable table = load_tlk(cc.common, "t", tlk_bytes(sample_entries()));
    EXPECT_FALSE(table[0].text.owned());
    kept = table[0];
    EXPECT_TRUE(kept.text.owned());
    table[1] = TlkEntry{7, "SND", 0, 0, "set"};
    EXPECT_TRUE(table[1].text.owned());
    // The views now depend on the bytes held by the new table, and the entry set by hand moves
    // along with them.
    moved = std::move(table);
  }
  EXPECT_EQ(kept, (TlkEntry{7, "GREET01", 1, 2, "Hello"}));
  EXPECT_EQ(moved[2].text, "two\r\nlines");
  EXPECT_EQ(moved[1].text, "set");
  TlkTable copy = moved;
  EXPECT_EQ(copy, moved);
  EXPECT_TRUE(copy[2].text.owned());
  // A sound name keeps at most 8 bytes, as the file stores it.
  EXPECT_EQ(TlkEntry(kept).sound, "GREET01");
  EXPECT_EQ((TlkEntry{0, "NINECHARS", 0, 0, ""}).sound, "NINECHAR");
}

// A table past the old 16 MB limit of the loader: 150 MB, its one text at
// the very end (the file is sparse, so the disk holds almost nothing).
TEST(Tlk, A150MegabyteTableLoads) {
  // The text offset counts from byte 44, the end of the 18-byte header and the one 26-byte record.
  // An offset of size - 44 - 5 therefore puts the 5 bytes at the very end.
  testing::TempDir dir;
  const uint64_t size = uint64_t{150} << 20;
  Bytes head = "TLK V1  " + le16(0) + le32(1) + le32(44) + le16(1) + fit_text("", 8) + le32(0) +
               le32(0) + le32(static_cast<uint32_t>(size - 44 - 5)) + le32(5);
  std::string path = dir / "dialog.tlk";
  {
    // The stream lives in a block of its own so that it is flushed and closed before the file is
    // loaded. Seeking past the end leaves a gap that reads as zeros.
    std::ofstream file(path, std::ios::binary);
    file << head;
    file.seekp(static_cast<std::streamoff>(size - 5));
    file << "final";
  }
  CapturedCommon cc;
  TlkTable table = load_tlk(cc.common, path, load_file(cc.common.out, path));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].text, "final");
  EXPECT_EQ(table.file_bytes()->size(), size);
}

TEST(Tlk, BadInput) {
  // The first input is shorter than a signature, the second a full 18-byte header of another
  // version. The exception gives the cause, while the console names the file.
  for (Bytes data : {Bytes("TLK"), Bytes("TLK V2  ") + Bytes(10, '\0')}) {
    CapturedCommon cc;
    EXPECT_EQ(failure_text([&] { load_tlk(cc.common, "bad.tlk", data); }),
              "not a valid TLK file (wrong sig)");
    EXPECT_EQ(cc.console.str(), "ERROR unmarshaling TLK file [bad.tlk]");
  }
  CapturedCommon cc;
  Bytes huge = tlk_bytes({{"a"}});
  // The entry count is at byte 10, after the signature and the 16-bit language. This many records
  // would need about 56 GB.
  write_u32(huge, 10, 0x7FFFFFFF);
  EXPECT_THROW(load_tlk(cc.common, "t", huge), Failure);
}

// A cut in the header or entry table fails; a cut in the texts keeps the
// entries and empties the texts it reaches.
TEST(Tlk, TruncationSweep) {
  Bytes full = tlk_bytes(sample_entries());
  size_t table_end = 18 + 26 * sample_entries().size();
  const std::vector<TlkSpec> entries = sample_entries();
  for (size_t n = 0; n < full.size(); ++n) {
    CapturedCommon cc;
    if (n < table_end) {
      EXPECT_THROW(load_tlk(cc.common, "t", full.substr(0, n)), Failure) << n;
      continue;
    }
    TlkTable table = load_tlk(cc.common, "t", full.substr(0, n));
    ASSERT_EQ(table.size(), 4u) << n;
    size_t text_end = table_end;
    for (size_t i = 0; i < entries.size(); ++i) {
      text_end += entries[i].text.size();
      EXPECT_EQ(table[i].text, text_end <= n ? entries[i].text : "") << n << " " << i;
    }
  }
}

// Every 32-bit field overwritten with extreme values fails cleanly or loads
// the entries with their texts or empty texts.
TEST(Tlk, CorruptionSweep) {
  Bytes full = tlk_bytes(sample_entries());
  for (size_t at = 8; at + 4 <= full.size(); ++at) {
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u}) {
      Bytes bytes = full;
      write_u32(bytes, at, value);
      CapturedCommon cc;
      TlkTable table;
      try {
        table = load_tlk(cc.common, "t", bytes);
      } catch (const Failure&) {
        continue;
      }
      EXPECT_LE(table.size(), full.size() / 26) << at;
      // Every text is empty or lies inside the file; what was read reads back.
      const Bytes& file = *table.file_bytes();
      for (const TlkEntry& entry : table)
        if (!entry.text.empty()) {
          ASSERT_GE(entry.text.data(), file.data()) << at;
          ASSERT_LE(entry.text.data() + entry.text.size(), file.data() + file.size()) << at;
        }
      Bytes saved = encode_tlk(table);
      EXPECT_LE(saved.size(), bytes.size()) << at;
      EXPECT_EQ(load_tlk(cc.common, "t", saved), table) << at;
    }
  }
}

// The sound is added in brackets only when there is one. The one-line form drops each CR and LF
// without putting a space in their place, so a, b and c close up to abc. Numbers below 0 or past
// the last entry give a text, not an exception.
TEST(Tlk, DescribeStrref) {
  TlkTable table{{0, "GREET01", 0, 0, "Hello"}, {0, "", 0, 0, "Plain"}, {0, "", 0, 0, "a\r\n\nb\rc"}};
  struct Row {
    int32_t strref;
    const char* text;
    const char* one_line;
  } rows[] = {{0, "~Hello~ [GREET01]", "~Hello~ [GREET01]"},
              {1, "~Plain~", "~Plain~"},
              {2, "~a\r\n\nb\rc~", "~abc~"},
              {-1, "<Invalid Strref -1>", "<Invalid Strref -1>"},
              {3, "<Invalid Strref 3>", "<Invalid Strref 3>"}};
  for (const Row& row : rows) {
    EXPECT_EQ(describe_strref(table, row.strref), row.text);
    EXPECT_EQ(describe_strref_one_line(table, row.strref), row.one_line);
  }
  EXPECT_EQ(describe_optional_strref(table, std::nullopt), "");
  EXPECT_EQ(describe_optional_strref(table, 1), "~Plain~");
}

// Entries 10 and 20 are the same in the main table and differ only in the female one, so the
// female table decides between them. Entry 25 shares their text but has no sound, so a search by
// text alone would pick the wrong one.
TEST(Tlk, FindString) {
  TlkTable main(30, TlkEntry{0, "", 0, 0, "filler"});
  main[10] = {0, "S", 0, 0, "same"};
  main[20] = {0, "S", 0, 0, "same"};
  main[25] = {0, "", 0, 0, "same"};
  TlkTable female = main;
  female[20].text = "female same";
  TextIndex index;
  // The index knows the texts of the main table only. Sounds and female texts have to be compared
  // for each candidate it offers, as the rows below require.
  for (size_t i = 0; i < main.size(); ++i) index.add(main[i].text, static_cast<int32_t>(i));

  struct Row {
    StringSpec spec;
    bool with_female;
    int32_t expected;
  } rows[] = {
      {{"same", "S", "", ""}, false, 20},            // highest of equal entries
      {{"same", "", "", ""}, false, 25},             // sound differs from 10 and 20
      {{"same", "T", "", ""}, false, -1},
      {{"Same", "S", "", ""}, false, -1},            // case-sensitive
      {{"same", "S", "same", "S"}, true, 10},        // female text of 20 differs
      {{"same", "S", "female same", "S"}, true, 20},
      {{"same", "S", "female same", ""}, true, -1},  // female sound differs
      {{"missing", "", "", ""}, false, -1},
  };
  for (const Row& row : rows) {
    const TlkTable* f = row.with_female ? &female : nullptr;
    EXPECT_EQ(lookup_string(row.spec, main, f, index), row.expected) << row.spec.text;
    // Both functions follow the same rules and differ only in how they report a miss: -1 from one,
    // NotFound from the other.
    if (row.expected < 0) EXPECT_THROW(find_string(row.spec, main, f, index), NotFound);
    else EXPECT_EQ(find_string(row.spec, main, f, index), row.expected);
  }
}

TEST(Tlk, EntriesOfString) {
  // One spec gives a pair of entries, each with its own text and sound. The leading 7 and the two
  // zeros are the same for both.
  auto [main, female] = entries_of_string({"text", "SND", "ftext", "FSND"});
  EXPECT_EQ(main, (TlkEntry{7, "SND", 0, 0, "text"}));
  EXPECT_EQ(female, (TlkEntry{7, "FSND", 0, 0, "ftext"}));
}

}  // namespace
}  // namespace vexmoor
