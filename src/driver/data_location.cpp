/*
 * Derives candidate data folders from the program's own path and picks the first that holds both
 * data sets, so the order of the candidates is their precedence.
 */
#include "driver/data_location.h"

#include <filesystem>
#include <system_error>

#include "common/files.h"

namespace vexmoor {

namespace {

// A folder holds the data sets when both their configurations are there.
bool holds_data_sets(const std::string& folder) {
  return file_size(folder + "/bg1-bg2/configuration") > 0 &&
         file_size(folder + "/bg2-iwd2/configuration") > 0;
}

}  // namespace

std::string program_file(const std::string& fallback) {
  std::error_code ec;
  // On Linux this link names the running executable. The error code overload reports failure
  // without throwing, which lets the fallback take over.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  return fallback;
}

std::vector<std::string> data_folder_candidates(const std::string& program) {
  std::error_code ec;
  // For /opt/bin/vexmoor the candidates are /opt/bin/data and /opt/share/vexmoor/data. A relative
  // path is resolved against the current directory first.
  std::filesystem::path folder = std::filesystem::absolute(program, ec).parent_path();
  std::vector<std::string> candidates = {
      (folder / "data").string(),
      (folder.parent_path() / "share/vexmoor/data").string(),
  };
#ifdef VEXMOOR_INSTALL_DATA_DIR
  candidates.push_back(VEXMOOR_INSTALL_DATA_DIR);
#endif
  return candidates;
}

std::string find_data_folder(const std::string& program) {
  for (const std::string& folder : data_folder_candidates(program))
    if (holds_data_sets(folder)) return folder;
  return "";
}

}  // namespace vexmoor
