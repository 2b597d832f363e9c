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

void WriteLayer::keep_in_memory() {
  std::error_code ec;
  working_directory_ = std::filesystem::current_path(ec).string();
  in_memory_ = true;
}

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
  return found == entries_.end() ? nullptr : &found->second;
}

WriteLayer::Held WriteLayer::held(std::string_view path) const {
  const Entry* entry = entry_of(path);
  if (!entry) return Held::Nothing;
  return entry->removed ? Held::Removed : Held::Written;
}

const Bytes* WriteLayer::find(std::string_view path) const {
  const Entry* entry = entry_of(path);
  return entry && !entry->removed ? &entry->bytes : nullptr;
}

Bytes WriteLayer::load(Output& out, const std::string& path) const {
  switch (held(path)) {
    case Held::Written: return *find(path);
    case Held::Removed:
      out.log_and_print("ERROR: error loading [%s]\n", path.c_str());
      throw Failure(path + ": No such file or directory");
    case Held::Nothing: break;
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

bool WriteLayer::write(const std::string& path, std::string_view bytes, Durability durability,
                       bool known_to_exist) {
  if (!in_memory_) return write_file_replacing(path, bytes, durability, known_to_exist);
  bool existed = exists(path);
  Entry& entry = entries_[key_of(path)];
  entry.removed = false;
  entry.bytes.assign(bytes);
  return existed;
}

bool WriteLayer::remove(const std::string& path) {
  if (!in_memory_) return remove_file(path);
  bool existed = exists(path);
  Entry& entry = entries_[key_of(path)];
  entry.removed = true;
  entry.bytes = Bytes();
  return existed;
}

bool WriteLayer::rename(const std::string& from, const std::string& to) {
  if (!in_memory_) return std::rename(from.c_str(), to.c_str()) == 0;
  Bytes bytes;
  if (const Bytes* kept = find(from)) {
    bytes = *kept;
  } else if (held(from) == Held::Nothing && file_exists(from)) {
    std::ifstream in(from, std::ios::binary);
    if (!in.is_open()) return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    bytes = std::move(contents).str();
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
  for (const auto& [key, entry] : entries_) bytes += entry.bytes.size();
  return bytes;
}

}  // namespace vexmoor
