// Helpers every test shares: a temporary folder that is removed afterwards,
// a `Common` whose console, error output and input are strings, and a scope
// that runs a test inside a folder (the program works relative to the
// current directory).
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "common/common.h"

namespace vexmoor::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(std::string_view relative) const;
  // Writes a file below the folder, creating its parent folders.
  void write(std::string_view relative, std::string_view bytes) const;
  std::string read(std::string_view relative) const;

 private:
  std::string path_;
};

// Changes the current directory for the scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& directory);
  ~ScopedCwd();

 private:
  std::filesystem::path previous_;
};

struct CapturedCommon {
  explicit CapturedCommon(std::string input_text = "", std::string term = "")
      : in(std::move(input_text)), common(console, errors, in, std::move(term)) {}

  std::ostringstream console;
  std::ostringstream errors;
  std::istringstream in;
  Common common;
};

std::string read_file(const std::string& path);
void write_file_with_parents(const std::string& path, std::string_view bytes);

// Relative path -> bytes of every regular file below `folder` (none when it
// does not exist), leaving out the paths that begin with `except` when given.
std::map<std::string, std::string> files_below(const std::string& folder,
                                               std::string_view except = {});

}  // namespace vexmoor::testing
