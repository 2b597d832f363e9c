// BIFF V1 archives, plain ("BIFFV1  ") and whole-file compressed ("BIFCV1.0").
//
// Opening an archive reads its header and entry tables only; the data of an
// entry is read on demand with positioned reads on the file, which stays
// open for the life of the `Biff`; in a plain archive a small entry is
// copied out of a window of the file read ahead of it, so entries read in
// order share their read calls. A compressed archive is a chain of zlib
// blocks whose concatenation is a plain archive: a range request
// decompresses only the blocks it overlaps. The block headers are walked
// once, as far as requests need, and their positions kept, so later requests
// jump straight to their first block; the last block inflated is kept.
//
// Every count, offset and size is checked against the file (or the declared
// block lengths) before memory is reserved, so a damaged archive gives a
// clear error rather than a read outside the data or a huge allocation.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"

namespace vexmoor {

struct BiffFileEntry {
  uint32_t locator = 0;  // carried, not interpreted
  uint32_t offset = 0;   // in the uncompressed archive
  uint32_t size = 0;
};

struct BiffTilesetEntry {
  uint32_t locator = 0;
  uint32_t offset = 0;
  uint32_t tile_count = 0;
  uint32_t tile_size = 0;  // bytes per tile
};

// A compressed block: where its header sits in the file and which
// uncompressed bytes it holds.
struct BiffBlock {
  uint64_t file_position = 0;  // of the 8-byte block header
  uint64_t uncompressed_start = 0;
  uint32_t uncompressed_length = 0;
  uint32_t compressed_length = 0;
};

// An open file, closed when the owner goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int descriptor) : fd_(descriptor) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

struct Biff {
  FileHandle handle;
  std::vector<BiffFileEntry> files;        // position = file index
  std::vector<BiffTilesetEntry> tilesets;  // position = tileset index from 0
  std::string file_name;                   // as opened; for messages
  bool compressed = false;
  uint64_t disk_size = 0;
  // Compressed archives: the blocks walked so far, and whether the walk
  // reached the end of the stream. Filled lazily by the range reader.
  std::vector<BiffBlock> blocks;
  bool blocks_complete = false;
  // The last block inflated: neighbouring entries share their edge blocks,
  // so extracting entries in order inflates each block once. Holds what the
  // block decoded to: shorter than the block only when its data is damaged,
  // and the rest reads as zero.
  size_t last_block = SIZE_MAX;
  Bytes last_block_data;
  // Plain archives: bytes [window_start, window_start + window.size()) of
  // the file, read ahead of small requests into window_room (made on first
  // use, then reused).
  static constexpr size_t kWindowSize = size_t{1} << 18;
  Bytes window_room;
  std::string_view window;
  uint64_t window_start = 0;
};

// Gives back the memory of the archive's read-ahead window; the next small
// read makes it again.
void release_window(Biff& biff);

// Opens and parses an archive ("unmarshal BIFF" / "unmarshal compressed
// BIFF"). A failure is reported as "ERROR: BIFF [%s] cannot be loaded: %s\n"
// and passed on.
std::unique_ptr<Biff> load_biff(Common& common, const std::string& path);

// The data of file entry `index` (from 0). An index outside the table prints
// the range message and fails with "invalid biff file entry"; a read failure
// prints "ERROR: BIFF [%s]: unable to extract file %d\n" and is passed on.
Bytes extract_file(Output& out, Biff& biff, int index);
// The raw tiles of tileset entry `index` (from 0), tile_count x tile_size
// bytes, no header; messages as for files with "tileset".
Bytes extract_tileset(Output& out, Biff& biff, int index);

// Uncompressed bytes [start, start + length) of a compressed archive,
// decompressing only the overlapping blocks. Fails when the stream ends
// before the range does.
Bytes read_compressed_range(Output& out, Biff& biff, uint64_t start, uint64_t length);

// One zlib block inflated to exactly `uncompressed_length` bytes. Damaged
// data prints "Quarn: ZLIB: Warning! Problem decompressing block.\n" and
// yields the declared length with undecodable bytes zero.
Bytes uncompress_block(Output& out, std::string_view compressed, uint32_t uncompressed_length);

}  // namespace vexmoor
