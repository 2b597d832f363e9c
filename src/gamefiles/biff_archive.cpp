#include "gamefiles/biff_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

constexpr std::string_view kPlainSignature("BIFFV1  ", 8);
constexpr std::string_view kCompressedSignature("BIFCV1.0", 8);
constexpr size_t kHeaderSize = 20;
constexpr size_t kFileEntrySize = 16;
constexpr size_t kTilesetEntrySize = 20;
constexpr uint64_t kFirstBlock = 12;
constexpr size_t kBlockHeaderSize = 8;
// Deflate cannot expand data more than about 1032 to 1; a block header that
// claims more is damaged, and believing it would mean a huge allocation.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kMaxReserve = uint64_t{1} << 24;

// Up to `count` bytes at `position`; fewer only at the end of the file.
size_t read_at(int fd, char* buffer, size_t count, uint64_t position, const std::string& name) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(format("%s: %s", name.c_str(), std::strerror(errno)));
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Bytes read_exactly_at(Biff& biff, uint64_t position, uint64_t count) {
  // Checked before allocating: a damaged size must not become a huge buffer.
  uint64_t available = position < biff.disk_size ? biff.disk_size - position : 0;
  if (count > available)
    throw Failure(format("read %llu of %llu bytes from [%s]",
                         static_cast<unsigned long long>(available),
                         static_cast<unsigned long long>(count), biff.file_name.c_str()));
  // A small range is served from the window, which is filled with one read
  // from the range's start: entries read in order (a whole archive unpacked,
  // the neighbours of an area) then cost one call for many of them, and each
  // is copied once into its own buffer.
  if (count <= Biff::kWindowSize / 4) {
    auto in_window = [&] {
      return position >= biff.window_start &&
             position + count <= biff.window_start + biff.window.size();
    };
    if (!in_window()) {
      if (biff.window_room.empty()) biff.window_room.assign(Biff::kWindowSize, '\0');
      biff.window = {};
      size_t want = static_cast<size_t>(std::min<uint64_t>(Biff::kWindowSize, available));
      size_t got = read_at(biff.handle.get(), biff.window_room.data(), want, position,
                           biff.file_name);
      biff.window_start = position;
      biff.window = std::string_view(biff.window_room.data(), got);
    }
    if (in_window())
      return Bytes(biff.window.data() + (position - biff.window_start), static_cast<size_t>(count));
    // The file is shorter than when it was opened: reported below.
  }
  Bytes bytes(static_cast<size_t>(count), '\0');
  size_t got = read_at(biff.handle.get(), bytes.data(), bytes.size(), position, biff.file_name);
  if (got != count)
    throw Failure(format("read %zu of %llu bytes from [%s]", got,
                         static_cast<unsigned long long>(count), biff.file_name.c_str()));
  return bytes;
}

// The signature as text: printable bytes as they are, a backslash doubled,
// any other byte as \xNN, so that no file's bytes reach the console raw.
std::string escaped_signature(std::string_view sig) {
  std::string text;
  for (char ch : sig) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\\')
      text += "\\\\";
    else if (byte >= 0x20 && byte < 0x7F)
      text += ch;
    else
      text += format("\\x%02X", byte);
  }
  return text;
}

// What a zlib block decodes to: the bytes decoded, at most `declared`; fewer
// only when the data is damaged, where the rest of the block reads as zero.
// The buffer grows with what the data really decodes to, never to a length a
// block header merely claims. Fails as uncompress_block describes.
Bytes inflate_block(Output& out, std::string_view compressed, uint32_t declared) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());

  Bytes decoded;
  size_t produced = 0;
  auto damaged = [&] {
    out.print("Quarn: ZLIB: Warning! Problem decompressing block.\n");
    decoded.resize(produced);
    return std::move(decoded);
  };
  for (;;) {
    if (produced == decoded.size()) {
      if (decoded.size() == declared) {
        // The block is full: the stream must end here, without more output.
        char extra;
        stream.next_out = reinterpret_cast<Bytef*>(&extra);
        stream.avail_out = 1;
        int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END && stream.avail_out == 1) return decoded;
        if (stream.avail_out == 0 || status == Z_STREAM_END) {
          out.print("uncompress 1\n");
          throw Failure("uncompress");
        }
        if (status == Z_MEM_ERROR) {
          out.print("uncompress 3\n");
          throw std::bad_alloc();
        }
        if (status == Z_OK) continue;
        return damaged();
      }
      size_t first = std::max<size_t>(size_t{1} << 16, compressed.size() * 4);
      size_t grown = decoded.empty() ? first : decoded.size() * 2;
      decoded.resize(std::min<size_t>(grown, declared));
    }
    stream.next_out = reinterpret_cast<Bytef*>(decoded.data() + produced);
    stream.avail_out = static_cast<uInt>(decoded.size() - produced);
    int status = inflate(&stream, Z_NO_FLUSH);
    produced = decoded.size() - stream.avail_out;
    switch (status) {
      case Z_OK:
        continue;
      case Z_STREAM_END:
        if (produced != declared) throw Failure("wrong uncompressed size");
        decoded.resize(produced);
        return decoded;
      case Z_MEM_ERROR:
        out.print("uncompress 3\n");
        throw std::bad_alloc();
      default:
        // Damaged or cut data (no progress possible): what could be decoded
        // is kept.
        return damaged();
    }
  }
}

// Bytes [from, to) of a block whose decoded bytes are `decoded`; past them
// the block reads as zero.
void append_block_part(Bytes& result, const Bytes& decoded, uint64_t from, uint64_t to) {
  uint64_t have = std::min<uint64_t>(to, decoded.size());
  if (from < have) result.append(decoded, static_cast<size_t>(from), static_cast<size_t>(have - from));
  if (to > std::max(from, have)) result.append(static_cast<size_t>(to - std::max(from, have)), '\0');
}

// Reads the next block header after the last known one; false at the end of
// the stream (no room for a whole header).
bool walk_next_block(Biff& biff) {
  if (biff.blocks_complete) return false;
  uint64_t position = kFirstBlock;
  uint64_t start = 0;
  if (!biff.blocks.empty()) {
    const BiffBlock& last = biff.blocks.back();
    position = last.file_position + kBlockHeaderSize + last.compressed_length;
    start = last.uncompressed_start + last.uncompressed_length;
  }
  char header[kBlockHeaderSize];
  if (read_at(biff.handle.get(), header, sizeof header, position, biff.file_name) <
      kBlockHeaderSize) {
    biff.blocks_complete = true;
    return false;
  }
  std::string_view view(header, sizeof header);
  BiffBlock block;
  block.file_position = position;
  block.uncompressed_start = start;
  block.uncompressed_length = read_u32(view, 0);
  block.compressed_length = read_u32(view, 4);
  if (block.uncompressed_length > block.compressed_length * kMaxInflateRatio + 1024)
    throw Failure(format("[%s]: damaged block header at %llu: %u bytes from %u compressed bytes",
                         biff.file_name.c_str(), static_cast<unsigned long long>(position),
                         block.uncompressed_length, block.compressed_length));
  biff.blocks.push_back(block);
  return true;
}

void parse_tables(Biff& biff, std::string_view tables, uint32_t file_count,
                  uint32_t tileset_count) {
  ByteReader reader(tables, biff.file_name);
  reader.check_count(0, file_count, kFileEntrySize);
  biff.files.reserve(file_count);
  for (uint32_t i = 0; i < file_count; ++i) {
    BiffFileEntry entry;
    entry.locator = reader.u32();
    entry.offset = reader.u32();
    entry.size = reader.u32();
    reader.skip(2);  // resource type, not consulted
    reader.skip(2);  // reserved
    biff.files.push_back(entry);
  }
  reader.check_count(reader.position(), tileset_count, kTilesetEntrySize);
  biff.tilesets.reserve(tileset_count);
  for (uint32_t i = 0; i < tileset_count; ++i) {
    BiffTilesetEntry entry;
    entry.locator = reader.u32();
    entry.offset = reader.u32();
    entry.tile_count = reader.u32();
    entry.tile_size = reader.u32();
    reader.skip(2);  // resource type, not consulted
    reader.skip(2);  // reserved
    biff.tilesets.push_back(entry);
  }
}

// Bytes [start, start + length) of the archive as a plain archive.
Bytes read_range(Output& out, Biff& biff, uint64_t start, uint64_t length) {
  if (biff.compressed) return read_compressed_range(out, biff, start, length);
  return read_exactly_at(biff, start, length);
}

void open_tables(Common& common, Biff& biff) {
  Bytes header = read_range(common.out, biff, 0, kHeaderSize);
  uint32_t file_count = read_u32(header, 8);
  uint32_t tileset_count = read_u32(header, 12);
  uint32_t table_offset = read_u32(header, 16);
  uint64_t table_length = kFileEntrySize * uint64_t{file_count} +
                          kTilesetEntrySize * uint64_t{tileset_count};
  // Only the tables are read; the data between the header and them is not
  // needed to open the archive.
  Bytes tables = read_range(common.out, biff, table_offset, table_length);
  parse_tables(biff, tables, file_count, tileset_count);
}

Bytes extract_entry(Output& out, Biff& biff, int index, uint64_t count, uint64_t offset,
                    uint64_t length, const char* kind) {
  if (index < 0 || static_cast<uint64_t>(index) >= count) {
    out.log_and_print(
        "ERROR: BIFF [%s] has %s entries 0--%d, cannot extract %s at entry %d (this BIFF and "
        "your KEY file don't match)\n",
        biff.file_name.c_str(), kind, static_cast<int>(count) - 1, kind, index);
    throw Failure(format("invalid biff %s entry", kind));
  }
  try {
    return read_range(out, biff, offset, length);
  } catch (const Failure&) {
    out.log_and_print("ERROR: BIFF [%s]: unable to extract %s %d\n", biff.file_name.c_str(), kind,
                      index);
    throw;
  }
}

}  // namespace

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::unique_ptr<Biff> load_biff(Common& common, const std::string& path) {
  try {
    auto biff = std::make_unique<Biff>();
    biff->file_name = path;
    biff->handle = FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (biff->handle.get() < 0) throw Failure(format("%s: %s", path.c_str(), std::strerror(errno)));
    struct stat info;
    if (::fstat(biff->handle.get(), &info) != 0)
      throw Failure(format("%s: %s", path.c_str(), std::strerror(errno)));
    if (!S_ISREG(info.st_mode)) throw Failure(format("%s: not a regular file", path.c_str()));
    biff->disk_size = static_cast<uint64_t>(info.st_size);

    char signature[8];
    if (read_at(biff->handle.get(), signature, sizeof signature, 0, path) < sizeof signature)
      throw Failure("not a valid BIFF file (wrong sig)");
    std::string_view sig(signature, sizeof signature);
    if (sig == kCompressedSignature) {
      biff->compressed = true;
      common.timers.time_nested("unmarshal compressed BIFF", [&] { open_tables(common, *biff); });
      common.out.log_or_print("[%s] %d bytes (compressed), %d files, %d tilesets\n", path.c_str(),
                              static_cast<int>(biff->disk_size),
                              static_cast<int>(biff->files.size()),
                              static_cast<int>(biff->tilesets.size()));
    } else if (sig == kPlainSignature) {
      common.timers.time_nested("unmarshal BIFF", [&] { open_tables(common, *biff); });
      common.out.log_or_print("[%s] %d bytes, %d files, %d tilesets\n", path.c_str(),
                              static_cast<int>(biff->disk_size),
                              static_cast<int>(biff->files.size()),
                              static_cast<int>(biff->tilesets.size()));
    } else {
      throw Failure("BIFF file signature unsupported: " + escaped_signature(sig));
    }
    return biff;
  } catch (const Failure& failure) {
    common.out.log_and_print("ERROR: BIFF [%s] cannot be loaded: %s\n", path.c_str(),
                             failure.what());
    throw;
  }
}

void release_window(Biff& biff) {
  biff.window = {};
  biff.window_start = 0;
  Bytes().swap(biff.window_room);
}

Bytes extract_file(Output& out, Biff& biff, int index) {
  bool valid = index >= 0 && static_cast<size_t>(index) < biff.files.size();
  const BiffFileEntry entry = valid ? biff.files[static_cast<size_t>(index)] : BiffFileEntry{};
  return extract_entry(out, biff, index, biff.files.size(), entry.offset, entry.size, "file");
}

Bytes extract_tileset(Output& out, Biff& biff, int index) {
  bool valid = index >= 0 && static_cast<size_t>(index) < biff.tilesets.size();
  const BiffTilesetEntry entry =
      valid ? biff.tilesets[static_cast<size_t>(index)] : BiffTilesetEntry{};
  return extract_entry(out, biff, index, biff.tilesets.size(), entry.offset,
                       uint64_t{entry.tile_count} * entry.tile_size, "tileset");
}

Bytes read_compressed_range(Output& out, Biff& biff, uint64_t start, uint64_t length) {
  Bytes result;
  if (length == 0) return result;
  uint64_t end = start + length;
  // Only the 8-byte block headers are read until they cover the range: a
  // damaged size that reaches past the stream fails here, before any block
  // is inflated or held in memory.
  auto known_end = [&biff] {
    return biff.blocks.empty() ? uint64_t{0}
                               : biff.blocks.back().uncompressed_start +
                                     biff.blocks.back().uncompressed_length;
  };
  while (known_end() < end && walk_next_block(biff)) {
  }
  if (known_end() < end)
    throw Failure(format("[%s]: the compressed stream ends at byte %llu, inside the range "
                         "%llu--%llu",
                         biff.file_name.c_str(), static_cast<unsigned long long>(known_end()),
                         static_cast<unsigned long long>(start),
                         static_cast<unsigned long long>(end)));
  result.reserve(static_cast<size_t>(std::min(length, kMaxReserve)));

  // The first known block that ends after `start`.
  auto first = std::upper_bound(biff.blocks.begin(), biff.blocks.end(), start,
                                [](uint64_t position, const BiffBlock& block) {
                                  return position < block.uncompressed_start +
                                                        block.uncompressed_length;
                                });
  size_t i = static_cast<size_t>(first - biff.blocks.begin());
  // Stop as soon as the range is complete: the block after the last one
  // needed is never read, and may not exist. The headers walked above cover
  // the range; the bound on `i` only guards.
  while (result.size() < length && i < biff.blocks.size()) {
    size_t index = i++;
    const BiffBlock block = biff.blocks[index];
    uint64_t block_end = block.uncompressed_start + block.uncompressed_length;
    if (block_end <= start || block.uncompressed_length == 0) continue;
    uint64_t from = start > block.uncompressed_start ? start - block.uncompressed_start : 0;
    uint64_t to = std::min<uint64_t>(block.uncompressed_length, end - block.uncompressed_start);
    if (index == biff.last_block) {
      append_block_part(result, biff.last_block_data, from, to);
      continue;
    }
    uint64_t available = block.file_position + kBlockHeaderSize <= biff.disk_size
                             ? biff.disk_size - block.file_position - kBlockHeaderSize
                             : 0;
    if (block.compressed_length > available) throw Failure("Gz.uncompress");
    Bytes compressed(block.compressed_length, '\0');
    size_t got = read_at(biff.handle.get(), compressed.data(), compressed.size(),
                         block.file_position + kBlockHeaderSize, biff.file_name);
    if (got != compressed.size()) throw Failure("Gz.uncompress");
    biff.last_block = SIZE_MAX;  // until the new block is complete
    biff.last_block_data = inflate_block(out, compressed, block.uncompressed_length);
    biff.last_block = index;
    append_block_part(result, biff.last_block_data, from, to);
  }
  if (result.size() < length)
    throw Failure(format("[%s]: the block list ends inside the range %llu--%llu",
                         biff.file_name.c_str(), static_cast<unsigned long long>(start),
                         static_cast<unsigned long long>(end)));
  return result;
}

Bytes uncompress_block(Output& out, std::string_view compressed, uint32_t uncompressed_length) {
  Bytes block = inflate_block(out, compressed, uncompressed_length);
  block.resize(uncompressed_length);
  return block;
}

}  // namespace vexmoor
