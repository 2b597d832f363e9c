// The dispatcher: quick answers, the memo that ends cycles, counting, the
// default answers of the rule categories and the failure handling.

#include "driver/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run_context.h"
#include "support/failure_text.h"
#include "support/two_game_run.h"

namespace vexmoor {
namespace {

using testing::failure_text;

// A BG1 Source and a BG2 Target below a temporary folder, loaded into a
// fresh run context; error files go to <dir>/errors.
class DispatcherTest : public testing::TwoGameRunTest {
 protected:
  void SetUp() override {
    source.add_biff_file("data\\A.bif", "SPLASH", "BAM", "bam bytes");
    target.add_biff_file("data\\T.bif", "_OWNED", "BAM", "target bam");
    target.add_override("CLASS.IDS", "IDS V1.0\n1 MAGE\n2 FIGHTER\n3 CLERIC\n");
    target.add_override("SPECIFIC.IDS", "IDS V1.0\n1 GOOD_GUY\n");
  }

  int count_of(const std::string& type) {
    auto found = ctx.conversion_counts.find(type);
    return found == ctx.conversion_counts.end() ? 0 : found->second;
  }
};

TEST_F(DispatcherTest, NamesThatNeedNoConversionAnswerAtOnce) {
  load();
  struct Case {
    std::string name, type, answer;
  };
  const std::vector<Case> cases = {
      {"none", "CRE", "None"},     {"*", "ITM", "None"},       {"", "CRE", ""},
      {"A\tB", "CRE", "None"},     {"CAF\xE9", "ITM", "None"}, {"Q\"T", "DLG", "None"},
      {"B\\S", "BCS", "None"},     {"none", "class", "None"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctx.convert_resource(c.name, c.type), c.answer) << c.name << "." << c.type;
  }
  EXPECT_EQ(console.str(), "");
  EXPECT_TRUE(ctx.conversion_counts.empty());
}

TEST_F(DispatcherTest, ReferenceBackToAResourceBeingConvertedGetsItsNameWithoutASecondConversion) {
  load();
  std::vector<std::string> converted;
  std::string inner_answer;
  ctx.dispatcher.set_converter("ARE", [&](ConvertContext& run, const std::string& target_name,
                                          const std::string& source_name) {
    converted.push_back(source_name + ">" + target_name);
    if (source_name == "AR0100") run.convert_resource("AR0200", "ARE");
    if (source_name == "AR0200") inner_answer = run.convert_resource("ar0100", "ARE");
  });
  EXPECT_EQ(ctx.convert_resource("AR0100", "ARE"), "FW0100");
  EXPECT_EQ(inner_answer, "FW0100");
  EXPECT_EQ(converted, (std::vector<std::string>{"AR0100>FW0100", "AR0200>FW0200"}));
  EXPECT_EQ(count_of("ARE"), 2);

  // A second request answers from the memo: no log line, no count.
  console.str("");
  EXPECT_EQ(ctx.convert_resource("Ar0200", "ARE"), "FW0200");
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(count_of("ARE"), 2);
}

TEST_F(DispatcherTest, CarriedOverTypesAreLinkedUnderTheirTargetNames) {
  load();
  EXPECT_EQ(ctx.convert_resource("splash", "BAM"), "_SPLASH");
  EXPECT_EQ(console.str(), "convert: splash.BAM\n");
  // The Target has its own _OWNED.BAM: the name is answered, nothing is queued for it.
  EXPECT_EQ(ctx.convert_resource("OWNED", "BAM"), "_OWNED");
  ASSERT_EQ(ctx.rules.link_queue.size(), 1u);
  EXPECT_EQ(ctx.rules.link_queue.requests()[0], (LinkRequest{"_SPLASH", "splash", "BAM"}));
  EXPECT_EQ(count_of("BAM"), 2);
}

TEST_F(DispatcherTest, UnconvertibleTypeIsCountedReportedTwiceAndTriedAgainLater) {
  load();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(failure_text([&] { ctx.convert_resource("GUIMAIN", "CHU"); }),
              "cannot convert: unexpected");
    EXPECT_EQ(count_of("CHU"), attempt);
    EXPECT_FALSE(ctx.rules.rule_table.find_rule("GUIMAIN", "CHU"));
  }
  const std::string once =
      "CHU: not expecting to convert (GUIMAIN.CHU)\n"
      " GUIMAIN.CHU : cannot convert: unexpected\n";
  EXPECT_EQ(error_file("CONVERT"), once + once);
}

TEST_F(DispatcherTest, FailureOfANestedConversionIsReportedAtEachLevelAndUndone) {
  load();
  ctx.dispatcher.set_converter("GAM", [](ConvertContext& run, const std::string&, const std::string&) {
    run.convert_resource("GUARD", "CRE");
  });
  EXPECT_EQ(failure_text([&] { ctx.convert_resource("BALDUR", "GAM"); }),
            "cannot convert CRE: not yet supported");
  EXPECT_EQ(error_file("CONVERT"),
            "   GUARD.CRE : cannot convert CRE: not yet supported\n"
            "  BALDUR.GAM : cannot convert CRE: not yet supported\n");
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("BALDUR", "GAM"));
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("GUARD", "CRE"));
  EXPECT_EQ(count_of("GAM"), 1);
  EXPECT_EQ(count_of("CRE"), 1);
}

TEST_F(DispatcherTest, ScriptAndDialogueFailuresAnswerNoneAndAreRemembered) {
  load();
  EXPECT_EQ(ctx.convert_resource("GUARD", "BCS"), "None");
  EXPECT_EQ(ctx.convert_resource("GUARD", "DLG"), "None");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("GUARD", "BCS"), "None");
  EXPECT_EQ(error_file("CONVERT"),
            "   GUARD.BCS : cannot convert BCS: not yet supported\n"
            "   GUARD.DLG : cannot convert DLG: not yet supported\n");

  int runs = 0;
  ctx.dispatcher.set_converter("BCS", [&](ConvertContext&, const std::string&, const std::string&) {
    ++runs;
  });
  EXPECT_EQ(ctx.convert_resource("OTHER", "BCS"), "_OTHER");
  EXPECT_EQ(ctx.convert_resource("GUARD", "BCS"), "None");  // remembered, not run again
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, FixedFailuresOfTheTypeTable) {
  load();
  struct Case {
    std::string name, type, failure;
  };
  const std::vector<Case> cases = {
      {"SPWI101", "EFF", "cannot convert EFF: TODO"},
      {"X", "", "cannot convert: unknown resource type: "},
      {"X", "cre", "cannot convert: unknown resource type: cre"},
      {"X", "2DA", "cannot convert: unexpected"},
      {"X", "IDS", "cannot convert: unexpected"},
      {"X", "PLT", "cannot convert: unexpected"},
      {"X", "PRO", "cannot convert: unexpected"},
      {"X", "ARE", "resource [X.ARE] not found"},
      {"X", "ITM", "resource [X.ITM] not found"},
      {"X", "GAM", "resource [X.GAM] not found"},
      {"X", "SPL", "resource [X.SPL] not found"},
      {"X", "STO", "resource [X.STO] not found"},
      {"X", "WED", "resource [X.WED] not found"},
      {"X", "WMP", "resource [X.WMP] not found"},
      {"X", "eff", "cannot convert: unknown resource type: eff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_text([&] { ctx.convert_resource(c.name, c.type); }), c.failure) << c.type;
  }
  EXPECT_NE(error_file("CONVERT").find("cre: unknown resource TYPE (X.cre)\n"), std::string::npos);
  EXPECT_EQ(count_of("EFF"), 1);
  EXPECT_EQ(count_of("cre"), 0);
}

TEST_F(DispatcherTest, CreaturesAndItemsGoToTheConverterOfTheSourceEngine) {
  load();
  std::vector<std::string> calls;
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext&, const std::string& target_name,
                                              const std::string& source_name) {
    calls.push_back("bg1 " + source_name + " " + target_name);
  });
  ctx.dispatcher.set_converter("CRE/BG2", [&](ConvertContext&, const std::string&, const std::string&) {
    calls.push_back("bg2");
  });
  EXPECT_EQ(ctx.convert_resource("guard", "CRE"), "_GUARD");
  EXPECT_EQ(calls, std::vector<std::string>{"bg1 guard _GUARD"});

  ctx.config.source_variant = GameVariant::IWD2;
  EXPECT_EQ(failure_text([&] { ctx.convert_resource("ORC", "CRE"); }),
            "unsupported source variant.");
}

TEST_F(DispatcherTest, RuleCategoriesGetTheirDefaultAnswersUncounted) {
  load();
  struct Case {
    std::string name, category, answer;
  };
  const std::vector<Case> cases = {
      {"FIGHTER_THIEF", "class", "FIGHTER"},
      {"cleric", "class", "cleric"},  // found through the upper-case symbols
      {"CHAOTIC", "align", "CHAOTIC"},
      {"KILLED_Guard", "variable", "killed_guard"},
      {"X", "interdia", "None"},
      {"X", "is_droppable", "yes"},
      {"X", "is_melee_weapon", ""},
      {"X", "listspll", ""},
      {"GOOD_GUY", "specific", "GOOD_GUY"},
      {"NOBODY", "specific", "NOBODY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ctx.convert_resource(c.name, c.category), c.answer) << c.name << "." << c.category;
  // The categories answered by the name itself, and the last empty default.
  for (const char* category :
       {"align", "ea", "gender", "general", "kit", "not_found", "object", "projectl", "race",
        "spell", "srcicon", "srcop", "srcslot", "state", "stats", "targicon", "targop",
        "targslot", "time", "timeoday"})
    EXPECT_EQ(ctx.convert_resource("Some_Name", category), "Some_Name") << category;
  EXPECT_EQ(ctx.convert_resource("X", "is_npc_script"), "");
  EXPECT_TRUE(ctx.conversion_counts.empty());
  EXPECT_EQ(error_file("SPECIFIC"), "Specific [NOBODY] not found in Target\n");
  EXPECT_EQ(error_file("CONVERT"), "");
}

TEST_F(DispatcherTest, SpecificFilesLimitWhichAreasAreFollowed) {
  load();
  std::vector<std::string> converted;
  ctx.dispatcher.set_converter("ARE", [&](ConvertContext&, const std::string&,
                                          const std::string& source_name) {
    converted.push_back(source_name);
  });
  ctx.specific_files = {{"AR0100", "ARE"}};
  EXPECT_EQ(ctx.convert_resource("AR0200", "ARE"), "None");
  EXPECT_EQ(ctx.convert_resource("ar0100", "ARE"), "FW0100");
  EXPECT_EQ(converted, std::vector<std::string>{"ar0100"});
}

TEST_F(DispatcherTest, MappingRuleAnswersWithoutConverting) {
  load();
  ctx.rules.rule_table.add_rule("BOW01", "ITM", "SW1H01");
  EXPECT_EQ(ctx.convert_resource("bow01", "ITM"), "SW1H01");
  EXPECT_EQ(console.str(), "");
  EXPECT_TRUE(ctx.conversion_counts.empty());
}

TEST_F(DispatcherTest, RequestedConversionRunsOnceUnderItsFixedNameAlthoughItsRuleExists) {
  load();
  std::vector<std::string> converted;
  ctx.dispatcher.set_converter("STO", [&](ConvertContext&, const std::string& target_name,
                                          const std::string& source_name) {
    converted.push_back(source_name + ">" + target_name);
  });
  // What a brace entry ~SHOP.STO~ { ~SHOP.STO~ } leaves behind.
  ctx.rules.rule_table.add_rule("SHOP", "STO", "_SHOP");
  EXPECT_EQ(ctx.convert_resource("SHOP", "STO"), "_SHOP");  // answered by the rule
  EXPECT_TRUE(converted.empty());

  EXPECT_EQ(ctx.dispatcher.convert_requested("SHOP", "STO", "_SHOP"), "_SHOP");
  EXPECT_EQ(ctx.dispatcher.convert_requested("shop", "STO", "_SHOP"), "_SHOP");
  EXPECT_EQ(converted, std::vector<std::string>{"SHOP>_SHOP"});
  EXPECT_EQ(count_of("STO"), 1);
  EXPECT_EQ(ctx.rules.rule_table.stack_of("SHOP", "STO"), std::vector<std::string>{"_SHOP"});
}

TEST_F(DispatcherTest, FailedRequestedConversionKeepsTheRuleOfItsBraceEntry) {
  load();
  ctx.rules.rule_table.add_rule("GUARD", "CRE", "_GUARD");
  EXPECT_THROW(ctx.dispatcher.convert_requested("GUARD", "CRE", "_GUARD"), Failure);
  EXPECT_EQ(ctx.rules.rule_table.stack_of("GUARD", "CRE"), std::vector<std::string>{"_GUARD"});
  EXPECT_EQ(ctx.convert_resource("GUARD", "CRE"), "_GUARD");
}

}  // namespace
}  // namespace vexmoor
