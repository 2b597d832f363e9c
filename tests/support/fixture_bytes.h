// Byte builders for the game formats, written independently of the
// library's encoders so that tests check the readers against a second
// implementation, and so that tests can corrupt the bytes before use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/bytes.h"

namespace vexmoor::testing {

struct KeyBiffSpec {
  std::string file_name;  // as the index stores it, e.g. "data\\AREA000A.bif"
  uint32_t length = 0;
  uint16_t location_flags = 1;
};

struct KeyResourceSpec {
  std::string name;
  uint16_t type_code = 0;
  uint32_t locator = 0;  // (archive << 20) | (tileset << 14) | file
};

uint32_t file_locator(uint32_t biff_index, uint32_t file_index);
uint32_t tileset_locator(uint32_t biff_index, uint32_t tileset_index_from_1);

// Header, archive table, names, resource table.
Bytes key_bytes(const std::vector<KeyBiffSpec>& biffs, const std::vector<KeyResourceSpec>& resources);

struct BiffFileSpec {
  Bytes data;
  uint16_t type_code = 0;
};

struct BiffTilesetSpec {
  uint32_t tile_count = 0;
  uint32_t tile_size = 0;
  Bytes data;  // tile_count * tile_size bytes
};

// A "BIFFV1  " archive: header, file table, tileset table, then the data,
// or (tables_last) header, data, tables.
Bytes biff_bytes(const std::vector<BiffFileSpec>& files,
                 const std::vector<BiffTilesetSpec>& tilesets = {}, bool tables_last = false);
// The plain archive as a "BIFCV1.0" archive cut into blocks of at most
// `block_size` uncompressed bytes.
Bytes bifc_bytes(const Bytes& plain, uint32_t block_size);
// One block: u32 uncompressed length, u32 compressed length, zlib data.
Bytes bifc_block(const Bytes& uncompressed);

struct TlkSpec {
  TlkSpec(std::string text = "", std::string sound = "", uint16_t flags = 1, uint32_t volume = 0,
          uint32_t pitch = 0)
      : text(std::move(text)), sound(std::move(sound)), flags(flags), volume(volume), pitch(pitch) {}
  std::string text;
  std::string sound;
  uint16_t flags;
  uint32_t volume;
  uint32_t pitch;
};

Bytes tlk_bytes(const std::vector<TlkSpec>& entries, uint16_t language = 0);

// `count` bytes of a repeating, position-dependent pattern seeded by `seed`.
Bytes pattern_bytes(size_t count, uint32_t seed = 0);

}  // namespace vexmoor::testing
