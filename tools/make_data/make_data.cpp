// make_data FACTS_FOLDER DATA_FOLDER: writes the data sets (data/bg1-bg2,
// data/bg2-iwd2) from the fact tables. Each data set folder is emptied
// first, so a file the generator no longer makes does not stay behind.
#include <filesystem>
#include <iostream>

#include "common/error.h"
#include "common/files.h"
#include "tools/make_data/data_sets.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_data FACTS_FOLDER DATA_FOLDER\n";
    return 2;
  }
  const std::string facts = argv[1];
  const std::string data = argv[2];
  try {
    vexmoor::DataFiles files = vexmoor::make_data_files(facts);
    for (const char* folder : vexmoor::kDataSetFolders) std::filesystem::remove_all(data + "/" + folder);
    for (const auto& [relative, contents] : files) {
      std::string path = data + "/" + relative;
      vexmoor::make_directories(std::filesystem::path(path).parent_path().string());
      vexmoor::write_file_replacing(path, contents);
    }
    std::cout << files.size() << " files written below " << data << "\n";
  } catch (const std::exception& error) {
    std::cerr << "make_data: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
