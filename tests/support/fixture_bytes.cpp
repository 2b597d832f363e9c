/*
 * Encodes the index, archive and string table formats from small description structs, with numbers
 * stored low byte first. Tables and payloads grow in separate buffers and are joined at the end,
 * so the offsets in a table are worked out from sizes before the payload is in place. Locators,
 * type codes and tile sizes are written as given, which lets a test describe an index that
 * disagrees with its archive.
 */
#include "support/fixture_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace vexmoor::testing {

namespace {

void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Text of `n` characters or more fills the field without a terminator; zero bytes inside the text
// are kept.
void put_fixed(Bytes& out, const std::string& text, size_t n) {
  std::string field = text.substr(0, n);
  field.resize(n, '\0');
  out += field;
}

}  // namespace

// Archive 2, file 5 gives 0x200005. A file index of 0x4000 or more would spill into the tileset
// bits.
uint32_t file_locator(uint32_t biff_index, uint32_t file_index) {
  return (biff_index << 20) | file_index;
}

// Counting starts at 1 because zero in these bits means a plain file. Archive 1, tileset 2 gives
// 0x108000; a number above 63 would reach the archive bits.
uint32_t tileset_locator(uint32_t biff_index, uint32_t tileset_index_from_1) {
  return (biff_index << 20) | (tileset_index_from_1 << 14);
}

Bytes key_bytes(const std::vector<KeyBiffSpec>& biffs, const std::vector<KeyResourceSpec>& resources) {
  uint32_t biff_table = 24;
  // Name offsets count from the start of the file: 24 header bytes plus 12 per archive. With two
  // archives the first name is at 48, and if it is "data\A.bif" (10 characters and a zero) the
  // second is at 59.
  uint32_t names_at = biff_table + 12 * static_cast<uint32_t>(biffs.size());
  Bytes names;
  Bytes table;
  for (const KeyBiffSpec& biff : biffs) {
    put32(table, biff.length);
    put32(table, names_at + static_cast<uint32_t>(names.size()));
    put16(table, static_cast<uint32_t>(biff.file_name.size() + 1));
    put16(table, biff.location_flags);
    names += biff.file_name;
    names.push_back('\0');
  }
  Bytes out = "KEY V1  ";
  put32(out, static_cast<uint32_t>(biffs.size()));
  put32(out, static_cast<uint32_t>(resources.size()));
  put32(out, biff_table);
  put32(out, names_at + static_cast<uint32_t>(names.size()));
  out += table;
  out += names;
  for (const KeyResourceSpec& r : resources) {
    put_fixed(out, r.name, 8);
    put16(out, r.type_code);
    put32(out, r.locator);
  }
  return out;
}

Bytes biff_bytes(const std::vector<BiffFileSpec>& files, const std::vector<BiffTilesetSpec>& tilesets,
                 bool tables_last) {
  // Both total sizes are needed first because table entries hold offsets from the start of the
  // archive. One 10-byte file has its table at 20 and data at 36, or with `tables_last` its data
  // at 20 and table at 30.
  uint32_t table_size = 16 * static_cast<uint32_t>(files.size()) +
                        20 * static_cast<uint32_t>(tilesets.size());
  uint32_t data_size = 0;
  for (const auto& f : files) data_size += static_cast<uint32_t>(f.data.size());
  for (const auto& t : tilesets) data_size += static_cast<uint32_t>(t.data.size());
  uint32_t table_offset = tables_last ? 20 + data_size : 20;
  uint32_t data_offset = tables_last ? 20 : 20 + table_size;

  Bytes table;
  Bytes data;
  for (size_t i = 0; i < files.size(); ++i) {
    put32(table, static_cast<uint32_t>(i));
    put32(table, data_offset + static_cast<uint32_t>(data.size()));
    put32(table, static_cast<uint32_t>(files[i].data.size()));
    put16(table, files[i].type_code);
    put16(table, 0);
    data += files[i].data;
  }
  for (size_t i = 0; i < tilesets.size(); ++i) {
    // The same low bits that `tileset_locator` produces: the first tileset is 0x4000. File entries
    // above use their plain position from 0.
    put32(table, static_cast<uint32_t>((i + 1) << 14));
    put32(table, data_offset + static_cast<uint32_t>(data.size()));
    put32(table, tilesets[i].tile_count);
    put32(table, tilesets[i].tile_size);
    put16(table, 1003);
    put16(table, 0);
    data += tilesets[i].data;
  }
  Bytes out = "BIFFV1  ";
  put32(out, static_cast<uint32_t>(files.size()));
  put32(out, static_cast<uint32_t>(tilesets.size()));
  put32(out, table_offset);
  if (tables_last) {
    out += data;
    out += table;
  } else {
    out += table;
    out += data;
  }
  return out;
}

Bytes bifc_block(const Bytes& uncompressed) {
  uLongf bound = compressBound(static_cast<uLong>(uncompressed.size()));
  Bytes packed(bound, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound,
                reinterpret_cast<const Bytef*>(uncompressed.data()),
                static_cast<uLong>(uncompressed.size()), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("compress2 failed");
  // `compress2` replaced `bound` with the real length, so the unused end of the buffer is cut off
  // before the length is written.
  packed.resize(bound);
  Bytes out;
  put32(out, static_cast<uint32_t>(uncompressed.size()));
  put32(out, static_cast<uint32_t>(packed.size()));
  return out + packed;
}

Bytes bifc_bytes(const Bytes& plain, uint32_t block_size) {
  // A zero step would keep the loop below from advancing. Twenty bytes in blocks of 8 become
  // blocks of 8, 8 and 4; empty input gives the 12-byte header alone.
  if (block_size == 0) throw std::invalid_argument("block_size 0");
  Bytes out = "BIFCV1.0";
  put32(out, static_cast<uint32_t>(plain.size()));
  for (size_t at = 0; at < plain.size(); at += block_size) out += bifc_block(plain.substr(at, block_size));
  return out;
}

Bytes tlk_bytes(const std::vector<TlkSpec>& entries, uint16_t language) {
  Bytes out = "TLK V1  ";
  put16(out, language);
  put32(out, static_cast<uint32_t>(entries.size()));
  // The texts start after an 18-byte header and 26 bytes per entry, at 70 for two entries. The
  // offsets stored in the entries count from there, not from the start of the file.
  put32(out, 18 + 26 * static_cast<uint32_t>(entries.size()));
  Bytes texts;
  for (const TlkSpec& e : entries) {
    put16(out, e.flags);
    put_fixed(out, e.sound, 8);
    put32(out, e.volume);
    put32(out, e.pitch);
    put32(out, static_cast<uint32_t>(texts.size()));
    put32(out, static_cast<uint32_t>(e.text.size()));
    texts += e.text;
  }
  return out + texts;
}

// Equal arguments give equal bytes, since the unsigned arithmetic simply wraps. Bytes 0, 7, 14 and
// so on are noise and the rest run through the letters, so with seed 0 byte 1 is 'B'.
Bytes pattern_bytes(size_t count, uint32_t seed) {
  Bytes out(count, '\0');
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < count; ++i) {
    // Mostly compressible text-like bytes with some noise, like game data.
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>((i % 7 == 0) ? (x >> 24) : ('A' + (i + seed) % 26));
  }
  return out;
}

}  // namespace vexmoor::testing
