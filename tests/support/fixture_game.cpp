/*
 * Gathers a small game installation in memory and turns it into bytes on demand. The adding calls
 * append to lists of archives, index entries, strings and loose files; `write` reads those lists
 * without changing them, so a fixture can be extended and written again. An archive's position in
 * `archives_` is the number put into its locators, so that list may only grow at its end. Both the
 * index and the folder take archives from `archive_bytes`, which keeps recorded lengths and
 * written files in step.
 */
#include "support/fixture_game.h"

#include <filesystem>
#include <stdexcept>

#include "gamefiles/key_index.h"
#include "support/test_env.h"

namespace vexmoor::testing {

uint16_t fixture_type_code(const std::string& ext) {
  // Hex text needs at least one digit after the prefix and is cut to 16 bits: "0x3EF" gives 1007.
  // A bare "0x" goes to the extension lookup.
  if (ext.size() > 2 && ext[0] == '0' && (ext[1] == 'x' || ext[1] == 'X'))
    return static_cast<uint16_t>(std::stoul(ext.substr(2), nullptr, 16));
  std::optional<uint16_t> code = find_type_of_extension(ext);
  if (!code) throw std::invalid_argument("fixture: unknown extension " + ext);
  return *code;
}

// Finds the archive by exact, case-sensitive name or appends an empty one, and sets `index` to its
// position. The reference points into `archives_`, so the next call that appends an archive may
// invalidate it.
FixtureGame::Archive& FixtureGame::archive(const std::string& name, uint32_t& index) {
  for (size_t i = 0; i < archives_.size(); ++i)
    if (archives_[i].name == name) {
      index = static_cast<uint32_t>(i);
      return archives_[i];
    }
  // The index's locator holds 12 bits of archive number.
  if (archives_.size() >= 4096) throw std::invalid_argument("fixture: more than 4096 archives");
  index = static_cast<uint32_t>(archives_.size());
  archives_.push_back(Archive{name, {}, {}, 0, std::nullopt});
  return archives_.back();
}

FixtureGame& FixtureGame::add_biff_file(const std::string& archive_name, const std::string& name,
                                        const std::string& ext, Bytes data) {
  uint32_t index = 0;
  Archive& a = archive(archive_name, index);
  uint16_t type = fixture_type_code(ext);
  // 14 bits of file number, 6 of tileset number: a larger one would spill
  // into the archive number, and the entry would name another archive.
  if (a.files.size() >= 0x4000)
    throw std::invalid_argument("fixture: more than 16384 files in " + archive_name);
  // The size is read before the file is appended, so numbers start at 0: the second file of the
  // third archive gets (2 << 20) | 1 = 0x200001.
  resources_.push_back({name, type, file_locator(index, static_cast<uint32_t>(a.files.size()))});
  a.files.push_back({std::move(data), type});
  return *this;
}

FixtureGame& FixtureGame::add_biff_tileset(const std::string& archive_name, const std::string& name,
                                           uint32_t tile_count, uint32_t tile_size,
                                           std::optional<Bytes> data) {
  uint32_t index = 0;
  Archive& a = archive(archive_name, index);
  // Tileset numbers start at 1, so six bits hold 1 to 63; a 64th would carry into the archive
  // number.
  if (a.tilesets.size() >= 63)
    throw std::invalid_argument("fixture: more than 63 tilesets in " + archive_name);
  Bytes tiles = data ? std::move(*data)
                     : pattern_bytes(size_t{tile_count} * tile_size,
                                     static_cast<uint32_t>(resources_.size()));
  a.tilesets.push_back({tile_count, tile_size, std::move(tiles)});
  resources_.push_back(
      {name, 1003, tileset_locator(index, static_cast<uint32_t>(a.tilesets.size()))});
  return *this;
}

// A block size of 0 means plain again. A name not used before creates an empty archive, which the
// index then lists.
FixtureGame& FixtureGame::compress_biff(const std::string& archive_name, uint32_t block_size) {
  uint32_t index = 0;
  archive(archive_name, index).block_size = block_size;
  return *this;
}

FixtureGame& FixtureGame::place_biff(const std::string& archive_name,
                                     const std::string& relative_path) {
  uint32_t index = 0;
  archive(archive_name, index).placed_at = relative_path;
  return *this;
}

FixtureGame& FixtureGame::add_key_entry(const std::string& name, const std::string& ext,
                                        uint32_t locator) {
  resources_.push_back({name, fixture_type_code(ext), locator});
  return *this;
}

FixtureGame& FixtureGame::add_override(const std::string& file_name, Bytes data) {
  return add_file("override/" + file_name, std::move(data));
}

FixtureGame& FixtureGame::add_file(const std::string& relative_path, Bytes data) {
  files_.emplace_back(relative_path, std::move(data));
  return *this;
}

int32_t FixtureGame::add_string(const std::string& text, const std::string& sound) {
  dialog_.push_back({text, sound});
  if (dialogf_) dialogf_->push_back({text, sound});
  return static_cast<int32_t>(dialog_.size() - 1);
}

int32_t FixtureGame::add_gendered_string(const std::string& text, const std::string& female_text,
                                         const std::string& sound,
                                         const std::string& female_sound) {
  // The female table must be copied before the main one grows. With three strings so far, copying
  // after the push would give it five entries against four, and the female text would miss its
  // strref.
  add_female_table();
  dialog_.push_back({text, sound});
  dialogf_->push_back({female_text, female_sound});
  return static_cast<int32_t>(dialog_.size() - 1);
}

FixtureGame& FixtureGame::add_female_table() {
  if (!dialogf_) dialogf_ = dialog_;
  return *this;
}

// The female table is longer from here on, so texts added to both tables later sit at different
// positions in them.
FixtureGame& FixtureGame::add_female_only_string(const std::string& text) {
  add_female_table();
  dialogf_->push_back({text, ""});
  return *this;
}

Bytes FixtureGame::archive_bytes(const std::string& archive_name) const {
  for (const Archive& a : archives_) {
    if (a.name != archive_name) continue;
    Bytes plain = biff_bytes(a.files, a.tilesets);
    return a.block_size ? bifc_bytes(plain, a.block_size) : plain;
  }
  throw std::invalid_argument("fixture: no archive " + archive_name);
}

Bytes FixtureGame::key_file() const {
  std::vector<KeyBiffSpec> biffs;
  for (const Archive& a : archives_)
    biffs.push_back({a.name, static_cast<uint32_t>(archive_bytes(a.name).size()), 1});
  return key_bytes(biffs, resources_);
}

std::string FixtureGame::write(const std::string& directory) const {
  std::filesystem::create_directories(directory);
  if (write_key_) write_file_with_parents(directory + "/chitin.key", key_file());
  for (const Archive& a : archives_) {
    // An empty placement skips only the file; `key_file` still lists the archive, which gives an
    // index entry whose archive is absent.
    std::string where = a.placed_at ? *a.placed_at : a.name;
    if (where.empty()) continue;
    // Index names use backslashes and may hold a drive colon; as slashes they become folders, so
    // "data\A.bif" lands in "data/A.bif".
    for (char& ch : where)
      if (ch == '\\' || ch == ':') ch = '/';
    write_file_with_parents(directory + "/" + where, archive_bytes(a.name));
  }
  if (write_dialog_) write_file_with_parents(directory + "/dialog.tlk", dialog_file());
  if (dialogf_) write_file_with_parents(directory + "/dialogf.tlk", dialogf_file());
  for (const auto& [path, data] : files_) write_file_with_parents(directory + "/" + path, data);
  return directory;
}

}  // namespace vexmoor::testing
