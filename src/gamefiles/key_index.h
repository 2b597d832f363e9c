// The KEY V1 resource index (chitin.key) and the resource type table.
//
// The index names every resource shipped in a game's archives: its 8-byte
// name, its numeric type and the archive entry holding it. `load_key` parses
// a whole index held in memory, checking every count and offset against the
// data; `encode_key` writes the exact inverse. Look-ups go through a hash map
// keyed by (name as stored, extension), so they stay constant-time for the
// tens of thousands of entries of a real game.
//
// The type table maps the 31 known codes to extensions; any other code is
// shown as "0x%X" and is found only under that text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

struct KeyBiffEntry {
  uint32_t length = 0;         // archive file length; carried, not interpreted
  std::string file_name;       // relative to the game folder, as stored ("data\AREA000A.bif")
  uint16_t location_flags = 0; // hard disk / CD bits; carried, not interpreted
};

struct KeyResourceEntry {
  std::string name;            // as stored, case preserved, at most 8 bytes
  uint16_t type_code = 0;
  uint16_t file_index = 0;     // 14 bits
  uint8_t tileset_index = 0;   // 6 bits, counted from 1; used for TIS only
  uint16_t biff_index = 0;     // 12 bits: position in KeyIndex::biffs
};

struct KeyIndex {
  std::vector<KeyBiffEntry> biffs;
  std::vector<KeyResourceEntry> resources;
  // lookup_key(name as stored, extension) -> position in `resources`; of two
  // entries with the same pair the later one is listed.
  std::unordered_map<std::string, size_t> lookup;
};

// Where an indexed resource lives.
struct BiffLocation {
  std::string archive_path;    // the archive's file_name with ':' and '\' as '/'
  int file_index = 0;
  int tileset_index = 0;       // counted from 1, as the index keeps it
};

// The lookup map's key for a (name, extension) pair.
std::string lookup_key(std::string_view name, std::string_view extension);

// The table's extension, or "0x%X" of the code (1023 -> "0x3FF").
std::string extension_of_type(uint32_t type_code);
// The code of an extension in any case, or nullopt; prints nothing.
std::optional<uint16_t> find_type_of_extension(std::string_view extension);
// The code of an extension in any case. An unknown one prints
// "ERROR: unknown resource extension [%s]\n" and fails with NotFound.
uint16_t type_of_extension(Output& out, std::string_view extension);

// Parses an index ("unmarshal KEY"); `file_name` is used in messages only.
// Fails with "not a valid KEY file (wrong sig)" or a clear message when a
// table or name lies outside the data.
KeyIndex load_key(Common& common, const std::string& file_name, std::string_view data);
// The file bytes of an index; `load_key` reads them back unchanged.
// Fails when an index does not fit its bit field.
Bytes encode_key(const KeyIndex& key);
// Writes the index to `file_name` through a temporary file renamed over the
// old one, then reports "KEY saved (%d biffs, %d resources)\n".
void save_key(Common& common, const KeyIndex& key, const std::string& file_name);
KeyIndex empty_key();

// Appends an entry and lists it in the lookup map (it shadows an earlier
// entry of the same name and type). For building extended indices.
void add_resource(KeyIndex& key, KeyResourceEntry entry);
// Rebuilds `lookup` from `resources`.
void rebuild_lookup(KeyIndex& key);

// The exact pair, else the upper-cased pair; nullptr when absent.
const KeyResourceEntry* lookup_resource(const KeyIndex& key, std::string_view name,
                                        std::string_view extension);
// As lookup_resource, failing with NotFound when absent.
const KeyResourceEntry& find_resource(const KeyIndex& key, std::string_view name,
                                      std::string_view extension);
// The entry's archive path with ':' and '\' as '/'; fails when the entry
// names an archive the index does not list.
std::string archive_path_of(const KeyIndex& key, const KeyResourceEntry& entry);
// Fails with NotFound when absent, and with a Failure when the entry names
// an archive the index does not list.
BiffLocation locate_in_biff(const KeyIndex& key, std::string_view name, std::string_view extension);

}  // namespace vexmoor
