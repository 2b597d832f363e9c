/*
 * Sends file operations to the disk, to a background writer or to a map in memory, as `in_memory_`
 * and `background_` decide. Look-ups ask the background writer first and the map second; `exists`
 * and `load` then fall back to the disk. Both holders are addressed by the key that `key_of`
 * builds, so storing and finding must go through it. On the disk, synced writes, removals and
 * renames wait for the background writer before they act. In memory, a removed file stays in the
 * map as a marked entry, which hides the disk's copy.
 */
#include "common/write_layer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

Bytes read_stream(std::istream& in) {
  std::ostringstream contents;
  contents << in.rdbuf();
  // An empty stream sets the fail bit of `contents`, yet this still returns empty bytes, so an
  // empty file is no special case.
  return std::move(contents).str();
}

// A record file as the disk has it, for appending to in memory.
Bytes load_file_quietly(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in.is_open() ? read_stream(in) : Bytes();
}

}  // namespace

void WriteLayer::keep_in_memory() {
  std::error_code ec;
  // Must be set before the first key is built: `key_of` puts it in front of relative paths.
  working_directory_ = std::filesystem::current_path(ec).string();
  in_memory_ = true;
}

void WriteLayer::write_in_background() {
  // A second call keeps the running writer and the files it holds.
  if (in_memory_ || background_) return;
  std::error_code ec;
  working_directory_ = std::filesystem::current_path(ec).string();
  background_ = std::make_unique<BackgroundWriter>(appended_);
}

void WriteLayer::wait_for_writes() {
  if (background_) background_->wait();
}

void WriteLayer::settle() noexcept {
  if (!background_) return;
  try {
    background_->wait();
  } catch (...) {
    // Kept by the writer: the next write or wait fails with it.
  }
}

void WriteLayer::finish_background_writes() {
  if (!background_) return;
  // The thread stops whether or not the wait fails: nothing more is written
  // after a failure.
  std::unique_ptr<BackgroundWriter> writer = std::move(background_);
  // `background_` is already null here, so even if this throws, later writes no longer go to the
  // thread.
  writer->wait();
}

std::optional<Bytes> WriteLayer::held_for_writing(std::string_view path) const {
  // Asking `holds_files` first spares building a key when nothing is waiting.
  if (!background_ || !background_->holds_files()) return std::nullopt;
  return background_->held(key_of(path));
}

// With working directory "/Games/Run", the path "../data//./x.itm" gives the parts Games, data,
// x.itm and so the key "/GAMES/DATA/X.ITM". A ".." at the root drops nothing. The parts are views
// into `full`, which must not change while they are in use.
std::string WriteLayer::key_of(std::string_view path) const {
  std::string full = path.empty() || path.front() != '/' ? working_directory_ + "/" : "";
  full += path;
  // Lexically, component by component: the file need not exist.
  std::vector<std::string_view> parts;
  std::string_view rest(full);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string key;
  key.reserve(full.size());
  for (std::string_view part : parts) {
    key += '/';
    key += part;
  }
  return to_upper_ascii(key.empty() ? "/" : key);
}

const WriteLayer::Entry* WriteLayer::entry_of(std::string_view path) const {
  if (!in_memory_ || entries_.empty()) return nullptr;
  auto found = entries_.find(key_of(path));
  // The pointer survives the adding of other keys, as an unordered_map does not move its elements,
  // but a later write to the same path changes what it shows.
  return found == entries_.end() ? nullptr : &found->second;
}

WriteLayer::Held WriteLayer::held(std::string_view path) const {
  if (background_ && background_->holds_files() && background_->holds(key_of(path)))
    return Held::Written;
  const Entry* entry = entry_of(path);
  if (!entry) return Held::Nothing;
  return entry->removed ? Held::Removed : Held::Written;
}

const Bytes* WriteLayer::find(std::string_view path) const {
  const Entry* entry = entry_of(path);
  return entry && !entry->removed ? &entry->bytes : nullptr;
}

std::optional<Bytes> WriteLayer::held_bytes(std::string_view path) const {
  if (std::optional<Bytes> waiting = held_for_writing(path)) return waiting;
  if (const Bytes* kept = find(path)) return *kept;
  return std::nullopt;
}

Bytes WriteLayer::load(Output& out, const std::string& path) const {
  if (std::optional<Bytes> waiting = held_for_writing(path)) return std::move(*waiting);
  // What the background thread does not hold, only a dry run's memory can.
  if (const Entry* entry = entry_of(path)) {
    if (!entry->removed) return entry->bytes;
    out.log_and_print("ERROR: error loading [%s]\n", path.c_str());
    throw Failure(path + ": No such file or directory");
  }
  return load_file(out, path);
}

bool WriteLayer::exists(std::string_view path) const {
  switch (held(path)) {
    case Held::Written: return true;
    case Held::Removed: return false;
    case Held::Nothing: break;
  }
  return file_exists(std::string(path));
}

void WriteLayer::record_new_file(const std::string& record, const std::string& path) {
  if (!record.empty()) append(record, base_name(path) + "\n");
}

bool WriteLayer::write(const std::string& path, std::string_view bytes, Durability durability,
                       bool known_to_exist, const std::string& new_file_record) {
  if (background_ && durability == Durability::Unsynced) {
    if (!known_to_exist) record_new_file(new_file_record, path);
    background_->write(path, key_of(path), bytes, known_to_exist);
    return known_to_exist;
  }
  if (!in_memory_) {
    wait_for_writes();
    // The record names a new file before the file is there, as on the
    // background thread: a stop between the two leaves a name too many,
    // which the undo passes over, never a file it would not know.
    if (!new_file_record.empty() && !known_to_exist && !file_exists(path)) {
      record_new_file(new_file_record, path);
      // With a background writer, `append` only hands the line over, so this second wait is what
      // puts it on the disk before the file.
      wait_for_writes();
    }
    return write_file_replacing(path, bytes, durability, known_to_exist);
  }
  // Must come before `entries_[...]`, which creates the entry and would make any path seem to
  // exist.
  bool existed = exists(path);
  Entry& entry = entries_[key_of(path)];
  entry.removed = false;
  entry.bytes.assign(bytes);
  if (!existed) record_new_file(new_file_record, path);
  return existed;
}

void WriteLayer::append(const std::string& path, std::string_view text) {
  if (in_memory_) {
    // The first append in memory starts from the file on the disk.
    Bytes before = held(path) == Held::Nothing ? load_file_quietly(path) : Bytes();
    Entry& entry = entries_[key_of(path)];
    if (entry.removed) entry = Entry();
    // `before` is filled only on the first append: with "A" on the disk, appending "B" gives "AB",
    // and a later "C" finds the entry held, adds no disk bytes and gives "ABC".
    entry.bytes += before;
    entry.bytes.append(text);
    return;
  }
  if (background_) return background_->append(path, text);
  appended_.append(path, text);
}

bool WriteLayer::remove(const std::string& path) {
  if (!in_memory_) {
    wait_for_writes();
    return remove_file(path);
  }
  bool existed = exists(path);
  // The mark is stored even when there was no such file.
  Entry& entry = entries_[key_of(path)];
  entry.removed = true;
  entry.bytes = Bytes();
  return existed;
}

bool WriteLayer::rename(const std::string& from, const std::string& to) {
  if (!in_memory_) {
    wait_for_writes();
    return std::rename(from.c_str(), to.c_str()) == 0;
  }
  Bytes bytes;
  if (const Bytes* kept = find(from)) {
    bytes = *kept;
  } else if (held(from) == Held::Nothing && file_exists(from)) {
    // Reached only when the layer knows nothing of `from`; a removal mark must not let the disk's
    // copy come back.
    std::ifstream in(from, std::ios::binary);
    if (!in.is_open()) return false;
    bytes = read_stream(in);
  } else {
    return false;
  }
  write(to, bytes);
  remove(from);
  return true;
}

size_t WriteLayer::file_count() const {
  size_t files = 0;
  for (const auto& [key, entry] : entries_) files += entry.removed ? 0 : 1;
  return files;
}

uint64_t WriteLayer::byte_count() const {
  uint64_t bytes = 0;
  // Needs no check for removed entries, because `remove` empties their bytes.
  for (const auto& [key, entry] : entries_) bytes += entry.bytes.size();
  return bytes;
}

}  // namespace vexmoor
