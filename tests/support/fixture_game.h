// A small game installation written into a folder from a few lines of
// description, for tests and benchmarks:
//
//   FixtureGame g;
//   g.add_biff_file("data\\A.bif", "AR0100", "ARE", area_bytes);
//   g.add_override("X.CRE", creature_bytes);
//   int32_t hello = g.add_string("Hello", "GREET01");
//   g.write(dir.path());
//
// Archives are listed in the index in order of first use and written plain
// unless `compress_biff` is called. The main string table always exists
// (empty unless strings are added); the female table exists once a
// gendered string or `add_female_table` asks for it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/fixture_bytes.h"

namespace vexmoor::testing {

class FixtureGame {
 public:
  // A file entry of `archive` (the name as the index stores it) listed in
  // the index as name.ext.
  FixtureGame& add_biff_file(const std::string& archive, const std::string& name,
                             const std::string& ext, Bytes data);
  // A tileset entry of raw tiles listed as name.TIS; `data` defaults to a
  // pattern of tile_count * tile_size bytes.
  FixtureGame& add_biff_tileset(const std::string& archive, const std::string& name,
                                uint32_t tile_count, uint32_t tile_size,
                                std::optional<Bytes> data = std::nullopt);
  // Writes the archive as "BIFCV1.0" with blocks of `block_size` bytes.
  FixtureGame& compress_biff(const std::string& archive, uint32_t block_size = 8192);
  // Writes the archive at `relative_path` under the game folder instead of
  // the index's name (another case, a CD folder, ...); "" writes it nowhere.
  FixtureGame& place_biff(const std::string& archive, const std::string& relative_path);
  // An index entry with a raw locator, for entries that do not match their archive.
  FixtureGame& add_key_entry(const std::string& name, const std::string& ext, uint32_t locator);
  FixtureGame& add_override(const std::string& file_name, Bytes data);
  // Any file below the game folder (INI files, loose resources, ...).
  FixtureGame& add_file(const std::string& relative_path, Bytes data);

  // Appends to the main table (and to the female table, when there is one,
  // the same text); returns the strref.
  int32_t add_string(const std::string& text, const std::string& sound = "");
  // Appends to both tables, creating the female table.
  int32_t add_gendered_string(const std::string& text, const std::string& female_text,
                              const std::string& sound = "", const std::string& female_sound = "");
  // Creates the female table with copies of the main entries so far.
  FixtureGame& add_female_table();
  // Appends to the female table only (tables of different lengths).
  FixtureGame& add_female_only_string(const std::string& text);
  FixtureGame& without_dialog() { write_dialog_ = false; return *this; }
  FixtureGame& without_key() { write_key_ = false; return *this; }

  // Writes chitin.key, the archives, dialog.tlk, dialogf.tlk and the other
  // files below `directory` (created when missing); returns `directory`.
  std::string write(const std::string& directory) const;

  // The bytes written for one archive / the index / a table.
  Bytes archive_bytes(const std::string& archive) const;
  Bytes key_file() const;
  Bytes dialog_file() const { return tlk_bytes(dialog_); }
  Bytes dialogf_file() const { return tlk_bytes(*dialogf_); }

 private:
  struct Archive {
    std::string name;
    std::vector<BiffFileSpec> files;
    std::vector<BiffTilesetSpec> tilesets;
    uint32_t block_size = 0;  // 0: plain
    std::optional<std::string> placed_at;
  };
  Archive& archive(const std::string& name, uint32_t& index);

  std::vector<Archive> archives_;
  std::vector<KeyResourceSpec> resources_;
  std::vector<std::pair<std::string, Bytes>> files_;
  std::vector<TlkSpec> dialog_;
  std::optional<std::vector<TlkSpec>> dialogf_;
  bool write_dialog_ = true;
  bool write_key_ = true;
};

// The type code of an extension of the type table, or of a "0x..." text.
uint16_t fixture_type_code(const std::string& ext);

}  // namespace vexmoor::testing
