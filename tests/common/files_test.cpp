/*
 * Checks whole-file loading, file and folder queries, name splitting and refusal, and plain and
 * replacing writes. Tests that touch the disk make a TempDir and then a ScopedCwd on it, so the
 * relative names given to the code under test and the names passed to `dir.read` and `dir.write`
 * meet in one folder; the later declaration also means the working folder is left before the
 * directory object goes. Failures are compared as text through `failure_text`, and console output
 * through CapturedCommon.
 */
#include "common/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::ScopedCwd;
using testing::TempDir;

TEST(LoadFile, ReadsTheWholeFileAndLogsItsSize) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // The explicit length 3 keeps the zero byte and the y; built from the literal alone, the string
  // would end after x.
  dir.write("a.bin", std::string("x\0y", 3));
  CapturedCommon c;
  c.common.out.open_log("t.log", {});
  EXPECT_EQ(load_file(c.common.out, "a.bin"), std::string("x\0y", 3));
  // No log-only text may leak to the console: the size line belongs to the log.
  EXPECT_EQ(c.console.str(), "");
  // Closing writes out what the log still holds, so the file is complete when it is read back.
  c.common.out.close_log();
  // The third newline ends the command line, which is empty because `open_log` was given no
  // arguments.
  EXPECT_EQ(dir.read("t.log"), "Quarn v 128 Log\n\n\n[a.bin] loaded, 3 bytes\n");
}

// Every length reads back exactly, whatever room the new buffer is given
// (sizes around the short-string buffer and its doubling included).
TEST(LoadFile, EveryLengthReadsBackExactly) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  CapturedCommon c;
  // 70001 is odd, so it is no multiple of a power-of-two block and the last read comes up short.
  for (size_t size : {1, 14, 15, 16, 17, 24, 29, 30, 31, 32, 100, 70001}) {
    std::string bytes(size, '\0');
    // The letters repeat every 26 bytes, so a dropped or shifted byte shows up as well as a wrong
    // size: for size 30 the last byte is index 29, 29 % 26 = 3, a 'd'.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    dir.write("f.bin", bytes);
    EXPECT_EQ(load_file(c.common.out, "f.bin"), bytes) << size;
  }
}

// An empty file is a success with a warning, not a failure: the call returns an empty string and
// does not throw.
TEST(LoadFile, AnEmptyFileLoadsAfterAWarning) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("empty.2da", "");
  CapturedCommon c;
  EXPECT_EQ(load_file(c.common.out, "empty.2da"), "");
  EXPECT_EQ(c.console.str(), "WARNING: [empty.2da] is a 0 byte file\n");
}

TEST(LoadFile, RefusalsNameTheFile) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // Asserted, because without the folder its row would fail as a missing file and hide the real
  // cause.
  ASSERT_TRUE(make_directories("folder"));
  struct Row {
    const char* name;
    const char* failure;
    const char* console;
  };
  // The thrown text carries the reason, while the console line gives just the name, so each row
  // holds both.
  const Row rows[] = {
      {"missing.cre", "missing.cre: No such file or directory",
       "ERROR: error loading [missing.cre]\n"},
      {"folder", "folder: not a regular file", "ERROR: error loading [folder]\n"},
  };
  for (const Row& row : rows) {
    // A new capture for each row, or the console text of the row before would still be in it.
    CapturedCommon c;
    EXPECT_EQ(failure_text([&] { load_file(c.common.out, row.name); }), row.failure) << row.name;
    EXPECT_EQ(c.console.str(), row.console);
  }
}

// Sparse files: the size is real, the disk holds almost nothing.
void make_sparse(const std::string& path, off_t size) {
  // The ASSERT macros below return from this helper only, which is why it returns void; the
  // calling test goes on after a failure here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length without writing data; the gap reads back as zero bytes.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  // Puts a mark in the last three bytes, so `size` must be at least 3. For 150 MiB the offset is
  // 157286400 - 3 = 157286397.
  ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
  ::close(fd);
}

TEST(LoadFile, HasNoFixedSizeLimit) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  make_sparse("big.tlk", off_t{150} << 20);
  CapturedCommon c;
  Bytes bytes = load_file(c.common.out, "big.tlk");
  EXPECT_EQ(bytes.size(), size_t{150} << 20);
  // The mark at the end shows that the tail was read, and the zero at index 1000 that the hole was
  // filled in rather than skipped.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "end");
  EXPECT_EQ(bytes[1000], '\0');
  EXPECT_EQ(c.console.str(), "");
}

#if !defined(__SANITIZE_ADDRESS__)
// The address sanitizer stops the program on such a request instead of
// failing it, so this runs in the plain build only.
TEST(LoadFile, AFileTooLargeForMemoryIsAClearError) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // 2 to the power 43 is 8796093022208, the number expected in the message below.
  off_t huge = off_t{1} << 43;  // 8 TiB
  int fd = ::open("huge.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // The result is kept rather than asserted, so that the descriptor is closed before the test is
  // skipped.
  bool sized = ::ftruncate(fd, huge) == 0;
  ::close(fd);
  if (!sized) GTEST_SKIP() << "the file system holds no file this large";
  CapturedCommon c;
  EXPECT_EQ(failure_text([&] { load_file(c.common.out, "huge.bin"); }),
            "huge.bin: 8796093022208 bytes do not fit in memory");
  EXPECT_EQ(c.console.str(), "ERROR: error loading [huge.bin]\n");
}
#endif

TEST(FileHelpers, SizesKindsAndListings) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  dir.write("d/f", "1234");
  // Zero stands for a folder and for a missing name alike, so a caller cannot tell these from an
  // empty file by size.
  EXPECT_EQ(file_size("d/f"), 4);
  EXPECT_EQ(file_size("d"), 0);  // a directory is not something to copy
  EXPECT_EQ(file_size("nothing"), 0);
  EXPECT_TRUE(is_directory("d"));
  EXPECT_FALSE(is_directory("d/f"));
  EXPECT_FALSE(is_directory("nothing"));
  std::vector<std::string> names = list_directory("d");
  // The order of directory entries is not fixed, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // The listing includes the "." and ".." entries, which callers that walk folders have to pass
  // over.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "f"}));
  // A missing folder gives an empty list, not a failure.
  EXPECT_TRUE(list_directory("nothing").empty());
}

// Covers a changed byte, a shorter and a longer text, and the difference between an empty file,
// which holds "", and a missing file or a folder, which does not.
TEST(FileHelpers, FileHoldsOnlyTheExactBytes) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  const std::string large(200000, 'x');
  dir.write("f", "1234");
  dir.write("empty", "");
  dir.write("large", large);
  dir.write("d/inside", "1234");
  struct Case {
    const char* file;
    std::string bytes;
    bool holds;
  } cases[] = {
      {"f", "1234", true},       {"f", "1235", false},      {"f", "123", false},
      {"f", "12345", false},     {"empty", "", true},       {"empty", "1", false},
      {"large", large, true},    {"large", large + "x", false},
      {"missing", "", false},    {"d", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(file_holds(c.file, c.bytes), c.holds) << c.file;
  // Same length as the file, so comparing sizes cannot settle it and the contents must be read.
  std::string changed = large;
  changed[150000] = 'y';  // past the first block read
  EXPECT_FALSE(file_holds("large", changed));
}

TEST(FileHelpers, NameSplitting) {
  using Split = std::pair<std::string, std::string>;
  // The split is at the last dot, and the dot itself is dropped: "a.b.c" gives "a.b" and "c".
  // Without a dot the extension is empty, the same result as for a trailing dot.
  EXPECT_EQ(split_resource_name("AR0100.ARE"), Split("AR0100", "ARE"));
  EXPECT_EQ(split_resource_name("a.b.c"), Split("a.b", "c"));
  EXPECT_EQ(split_resource_name("NODOT"), Split("NODOT", ""));
  EXPECT_EQ(split_resource_name("x."), Split("x", ""));
  EXPECT_EQ(split_resource_name(".ids"), Split("", "ids"));
  // Both kinds of slash end a folder part, whatever the platform.
  EXPECT_EQ(base_name("override/x.cre"), "x.cre");
  EXPECT_EQ(base_name("data\\AREA.bif"), "AREA.bif");
  EXPECT_EQ(base_name("plain"), "plain");
  EXPECT_EQ(to_backslashes("a/b/c.d"), "a\\b\\c.d");
}

TEST(FileHelpers, JoinUnderRefusesNamesThatLeaveTheFolder) {
  EXPECT_EQ(join_under("override", "X.CRE"), "override/X.CRE");
  // A slash already at the end of the folder is not doubled.
  EXPECT_EQ(join_under("override/", "X.CRE"), "override/X.CRE");
  // Besides parent steps and separators of both kinds, the empty name, "." and a colon at any
  // place are refused, as "_C:S.ITM" shows.
  for (std::string_view name : {std::string_view("../x"), std::string_view("a/b"),
                                std::string_view("a\\b"), std::string_view(""),
                                std::string_view(".."), std::string_view("."),
                                std::string_view("c:x"), std::string_view("_C:S.ITM")}) {
    EXPECT_EQ(failure_text([&] { join_under("override", name); }),
              "unsafe file name [" + std::string(name) + "] refused: it would leave [override]")
        << name;
  }
  // Control characters, NUL included, are refused and shown escaped.
  EXPECT_EQ(failure_text([&] { join_under("over\nride", std::string_view("a\0b", 3)); }),
            "unsafe file name [a\\x00b] refused: it would leave [over\\x0Aride]");
  for (const char* name : {"S\x01.ITM", "S\n.CRE", "S\x7F", "\x1B"})
    EXPECT_FALSE(is_plain_file_name(name)) << name;
  EXPECT_TRUE(is_plain_file_name("S\xE9.ITM"));  // Latin-1 letters are fine
}

TEST(FileHelpers, WritesCreateOrReplaceWholeFiles) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  write_file("a", "long old text");
  // The second text is shorter on purpose: a write that did not cut the file first would leave
  // "newg old text".
  write_file("a", "new");
  EXPECT_EQ(dir.read("a"), "new");
  write_file_replacing("a", "replaced");
  EXPECT_EQ(dir.read("a"), "replaced");
  EXPECT_FALSE(file_exists("a.vexmoor-new"));
  // Neither kind of write creates missing folders; that is left to `make_directories`, which makes
  // every level at once.
  EXPECT_THROW(write_file("no/folder/a", "x"), Failure);
  EXPECT_THROW(write_file_replacing("no/folder/a", "x"), Failure);
  EXPECT_TRUE(make_directories("p/q/r"));
  EXPECT_TRUE(is_directory("p/q/r"));
}

// A replacing write tells whether the name was taken before, since the
// saves record the files a run added; whatever the case, it leaves the
// complete file under its name and no temporary file behind.
TEST(FileHelpers, ReplacingWritesReportWhetherTheFileExisted) {
  struct Row {
    const char* name;
    const char* old_contents;        // nullptr: no file before
    const char* stale_temporary;     // left by a stopped run; nullptr: none
    bool replaced;
  };
  const Row rows[] = {
      {"a new file", nullptr, nullptr, false},
      {"an old file", "old", nullptr, true},
      {"an old file and a stale temporary", "old", "half", true},
      {"an empty old file", "", nullptr, true},
  };
  for (const Row& row : rows) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Tests the pointer, not the text, so the row with "" does create an empty file and counts as
    // having one before.
    if (row.old_contents) dir.write("f/a", row.old_contents);
    if (row.stale_temporary) dir.write("f/a.vexmoor-new", row.stale_temporary);
    // Needed by the row that writes nothing beforehand, since the write does not create the
    // folder.
    make_directories("f");
    // Both writes go to the same name in this order, so the synced one meets the row's starting
    // state and the unsynced one always finds the file just written. That is why the expected
    // value is true for Unsynced even in the row that starts without a file.
    for (Durability durability : {Durability::Synced, Durability::Unsynced}) {
      bool replaced = write_file_replacing("f/a", "new", durability);
      EXPECT_EQ(replaced, row.replaced || durability == Durability::Unsynced) << row.name;
    }
    EXPECT_EQ(dir.read("f/a"), "new") << row.name;
    EXPECT_FALSE(file_exists("f/a.vexmoor-new")) << row.name;
    // A caller that knows the file is there goes straight to replacing it.
    if (row.old_contents) {
      // The writes above have removed the stale temporary file, so it is put back for this path as
      // well.
      if (row.stale_temporary) dir.write("f/a.vexmoor-new", row.stale_temporary);
      EXPECT_TRUE(write_file_replacing("f/a", "newer", Durability::Unsynced, true)) << row.name;
      EXPECT_EQ(dir.read("f/a"), "newer") << row.name;
      EXPECT_FALSE(file_exists("f/a.vexmoor-new")) << row.name;
    }
  }
}

TEST(FileHelpers, AFailedReplacingWriteNamesTheTemporaryFileAndKeepsTheOldOne) {
  TempDir dir;
  ScopedCwd cwd(dir.path());
  // The message names the temporary file because that is the one opened first.
  EXPECT_EQ(failure_text([] { write_file_replacing("no/folder/a", "x"); }),
            "no/folder/a.vexmoor-new: No such file or directory");
  // A folder in the way of the temporary name: the old file cannot be
  // replaced, and stays.
  dir.write("a", "old");
  make_directories("a.vexmoor-new");
  EXPECT_EQ(failure_text([] { write_file_replacing("a", "new"); }),
            "a.vexmoor-new: Is a directory");
  // The old contents survive because the failure comes before the target is touched.
  EXPECT_EQ(dir.read("a"), "old");
}

}  // namespace
}  // namespace vexmoor
