// The read-back check of creatures against their listing: both read the
// same fields, so a creature the one refuses the other refuses with the
// same message.
#include "convert/creature/creature_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "common/bytes.h"
#include "convert/creature/creature_iwd2_writer.h"
#include "support/creature_fixture.h"
#include "support/creature_run.h"

namespace vexmoor {
namespace {

// The listing's failure, "" when it reads.
std::string listing_failure(const Bytes& bytes) {
  try {
    describe_creature(bytes, "X.CRE", nullptr);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

std::string check_failure(const Bytes& bytes) {
  try {
    check_creature(bytes, "X.CRE");
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Every cut of the file, and every header word set to a far offset or count.
void expect_check_matches_listing(const Bytes& creature, size_t header) {
  ASSERT_EQ(check_failure(creature), "");
  size_t refused = 0;
  for (size_t size = 0; size < creature.size(); ++size) {
    Bytes cut = creature.substr(0, size);
    EXPECT_EQ(check_failure(cut), listing_failure(cut)) << "cut to " << size;
    refused += !listing_failure(cut).empty();
  }
  for (size_t offset = 8; offset + 4 <= header; offset += 4) {
    Bytes damaged = creature;
    write_u32(damaged, offset, 0x7FFFFFF0);
    EXPECT_EQ(check_failure(damaged), listing_failure(damaged)) << "word at " << offset;
  }
  EXPECT_GT(refused, 0u);
}

TEST(CheckCreature, FailsWhereTheListingOfACreV10Fails) {
  Bytes creature = testing::BgCreature()
                       .item("SW1H01", 9)
                       .item("BOW01", 11)
                       .memorize("SPWI304")
                       .memorize("SPWI101")
                       .bytes();
  expect_check_matches_listing(creature, 0x2D4);
}

class CheckCreatureV22 : public testing::CreatureRunTest {};

TEST_F(CheckCreatureV22, FailsWhereTheListingOfACreV22Fails) {
  load_bg2_to_iwd2();
  ctx.rules.rule_table.add_rule("SPWI101", "listspll", "5");
  CreatureRecord record;
  record.classes = {{kWizard, 5}};
  record.memorized = {{2, "SPWI101"}};
  record.items = {{"_SW", 1, 0, 0, 0, 9}, {"_STAFF", 3, 4, 5, 6, 49}};
  record.scripts = {"", "", "", "", ""};
  ConvertContext run = convert_context();
  const Bytes creature = write_creature_iwd2(run, "GUARD", record);
  expect_check_matches_listing(creature, 0x62E);
  // A page is named by its class (or domain) and level.
  for (auto [field, name] : {std::pair<size_t, const char*>{0x3BA + 4 * (6 * 9 + 4), "wizard 5"},
                             {0x5B2 + 4 * 8, "domain 9"}}) {
    Bytes damaged = creature;
    write_u32(damaged, field, 0x7FFFFFF0);
    EXPECT_NE(check_failure(damaged).find(name), std::string::npos) << check_failure(damaged);
  }
}

}  // namespace
}  // namespace vexmoor
