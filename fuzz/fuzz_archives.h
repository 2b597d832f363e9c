// The body shared by the BIFF and BIFC targets: the archive reader works on
// files, so the input is written to the scratch folder first.
#pragma once

#include <string_view>

#include "gamefiles/biff_archive.h"
#include "harness.h"
#include "support/fixture_bytes.h"

namespace vexmoor::fuzz {

inline void open_and_extract_archive(std::string_view data) {
  Common& common = quiet_common();
  std::string path = write_scratch_file("input.bif", data);
  accept_failures([&] {
    std::unique_ptr<Biff> biff = load_biff(common, path);
    for (size_t i = 0; i < biff->files.size(); ++i)
      accept_failures([&] { extract_file(common.out, *biff, static_cast<int>(i)); });
    for (size_t i = 0; i < biff->tilesets.size(); ++i)
      accept_failures([&] { extract_tileset(common.out, *biff, static_cast<int>(i)); });
  });
}

}  // namespace vexmoor::fuzz
