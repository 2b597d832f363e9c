// Effects: the opcode through SRCOP and TARGOP, the reference each Target
// opcode carries, effects the Target cannot carry, the order of converted effects, whether
// resources patched in place translate opcodes, and the 48-byte record.

#include "rules/translate_effects.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "rules/rule_file.h"
#include "rules/rule_loader.h"
#include "rules/translate_fixture.h"

namespace vexmoor::testing {
namespace {

// Checks the conversion of effects: the Source number gives a SRCOP symbol, the symbol gives the
// TARGOP number and also decides which field, if any, is converted as a reference. The helper here
// builds both the inputs and the expected outputs, so the two differ only in the fields a test
// names. One fixture has a handful of opcodes for the details, the other generates a table with
// one opcode per referring symbol. The last tests check the binary record and the comparison by
// themselves.
EffectRecord effect(uint16_t opcode, int32_t parameter1 = 0, int32_t parameter2 = 0,
                    std::string resource = "") {
  EffectRecord e;
  e.opcode = opcode;
  // Target and duration are nonzero, so a conversion that loses either of them fails the
  // comparison.
  e.target = 2;
  e.duration = 60;
  e.parameter1 = parameter1;
  e.parameter2 = parameter2;
  e.resource = std::move(resource);
  return e;
}

class TranslateEffectsTest : public TranslateTest {
 protected:
  void SetUp() override {
    source.add_override("SRCOP.IDS",
                        "IDS V1.0\n1 Damage\n2 Display_string\n3 Summon_creature\n"
                        "4 Change_portrait\n5 Play_sound\n6 Display_portrait_icon\n9 Mystery\n");
    target.add_override("TARGOP.IDS",
                        "IDS V1.0\n12 Damage\n139 Display_string\n67 Summon_creature\n"
                        "107 Change_portrait\n174 Play_sound\n142 Display_portrait_icon\n");
    source.add_override("SRCICON.IDS", "IDS V1.0\n7 Nauseated\n");
    target.add_override("TARGICON.IDS", "IDS V1.0\n126 Nauseated\n");
    source.add_string("<NO TEXT>");
    hello = source.add_string("Hello");
    load();
    first_new = static_cast<int32_t>(ctx.games.target.dialog.size());
    // Creatures have no converter yet; this one writes nothing.
    ctx.dispatcher.set_converter("CRE/BG1", [](ConvertContext&, const std::string&,
                                               const std::string&) {});
  }

  int32_t hello = 0, first_new = 0;
};

TEST_F(TranslateEffectsTest, EachTargetOpcodeConvertsItsReference) {
  RulesContext rc = rules();
  struct Case {
    EffectRecord in, out;
  };
  const std::vector<Case> cases = {
      {effect(3, 0, 0, "wolf"), effect(67, 0, 0, "_WOLF")},
      {effect(5, 0, 0, "boom"), effect(174, 0, 0, "_BOOM")},
      {effect(2, hello, 0), effect(139, first_new, 0)},
      {effect(2, 0, 0), effect(139, -1, 0)},
      // Parameter 2 = 1 asks for the large portrait, whose name ends in L;
      // the effect is kept like every other converted effect.
      {effect(4, 0, 1, "PORTM"), effect(107, 0, 1, "_ORTL")},
      {effect(4, 0, 0, "PORTM"), effect(107, 0, 0, "_ORTM")},
      // The portrait icon, numbered by each game, goes through the icon map.
      {effect(6, 3, 7), effect(142, 3, 126)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert_effect(rc, "SPWI101", c.in), std::vector<EffectRecord>{c.out})
        << "opcode " << c.in.opcode << " " << c.in.resource;
  }
  EXPECT_EQ(error_file("OPCODE"), "");
}

TEST_F(TranslateEffectsTest, OpcodeWithoutAReferenceIsKeptAndListedForChecking) {
  RulesContext rc = rules();
  // KEEP comes out unchanged although it stands in the resource field, because Damage has no
  // reference to convert.
  EXPECT_EQ(convert_effect(rc, "SW1H01", effect(1, 5, -3, "KEEP")),
            std::vector<EffectRecord>{effect(12, 5, -3, "KEEP")});
  EXPECT_EQ(error_file("OPCODE"), "VERIFY Damage 5 -3 [SW1H01]\n");
  // A rule redirects an opcode symbol.
  ctx.rules.rule_table.add_rule("MYSTERY", "srcop", "Play_sound");
  // Source 9 reads Mystery, the rule turns that into Play_sound, and Play_sound is 174 in the
  // Target. Without the rule the same opcode ends the program.
  EXPECT_EQ(convert_effect(rc, "SW1H01", effect(9))[0].opcode, 174);
}

TEST_F(TranslateEffectsTest, AnEffectWithoutATargetOpcodeIsLeftOutWithARuleLine) {
  RulesContext rc = rules();
  // Mystery (9) has no Target symbol, 8 no Source symbol; both leave their
  // effect out, one line each, in the rule language with the symbol or the
  // number.
  std::vector<EffectRecord> kept =
      convert_effects(rc, "BLAKBLAD", {effect(9), effect(1, 5), effect(8), effect(9, 1)});
  EXPECT_EQ(kept, std::vector<EffectRecord>{effect(12, 5)});
  EXPECT_EQ(error_file("OPCODE"),
            "~Mystery.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "VERIFY Damage 5 0 [BLAKBLAD]\n"
            "~8.srcop~ [ ~~ ] // left out of BLAKBLAD\n"
            "~Mystery.srcop~ [ ~~ ] // left out of BLAKBLAD\n");
  EXPECT_EQ(console.str().find("ERROR"), std::string::npos) << console.str();
}

// The reported line, completed and read as a rule, answers the opcode next
// time: with a Target symbol the effect is kept, with None it is left out
// without a report.
TEST_F(TranslateEffectsTest, TheCompletedRuleLineAnswersTheOpcode) {
  struct Case {
    uint16_t opcode;
    const char* answer;
    std::vector<EffectRecord> kept;
  };
  const std::vector<Case> cases = {
      {9, "Play_sound", {effect(174)}},
      {8, "Play_sound", {effect(174)}},
      {9, "None", {}},
      {8, "None", {}},
  };
  for (const Case& c : cases) {
    RulesContext rc = rules();
    size_t before = error_file("OPCODE").size();
    EXPECT_EQ(convert_effect(rc, "X", effect(c.opcode)), std::vector<EffectRecord>{});
    std::string line = error_file("OPCODE").substr(before);
    line.replace(line.find("~~"), 2, std::string("~") + c.answer + "~");
    for (const Rule& rule : parse_rule_text(ctx.common, "completed", line)) apply_rule(rc, rule);
    before = error_file("OPCODE").size();
    EXPECT_EQ(convert_effect(rc, "X", effect(c.opcode)), c.kept) << line;
    EXPECT_EQ(error_file("OPCODE").substr(before), "") << line;
    for (const char* symbol : {"MYSTERY", "8"}) ctx.rules.rule_table.remove_rule(symbol, "srcop");
  }
}

TEST_F(TranslateEffectsTest, ConvertedEffectsAreSortedByOpcodeThenByEveryField) {
  RulesContext rc = rules();
  // This differs from effect(1, 2) in dice_count alone. It is passed in first and must come out
  // second, which shows that fields after the parameters break ties.
  EffectRecord later = effect(1, 2);
  later.dice_count = 3;
  std::vector<EffectRecord> converted = convert_effects(
      rc, "SPWI101", {effect(3, 0, 0, "wolf"), effect(1, 5), later, effect(2), effect(1, 2)});
  EffectRecord later_out = effect(12, 2);
  later_out.dice_count = 3;
  // The order is that of the Target numbers: Summon_creature is 3 and Display_string 2 in the
  // Source, but 67 comes before 139 here.
  EXPECT_EQ(converted, (std::vector<EffectRecord>{effect(12, 2), later_out, effect(12, 5),
                                                  effect(67, 0, 0, "_WOLF"), effect(139, -1)}));
}

// Every Target opcode that carries a reference, each with its own number;
// a rule per type answers the resource REF, so a wrong type shows.
class EffectReferenceTableTest : public TranslateTest {
 protected:
  // An empty type marks a symbol whose reference is the strref in parameter 1 instead of the
  // resource name.
  static constexpr std::pair<const char*, const char*> kReferences[] = {
      {"Cast_spell", "SPL"},         {"Cast_spell_scroll", "SPL"},
      {"Give_innate_ability", "SPL"}, {"Learn_spell", "SPL"},
      {"Remove_spell", "SPL"},       {"Create_inventory_item", "ITM"},
      {"Create_item", "ITM"},        {"Create_item_in_slot", "ITM"},
      {"Disallow_item", "ITM"},      {"Remove_inventory_item", "ITM"},
      {"Remove_item", "ITM"},        {"Polymorph", "CRE"},
      {"Summon_creature", "CRE"},    {"Unsummon_creature", "CRE"},
      {"Replace_self", "CRE"},       {"Set_AI_script", "BCS"},
      {"Play_sound", "WAV"},         {"Play_movie", "MVE"},
      {"Change_portrait", "BMP"},    {"Change_name", ""},
      {"Display_string", ""},
  };

  void SetUp() override {
    std::string source_ops = "IDS V1.0\n", target_ops = "IDS V1.0\n";
    // The place in the table is the Source opcode, and the same plus 100 the Target opcode:
    // Cast_spell is 1 and 101, Display_string 21 and 121. The test counts in the same way, so both
    // loops must walk the whole table in order.
    uint16_t number = 1;
    for (const auto& [symbol, type] : kReferences) {
      source_ops += std::to_string(number) + " " + symbol + "\n";
      target_ops += std::to_string(number + 100) + " " + symbol + "\n";
      ++number;
    }
    source.add_override("SRCOP.IDS", source_ops);
    target.add_override("TARGOP.IDS", target_ops);
    source.add_string("<NO TEXT>");
    hello = source.add_string("Hello");
    load();
    for (const char* type : {"SPL", "ITM", "CRE", "BCS", "WAV", "MVE", "BMP"})
      ctx.rules.rule_table.add_rule("REF", type, std::string("AS_") + type);
  }

  int32_t hello = 0;
};

TEST_F(EffectReferenceTableTest, EachSymbolConvertsTheFieldOfItsKind) {
  RulesContext rc = rules();
  // Read once for both string symbols: Change_name queues Hello as a new string, and
  // Display_string must then get the same strref again.
  int32_t first_new = static_cast<int32_t>(ctx.games.target.dialog.size());
  uint16_t number = 1;
  for (const auto& [symbol, type] : kReferences) {
    // The strref and the resource are filled in for every symbol, so converting the wrong one, or
    // both, fails the comparison.
    std::vector<EffectRecord> converted = convert_effect(rc, "SPWI101", effect(number, hello, 0, "ref"));
    std::string kind(type);
    EffectRecord expected =
        effect(static_cast<uint16_t>(number + 100), kind.empty() ? first_new : hello, 0,
               kind.empty() ? "ref" : "AS_" + kind);
    EXPECT_EQ(converted, std::vector<EffectRecord>{expected}) << symbol;
    ++number;
  }
  EXPECT_EQ(error_file("OPCODE"), "");
}

// Whether items and spells patched in place translate their opcodes, by
// the Target and the opcode files the games hold; the decision is logged
// once when the opcodes are kept.
struct OpcodeFilesCase {
  const char* name;
  GameVariant target_variant;
  bool source_file, target_file;
  bool translated;
  const char* line;  // "" when the opcodes are translated
};

void PrintTo(const OpcodeFilesCase& c, std::ostream* out) { *out << c.name; }

class OpcodeFilesTest : public TranslateTest,
                        public ::testing::WithParamInterface<OpcodeFilesCase> {};

TEST_P(OpcodeFilesTest, DecideWhetherOpcodesAreTranslated) {
  const OpcodeFilesCase& c = GetParam();
  if (c.source_file) source.add_override("SRCOP.IDS", "IDS V1.0\n1 Damage\n");
  if (c.target_file) target.add_override("TARGOP.IDS", "IDS V1.0\n12 Damage\n");
  load();
  ctx.config.target_variant = c.target_variant;
  RulesContext rc = rules();
  EXPECT_EQ(translates_effect_opcodes(rc), c.translated);
  EXPECT_EQ(translates_effect_opcodes(rc), c.translated);
  std::vector<std::string> lines;
  std::istringstream text(console.str());
  for (std::string line; std::getline(text, line);)
    if (line.starts_with("Effect opcodes")) lines.push_back(line + "\n");
  EXPECT_EQ(lines, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpcodeFilesTest,
    ::testing::Values(
        OpcodeFilesCase{"Both", GameVariant::BG2, true, true, true, ""},
        OpcodeFilesCase{"Neither", GameVariant::BG2, false, false, false,
                        "Effect opcodes are kept as they are: no SRCOP.IDS in the Source and no "
                        "TARGOP.IDS in the Target\n"},
        OpcodeFilesCase{"SourceOnly", GameVariant::BG2, true, false, false,
                        "Effect opcodes are kept as they are: no TARGOP.IDS in the Target\n"},
        OpcodeFilesCase{"TargetOnly", GameVariant::BG2, false, true, false,
                        "Effect opcodes are kept as they are: no SRCOP.IDS in the Source\n"},
        // IWD2 numbers its opcodes apart: there is nothing to keep.
        OpcodeFilesCase{"Iwd2Target", GameVariant::IWD2, false, false, true, ""}),
    [](const ::testing::TestParamInfo<OpcodeFilesCase>& info) {
      return std::string(info.param.name);
    });

TEST(EffectRecord, ReadsWhatItWritesAndRefusesATruncatedRecord) {
  EffectRecord e = effect(0x1234, -7, 0x01020304, "SPWI304");
  e.power = 3;
  e.timing_mode = 1;
  e.resistance = 2;
  e.probability1 = 100;
  e.probability2 = 1;
  e.dice_count = 4;
  e.dice_sides = 6;
  e.saving_throw_type = 0x10;
  e.saving_throw_bonus = -2;
  e.special = 0xA1B2C3D4;
  // The four bytes in front put the record at offset 4, so a write that ignores its offset would
  // overwrite them.
  Bytes data(4 + kEffectRecordSize, 'x');
  write_effect_record(data, 4, e);
  EXPECT_EQ(data.substr(0, 4), "xxxx");
  // Numbers are stored with the low byte first: 0x1234 becomes 34 12.
  EXPECT_EQ(data.substr(4, 2), "\x34\x12");
  // The name has seven letters and its field eight bytes, so the last must be zero. The length is
  // given because the string would otherwise end before that zero.
  EXPECT_EQ(data.substr(4 + 0x14, 8), std::string("SPWI304\0", 8));
  EXPECT_EQ(data.substr(4 + 0x2C, 4), "\xD4\xC3\xB2\xA1");
  // The special field is compared directly because equality of records leaves it out, as the next
  // test shows.
  EXPECT_EQ(read_effect_record(data, 4).special, e.special);
  // The cuts run from nothing to one byte short of the record. Below 4 even the offset lies past
  // the end, and that must fail in the same way.
  for (size_t length = 0; length < data.size(); ++length)
    EXPECT_THROW(read_effect_record(std::string_view(data).substr(0, length), 4), Failure)
        << length;
}

TEST(EffectRecord, TheSpecialFieldTravelsWithItsEffectButTakesNoPartInTheOrder) {
  EffectRecord low = effect(1, 0, 0, "");
  EffectRecord high = effect(2, 0, 0, "");
  // The special values run against the opcodes, 9 for the lower and 1 for the higher, so the order
  // holds only if they are not compared first.
  low.special = 9;
  high.special = 1;
  EXPECT_LT(low, high);
  EffectRecord same = low;
  // Records with 5 and 9 here still count as equal, so comparing whole records never reveals a
  // lost special value.
  same.special = 5;
  EXPECT_EQ(same, low);
}

}  // namespace
}  // namespace vexmoor::testing
