// BG1 creatures patched for BG2: every step's field, the fixed names of the
// chanters and Imoen, and the failures.
#include "convert/creature/creature_converters.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/files.h"
#include "driver/main_driver.h"
#include "driver/run_context.h"
#include "support/creature_fixture.h"
#include "support/sample_installation.h"
#include "support/test_env.h"
#include "support/failure_text.h"
#include "support/two_game_run.h"

namespace vexmoor {
namespace {

using testing::BgCreature;
using testing::failure_text;
using testing::read_file;

// Tests the patching of a BG1 creature for BG2. The cases build a creature in memory, put it in
// the Source override, load the games, convert it and check the written file at fixed offsets.
// guard() supplies the common creature; its strings come from SetUp(), so their numbers are known
// before it is built. The last test runs the whole program on a sample installation instead. This
// helper turns a sound slot into its offset, four bytes per slot from 0xA4, so slot 9 lies at
// 0xC8.
size_t sound(size_t slot) { return 0xA4 + 4 * slot; }

class CreatureFromBg1Test : public testing::TwoGameRunTest {
 protected:
  void SetUp() override {
    source.add_string("<no text>");  // strref 0 means no string
    hello = source.add_string("Hello");
    battle = source.add_string("Battle!");
    select = source.add_string("Yes?");
    // "Battle!" is in both string tables, so its conversion must reuse this Target number. "Hello"
    // is added to the Source alone and has to be queued as a new Target string.
    target_battle = target.add_string("Battle!");
  }

  // Loads the games with converters for the references that write nothing.
  void load_games() {
    load();
    auto nothing = [](ConvertContext&, const std::string&, const std::string&) {};
    // The tests add no files for the items, scripts and dialogue that the creature names, so these
    // converters do nothing. The references still get their new names, such as _SWORD1 for SWORD1.
    for (const char* key : {"ITM/BG1", "BCS", "DLG"}) ctx.dispatcher.set_converter(key, nothing);
  }

  // Slots 35 and 38 hold a string here so that a test can tell a slot that was overwritten or
  // cleared from one that was empty to begin with.
  BgCreature guard() {
    BgCreature cre;
    cre.set_u32(0x08, static_cast<uint32_t>(hello)).set_u32(0x0C, 0)
        .set_u32(0x14, 41).set_u16(0x28, 0x7101)
        .set_text(0x34, "GUARDS").set_text(0x3C, "PORTRAIT")
        .set_u32(sound(9), static_cast<uint32_t>(battle))
        .set_u32(sound(32), static_cast<uint32_t>(select))
        .set_u32(sound(35), static_cast<uint32_t>(battle))
        .set_u32(sound(38), static_cast<uint32_t>(battle))
        .set_text(0x248, "GOVERR").set_text(0x268, "GDEFAULT")
        .set_text(0x280, "KILLED_Guard")
        .set_text(0x2CC, "GUARDD")
        .item("SWORD1", 9).item("ARMOR", 1);
    return cre;
  }

  Bytes converted(const std::string& name) {
    return read_file(dir / ("bg2/override/" + name + ".CRE"));
  }

  int32_t hello = 0, battle = 0, select = 0, target_battle = 0;
};

TEST_F(CreatureFromBg1Test, EveryStepPatchesItsFields) {
  source.add_override("GUARD.CRE", guard().bytes());
  load_games();
  // The name is passed in lower case and must still find GUARD.CRE and give an upper-case Target
  // name.
  EXPECT_EQ(ctx.convert_resource("guard", "CRE"), "_GUARD");
  Bytes out = converted("_GUARD");

  EXPECT_EQ(read_text_field(out, 0x280, 32), "killed_guard");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("GUARD", "variable_of_cre"), "killed_guard");
  EXPECT_EQ(read_u32(out, 0x14), 42u);
  int32_t new_hello = read_i32(out, 0x08);
  EXPECT_GE(new_hello, static_cast<int32_t>(ctx.games.target.dialog.size()));  // queued
  // String 0 is the Source's entry for no text, so it has to become -1 and not be converted as if
  // it were a real string.
  EXPECT_EQ(read_i32(out, 0x0C), -1);
  // Portrait names trade their first letter for the underscore even when they are short: GUARDS
  // has six letters and becomes _UARDS. Scripts, items and dialogue get it in front, as in
  // _GOVERR, and lose their first letter when they already fill all eight, as GDEFAULT does.
  EXPECT_EQ(read_resref(out, 0x34), "_UARDS");
  EXPECT_EQ(read_resref(out, 0x3C), "_ORTRAIT");
  EXPECT_EQ(read_u16(out, 0x28), 0x7100u);
  // Battle cry 1 fills cries 2 to 5; selection sounds 32-34 are copied to 35-37.
  for (size_t slot = 9; slot <= 13; ++slot)
    EXPECT_EQ(read_i32(out, sound(slot)), target_battle) << slot;
  // guard() put "Battle!" in slot 35, so equality with slot 32 shows that the copied selection
  // sound replaced it. Slot 36 takes its value from slot 33, which guard() leaves unset.
  EXPECT_EQ(read_i32(out, sound(35)), read_i32(out, sound(32)));
  EXPECT_EQ(read_i32(out, sound(36)), -1);
  // Cleared: no string at all rather than string 0.
  for (size_t slot : {31u, 38u, 62u}) EXPECT_EQ(read_u32(out, sound(slot)), 0xFFFFFFFFu) << slot;
  // Without the rare-sounds choice slots 63 and 64 stay empty.
  EXPECT_EQ(read_i32(out, sound(63)), -1);
  EXPECT_EQ(read_resref(out, 0x248), "_GOVERR");
  EXPECT_EQ(read_resref(out, 0x250), "");
  EXPECT_EQ(read_resref(out, 0x268), "_DEFAULT");
  EXPECT_EQ(read_resref(out, 0x2CC), "_GUARDD");
  uint32_t items = read_u32(out, 0x2BC);
  EXPECT_EQ(read_resref(out, items), "_SWORD1");
  EXPECT_EQ(read_resref(out, items + 20), "_ARMOR");
  // The creature is patched in place, so its length must not change.
  EXPECT_EQ(out.size(), guard().bytes().size());
}

TEST_F(CreatureFromBg1Test, RareSoundsAreKeptInTheRareSlotsWhenChosen) {
  source.add_override("GUARD.CRE", guard().bytes());
  load_games();
  // With this choice the old slots 35 and 36 go to 63 and 64 before the selection sounds are
  // copied over them. Slot 63 therefore gets "Battle!"; saved any later, it would hold "Yes?".
  ctx.config.convert.keep_rare_sounds = true;
  ctx.convert_resource("GUARD", "CRE");
  Bytes out = converted("_GUARD");
  // Slots 35 and 36 were copied before the strings were converted.
  EXPECT_EQ(read_i32(out, sound(63)), target_battle);
  EXPECT_EQ(read_i32(out, sound(64)), -1);
}

TEST_F(CreatureFromBg1Test, ChantersAndImoenGetTheirPreparedNames) {
  struct Case {
    std::string name;
    std::string variable;  // the 16 bytes at 0x280 as text
    std::string override_script;
    std::string small, large;
  };
  // The name is matched whole and without regard to case: chante qualifies, while VOINORX, one
  // letter longer than VOINOR, is treated as an ordinary creature. For IMOEN the fixed names are
  // the portraits; the variable and script go through the usual steps, so GOVERRID becomes
  // _OVERRID.
  const std::vector<Case> cases = {
      {"VOINOR", "voinor", "_CHANT", "_UARDS", "_ORTRAIT"},
      {"chante", "chante", "_CHANT", "_UARDS", "_ORTRAIT"},
      {"IMOEN", "killed_guard", "_OVERRID", "_MOENS", "_MOENL"},
      {"VOINORX", "killed_guard", "_VOINORX", "_UARDS", "_ORTRAIT"},
  };
  for (const Case& c : cases)
    source.add_override(
        c.name + ".CRE",
        guard()
            .set_text(0x248, c.name == "VOINORX" ? "VOINORX" : "GOVERRID")
            .set_text(0x280,
                      c.name.size() == 6 && c.name != "IMOEN" ? "KILLED_chantVOI" : "KILLED_Guard")
            .bytes());
  load_games();
  for (const Case& c : cases) {
    std::string target_name = ctx.convert_resource(c.name, "CRE");
    Bytes out = converted(target_name);
    // The fixed names replace the whole longer Source variable and script.
    EXPECT_EQ(read_text_field(out, 0x280, 32), c.variable) << c.name;
    // GOVERRID is two letters longer than _CHANT, so a write that did not clear the rest of the
    // field would read back as _CHANTID.
    EXPECT_EQ(read_resref(out, 0x248), c.override_script) << c.name;
    EXPECT_EQ(read_resref(out, 0x34), c.small) << c.name;
    EXPECT_EQ(read_resref(out, 0x3C), c.large) << c.name;
    EXPECT_EQ(read_resref(out, 0x268), "_DEFAULT") << c.name;
  }
  // The chanters' own variable was registered before the fixed one was written.
  EXPECT_EQ(ctx.rules.rule_table.find_rule("VOINOR", "variable_of_cre"), "killed_chantvoi");
}

TEST_F(CreatureFromBg1Test, FailuresNameTheCreature) {
  Bytes bad_sig = guard().bytes();
  bad_sig.replace(4, 4, "V9.9");
  Bytes items_past_end = guard().set_u32(0x2C0, 0).bytes();
  // The two real items take 40 bytes from 0x324 (804) and end with the file at 844; 500 items
  // would need 10000 bytes.
  write_u32(items_past_end, 0x2C0, 500);
  source.add_override("BADSIG.CRE", bad_sig);
  // 0x200 is 512 bytes: enough to pass the signature check, but short of the variable at 0x280,
  // which is the field reported.
  source.add_override("SHORT.CRE", guard().bytes().substr(0, 0x200));
  source.add_override("ITEMS.CRE", items_past_end);
  // Items laid over the header: their names would be written over the
  // signature, and the creature would not read back.
  Bytes items_in_header = guard().bytes();
  write_u32(items_in_header, 0x2BC, 0);
  source.add_override("OVER.CRE", items_in_header);
  load_games();
  ConvertContext run{ctx.rules_context(), ctx.config.convert, ctx.random};
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg1(run, "_BADSIG", "BADSIG"); }),
            "not a valid CRE 1.0 file (wrong sig");
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg1(run, "_SHORT", "SHORT"); }),
            "SHORT.CRE: field at 0x280 (16 bytes) past the end (size 512)");
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg1(run, "_ITEMS", "ITEMS"); }),
            "ITEMS.CRE: section items (500 entries of 20 bytes at 0x324) does not fit the file "
            "(844 bytes)");
  // The sections must be checked before the file is written, or a broken creature would be left in
  // the Target override.
  EXPECT_FALSE(file_exists(dir / "bg2/override/_ITEMS.CRE"));
  EXPECT_EQ(failure_text([&] { convert_creature_from_bg1(run, "_OVER", "OVER"); }),
            "OVER.CRE: section items (at 0x0) lies in the header (its first 724 bytes)");
  EXPECT_FALSE(file_exists(dir / "bg2/override/_OVER.CRE"));
}

// A whole run of the program on the sample installation, Imoen named on
// the command line.
TEST(CreatureFromBg1Sample, ImoenIsConvertedByTheProgram) {
  testing::TempDir dir;
  testing::SampleInstallation sample = testing::write_sample_installation(dir.path());
  std::ostringstream console, errors;
  std::istringstream input("K\nN\n");
  RunContext run(console, errors, input);
  {
    // The program is run from inside the Target folder. The block ends this guard's life, and with
    // it the change of folder, before the results are read.
    testing::ScopedCwd cwd(sample.target);
    run_program(run, {"vexmoor", "imoen.cre"});
  }
  Bytes out = read_file(sample.target + "/override/_IMOEN.CRE");
  EXPECT_EQ(read_u32(out, 0x14), 76u);
  EXPECT_EQ(read_resref(out, 0x34), "_MOENS");
  EXPECT_EQ(read_resref(out, 0x3C), "_MOENL");
  EXPECT_EQ(read_text_field(out, 0x280, 32), "imoen_dead");
  EXPECT_EQ(read_resref(out, 0x248), "_IMOEN");
  // The Source string and its sound arrive in the Target's table.
  int32_t name = read_i32(out, 0x08);
  // Slot 13, at 0xD8, must carry the same Target string number as the name at 0x08.
  EXPECT_EQ(read_i32(out, 0xA4 + 4 * 13), name);
  EXPECT_NE(console.str().find("Converted CRE: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace vexmoor
