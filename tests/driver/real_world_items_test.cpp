// A whole BG2-to-IWD2 run over the sample campaign with items of the kinds
// real installations hold: it completes, writes every item, and lists each
// effect it left out and each description part it could not write.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "inspect/inspect_outcome.h"
#include "support/real_world_items.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

namespace fs = std::filesystem;

// The run is given no resource names, so it works over the whole sample campaign, the added items
// included. Its result is then checked in three places: the Target's override folder, the OPCODE
// error file and the ITM error file.
TEST(RealWorldItems, TheRunCompletesWritesEveryItemAndListsWhatItLeftOut) {
  testing::TempDir dir;
  testing::SampleInstallation sample = testing::write_iwd2_sample_installation(dir.path());
  testing::RealWorldItems added = testing::add_real_world_items(sample);
  std::ostringstream console, errors;
  std::istringstream input("D\nN\n");
  RunContext ctx{console, errors, input};
  int status;
  {
    // The configuration is looked up relative to the current folder, so the run must start inside
    // the Target. The block limits that change of folder to the run itself.
    testing::ScopedCwd cwd(sample.target);
    status = run_program(ctx, {"vexmoor"});
  }
  // A failed run ends the test here, since the checks below read files that only a completed run
  // leaves.
  ASSERT_EQ(status, 0) << console.str();
  EXPECT_EQ(console.str().find("ERROR"), std::string::npos) << console.str();

  // Every item is written and reads back.
  for (const std::string& item : added.items) {
    // A converted item carries an underscore before its Source name, so RWBITE is read back from
    // `_RWBITE.ITM`.
    testing::Outcome read_back = testing::inspect({"item", sample.target, "_" + item + ".ITM"});
    EXPECT_EQ(read_back.status, 0) << item << "\n" << read_back.err;
  }
  EXPECT_TRUE(fs::exists(sample.target + "/override/_" + added.creature + ".CRE"));

  const std::string errors_dir = sample.target + "/vexmoor/errors/";
  std::string opcode = testing::read_file(errors_dir + "OPCODE");
  // An effect left out appears as a rule line with an empty right side, followed by the item that
  // lost it. RWBLADE loses two effects and so has two lines. Each line is searched for on its own,
  // so neither their order nor other lines in the file matter.
  for (const char* line : {"~Modify_proficiencies.srcop~ [ ~~ ] // left out of RWBITE\n",
                           "~318.srcop~ [ ~~ ] // left out of RWBLADE\n",
                           "~Modify_proficiencies.srcop~ [ ~~ ] // left out of RWBLADE\n"})
    EXPECT_NE(opcode.find(line), std::string::npos) << line << "in\n" << opcode;
  std::string itm = testing::read_file(errors_dir + "ITM");
  for (const char* line :
       {"[RWBITE.ITM] description: weapon kind Misc has no feat: feat line left out\n",
        "[RWFIST.ITM] description: weapon kind Hand-to-hand_weapon has no feat: feat line left "
        "out\n",
        "[RWBLADE.ITM] description: ability 1 has type 0, not 1 to 4: ability left out\n",
        "[RWFLAIL.ITM] description: ability 1 has damage type 8: damage type line left out\n",
        "[RWRING.ITM] description: immunity to opcode 233, which is not an IWD2 opcode: effect "
        "line left out\n"})
    EXPECT_NE(itm.find(line), std::string::npos) << line << "in\n" << itm;
}

}  // namespace
}  // namespace vexmoor
