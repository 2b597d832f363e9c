/*
 * Checks the index that maps a resource name and type to an archive and a position inside it, from
 * raw bytes through look-up and back to bytes. Inputs come from fixture builders or are put
 * together field by field; load_key turns them into a KeyIndex or throws Failure. Look-up tests
 * compare returned pointers with addresses in key.resources, so the lookup table and that vector
 * have to stay in step. No test hands state to another, so their order does not matter.
 */
#include "gamefiles/key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "support/failure_text.h"
#include "support/fixture_bytes.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::file_locator;
using testing::key_bytes;
using testing::KeyBiffSpec;
using testing::KeyResourceSpec;
using testing::tileset_locator;

// FindResource expects these entries by position, 0 to 6, so adding or moving one changes other
// tests. The list holds one name under two types (AR0100), a name stored in lower case, a type
// without a known extension (1023) and the pair DUP/1009 twice. 0x3FFF is the largest value of the
// 14-bit file field.
Bytes sample_key() {
  return key_bytes({{"data\\AREA000A.bif", 1000, 1}, {"C:\\cd2\\data\\X.bif", 20, 0x10}},
                   {{"AR0100", 1010, file_locator(0, 3)},
                    {"AR0100", 1003, tileset_locator(1, 2)},
                    {"SW1H0001", 1005, file_locator(1, 0x3FFF)},
                    {"lower", 1009, file_locator(0, 1)},
                    {"ODD", 1023, file_locator(0, 2)},
                    {"DUP", 1009, file_locator(0, 4)},
                    {"DUP", 1009, file_locator(1, 5)}});
}

TEST(KeyIndex, LoadsTablesAndReports) {
  CapturedCommon cc;
  KeyIndex key = load_key(cc.common, "chitin.key", sample_key());
  EXPECT_EQ(cc.console.str(), "[chitin.key] 2 BIFFs, 7 resources\n");
  ASSERT_EQ(key.biffs.size(), 2u);
  EXPECT_EQ(key.biffs[0].file_name, "data\\AREA000A.bif");
  EXPECT_EQ(key.biffs[0].length, 1000u);
  EXPECT_EQ(key.biffs[1].location_flags, 0x10);
  ASSERT_EQ(key.resources.size(), 7u);
  const KeyResourceEntry& tis = key.resources[1];
  EXPECT_EQ(tis.biff_index(), 1);
  EXPECT_EQ(tis.tileset_index(), 2);
  EXPECT_EQ(tis.file_index(), 0);
  EXPECT_EQ(key.resources[2].name, "SW1H0001");
  EXPECT_EQ(key.resources[2].file_index(), 0x3FFF);
  EXPECT_TRUE(cc.common.timers.nested_totals().count("unmarshal KEY"));
  EXPECT_FALSE(cc.common.timers.totals().count("unmarshal KEY"));
}

TEST(KeyIndex, SavedIndexLoadsBackUnchanged) {
  CapturedCommon cc;
  Bytes original = sample_key();
  KeyIndex key = load_key(cc.common, "k", original);
  // The builder writes the same layout the saver does, so the bytes match.
  EXPECT_EQ(encode_key(key), original);

  testing::TempDir dir;
  save_key(cc.common, key, dir / "chitin.key");
  EXPECT_EQ(dir.read("chitin.key"), original);
  EXPECT_NE(cc.console.str().find("KEY saved (2 biffs, 7 resources)\n"), std::string::npos);
}

TEST(KeyIndex, EmptyIndexSavesAsBareHeader) {
  // Without records both table offsets still point just past the header, to 24: eight bytes of
  // signature, then two counts and two offsets of four bytes.
  Bytes bytes = encode_key(empty_key());
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "KEY V1  ");
  EXPECT_EQ(read_u32(bytes, 8), 0u);
  EXPECT_EQ(read_u32(bytes, 12), 0u);
  EXPECT_EQ(read_u32(bytes, 16), 24u);
  EXPECT_EQ(read_u32(bytes, 20), 24u);
}

TEST(KeyIndex, EncodeRefusesLocatorsThatDoNotFit) {
  KeyIndex key = empty_key();
  // add_resource takes the entry as it is; the range check comes when encode_key packs the
  // locator. The tileset field has six bits, so 63 is its last value and 64 would spill into the
  // archive bits.
  add_resource(key, {"BIG", 1009, 0, 64, 0});
  EXPECT_THROW(encode_key(key), Failure);
}

TEST(KeyIndex, TypeTable) {
  struct Row {
    uint32_t code;
    const char* ext;
  } rows[] = {{1, "BMP"}, {6, "PLT"}, {1003, "TIS"}, {1012, "2DA"}, {1017, "BS"},
              {1100, "BAH"}, {2051, "SRC"}, {1023, "0x3FF"}, {0, "0x0"}, {3, "0x3"}};
  for (const Row& row : rows) EXPECT_EQ(extension_of_type(row.code), row.ext) << row.code;

  // Type codes take 16 bits in a record, so the loop covers the whole range. Two codes sharing an
  // extension would fail the way back, and the count has to be raised when a type is added.
  int known = 0;
  for (uint32_t code = 0; code < 0x10000; ++code) {
    std::string ext = extension_of_type(code);
    if (ext.rfind("0x", 0) == 0) continue;
    ++known;
    EXPECT_EQ(find_type_of_extension(ext), code) << ext;
  }
  EXPECT_EQ(known, 31);

  CapturedCommon cc;
  EXPECT_EQ(type_of_extension(cc.common.out, "itm"), 1005);
  EXPECT_EQ(type_of_extension(cc.common.out, "Bs"), 1017);
  try {
    type_of_extension(cc.common.out, "xyz");
    FAIL();
  } catch (const NotFound&) {
  }
  EXPECT_EQ(cc.console.str(), "ERROR: unknown resource extension [XYZ]\n");
}

// Look-up tries the name and extension as given, then both in upper case. "lower" with CRE hits
// the stored spelling; "lower" with cre misses it, and the second try asks for LOWER.CRE, which is
// not listed. Likewise 0x3ff becomes 0X3FF, which is not the spelling 0x3FF. DUP gives 6 because
// the later of two equal pairs wins.
TEST(KeyIndex, FindResource) {
  CapturedCommon cc;
  KeyIndex key = load_key(cc.common, "k", sample_key());
  struct Row {
    const char* name;
    const char* ext;
    int expected;  // position in resources, -1 absent
  } rows[] = {
      {"AR0100", "ARE", 0},   {"ar0100", "are", 0},  {"Ar0100", "TIS", 1},
      {"sw1h0001", "itm", 2}, {"lower", "CRE", 3},   {"LOWER", "CRE", -1},
      {"ODD", "0x3FF", 4},    {"ODD", "CRE", -1},    {"DUP", "CRE", 6},
      {"AR0100", "CRE", -1},  {"", "", -1},      {"lower", "cre", -1},
      {"ODD", "0x3ff", -1},   {"ODD", "0X3FF", -1}, {"ODD", "0x03FF", -1},
      {"AR0100X", "ARE", -1}, {"AR0100", "AREA", -1},
  };
  for (const Row& row : rows) {
    const KeyResourceEntry* entry = lookup_resource(key, row.name, row.ext);
    if (row.expected < 0) {
      EXPECT_EQ(entry, nullptr) << row.name << "." << row.ext;
      EXPECT_THROW(find_resource(key, row.name, row.ext), NotFound);
    } else {
      EXPECT_EQ(entry, &key.resources[static_cast<size_t>(row.expected)])
          << row.name << "." << row.ext;
    }
  }
}

// Of two stored names that differ only in case, the exact one wins; the
// upper-cased query finds the upper-case one; a later duplicate shadows.
TEST(KeyIndex, NamesDifferingInCase) {
  KeyIndex key = empty_key();
  add_resource(key, {"Spell", 1006, 1, 0, 0});
  add_resource(key, {"SPELL", 1006, 2, 0, 0});
  add_resource(key, {"Spell", 1006, 3, 0, 0});
  // Three entries make two pairs: the second Spell replaces the first in the table, while both
  // stay in key.resources.
  EXPECT_EQ(key.lookup.size(key.resources), 2u);
  EXPECT_EQ(lookup_resource(key, "Spell", "SPL")->file_index(), 3);
  EXPECT_EQ(lookup_resource(key, "spell", "SPL")->file_index(), 2);
  // The extension spl spoils the exact match, so the upper-cased pair SPELL.SPL answers with file
  // 2 although Spell itself is listed.
  EXPECT_EQ(lookup_resource(key, "Spell", "spl")->file_index(), 2);
  // A rebuild has to settle duplicates as the single additions did, with the last one winning.
  rebuild_lookup(key);
  EXPECT_EQ(lookup_resource(key, "Spell", "SPL")->file_index(), 3);
  // Growing the table keeps every pair findable.
  for (int i = 0; i < 5000; ++i) add_resource(key, {"N" + std::to_string(i), 1005, 0, 0, 0});
  for (int i = 0; i < 5000; i += 499)
    EXPECT_NE(lookup_resource(key, "n" + std::to_string(i), "itm"), nullptr) << i;
  EXPECT_EQ(key.lookup.size(key.resources), 5002u);
}

// Every pair finds its last entry, through a load, single additions and the
// growth they cause; stored names cut at their first zero byte find and
// shadow like the clean name; a pair never listed finds nothing.
TEST(KeyIndex, LookupsFindTheLastEntryOfEachPair) {
  const uint16_t types[] = {1005, 1009, 1011};
  std::vector<KeyResourceSpec> specs;
  std::map<std::pair<std::string, uint16_t>, size_t> last;
  // 700 names and 3 types have no common factor, so the first 2100 records give 2100 different
  // pairs and the last 900 repeat some of them.
  for (uint32_t i = 0; i < 3000; ++i) {
    std::string name = "N" + std::to_string(i % 700);
    // Every seventh record stores junk after the name's end.
    std::string stored = i % 7 == 0 ? name + std::string(1, '\0') + "X" : name;
    specs.push_back({stored, types[i % 3], file_locator(i % 4, i)});
    last[{name, types[i % 3]}] = i;
  }
  CapturedCommon cc;
  // Only archive 0 is listed although the locators name archives 0 to 3; loading accepts that,
  // because the archive number is checked when a resource is located.
  KeyIndex key = load_key(cc.common, "k", key_bytes({{"a.bif", 0, 1}}, specs));
  // 900 is even, so each name meets just one of the two types here: N0 with 1005, N1 with 1009. Of
  // these 900 pairs, 700 shadow loaded ones and 200 are new (N700 to N899), which brings the total
  // to 2300.
  for (uint16_t i = 0; i < 5000; ++i) {
    std::string name = "N" + std::to_string(i % 900);
    add_resource(key, {name, types[i % 2], i, 0, 0});
    last[{name, types[i % 2]}] = key.resources.size() - 1;
  }
  // Addresses are taken only after the last addition, because growing the vector may move its
  // entries.
  for (const auto& [pair, position] : last) {
    std::string extension = extension_of_type(pair.second);
    ASSERT_EQ(lookup_resource(key, pair.first, extension), &key.resources[position])
        << pair.first << "." << extension;
  }
  EXPECT_EQ(key.lookup.size(key.resources), last.size());
  EXPECT_EQ(lookup_resource(key, "N900", "ITM"), nullptr);
  // The additions never use type 1011, so N1 with DLG still leads to a loaded record, number 2801.
  EXPECT_EQ(lookup_resource(key, "N1", "DLG"), &key.resources[last.at({"N1", 1011})]);
  EXPECT_EQ(lookup_resource(key, "N1", "BAM"), nullptr);

  // Positions are listed in order only.
  EXPECT_THROW(key.lookup.insert(key.resources, 10), Failure);
}

// A stored name ends at its first zero byte wherever it lies, with any
// bytes after it (a 0x01 just above the zero fools a simple word test).
TEST(KeyIndex, StoredNamesEndAtTheirFirstZeroByte) {
  std::vector<std::pair<std::string, std::string>> cases;  // stored, name
  for (size_t end = 0; end < 8; ++end) {
    std::string stored = "ABCDEFGH";
    stored[end] = '\0';
    cases.push_back({stored, stored.substr(0, end)});
  }
  cases.push_back({"ABCDEFGH", "ABCDEFGH"});
  // The length 8 is passed because a literal with zeros inside would otherwise be cut at the first
  // one.
  cases.push_back({std::string("A\0\x01\x01WXYZ", 8), "A"});
  cases.push_back({std::string("AB\0\0E\0\x01H", 8), "AB"});
  std::vector<KeyResourceSpec> specs;
  for (size_t i = 0; i < cases.size(); ++i)
    specs.push_back({cases[i].first, 1005, file_locator(0, static_cast<uint32_t>(i))});
  CapturedCommon cc;
  KeyIndex key = load_key(cc.common, "k", key_bytes({{"a.bif", 0, 1}}, specs));
  std::map<std::string, size_t> last;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(key.resources[i].name.view(), cases[i].second) << i;
    last[cases[i].second] = i;
  }
  // The cut names are the keys: the later "A" and "AB" shadow the earlier.
  for (const auto& [name, position] : last)
    EXPECT_EQ(lookup_resource(key, name, "ITM"), &key.resources[position]) << name;
}

// A 256 KiB index whose archive entries all name the same 65 535 bytes: what
// the names copy together is bounded by the file.
TEST(KeyIndex, SharedArchiveNamesCannotMultiplyMemory) {
  // The file has 24 + 12 * 16382 + 65535 = 262143 bytes. Four names copy 262140 and still fit; the
  // fifth, entry 4, would bring the sum to 327675 and is refused. Without the limit the names
  // would take about 1 GB.
  const uint32_t count = 16382;
  Bytes bytes = "KEY V1  " + le32(count) + le32(0) + le32(24) + le32(0);
  for (uint32_t i = 0; i < count; ++i) bytes += le32(0) + le32(24 + 12 * count) + le16(0xFFFF) + le16(0);
  bytes += std::string(0xFFFF, 'a');
  CapturedCommon cc;
  EXPECT_EQ(failure_text([&] { load_key(cc.common, "k", bytes); }),
            "[k] archive entry 4: the archive names take more than the " +
                std::to_string(bytes.size()) + " bytes of the file");
}

// Many entries in one archive with a 65 535-byte name share one path.
TEST(KeyIndex, EntriesOfAnArchiveShareItsPath) {
  const uint32_t count = 10000;
  Bytes bytes = "KEY V1  " + le32(1) + le32(count) + le32(24) + le32(36 + 0xFFFF);
  // The name starts at 36, after the 24-byte header and one 12-byte record. Its stored size 0xFFFF
  // counts the closing zero, so the path has 0xFFFE characters.
  bytes += le32(0) + le32(36) + le16(0xFFFF) + le16(0) + std::string(0xFFFE, 'b') + '\0';
  // The plain number i serves as locator: up to 9999 it stays within the 14 file bits, which
  // leaves archive 0 for all entries.
  for (uint32_t i = 0; i < count; ++i) bytes += fit_text("R" + std::to_string(i), 8) + le16(1005) + le32(i);
  CapturedCommon cc;
  KeyIndex key = load_key(cc.common, "k", bytes);
  ASSERT_EQ(key.resources.size(), count);
  const std::string* first = &archive_path_of(key, key.resources[0]);
  EXPECT_EQ(first->size(), 0xFFFEu);
  for (const KeyResourceEntry& entry : key.resources) ASSERT_EQ(&archive_path_of(key, entry), first);
}

TEST(KeyIndex, LocateInBiff) {
  CapturedCommon cc;
  KeyIndex key = load_key(cc.common, "k", sample_key());
  BiffLocation area = locate_in_biff(key, "ar0100", "are");
  EXPECT_EQ(area.archive_path, "data/AREA000A.bif");
  EXPECT_EQ(area.file_index, 3);
  BiffLocation tis = locate_in_biff(key, "AR0100", "TIS");
  // Backslash and colon each turn into a slash, hence the double slash after the C.
  EXPECT_EQ(tis.archive_path, "C//cd2/data/X.bif");
  EXPECT_EQ(tis.tileset_index, 2);
  EXPECT_THROW(locate_in_biff(key, "NOPE", "ARE"), NotFound);

  // Loading accepts a resource that names an unlisted archive; the failure comes with
  // locate_in_biff. Handlers are tried in order, so NotFound is picked out before Failure.
  KeyIndex broken = load_key(cc.common, "k", key_bytes({}, {{"LOST", 1009, file_locator(3, 0)}}));
  try {
    locate_in_biff(broken, "LOST", "CRE");
    FAIL();
  } catch (const NotFound&) {
    FAIL() << "an archive index past the table is damage, not absence";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(),
                 "resource [LOST.CRE] names archive 3, but the KEY file lists 0 archives");
  }
}

TEST(KeyIndex, BadInput) {
  CapturedCommon cc;
  for (std::string data : {std::string(""), std::string("KEY V1 "), std::string("KEY V2  ") +
                                                                        std::string(16, '\0')}) {
    EXPECT_EQ(failure_text([&] { load_key(cc.common, "k", data); }),
              "not a valid KEY file (wrong sig)");
  }

  // An empty table is never read: its offset may point anywhere.
  Bytes no_resources = key_bytes({{"data\\A.bif", 0, 1}}, {});
  write_u32(no_resources, 20, 0xFFFFFFF0);
  EXPECT_EQ(load_key(cc.common, "k", no_resources).biffs.size(), 1u);
  Bytes no_archives = key_bytes({}, {{"X", 1009, 0}});
  write_u32(no_archives, 16, 0xFFFFFFF0);
  EXPECT_EQ(load_key(cc.common, "k", no_archives).resources.size(), 1u);

  Bytes huge = sample_key();
  // Records take 14 bytes, so this count asks for some 60 GB, a product that does not fit in 32
  // bits.
  write_u32(huge, 12, 0xFFFFFFFF);  // resource count
  EXPECT_THROW(load_key(cc.common, "k", huge), Failure);
  Bytes far_table = sample_key();
  // Two archive records take 24 bytes, and 0xFFFFFFF0 + 24 wraps to 8 in 32 bits, which would look
  // like an end inside the file.
  write_u32(far_table, 16, 0xFFFFFFF0);  // archive table offset
  EXPECT_THROW(load_key(cc.common, "k", far_table), Failure);
  Bytes far_name = sample_key();
  // The name offset lies 4 bytes into the record, after the archive length. The 18 in the message
  // is the 17 characters of the path plus a closing zero.
  write_u32(far_name, 24 + 4, 0x7FFFFFFF);  // first archive's name offset
  EXPECT_EQ(failure_text([&] { load_key(cc.common, "k", far_name); }),
            "[k] archive entry 0: name at 2147483647 (18 bytes) lies outside the " +
                std::to_string(far_name.size()) + " bytes of the file");
}

// Every 32-bit field overwritten with extreme values fails cleanly or loads
// an index whose look-ups stay inside its tables.
TEST(KeyIndex, CorruptionSweep) {
  Bytes full = sample_key();
  // Starting at 8 leaves the signature intact. The step is one byte, so the values also land
  // across field borders and mix parts of neighbouring fields.
  for (size_t at = 8; at + 4 <= full.size(); ++at) {
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u}) {
      Bytes bytes = full;
      write_u32(bytes, at, value);
      CapturedCommon cc;
      KeyIndex key;
      try {
        key = load_key(cc.common, "k", bytes);
      } catch (const Failure&) {
        continue;
      }
      SCOPED_TRACE(::testing::Message() << "value " << value << " at " << at);
      for (const KeyResourceEntry& entry : key.resources) {
        // Going through the text form also covers damaged type codes, which come out as hex and
        // must be found again.
        std::string extension = extension_of_type(entry.type_code);
        // The look-up finds an entry of the list with the same name and type.
        const KeyResourceEntry* found = lookup_resource(key, entry.name, extension);
        ASSERT_NE(found, nullptr);
        ASSERT_GE(found, key.resources.data());
        ASSERT_LT(found, key.resources.data() + key.resources.size());
        // The entry found may be a later duplicate, so name and type are compared and not the
        // address.
        EXPECT_EQ(found->name.view(), entry.name.view());
        EXPECT_EQ(found->type_code, entry.type_code);
        // Its archive is one the table lists, or the look-up fails.
        if (found->biff_index() < key.biffs.size()) {
          BiffLocation location = locate_in_biff(key, entry.name, extension);
          EXPECT_EQ(location.archive_path, archive_path_of(key, *found));
          EXPECT_EQ(location.file_index, found->file_index());
        } else {
          EXPECT_THROW(locate_in_biff(key, entry.name, extension), Failure);
        }
      }
      // What was read reads back.
      KeyIndex again = load_key(cc.common, "k", encode_key(key));
      ASSERT_EQ(again.resources.size(), key.resources.size());
      for (size_t i = 0; i < key.resources.size(); ++i) {
        EXPECT_EQ(again.resources[i].name.view(), key.resources[i].name.view());
        EXPECT_EQ(again.resources[i].locator(), key.resources[i].locator());
      }
      ASSERT_EQ(again.biffs.size(), key.biffs.size());
      for (size_t i = 0; i < key.biffs.size(); ++i)
        EXPECT_EQ(again.biffs[i].file_name, key.biffs[i].file_name);
    }
  }
}

// Even the last byte of the sample belongs to something the loader needs, so no shortened length
// may pass.
TEST(KeyIndex, TruncationSweep) {
  CapturedCommon cc;
  Bytes full = sample_key();
  for (size_t n = 0; n < full.size(); ++n)
    EXPECT_THROW(load_key(cc.common, "k", full.substr(0, n)), Failure) << n;
}

}  // namespace
}  // namespace vexmoor
