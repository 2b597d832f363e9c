// BG1 items for BG2: descriptions, icons, proficiency, the usability table
// by category with the flag splice, the club appearance, the references
// effects carry, effects the Target lacks, and damaged items.

#include "convert/item/item_bg1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"
#include "support/failure_text.h"
#include "support/item_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {
namespace {

// Puts hand-built items through the same conversion as a real run and checks the written file byte
// by byte. The strings must be added before the games are loaded and the reference rules after it.
// Each conversion writes one Source file, converts it by name and reads back the file under the
// name the conversion returned. Texts that are new to the Target are recognised by their strref,
// counted up from the size the Target's dialog had before the first conversion. A second fixture
// adds opcode tables, so that effects can be dropped and the counts, indexes and file size
// checked.
class ItemFromBg1Test : public TwoGameRunTest {
 protected:
  void SetUp() override {
    source.add_string("<NO TEXT>");
    hello = source.add_string("Hello");
    bye = source.add_string("Bye");
    // Every reference type an effect can name answers AS_<type>.
    load();
    // The rule is looked up by name and type, so the same resource "REF" gets a different answer
    // for each type. The answer in the output therefore shows which type the converter took the
    // opcode to name.
    for (const char* type : {"CRE", "BCS", "BMP", "ITM", "WAV"})
      ctx.rules.rule_table.add_rule("REF", type, std::string("AS_") + type);
    // Must be read after load() and before any conversion: the next string queued for the Target
    // gets this number, the one after it this number plus one.
    first_new = static_cast<int32_t>(ctx.games.target.dialog.size());
  }

  // Converts the item under `name` and returns the Target's bytes.
  Bytes convert(const std::string& name, const Bytes& bytes) {
    dir.write("bg1/override/" + name + ".ITM", bytes);
    ctx.games.source.folders.clear();  // written behind the cached listing
    // The returned name can differ from the Source name, so the file is read back under the name
    // returned.
    std::string target = ctx.convert_resource(name, "ITM");
    return dir.read("bg2/override/" + target + ".ITM");
  }

  int32_t hello = 0, bye = 0, first_new = 0;
};

TEST_F(ItemFromBg1Test, StringsIconsProficiencyAndClubAppearance) {
  FixtureItem club;
  // The fixture's dialog has just a few strings, so this strref has no text to convert and the
  // written name becomes -1.
  club.unidentified_name = 11052;
  club.identified_name = hello;
  club.unidentified_description = bye;
  club.identified_description = -1;
  club.icon = "ICLUB";
  club.ground_icon = "GCLUB";
  club.description_icon = "";
  club.appearance = "MC";
  club.category = 17;
  Bytes out = convert("CLUB01", club.bytes());
  EXPECT_EQ(read_i32(out, 0x08), -1);  // past the Source table
  // The description at 0x50 gets first_new and the name at 0x0C the number after it, so the
  // descriptions are converted before the names. Changing that order would swap these two values.
  EXPECT_EQ(read_i32(out, 0x0C), first_new + 1);
  EXPECT_EQ(read_i32(out, 0x50), first_new);
  EXPECT_EQ(read_u32(out, 0x54), 0xFFFFFFFFu);
  EXPECT_EQ(read_resref(out, 0x3A), "_ICLUB");
  EXPECT_EQ(read_resref(out, 0x44), "_GCLUB");
  // An empty icon stays empty; a prefix here would name a resource that does not exist.
  EXPECT_EQ(read_resref(out, 0x58), "");
  EXPECT_EQ(read_u8(out, 0x31), 95);
  EXPECT_EQ(out.substr(0x22, 2), "SC");

  FixtureItem plain;
  // The unidentified name's strref decides here: 6337 gives proficiency 101 in place of the 7 the
  // item carries, while its neighbour 6338 leaves the 7 alone.
  plain.unidentified_name = 6337;
  plain.proficiency = 7;
  EXPECT_EQ(read_u8(convert("DAGG01", plain.bytes()), 0x31), 101);
  plain.unidentified_name = 6338;
  EXPECT_EQ(read_u8(convert("DAGG02", plain.bytes()), 0x31), 7);
}

TEST_F(ItemFromBg1Test, UsabilityByCategoryAndTheFlagSplice) {
  struct Case {
    std::string name;
    uint16_t category;
    uint32_t name_strref;
    bool with_ability;
    int high_byte_added;
    uint8_t k1, k2, k3, k4;
  };
  // Several rows differ in one field to show what decides: BRAC01 and BRAC02 in having an ability,
  // LEAT05 and LEAT01 in the name strref, BLUN02 and BLUN01 in the resource name alone.
  const std::vector<Case> cases = {
      {"LEAT05", 2, 6664, false, 32, 48, 0, 0, 4},
      {"PLAT01", 2, 6664, false, 32, 80, 3, 128, 4},
      {"CHAN01", 2, 6665, false, 32, 48, 0, 0, 4},
      {"LEAT01", 2, 6000, false, 32, 16, 0, 0, 4},
      {"CHAN02", 2, 6000, false, 32, 16, 3, 128, 4},
      {"BRAC01", 6, 1, true, 0, 0, 0, 0, 6},
      {"BRAC02", 6, 1, false, 0, 0, 0, 0, 0},
      {"HELM01", 7, 1, false, 32, 0, 0, 0, 4},
      {"SHLD01", 12, 1, false, 32, 0, 0, 0, 4},
      {"AMUL01", 1, 1, true, 0, 0, 0, 0, 2},
      {"AMUL02", 1, 1, false, 0, 0, 0, 0, 0},
      {"SW1H01", 20, 1, false, 0, 0, 2, 0, 0},
      {"BLUN02", 17, 1, false, 32, 0, 2, 0, 0},
      {"BLUN01", 17, 1, false, 0, 0, 0, 0, 0},
      {"BOW01", 15, 1, false, 32, 0, 0, 0, 12},
      {"DART01", 24, 1, false, 0, 0, 0, 0, 12},
      {"STAF01", 26, 1, false, 32, 0, 0, 0, 0},
      {"ARROW01", 5, 1, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FixtureItem item;
    item.category = c.category;
    item.unidentified_name = static_cast<int32_t>(c.name_strref);
    // Usability is a little-endian 32-bit field at 0x1E, so this byte is found at 0x21. A row that
    // adds 32 must give 37 there.
    item.usability = 0x05000000;  // high byte 5
    // With the kit bytes zeroed, whatever is read from them below was set by the conversion.
    item.kit_usability1 = item.kit_usability2 = item.kit_usability3 = item.kit_usability4 = 0;
    if (c.with_ability) item.abilities.push_back({});
    // Emptied for each row, so the search below cannot find the splice message of an earlier item.
    console.str("");
    Bytes out = convert(c.name, item.bytes());
    EXPECT_EQ(read_u8(out, 0x21), 5 + c.high_byte_added) << c.name;
    EXPECT_EQ(std::vector<int>({read_u8(out, 0x29), read_u8(out, 0x2B), read_u8(out, 0x2D),
                                read_u8(out, 0x2F)}),
              std::vector<int>({c.k1, c.k2, c.k3, c.k4}))
        << c.name;
    // Adding 32 does not by itself mean a splice: LEAT05 gains it too, without the message. The
    // message shows the high byte as it was before, 5.
    bool spliced = c.name == "BLUN02" || c.name == "BOW01" || c.name == "STAF01";
    EXPECT_EQ(console.str().find("Splicing in flags for " + c.name + "\n" + c.name +
                                 " has flags 5\n") != std::string::npos,
              spliced)
        << c.name << ": " << console.str();
  }
}

TEST_F(ItemFromBg1Test, EffectsOfAbilitiesAndEquippingConvertByOpcode) {
  FixtureItem item;
  auto effect = [&](uint16_t opcode) {
    FixtureEffect e;
    e.opcode = opcode;
    e.parameter1 = hello;
    e.resource = "REF";
    return e;
  };
  // The last two opcodes name no converted resource, so their "REF" must come through unchanged
  // although rules for it exist.
  const std::vector<std::pair<uint16_t, std::string>> by_resource = {
      {67, "AS_CRE"},  {68, "AS_CRE"},  {135, "AS_CRE"}, {151, "AS_CRE"}, {82, "AS_BCS"},
      {107, "AS_BMP"}, {111, "AS_ITM"}, {112, "AS_ITM"}, {122, "AS_ITM"}, {123, "AS_ITM"},
      {143, "AS_ITM"}, {180, "AS_ITM"}, {174, "AS_WAV"}, {138, "REF"},    {12, "REF"},
  };
  item.abilities.resize(2);
  item.abilities[0].use_icon = "USE1";
  for (const auto& [opcode, answer] : by_resource) item.abilities[0].effects.push_back(effect(opcode));
  item.abilities[1].effects = {effect(139), effect(103)};
  item.equipping_effects = {effect(139), effect(138)};
  Bytes out = convert("SW1H02", item.bytes());

  const size_t table = read_u32(out, 0x6A);
  // The table holds the equipping effects first, then those of each ability in turn: 0 and 1 are
  // equipping, 2 to 16 belong to the first ability, 17 and 18 to the second.
  auto at = [&](size_t index) { return table + index * 48; };
  EXPECT_EQ(read_resref(out, 0x72 + 4), "_USE1");
  for (size_t i = 0; i < by_resource.size(); ++i) {
    EXPECT_EQ(read_resref(out, at(2 + i) + 0x14), by_resource[i].second) << by_resource[i].first;
    EXPECT_EQ(read_i32(out, at(2 + i) + 4), hello) << by_resource[i].first;
  }
  // Opcodes 103 and 139 carry a strref in their first parameter; 138 does not.
  size_t second = 2 + by_resource.size();
  // Three effects carry the same Source string and all expect first_new, so a text used again must
  // not be queued twice.
  EXPECT_EQ(read_i32(out, at(second) + 4), first_new);
  EXPECT_EQ(read_i32(out, at(second + 1) + 4), first_new);
  EXPECT_EQ(read_i32(out, at(0) + 4), first_new);
  EXPECT_EQ(read_i32(out, at(1) + 4), hello);
}

TEST_F(ItemFromBg1Test, DamagedItemsFailNamingTheItemAndTheSection) {
  EXPECT_EQ(failure_text([&] { convert("BAD", "ITM V2.0" + Bytes(0x80, '\0')); }),
            "not a valid ITM V1 file (wrong sig)");
  // 8 + 0x60 is 104 bytes, short of the 114 (0x72) a V1 header takes.
  EXPECT_EQ(failure_text([&] { convert("BAD", "ITM V1  " + Bytes(0x60, '\0')); }),
            "ITM is too small");

  // The size is 114 for the header, 56 for the ability and 3 * 48 for the effects: 314 bytes, with
  // the effect table at 170.
  FixtureItem item;
  item.abilities.resize(1);
  item.abilities[0].effects.resize(2);
  item.equipping_effects.resize(1);
  Bytes bytes = item.bytes();
  // Index 5 puts the range at 170 + 5 * 48 = 410, which is the 0x19A in the message.
  write_u16(bytes, 0x72 + 0x20, 5);  // the ability's range starts past the table
  EXPECT_EQ(failure_text([&] { convert("BAD", bytes); }),
            "BAD.ITM: section effects of ability 0 (2 entries of 48 bytes at 0x19A) does not "
            "fit the file (314 bytes)");
  // Five abilities would end at 114 + 5 * 56 = 394, past 314. The bad effect range is still in
  // place, so the message also shows that the abilities are checked first.
  write_u16(bytes, 0x68, 5);
  EXPECT_EQ(failure_text([&] { convert("BAD", bytes); }),
            "BAD.ITM: section abilities (5 entries of 56 bytes at 0x72) does not fit the file "
            "(314 bytes)");

  // Cut at every length: each fails cleanly, the whole item converts.
  Bytes whole = item.bytes();
  for (size_t length = 0; length < whole.size(); ++length)
    EXPECT_THROW(convert("CUT", whole.substr(0, length)), Failure) << length;
  // Uses the name that has just failed at every shorter length, so a failed try must not block a
  // later one.
  EXPECT_NO_THROW(convert("CUT", whole));
}

// With both games' opcode files the item's effects are translated; one the
// Target lacks leaves the table, and the names are still converted after.
class ItemFromBg1TranslationTest : public ItemFromBg1Test {
 protected:
  void SetUp() override {
    // Both files have to exist before the base SetUp, which loads the games.
    source.add_override("SRCOP.IDS", "IDS V1.0\n44 Strength_bonus\n61 Crash\n");
    target.add_override("TARGOP.IDS", "IDS V1.0\n44 Strength_bonus\n");
    ItemFromBg1Test::SetUp();
  }
};

TEST_F(ItemFromBg1TranslationTest, AnEffectTheTargetLacksLeavesTheItem) {
  FixtureItem item;
  item.identified_name = hello;
  FixtureEffect crash, strength;
  crash.opcode = 61;
  strength.opcode = 44;
  item.equipping_effects = {crash, strength};
  item.abilities.resize(1);
  item.abilities[0].effects = {strength, crash};
  Bytes bytes = item.bytes();
  Bytes out = convert("SW1H03", bytes);
  // One effect is dropped from the equipping list and one from the ability, 48 bytes each.
  ASSERT_EQ(out.size(), bytes.size() - 2 * 48);
  EXPECT_EQ(read_u16(out, 0x70), 1);
  // The ability's first index moves from 2 to 1, because one equipping effect is left in front of
  // it.
  EXPECT_EQ(read_u16(out, 0x72 + 0x20), 1);
  EXPECT_EQ(read_u16(out, 0x72 + 0x1E), 1);
  const size_t table = read_u32(out, 0x6A);
  EXPECT_EQ(read_u16(out, table), 44);
  EXPECT_EQ(read_u16(out, table + 48), 44);
  EXPECT_EQ(read_i32(out, 0x0C), first_new);
  // The lines come in the order of conversion: the ability's strength and crash first, then the
  // equipping crash and strength.
  EXPECT_EQ(error_file("OPCODE"), "VERIFY Strength_bonus 0 0 [SW1H03]\n"
                                  "~Crash.srcop~ [ ~~ ] // left out of SW1H03\n"
                                  "~Crash.srcop~ [ ~~ ] // left out of SW1H03\n"
                                  "VERIFY Strength_bonus 0 0 [SW1H03]\n");
}

}  // namespace
}  // namespace vexmoor::testing
