// The save entry of the converters: a resource that reads back with the
// reader of its type is saved; one that does not is reported in the error
// file of its type and never reaches the override.

#include "convert/readback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/files.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

// A dialogue with one state of no text and no transitions.
Bytes one_state_dialogue(uint32_t state_offset = 52) {
  Bytes d(52, '\0');
  d.replace(0, 8, "DLG V1.0");
  write_u32(d, 8, 1);
  // The default of 52 puts the state right behind the header. A test can pass 4000 to point far
  // past the 68 bytes of the file while the signature stays valid.
  write_u32(d, 12, state_offset);
  for (size_t field : {16, 20, 24, 28, 32, 36, 40, 44}) write_u32(d, field, 68);
  Bytes state(16, '\0');
  write_u32(state, 0, 0xFFFFFFFF);   // no text
  write_u32(state, 12, 0xFFFFFFFF);  // no trigger
  return d + state;
}

// With an ability in the file, the item has a section behind its header, so cutting off the last
// byte damages it and leaves the header whole.
FixtureItem one_ability_item() {
  FixtureItem item;
  FixtureAbility ability;
  ability.type = 1;
  item.abilities = {ability};
  return item;
}

// The good bytes must be saved unchanged and the broken ones refused. The reason is matched as a
// part of the message, so the wording around it may change.
struct ReadBackCase {
  const char* type;
  Bytes good;
  Bytes broken;
  const char* reason;  // part of the reader's message
};

// Pairs a readable resource with a damaged copy for each type that has a reader. The damage is of
// three kinds: bytes missing at the end, a foreign signature of the same length, and a count or
// offset that leads outside the file. The script is text, so it is broken by a "TR" line where its
// reader wants a number.
std::vector<ReadBackCase> cases() {
  Bytes creature = BgCreature().item("SW1H01", 9).memorize("SPWI304").bytes();
  Bytes creature_cut = creature.substr(0, creature.size() - 10);
  Bytes item = one_ability_item().bytes();
  Bytes item_cut = item.substr(0, item.size() - 1);
  FixtureSpell spell;
  // One ability with one effect, so that cutting 4 bytes off the end hits stored data.
  spell.abilities = {{"ICON", {FixtureEffect{}}}};
  Bytes spell_bytes = spell.bytes();
  Bytes area = bg1_area("AR0100").table(kAreaActors, {area_actor("Guard", "GUARD")}).bytes();
  Bytes area_cut = area;
  // The area holds a single actor; the table itself stays as it was and just its count is raised.
  write_u16(area_cut, 0x58, 40);  // more actors than the file holds
  return {
      {"CRE", creature, creature_cut, "items"},
      {"CRE", creature, "CRE V9.9" + creature.substr(8), "not a CRE V1.0 or V2.2 file"},
      {"ITM", item, item_cut, "ITM"},
      {"SPL", spell_bytes, spell_bytes.substr(0, spell_bytes.size() - 4), "SPL"},
      {"SPL", spell_bytes, "SPL V2  " + spell_bytes.substr(8), "not an SPL V1 file"},
      {"BCS", "SC\nSC\n", "SC\nCR\nCO\nTR\n", "expected a number"},
      {"DLG", one_state_dialogue(), one_state_dialogue(4000), "state 0"},
      {"DLG", one_state_dialogue(), "DLG V1.0", "not a DLG V1.0 file"},
      {"ARE", area, area_cut, "actors"},
  };
}

class ReadBackTest : public TwoGameRunTest {
 protected:
  void SetUp() override { load(); }
  // Builds a new context for each save from the loaded rules, the configuration and the random
  // source.
  ConvertContext convert() { return {ctx.rules_context(), ctx.config.convert, ctx.random}; }
};

// Follows both outcomes for each case. A refused resource is reported twice, as a Failure to the
// caller and as a line in the error file of its type, and leaves no file in the override.
TEST_F(ReadBackTest, SavesWhatReadsBackAndReportsWhatDoesNot) {
  for (const ReadBackCase& c : cases()) {
    SCOPED_TRACE(std::string(c.type) + " " + c.reason);
    ConvertContext good = convert();
    save_converted_resource(good, "GOOD", c.type, c.good);
    // Reading back is a check and nothing more: what lands in the override is what was handed in,
    // byte for byte.
    EXPECT_EQ(dir.read(std::string("bg2/override/GOOD.") + c.type), c.good);

    ConvertContext broken = convert();
    std::string failure =
        failure_text([&] { save_converted_resource(broken, "BROKEN", c.type, c.broken); });
    EXPECT_TRUE(failure.starts_with("not saved, it does not read back: ")) << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    EXPECT_FALSE(file_exists(dir / (std::string("bg2/override/BROKEN.") + c.type)));
    // The error file can hold lines of earlier cases of the same type, so the line is searched for
    // instead of comparing the whole file.
    EXPECT_NE(error_file(c.type).find("  BROKEN." + std::string(c.type) +
                                      " not saved, it does not read back: "),
              std::string::npos)
        << error_file(c.type);
  }
}

// Here a callback fills the buffer, and the check runs on what it produced. The broken dialogue is
// a bare signature of 8 bytes. It has to come first, because both saves use the name TALK and the
// good one creates the file whose absence is checked.
TEST_F(ReadBackTest, WriterFormIsCheckedToo) {
  ConvertContext broken = convert();
  std::string failure = failure_text([&] {
    save_converted_resource_with(broken, "TALK", "DLG", [](Bytes& out) { out = "DLG V1.0"; });
  });
  EXPECT_TRUE(failure.starts_with("not saved")) << failure;
  EXPECT_FALSE(file_exists(dir / "bg2/override/TALK.DLG"));
  ConvertContext good = convert();
  save_converted_resource_with(good, "TALK", "DLG",
                               [](Bytes& out) { out = one_state_dialogue(); });
  EXPECT_EQ(dir.read("bg2/override/TALK.DLG"), one_state_dialogue());
  EXPECT_NE(console.str().find("TALK.DLG] saved\n"), std::string::npos) << console.str();
}

// No reader is known for 2DA, so even text that is no table is saved as it stands. Content errors
// in such types do not show up at this point.
TEST_F(ReadBackTest, TypesWithoutAReaderPassUnread) {
  ConvertContext any = convert();
  save_converted_resource(any, "TABLE", "2DA", "not really a table");
  EXPECT_EQ(dir.read("bg2/override/TABLE.2DA"), "not really a table");
}

}  // namespace
}  // namespace vexmoor::testing
