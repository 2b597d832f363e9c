// Where the program finds its data sets: beside its own file first (a build
// folder), then under the install prefix it was installed into.
#include "driver/data_location.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace vexmoor::testing {
namespace {

void write_data_sets(const TempDir& dir, const std::string& folder) {
  for (const char* set : {"bg1-bg2", "bg2-iwd2"})
    dir.write(folder + "/" + set + "/configuration", "~source~ [ ~@SOURCE_FOLDER@~ ]\n");
}

TEST(DataLocation, BesideTheProgramThenUnderItsInstallPrefix) {
  TempDir dir;
  const std::string program = dir / "prefix/bin/vexmoor";
  // Nothing there yet; one data set alone is not enough.
  dir.write("prefix/bin/data/bg1-bg2/configuration", "x");
  std::string found = find_data_folder(program);
  EXPECT_NE(found, dir / "prefix/bin/data");
  EXPECT_NE(found, dir / "prefix/share/vexmoor/data");

  write_data_sets(dir, "prefix/share/vexmoor/data");
  EXPECT_EQ(find_data_folder(program), dir / "prefix/share/vexmoor/data");
  write_data_sets(dir, "prefix/bin/data");
  EXPECT_EQ(find_data_folder(program), dir / "prefix/bin/data");
}

}  // namespace
}  // namespace vexmoor::testing
