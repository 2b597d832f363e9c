// A whole run on the sample installation that converts a BG1 item and a
// spell named on the command line: both land in the Target override under
// their Target names, and the icon they name is linked into the Target index.
#include <gtest/gtest.h>

#include <sstream>

#include "common/bytes.h"
#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "support/item_fixture.h"
#include "support/sample_installation.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

TEST(ItemSampleRun, ItemAndSpellNamedOnTheCommandLine) {
  TempDir dir;
  SampleInstallation sample = write_sample_installation(dir.path());
  FixtureItem item;
  item.category = 20;
  item.icon = "MBASG1";
  item.abilities.resize(1);
  FixtureSpell spell;
  spell.icon = "MBASG1";
  write_file(sample.source + "/override/SW1H01.ITM", item.bytes());
  write_file(sample.source + "/override/SPWI101.SPL", spell.bytes());

  std::ostringstream console, errors;
  std::istringstream input("K\nN\n");
  RunContext ctx{console, errors, input};
  {
    ScopedCwd cwd(sample.target);
    ASSERT_EQ(run_program(ctx, {"vexmoor", "sw1h01.itm", "spwi101.spl"}), 0) << console.str();
  }
  Bytes converted = read_file(sample.target + "/override/_SW1H01.ITM");
  EXPECT_EQ(read_resref(converted, 0x3A), "_MBASG1");
  EXPECT_EQ(read_u8(converted, 0x2B), 2);  // a large sword: K2 = 2
  EXPECT_EQ(read_resref(read_file(sample.target + "/override/SPWI101.SPL"), 0x3A), "_MBASG1");
  EXPECT_NE(console.str().find("Converted ITM: 1\n"), std::string::npos) << console.str();
  EXPECT_NE(console.str().find("Converted SPL: 1\n"), std::string::npos);
  CapturedCommon common;
  Game target = load_game(common.common, std::vector<std::string>{sample.target});
  EXPECT_NE(lookup_resource(target.key, "_MBASG1", "BAM"), nullptr);
}

}  // namespace
}  // namespace vexmoor
