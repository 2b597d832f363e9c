/*
 * Gives tests scratch folders, a temporary change of directory and whole-file reading and writing.
 * The two classes undo their effect in their destructors, so a ScopedCwd that enters a TempDir
 * belongs after it in the scope, to leave the folder before it is removed. Failures to read or
 * write a file end in std::runtime_error.
 */
#include "support/test_env.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vexmoor::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexmoor-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs the string's own buffer.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::write(std::string_view relative, std::string_view bytes) const {
  write_file_with_parents(*this / relative, bytes);
}

std::string TempDir::read(std::string_view relative) const { return read_file(*this / relative); }

ScopedCwd::ScopedCwd(const std::string& directory) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> files_below(const std::string& folder,
                                               std::string_view except) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string relative = std::filesystem::relative(entry.path(), folder).string();
    // The prefix is compared as plain text, not by path parts: an `except` of "err" also drops
    // "errors.txt".
    if (!entry.is_regular_file() || (!except.empty() && relative.starts_with(except))) continue;
    files[relative] = read_file(entry.path().string());
  }
  return files;
}

void write_file_with_parents(const std::string& path, std::string_view bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check covers opening too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace vexmoor::testing
