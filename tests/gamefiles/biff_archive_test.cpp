#include "gamefiles/biff_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "common/format.h"
#include "support/failure_text.h"
#include "support/fixture_bytes.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::bifc_block;
using testing::bifc_bytes;
using testing::biff_bytes;
using testing::BiffFileSpec;
using testing::BiffTilesetSpec;
using testing::CapturedCommon;
using testing::failure_text;
using testing::pattern_bytes;
using testing::TempDir;

// The entries cover an empty file, a single byte and 3000 bytes, which spans several small blocks.
// A tileset's data must be tile count times tile size long: 3 * 5120 = 15360 and 1 * 16 = 16. The
// tests rely on the positions, so new entries belong at the end and change the expected counts.
struct Sample {
  std::vector<BiffFileSpec> files{{pattern_bytes(100, 1), 1009},
                                  {pattern_bytes(1, 2), 1005},
                                  {Bytes(), 1005},
                                  {pattern_bytes(3000, 3), 1010}};
  std::vector<BiffTilesetSpec> tilesets{{3, 5120, pattern_bytes(15360, 4)}, {1, 16, pattern_bytes(16, 5)}};
};

// Goes through a real file because load_biff takes a path. A second archive with the same name in
// the same folder would overwrite the first one's file, so a test that opens two there passes
// different names.
std::unique_ptr<Biff> open(CapturedCommon& cc, const TempDir& dir, const Bytes& bytes,
                           const std::string& name = "a.bif") {
  dir.write(name, bytes);
  return load_biff(cc.common, dir / name);
}

void expect_sample_contents(CapturedCommon& cc, Biff& biff, const Sample& sample) {
  // The counts are asserted before the loops so that a wrong table is reported once instead of as
  // a series of extraction errors. ASSERT_EQ returns from this helper only; the calling test
  // carries on.
  ASSERT_EQ(biff.files.size(), sample.files.size());
  ASSERT_EQ(biff.tilesets.size(), sample.tilesets.size());
  for (size_t i = 0; i < sample.files.size(); ++i)
    EXPECT_EQ(extract_file(cc.common.out, biff, static_cast<int>(i)), sample.files[i].data) << i;
  for (size_t i = 0; i < sample.tilesets.size(); ++i)
    EXPECT_EQ(extract_tileset(cc.common.out, biff, static_cast<int>(i)), sample.tilesets[i].data)
        << i;
}

TEST(Biff, PlainArchiveExtractsFilesAndTilesets) {
  CapturedCommon cc;
  TempDir dir;
  Sample sample;
  Bytes bytes = biff_bytes(sample.files, sample.tilesets);
  auto biff = open(cc, dir, bytes);
  EXPECT_FALSE(biff->compressed);
  EXPECT_EQ(cc.console.str(), "[" + (dir / "a.bif") + "] " + std::to_string(bytes.size()) +
                                  " bytes, 4 files, 2 tilesets\n");
  expect_sample_contents(cc, *biff, sample);
  EXPECT_EQ(extract_tileset(cc.common.out, *biff, 0).size(), 15360u);
  // Positioned reads: the same entry twice gives the same bytes.
  EXPECT_EQ(extract_file(cc.common.out, *biff, 3), extract_file(cc.common.out, *biff, 3));
  // Loading is timed as a nested timer: its name has to show up in the nested totals and stay out
  // of the plain ones.
  EXPECT_TRUE(cc.common.timers.nested_totals().count("unmarshal BIFF"));
  EXPECT_FALSE(cc.common.timers.totals().count("unmarshal BIFF"));
}

// Small entries are served from bytes read ahead, large ones read whole:
// every order of requests gets each entry's own bytes, and a file cut after
// it was opened still fails cleanly.
TEST(Biff, PlainEntriesReadInAnyOrder) {
  CapturedCommon cc;
  TempDir dir;
  std::vector<BiffFileSpec> files;
  const size_t sizes[] = {1, 70000, 5000, 65536, 65537, 200000, 3, 40000, 90000, 12, 300000, 7};
  for (size_t i = 0; i < std::size(sizes); ++i)
    files.push_back({pattern_bytes(sizes[i], static_cast<uint32_t>(i)), 1009});
  Bytes bytes = biff_bytes(files);
  auto biff = open(cc, dir, bytes);
  int n = static_cast<int>(files.size());
  std::vector<int> order;
  for (int i = 0; i < n; ++i) order.push_back(i);
  for (int i = n - 1; i >= 0; --i) order.push_back(i);
  for (int i = 0; i < n; ++i) order.push_back((i * 5) % n);
  for (int i : order)
    EXPECT_EQ(extract_file(cc.common.out, *biff, i), files[static_cast<size_t>(i)].data) << i;

  // Cut inside the last small entry, after opening: the entries still
  // wholly in the file read, the cut one fails.
  auto cut = open(cc, dir, bytes, "cut.bif");
  ASSERT_EQ(::truncate((dir / "cut.bif").c_str(), static_cast<off_t>(bytes.size() - 4)), 0);
  EXPECT_EQ(extract_file(cc.common.out, *cut, n - 3), files[static_cast<size_t>(n - 3)].data);
  cc.console.str("");
  EXPECT_EQ(failure_text([&] { extract_file(cc.common.out, *cut, n - 1); }),
            "read 3 of 7 bytes from [" + (dir / "cut.bif") + "]");
  EXPECT_EQ(cc.console.str(), "ERROR: BIFF [" + (dir / "cut.bif") + "]: unable to extract file " +
                                  std::to_string(n - 1) + "\n");
}

TEST(Biff, CompressedArchiveMatchesPlainForEveryLayout) {
  Sample sample;
  for (bool tables_last : {false, true}) {
    // The whole plain archive is packed, tables included, so the entries must come out the same
    // wherever the block borders fall. With blocks of 7 bytes the 100-byte file alone touches at
    // least 15 of them.
    Bytes plain = biff_bytes(sample.files, sample.tilesets, tables_last);
    // Blocks smaller than one entry, around an entry, and one block for all.
    for (uint32_t block_size : {7u, 64u, 5000u, 1u << 20}) {
      SCOPED_TRACE(::testing::Message() << "block " << block_size << " tables_last " << tables_last);
      // A fresh console for each layout, since the check below compares the entire output with the
      // single line that loading prints.
      CapturedCommon cc;
      TempDir dir;
      Bytes packed = bifc_bytes(plain, block_size);
      auto biff = open(cc, dir, packed);
      EXPECT_TRUE(biff->compressed);
      EXPECT_EQ(cc.console.str(), format("[%s] %zu bytes (compressed), 4 files, 2 tilesets\n",
                                         (dir / "a.bif").c_str(), packed.size()));
      // Backwards first, so that the lazily walked block list is tested
      // both when it must grow and when it is already known.
      for (int i = 3; i >= 0; --i)
        EXPECT_EQ(extract_file(cc.common.out, *biff, i), sample.files[static_cast<size_t>(i)].data);
      expect_sample_contents(cc, *biff, sample);
    }
  }
}

TEST(Biff, CompressedRangeTakesOnlyTheOverlappingBlockBytes) {
  CapturedCommon cc;
  TempDir dir;
  Bytes a = pattern_bytes(100, 10), b = pattern_bytes(100, 11), c = pattern_bytes(100, 12);
  // Each block holds 100 bytes, which puts the borders at stream offsets 100, 200 and 300; the
  // number after the signature is the total uncompressed size.
  Bytes packed = Bytes("BIFCV1.0") + le32(300) + bifc_block(a) + bifc_block(b) + bifc_block(c);
  dir.write("r.bif", packed);
  // The range reader works on any stream; the tables are not needed here.
  Biff biff;
  biff.file_name = dir / "r.bif";
  biff.compressed = true;
  biff.disk_size = packed.size();
  biff.handle = FileHandle(::open(biff.file_name.c_str(), O_RDONLY));
  // The range 110 to 140 lies within the second block, from its byte 10 on. The next one, 50 to
  // 250, takes the last 50 bytes of `a`, all of `b` and the first 50 of `c`.
  EXPECT_EQ(read_compressed_range(cc.common.out, biff, 110, 30), b.substr(10, 30));
  EXPECT_EQ(read_compressed_range(cc.common.out, biff, 50, 200),
            a.substr(50) + b + c.substr(0, 50));
  EXPECT_EQ(read_compressed_range(cc.common.out, biff, 200, 100), c);  // the very last bytes
  EXPECT_EQ(read_compressed_range(cc.common.out, biff, 0, 0), "");
  // 250 + 51 = 301 is one byte past the end, whereas the range above that ends at exactly 300 is
  // accepted.
  EXPECT_EQ(failure_text([&] { read_compressed_range(cc.common.out, biff, 250, 51); }),
            "[" + biff.file_name +
                "]: the compressed stream ends at byte 300, inside the range 250--301");
}

// A damaged size reaching past the stream fails on the block headers alone:
// nothing is inflated (the damaged second block would warn) or held.
TEST(Biff, RangePastTheStreamFailsBeforeInflating) {
  CapturedCommon cc;
  TempDir dir;
  Bytes good = bifc_block(pattern_bytes(100, 1));
  // The header is well formed, 100 bytes out of 20 compressed ones, but the data is not a zlib
  // stream. Inflating it would print a warning, so the empty console checked below shows that it
  // was left alone.
  Bytes spoiled = le32(100) + le32(20) + Bytes(20, 'x');
  Bytes packed = Bytes("BIFCV1.0") + le32(200) + good + spoiled;
  dir.write("r.bif", packed);
  Biff biff;
  biff.file_name = dir / "r.bif";
  biff.compressed = true;
  biff.disk_size = packed.size();
  biff.handle = FileHandle(::open(biff.file_name.c_str(), O_RDONLY));
  // The second length is the largest product of two 32-bit fields, such as a tile count and a tile
  // size. Adding the offset 10 still fits in 64 bits, so the end of the range does not wrap round
  // to a small number.
  for (uint64_t length : {uint64_t{1000}, uint64_t{0xFFFFFFFF} * 0xFFFFFFFF}) {
    EXPECT_EQ(failure_text([&] { read_compressed_range(cc.common.out, biff, 10, length); }),
              "[" + biff.file_name +
                  "]: the compressed stream ends at byte 200, inside the range 10--" +
                  std::to_string(10 + length));
  }
  EXPECT_EQ(cc.console.str(), "");
  // The failed requests leave the Biff usable: a range within the first block is still served, in
  // spite of the damaged block after it.
  EXPECT_EQ(read_compressed_range(cc.common.out, biff, 10, 20), pattern_bytes(100, 1).substr(10, 20));
}

TEST(Biff, DamagedBlockOutsideTheRequestIsNeverInflated) {
  Sample sample;
  Bytes plain = biff_bytes(sample.files, sample.tilesets);
  uint32_t block = 500;
  Bytes packed = bifc_bytes(plain, block);
  // Spoil the zlib data of the last block, which holds only tileset bytes.
  size_t p = 12, last = 12;
  // The walk starts behind the 12-byte file head. Each step skips an 8-byte block header plus the
  // compressed size, which is the header's second word, so `last` stops at the start of the final
  // block.
  while (p < packed.size()) {
    last = p;
    p += 8 + read_u32(packed, p + 4);
  }
  // Spoiling starts behind the block's header, so the block can still be located and its sizes
  // still hold; only inflating it goes wrong.
  for (size_t i = last + 8; i < packed.size(); ++i) packed[i] = static_cast<char>(0x55);
  CapturedCommon cc;
  TempDir dir;
  auto biff = open(cc, dir, packed);
  // Drops the line printed by loading, so that the next two checks see output from the extractions
  // alone.
  cc.console.str("");
  EXPECT_EQ(extract_file(cc.common.out, *biff, 0), sample.files[0].data);
  EXPECT_EQ(cc.console.str(), "");
  // This tileset is the last data in the stream and so needs the spoiled block. The damage gives a
  // warning and a result of the full 16 bytes, not a failure; the contents are not compared.
  Bytes damaged = extract_tileset(cc.common.out, *biff, 1);
  EXPECT_EQ(cc.console.str(), "Quarn: ZLIB: Warning! Problem decompressing block.\n");
  EXPECT_EQ(damaged.size(), 16u);
}

TEST(Biff, UncompressBlock) {
  CapturedCommon cc;
  Bytes text = pattern_bytes(1000, 7);
  // Cuts off the 8-byte block header, because uncompress_block takes the bare zlib data and gets
  // the expected size as an argument.
  Bytes block = bifc_block(text).substr(8);
  EXPECT_EQ(uncompress_block(cc.common.out, block, 1000), text);

  // A wrong size fails in both directions, but differently. The data holds 1000 bytes: with 1001
  // expected it ends one byte short, and with 999 it does not fit, which also prints a line.
  EXPECT_EQ(failure_text([&] { uncompress_block(cc.common.out, block, 1001); }),
            "wrong uncompressed size");
  EXPECT_EQ(failure_text([&] { uncompress_block(cc.common.out, block, 999); }), "uncompress");
  EXPECT_EQ(cc.console.str(), "uncompress 1\n");

  cc.console.str("");
  // Data that breaks off halfway is only warned about. The result still has the full 1000 bytes,
  // and the part that could not be decoded is left as zeros.
  Bytes garbage = block.substr(0, block.size() / 2);
  Bytes partial = uncompress_block(cc.common.out, garbage, 1000);
  EXPECT_EQ(cc.console.str(), "Quarn: ZLIB: Warning! Problem decompressing block.\n");
  ASSERT_EQ(partial.size(), 1000u);
  EXPECT_EQ(partial.back(), '\0');
}

// A 1 MiB archive whose one block claims 1 032 times its compressed size:
// its data decodes to a 20-byte header and then breaks off. Opening it reads
// the header without ever holding what the block claims.
TEST(Biff, DamagedBlockIsNeverAllocatedToItsClaim) {
  // A complete archive header of 8 + 3 * 4 = 20 bytes, with no files, no tilesets and the tables
  // placed right behind it at offset 20.
  Bytes header = "BIFFV1  " + le32(0) + le32(0) + le32(20);
  Bytes stream(64, '\0');
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(header.data());
  z.avail_in = static_cast<uInt>(header.size());
  z.next_out = reinterpret_cast<Bytef*>(stream.data());
  z.avail_out = static_cast<uInt>(stream.size());
  // Z_SYNC_FLUSH writes out everything given so far without ending the stream, so the 20 bytes can
  // be decoded although more data seems to follow. For such an unfinished stream deflateEnd
  // returns Z_DATA_ERROR, which is why its result is not asserted.
  ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  stream.resize(stream.size() - z.avail_out);
  deflateEnd(&z);
  // 0xFF starts a deflate block of the reserved type: the data ends there.
  const uint32_t compressed = (1u << 20) - 20;
  stream.resize(compressed, '\xff');
  // The 12-byte file head, the 8-byte block header and the compressed data add up to 1 MiB
  // exactly. The claimed size is 1048556 * 1032 = 1082109792 bytes, which still fits the 32-bit
  // field.
  Bytes bytes = "BIFCV1.0" + le32(20) + le32(compressed * 1032) + le32(compressed) + stream;

  CapturedCommon cc;
  TempDir dir;
  std::unique_ptr<Biff> biff = open(cc, dir, bytes);
  EXPECT_TRUE(biff->files.empty());
  // The warning is 51 characters long, newline included; only that much is compared because
  // loading prints more after it.
  EXPECT_EQ(cc.console.str().substr(0, 51), "Quarn: ZLIB: Warning! Problem decompressing block.\n");
  // The limit of 16 MiB is far below the claim of about 1 GiB, yet leaves room for a buffer that
  // grows in steps.
  EXPECT_LT(biff->last_block_data.capacity(), size_t{16} << 20);
}

TEST(Biff, OpeningErrors) {
  // An `@` in a failure text stands for the archive's path, which is known only once the row's
  // folder exists. In the row with 0x10000000 files, 16 bytes per table entry give 4294967296, a
  // product that would be 0 in 32 bits.
  struct Row {
    Bytes bytes;
    std::string failure;
  } rows[] = {
      {"BIFFV", "not a valid BIFF file (wrong sig)"},
      {"BIFFV2  " + Bytes(12, '\0'), "BIFF file signature unsupported: BIFFV2  "},
      // A path that reaches another kind of file: its bytes are not printed raw.
      {Bytes("ro\0t:\x1b\\\xff\n", 8) + Bytes(12, 'x'),
       "BIFF file signature unsupported: ro\\x00t:\\x1B\\\\\\xFF"},
      {"BIFFV1  " + Bytes(4, '\0'), "read 12 of 20 bytes from [@]"},
      // 0x10000000 file entries: refused before anything is reserved.
      {"BIFFV1  " + le32(0x10000000) + le32(0) + le32(20), "read 0 of 4294967296 bytes from [@]"},
      {"BIFCV1.0" + le32(20) + le32(0xFFFFFFFF) + le32(10) + Bytes(10, 'x'),
       "[@]: damaged block header at 12: 4294967295 bytes from 10 compressed bytes"},
      {"BIFCV1.0" + le32(20), "[@]: the compressed stream ends at byte 0, inside the range 0--20"},
  };
  for (const Row& row : rows) {
    CapturedCommon cc;
    TempDir dir;
    std::string path = dir / "x.bif";
    std::string expected = row.failure;
    if (size_t at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path);
    try {
      open(cc, dir, row.bytes, "x.bif");
      // Reached only when the damaged archive opened without a Failure, which would otherwise go
      // unnoticed.
      ADD_FAILURE() << expected;
    } catch (const Failure& failure) {
      // The same text is checked twice: alone in the exception, and within the console line that
      // load_biff prints before the exception reaches the caller.
      EXPECT_EQ(failure.what(), expected);
      EXPECT_EQ(cc.console.str(), "ERROR: BIFF [" + path + "] cannot be loaded: " + expected + "\n");
    }
  }
  CapturedCommon cc;
  EXPECT_THROW(load_biff(cc.common, "/nonexistent/x.bif"), Failure);
  EXPECT_EQ(cc.console.str(),
            "ERROR: BIFF [/nonexistent/x.bif] cannot be loaded: /nonexistent/x.bif: No such file "
            "or directory\n");
}

TEST(Biff, ExtractionErrors) {
  CapturedCommon cc;
  TempDir dir;
  // The message gives the valid entries as 0 to count - 1. With no entries the upper end is -1,
  // and the separator `--` followed by `-1` reads as `0---1`.
  auto empty = open(cc, dir, biff_bytes({}, {}), "e.bif");
  std::string e = dir / "e.bif";
  cc.console.str("");
  EXPECT_EQ(failure_text([&] { extract_file(cc.common.out, *empty, 0); }),
            "invalid biff file entry");
  EXPECT_EQ(failure_text([&] { extract_tileset(cc.common.out, *empty, -1); }),
            "invalid biff tileset entry");
  EXPECT_EQ(cc.console.str(),
            "ERROR: BIFF [" + e + "] has file entries 0---1, cannot extract file at entry 0 (this "
            "BIFF and your KEY file don't match)\n"
            "ERROR: BIFF [" + e + "] has tileset entries 0---1, cannot extract tileset at entry -1 "
            "(this BIFF and your KEY file don't match)\n");

  // An entry whose data lies past the end of the file.
  Bytes bytes = biff_bytes({{pattern_bytes(10), 0}});
  // The file table starts at offset 20, and 8 bytes into its first entry lies the size. The
  // archive still opens, because the size is tested against the file only on extraction: 10 bytes
  // are there and 4294967280 are asked for.
  write_u32(bytes, 20 + 8, 0xFFFFFFF0);  // size
  auto biff = open(cc, dir, bytes, "s.bif");
  std::string s = dir / "s.bif";
  cc.console.str("");
  EXPECT_EQ(failure_text([&] { extract_file(cc.common.out, *biff, 0); }),
            "read 10 of 4294967280 bytes from [" + s + "]");
  EXPECT_EQ(cc.console.str(), "ERROR: BIFF [" + s + "]: unable to extract file 0\n");
}

// Every cut of a valid archive either fails to open or yields, for each
// entry, a clean failure or the entry's true bytes.
TEST(Biff, TruncationSweep) {
  Sample sample;
  sample.files[3].data = pattern_bytes(90, 3);
  sample.tilesets[0] = {3, 20, pattern_bytes(60, 4)};
  Bytes plain = biff_bytes(sample.files, sample.tilesets);
  for (bool compressed : {false, true}) {
    Bytes full = compressed ? bifc_bytes(plain, 50) : plain;
    TempDir dir;
    size_t extracted = 0;  // the sweep reaches entries, not only failures
    for (size_t n = 0; n < full.size(); ++n) {
      CapturedCommon cc;
      std::unique_ptr<Biff> biff;
      try {
        biff = open(cc, dir, full.substr(0, n));
      } catch (const Failure&) {
        continue;
      }
      for (size_t i = 0; i < sample.files.size(); ++i) {
        try {
          EXPECT_EQ(extract_file(cc.common.out, *biff, static_cast<int>(i)), sample.files[i].data);
          ++extracted;
        } catch (const Failure&) {
        }
      }
      for (size_t i = 0; i < sample.tilesets.size(); ++i) {
        try {
          EXPECT_EQ(extract_tileset(cc.common.out, *biff, static_cast<int>(i)),
                    sample.tilesets[i].data);
          ++extracted;
        } catch (const Failure&) {
        }
      }
    }
    EXPECT_GT(extracted, 0u) << "compressed " << compressed;
  }
}

// Every 32-bit field of a valid archive overwritten with extreme values
// either fails cleanly or yields entries of the sizes the tables declare;
// huge counts and sizes must not turn into huge allocations.
TEST(Biff, CorruptionSweep) {
  Sample sample;
  sample.files[3].data = pattern_bytes(90, 3);
  sample.tilesets[0] = {3, 20, pattern_bytes(60, 4)};
  Bytes plain = biff_bytes(sample.files, sample.tilesets);
  for (bool compressed : {false, true}) {
    Bytes full = compressed ? bifc_bytes(plain, 50) : plain;
    TempDir dir;
    // Starts behind the 8-byte signature and moves by one byte, so the value also lands across the
    // border of two neighbouring fields.
    for (size_t at = 8; at + 4 <= full.size(); ++at) {
      // All bits set, the largest and the smallest signed number, and 65536, which is large for
      // these archives without being extreme.
      for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x00010000u}) {
        SCOPED_TRACE(::testing::Message() << "compressed " << compressed << " at " << at);
        Bytes bytes = full;
        write_u32(bytes, at, value);
        CapturedCommon cc;
        std::unique_ptr<Biff> biff;
        try {
          biff = open(cc, dir, bytes);
        } catch (const Failure&) {
          continue;
        }
        // An overwritten count may still load with a great many entries, so only the first 8 are
        // tried. The overwritten bytes may belong to an entry's data, which is why sizes are
        // compared and not contents.
        for (size_t i = 0; i < biff->files.size() && i < 8; ++i) {
          try {
            EXPECT_EQ(extract_file(cc.common.out, *biff, static_cast<int>(i)).size(),
                      biff->files[i].size);
          } catch (const Failure&) {
          }
        }
        for (size_t i = 0; i < biff->tilesets.size() && i < 8; ++i) {
          try {
            const BiffTilesetEntry& t = biff->tilesets[i];
            // The product is taken in 64 bits, because two overwritten 32-bit fields can exceed
            // what 32 bits hold.
            EXPECT_EQ(extract_tileset(cc.common.out, *biff, static_cast<int>(i)).size(),
                      uint64_t{t.tile_count} * t.tile_size);
          } catch (const Failure&) {
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexmoor
