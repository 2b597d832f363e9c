// The dispatcher: quick answers, the memo that ends cycles, counting, the
// default answers of the rule categories and the failure handling.

#include "driver/dispatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "common/error.h"
#include "driver/run_context.h"
#include "rules/naming.h"
#include "support/failure_text.h"
#include "support/two_game_run.h"

namespace vexmoor {
namespace {

using testing::failure_text;

// A BG1 Source and a BG2 Target below a temporary folder, loaded into a
// fresh run context; error files go to <dir>/errors.
class DispatcherTest : public testing::TwoGameRunTest {
 protected:
  // Puts the game files in place; each test then calls load() itself. _OWNED.BAM is the name that
  // a Source OWNED.BAM would get, so the Target already holds it. The two IDS files supply the
  // symbols that the class and specific categories are checked against.
  void SetUp() override {
    source.add_biff_file("data\\A.bif", "SPLASH", "BAM", "bam bytes");
    target.add_biff_file("data\\T.bif", "_OWNED", "BAM", "target bam");
    target.add_override("CLASS.IDS", "IDS V1.0\n1 MAGE\n2 FIGHTER\n3 CLERIC\n");
    target.add_override("SPECIFIC.IDS", "IDS V1.0\n1 GOOD_GUY\n");
  }

  // Looks the type up with find, because operator[] would add a zero entry and upset the tests
  // that compare the whole map or expect it to be empty.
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
  // The word none is matched in lower case too and comes back as None, while an empty name stays
  // empty. A tab makes even a class symbol None.
  const std::vector<Case> cases = {
      {"none", "CRE", "None"}, {"*", "ITM", "None"}, {"", "CRE", ""},
      {"none", "class", "None"},
      {"A\tB", "class", "None"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctx.convert_resource(c.name, c.type), c.answer) << c.name << "." << c.type;
  }
  EXPECT_EQ(console.str(), "");
  EXPECT_TRUE(ctx.conversion_counts.empty());
}

// A reference that no game could hold as a resource name gets no Target
// name, no link and no conversion: it is None, with a line naming the
// resource that held it.
TEST_F(DispatcherTest, ReferencesThatCannotBeResourceNamesAreNoneAndReported) {
  load();
  // Covers both path separators, a drive colon, a quote, a control character, 0x7F and a byte
  // above ASCII, spread over different types to show that the check does not depend on the type.
  const std::vector<std::pair<std::string, std::string>> references = {
      {"../S", "ITM"}, {"..\\S", "CRE"}, {"C:S", "BAM"},    {"S/X", "DLG"}, {"Q\"T", "BCS"},
      {"A\tB", "ARE"}, {"S\x7F", "WAV"}, {"CAF\xE9", "SPL"}, {"/S", "GAM"},
  };
  std::vector<std::string> answers;
  // The references are asked for from inside a converter, so that the dispatcher has a resource
  // being converted, guard.CRE, to name in each line.
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext& run, const std::string&,
                                              const std::string&) {
    for (const auto& [name, type] : references) answers.push_back(run.convert_resource(name, type));
  });
  ctx.convert_resource("guard", "CRE");
  EXPECT_EQ(answers, std::vector<std::string>(references.size(), "None"));
  // Rule categories hold symbols and texts, not resource names.
  EXPECT_EQ(ctx.convert_resource("K:X/Y", "variable"), "k:x/y");
  // Bytes that do not print are written as escapes, so the tab shows as \x09 and the last byte of
  // CAFé as \xE9. The backslash in [..\S.CRE] stays a single one; it is doubled here just for the
  // C++ literal.
  EXPECT_EQ(error_file("CONVERT"),
            "   guard.CRE : reference [../S.ITM] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [..\\S.CRE] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [C:S.BAM] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [S/X.DLG] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [Q\"T.BCS] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [A\\x09B.ARE] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [S\\x7F.WAV] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [CAF\\xE9.SPL] cannot be a resource name: answered None\n"
            "   guard.CRE : reference [/S.GAM] cannot be a resource name: answered None\n");
  // The one count is that of guard itself. A refused reference is neither counted nor given a
  // rule, so asking for it again would be checked and reported again.
  EXPECT_EQ(ctx.conversion_counts, (std::map<std::string, int>{{"CRE", 1}}));
  EXPECT_EQ(ctx.rules.rule_table.find_rule("../S", "ITM"), std::nullopt);

  // Asked by the run itself (a brace entry, the command line), no resource
  // holds it.
  EXPECT_EQ(ctx.dispatcher.convert_requested("../X", "ITM", "_X"), "None");
  EXPECT_TRUE(error_file("CONVERT").ends_with(
      "reference [../X.ITM] cannot be a resource name: answered None\n"));
  // A rule's answer is a Target name and is held to the same.
  ctx.rules.rule_table.add_rule("RULEITM", "ITM", "../../S");
  // The name asked for is fine here; it is the answer of the rule that fails the check, and the
  // line quotes both so that the rule can be found.
  EXPECT_EQ(ctx.convert_resource("ruleitm", "ITM"), "None");
  EXPECT_TRUE(error_file("CONVERT").ends_with(
      "the rule for [ruleitm.ITM] answers [../../S], which cannot be a resource name: "
      "answered None\n"));
}

TEST_F(DispatcherTest, ReferenceBackToAResourceBeingConvertedGetsItsNameWithoutASecondConversion) {
  load();
  std::vector<std::string> converted;
  std::string inner_answer;
  // AR0100 asks for AR0200, whose converter asks for ar0100 again. The Target name has to be
  // remembered before a converter starts: the inner request then gets FW0100 at once, where
  // otherwise the two areas would call each other without end.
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
  // The third spelling of the name finds the same entry, so the memo ignores case.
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
  // Both requests are answered and counted, but just the first needs a link. The request keeps the
  // Source name as it was asked for, in lower case, beside the Target name.
  ASSERT_EQ(ctx.rules.link_queue.size(), 1u);
  EXPECT_EQ(ctx.rules.link_queue.requests()[0], (LinkRequest{"_SPLASH", "splash", "BAM"}));
  EXPECT_EQ(count_of("BAM"), 2);
}

TEST_F(DispatcherTest, UnconvertibleTypeIsCountedReportedTwiceAndTriedAgainLater) {
  load();
  // A failed conversion leaves no rule behind, so the second attempt goes the whole way again: the
  // count rises from 1 to 2 and the same two lines are written once more.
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
  // The Failure thrown for GUARD passes through the converter of BALDUR, which does not catch it,
  // and on to the caller. Each level reports it under its own name on the way out, the inner one
  // first.
  ctx.dispatcher.set_converter("GAM", [](ConvertContext& run, const std::string&, const std::string&) {
    run.convert_resource("GUARD", "CRE");
  });
  ctx.dispatcher.set_converter("CRE/BG1", [](ConvertContext&, const std::string&, const std::string&) {
    throw Failure("guard failed");
  });
  EXPECT_EQ(failure_text([&] { ctx.convert_resource("BALDUR", "GAM"); }), "guard failed");
  // The leading spaces do not show the nesting depth. Names are right-aligned to eight characters,
  // so GUARD gets three spaces, BALDUR two and GUIMAIN in the test above one.
  EXPECT_EQ(error_file("CONVERT"),
            "   GUARD.CRE : guard failed\n"
            "  BALDUR.GAM : guard failed\n");
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("BALDUR", "GAM"));
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("GUARD", "CRE"));
  // The rules are taken back on failure, the counts are not: they count conversions started.
  EXPECT_EQ(count_of("GAM"), 1);
  EXPECT_EQ(count_of("CRE"), 1);
}

TEST_F(DispatcherTest, ScriptAndDialogueFailuresAnswerNoneAndAreRemembered) {
  load();
  auto failing = [](ConvertContext&, const std::string&, const std::string&) {
    throw Failure("broken");
  };
  ctx.dispatcher.set_converter("BCS", failing);
  ctx.dispatcher.set_converter("DLG", failing);
  // Scripts and dialogues differ from the other types here: the failure is reported but not passed
  // on, so a resource that refers to a broken script can still be converted.
  EXPECT_EQ(ctx.convert_resource("GUARD", "BCS"), "None");
  EXPECT_EQ(ctx.convert_resource("GUARD", "DLG"), "None");
  EXPECT_EQ(ctx.rules.rule_table.find_rule("GUARD", "BCS"), "None");
  EXPECT_EQ(error_file("CONVERT"),
            "   GUARD.BCS : broken\n"
            "   GUARD.DLG : broken\n");

  int runs = 0;
  // The new converter would succeed, and OTHER shows that it is in use. GUARD still answers None
  // because that answer was stored as its rule, which is why runs stays at 1.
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
  // Type names are matched with their case, unlike resource names: CRE is known, cre and eff are
  // not. The types that end in not found have a converter by default, which fails because there is
  // no resource X to read.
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
  // EFF is a known type and is counted although it cannot be converted; an unknown type is refused
  // before the count.
  EXPECT_EQ(count_of("EFF"), 1);
  EXPECT_EQ(count_of("cre"), 0);
}

TEST_F(DispatcherTest, CreaturesAndItemsGoToTheConverterOfTheSourceEngine) {
  load();
  std::vector<std::string> calls;
  // CRE stands for several converters, and the part after the slash picks one by the variant of
  // the Source. The Source here is BG1, so the BG2 converter must stay out of calls.
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext&, const std::string& target_name,
                                              const std::string& source_name) {
    calls.push_back("bg1 " + source_name + " " + target_name);
  });
  ctx.dispatcher.set_converter("CRE/BG2", [&](ConvertContext&, const std::string&, const std::string&) {
    calls.push_back("bg2");
  });
  EXPECT_EQ(ctx.convert_resource("guard", "CRE"), "_GUARD");
  EXPECT_EQ(calls, std::vector<std::string>{"bg1 guard _GUARD"});

  // The variant is looked up at each conversion, so a change after load() takes effect at once. No
  // converter belongs to IWD2 creatures, which ends in a failure rather than in a fallback to
  // another engine.
  ctx.config.source_variant = GameVariant::IWD2;
  EXPECT_EQ(failure_text([&] { ctx.convert_resource("ORC", "CRE"); }),
            "unsupported source variant.");
}

TEST_F(DispatcherTest, RuleCategoriesGetTheirDefaultAnswersUncounted) {
  load();
  struct Case {
    std::string name, category, answer;
  };
  // FIGHTER_THIEF is not in the Target's CLASS.IDS and comes back as FIGHTER, which is. A variable
  // is put in lower case, and cleric keeps the spelling it was asked with. NOBODY is answered by
  // its own name although SPECIFIC.IDS lacks it.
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
       {"align", "ea", "gender", "general", "kit", "not_found", "npc", "object", "projectl", "race",
        "spell", "srcicon", "srcop", "srcslot", "state", "stats", "targicon", "targop",
        "targslot", "time", "timeoday"})
    EXPECT_EQ(ctx.convert_resource("Some_Name", category), "Some_Name") << category;
  EXPECT_EQ(ctx.convert_resource("X", "is_npc_script"), "");
  EXPECT_TRUE(ctx.conversion_counts.empty());
  // GOOD_GUY leaves no line because the Target has it. The missing symbol goes to a file of its
  // own, SPECIFIC, and not to CONVERT.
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
  // Once the list is filled, an area outside it is answered None without running its converter.
  // The comparison ignores case, so ar0100 passes. The other tests leave the list alone, and there
  // AR0200 is converted.
  ctx.specific_files = {{"AR0100", "ARE"}};
  EXPECT_EQ(ctx.convert_resource("AR0200", "ARE"), "None");
  EXPECT_EQ(ctx.convert_resource("ar0100", "ARE"), "FW0100");
  EXPECT_EQ(converted, std::vector<std::string>{"ar0100"});
}

TEST_F(DispatcherTest, MappingRuleAnswersWithoutConverting) {
  load();
  // A rule's answer is handed out as it stands, without the underscore that a converted item would
  // get, and it ends the request before the log line and the count.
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
  // The rule alone answers an ordinary request, so the resource would never be converted this way.
  // That is what convert_requested is for: it runs the converter in spite of the rule.
  EXPECT_EQ(ctx.convert_resource("SHOP", "STO"), "_SHOP");  // answered by the rule
  EXPECT_TRUE(converted.empty());

  EXPECT_EQ(ctx.dispatcher.convert_requested("SHOP", "STO", "_SHOP"), "_SHOP");
  // The second request, in another case, finds the conversion done and just returns the name.
  EXPECT_EQ(ctx.dispatcher.convert_requested("shop", "STO", "_SHOP"), "_SHOP");
  EXPECT_EQ(converted, std::vector<std::string>{"SHOP>_SHOP"});
  EXPECT_EQ(count_of("STO"), 1);
  // The stack must still hold a single entry: the requested conversion uses the rule that is there
  // and does not push its own on top.
  EXPECT_EQ(ctx.rules.rule_table.stack_of("SHOP", "STO"), std::vector<std::string>{"_SHOP"});
}

TEST_F(DispatcherTest, FailedRequestedConversionKeepsTheRuleOfItsBraceEntry) {
  load();
  ctx.rules.rule_table.add_rule("GUARD", "CRE", "_GUARD");
  // No converter is set here, so the default one runs and fails. An ordinary conversion would now
  // lose its rule, but this one was there before the request and has to survive it.
  EXPECT_THROW(ctx.dispatcher.convert_requested("GUARD", "CRE", "_GUARD"), Failure);
  EXPECT_EQ(ctx.rules.rule_table.stack_of("GUARD", "CRE"), std::vector<std::string>{"_GUARD"});
  EXPECT_EQ(ctx.convert_resource("GUARD", "CRE"), "_GUARD");
}

// Creature N's converter refers to creature N+1 until `length`; each
// records the answer it got for its reference.
struct ChainOfCreatures {
  // Creatures are numbered from 1, so answers has one slot more than length and slot 0 stays
  // empty.
  explicit ChainOfCreatures(int length) : length(length), answers(length + 1) {}
  static std::string name(int n) { return "C" + std::to_string(n); }
  static std::string target(int n) { return "_C" + std::to_string(n); }

  // The returned function holds a pointer to this chain, so the chain has to outlive every
  // conversion that uses it. The number is read from the name after its first letter, which means
  // that it can handle names such as C17 but not SCRIPT.
  TypeConverter converter() {
    return [this](ConvertContext& run, const std::string&, const std::string& source_name) {
      int n = std::stoi(source_name.substr(1));
      // Counted before the throw, so a creature that fails is among the runs.
      ++runs;
      if (n == failing) throw Failure("broken creature");
      if (n < length) answers[n] = run.convert_resource(name(n + 1), "CRE");
      // Comes after the reference to the next creature and writes to the same slot, so for this
      // creature the answer kept is that for the script.
      if (n == script_at) answers[n] = run.convert_resource("SCRIPT", "BCS");
    };
  }

  int length;
  // No creature has the number -1, so by default none fails and none refers to a script.
  int failing = -1;
  int script_at = -1;
  int runs = 0;
  std::vector<std::string> answers;
};

TEST_F(DispatcherTest, ChainOfAHundredThousandReferencesIsConvertedWithoutDeepNesting) {
  load();
  constexpr int kLength = 100000;
  ChainOfCreatures chain(kLength);
  ctx.dispatcher.set_converter("CRE/BG1", chain.converter());
  // Beyond kMaxConversionNesting levels a reference is queued and answered with its Target name at
  // once, so the call stack stays bounded however long the chain is. The outermost request works
  // the queue off before it returns, which is why all the checks below can follow directly.
  EXPECT_EQ(ctx.convert_resource(ChainOfCreatures::name(1), "CRE"), ChainOfCreatures::target(1));

  EXPECT_EQ(chain.runs, kLength);
  EXPECT_EQ(count_of("CRE"), kLength);
  EXPECT_EQ(ctx.dispatcher.queued_conversions(), 0u);
  for (int n = 1; n < kLength; ++n)
    ASSERT_EQ(chain.answers[n], ChainOfCreatures::target(n + 1)) << n;
  // Samples the first creature, the first one that was queued and the last.
  for (int n : {1, kMaxConversionNesting + 1, kLength})
    EXPECT_EQ(ctx.rules.rule_table.find_rule(ChainOfCreatures::name(n), "CRE"),
              ChainOfCreatures::target(n));
  EXPECT_EQ(error_file("CONVERT"), "");
  // Every conversion logs its line once, the queued ones when they run.
  std::string log = console.str();
  size_t lines = 0;
  for (size_t at = log.find("convert: "); at != std::string::npos; at = log.find("convert: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kLength));
}

TEST_F(DispatcherTest, QueuedConversionThatFailsIsReportedCountedAndTriedAgainLater) {
  load();
  const int failing = kMaxConversionNesting + 1;  // the first one queued
  // Creature failing is the first one too deep to nest. The chain goes on for two more, which are
  // never reached because their referrer throws first.
  ChainOfCreatures chain(failing + 2);
  chain.failing = failing;
  ctx.dispatcher.set_converter("CRE/BG1", chain.converter());
  // The failure of a queued conversion has no referrer left to go to, so the outermost request
  // still succeeds and the error file is the one place that tells of it.
  EXPECT_EQ(ctx.convert_resource(ChainOfCreatures::name(1), "CRE"), ChainOfCreatures::target(1));

  // Its referrer finished before it ran and holds the Target name.
  EXPECT_EQ(chain.answers[failing - 1], ChainOfCreatures::target(failing));
  // Four spaces and the C leave room for a three-digit number in the eight characters of the name
  // column.
  EXPECT_EQ(error_file("CONVERT"), "    C" + std::to_string(failing) + ".CRE : broken creature\n");
  EXPECT_FALSE(ctx.rules.rule_table.find_rule(ChainOfCreatures::name(failing), "CRE"));
  // Creatures 1 to failing were each started once. The retry below is an outermost request itself,
  // so this time the failure reaches the caller and the count goes up by one.
  EXPECT_EQ(count_of("CRE"), failing);

  EXPECT_THROW(ctx.convert_resource(ChainOfCreatures::name(failing), "CRE"), Failure);
  EXPECT_EQ(count_of("CRE"), failing + 1);
}

TEST_F(DispatcherTest, QueuedScriptFailureIsAbsorbedAsNone) {
  load();
  ChainOfCreatures chain(kMaxConversionNesting + 5);
  chain.script_at = kMaxConversionNesting;  // its reference is one level too deep
  ctx.dispatcher.set_converter("CRE/BG1", chain.converter());
  ctx.dispatcher.set_converter("BCS", [](ConvertContext&, const std::string&, const std::string&) {
    throw Failure("bad script");
  });
  ctx.convert_resource(ChainOfCreatures::name(1), "CRE");
  // The referrer was given _SCRIPT before the script ran and keeps it. The failure then turns the
  // stored answer into None, which is what later requests get, without a new conversion or count.
  EXPECT_EQ(chain.answers[kMaxConversionNesting], "_SCRIPT");
  EXPECT_EQ(error_file("CONVERT"), "  SCRIPT.BCS : bad script\n");
  EXPECT_EQ(ctx.convert_resource("SCRIPT", "BCS"), "None");
  EXPECT_EQ(count_of("BCS"), 1);
}

TEST_F(DispatcherTest, ProgressLineCountsTheConversionsStillQueued) {
  load();
  // A clock that stands still keeps the elapsed time at 0:00, so the text can be compared exactly.
  ctx.common.out.enable_progress([] { return 0.0; });
  // The last creature of the chain names three more, one level too deep:
  // all three are queued and worked off one after the other.
  ChainOfCreatures chain(kMaxConversionNesting);
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext& run, const std::string& t,
                                              const std::string& s) {
    if (s == ChainOfCreatures::name(chain.length))
      for (const char* more : {"QA", "QB", "QC"}) run.convert_resource(more, "CRE");
    else if (s[0] == 'C')
      chain.converter()(run, t, s);
  });
  ctx.convert_resource(ChainOfCreatures::name(1), "CRE");
  const std::string text = errors.str();
  // A conversion leaves the queue before it is shown: with three waiting, QA is drawn with 2 left,
  // QB with 1 and QC with 0.
  for (const char* shown : {"now QA.CRE, 0:00 elapsed, 2 queued",
                            "now QB.CRE, 0:00 elapsed, 1 queued",
                            "now QC.CRE, 0:00 elapsed, 0 queued"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  EXPECT_EQ(count_of("CRE"), chain.length + 3);
}

TEST_F(DispatcherTest, QueueIsWorkedOffAlsoWhenTheOutermostRequestFails) {
  load();
  ChainOfCreatures chain(kMaxConversionNesting + 5);
  chain.failing = 1;
  ctx.dispatcher.set_converter("CRE/BG1", [&](ConvertContext& run, const std::string& t,
                                              const std::string& s) {
    // C1 is handled here and not by the chain, so it is missing from chain.runs. It queues work
    // indirectly through C2 and then throws, and the exception must not leave that work behind.
    if (s == "C1") {
      run.convert_resource("C2", "CRE");
      throw Failure("top fails");
    }
    chain.converter()(run, t, s);
  });
  EXPECT_THROW(ctx.convert_resource("C1", "CRE"), Failure);
  // The queue is empty by the time the exception arrives here; leftovers would otherwise run
  // during some later, unrelated request.
  EXPECT_EQ(ctx.dispatcher.queued_conversions(), 0u);
  EXPECT_EQ(chain.runs, chain.length - 1);  // C2 to the end of the chain
}

TEST_F(DispatcherTest, DirectRunUsesTheConverterTableWithoutRuleOrCount) {
  load();
  std::vector<std::string> calls;
  ctx.dispatcher.set_converter("ITM/BG1", [&](ConvertContext& run, const std::string& target_name,
                                              const std::string& source_name) {
    calls.push_back(source_name + ">" + target_name);
    run.convert_resource("SPWI101", "SPL");  // references still go through the dispatcher
  });
  ctx.dispatcher.set_converter("SPL", [](ConvertContext&, const std::string&, const std::string&) {});
  // The arguments are the key in the converter table, then the Target name, then the Source name.
  // The key includes the engine, since no variant is looked up on this path.
  ctx.dispatcher.run_converter_directly("ITM/BG1", "_SW1H01", "sw1h01");
  EXPECT_EQ(calls, std::vector<std::string>{"sw1h01>_SW1H01"});
  EXPECT_FALSE(ctx.rules.rule_table.find_rule("SW1H01", "ITM"));
  EXPECT_EQ(count_of("ITM"), 0);
  // The spell was reached through convert_resource and is counted as usual, in contrast to the
  // item that was run directly.
  EXPECT_EQ(count_of("SPL"), 1);
  // The message names the part of the key before the slash.
  EXPECT_EQ(failure_text([&] { ctx.dispatcher.run_converter_directly("ANY/BG1", "_X", "X"); }),
            "cannot convert ANY: not yet supported");
}

// The record says what each Source resource became: the name its converter
// saved it under (a saved game keeps its fixed name), nested conversions
// each their own, links under their Target names; what a converter saves of
// another type, and a conversion that saved nothing, leave no row.
TEST_F(DispatcherTest, RecordOfTargetNamesHoldsWhatEachConversionSaved) {
  load();
  ctx.dispatcher.set_converter("GAM", [](ConvertContext& run, const std::string&,
                                         const std::string&) {
    run.convert_resource("AR0100", "ARE");
    run.convert_resource("splash", "BAM");
    // The dialogue fails, but its failure is absorbed as None, so the saved game below is still
    // written.
    run.convert_resource("talk", "DLG");
    save_target_resource(run.rules, "BALDUR", "GAM", "saved game");
  });
  ctx.dispatcher.set_converter("ARE", [](ConvertContext& run, const std::string& target_name,
                                         const std::string&) {
    save_target_resource(run.rules, "AREATBL", "2DA", "a table beside the area");
    save_target_resource(run.rules, target_name, "ARE", "area");
  });
  ctx.dispatcher.set_converter("DLG", [](ConvertContext&, const std::string&,
                                         const std::string&) { throw Failure("broken"); });
  ctx.dispatcher.set_converter("SPL", [](ConvertContext&, const std::string&,
                                         const std::string&) {});
  EXPECT_EQ(ctx.convert_resource("baldur", "GAM"), "_BALDUR");
  ctx.convert_resource("SPWI101", "SPL");
  // Rows appear in the order of saving: the area and the link were done inside the GAM converter,
  // which saves last. BALDUR shows that the record follows the saved name and not the answer
  // _BALDUR. Source names are in upper case, however they were asked for.
  EXPECT_EQ(ctx.rules.name_record.text(),
            "AR0100\tARE\tFW0100\nSPLASH\tBAM\t_SPLASH\nBALDUR\tGAM\tBALDUR\n");
}

// A resource converted again with the same result keeps the file it had
// (read back, not replaced); another result replaces it. Either way the
// save is logged and recorded as before.
TEST_F(DispatcherTest, ASecondSaveOfTheSameBytesLeavesTheFileAlone) {
  load();
  std::string contents = "area";
  ctx.dispatcher.set_converter("ARE", [&](ConvertContext& run, const std::string& target_name,
                                          const std::string&) {
    save_target_resource(run.rules, target_name, "ARE", contents);
  });
  const std::string path = dir / "bg2/override/FW0100.ARE";
  // The inode number tells whether the path still leads to the same file; the contents alone could
  // not show that an identical file was put in its place.
  auto inode = [&] {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
  };
  ctx.convert_resource("AR0100", "ARE");
  const auto first = inode();
  // Run directly because convert_resource would answer from the memo and save nothing.
  ctx.dispatcher.run_converter_directly("ARE", "FW0100", "AR0100");
  EXPECT_EQ(inode(), first);
  // With an equal size, a comparison of lengths would take the file for unchanged; the bytes
  // themselves have to be compared.
  contents = "aree";  // the same size, other bytes
  ctx.dispatcher.run_converter_directly("ARE", "FW0100", "AR0100");
  EXPECT_NE(inode(), first);
  EXPECT_EQ(testing::read_file(path), "aree");
  const std::string said = console.str();
  size_t saves = 0;
  for (size_t at = said.find("FW0100.ARE] saved"); at != std::string::npos;
       at = said.find("FW0100.ARE] saved", at + 1))
    ++saves;
  // All three saves are logged, the one that left the file alone included.
  EXPECT_EQ(saves, 3u);
  EXPECT_EQ(ctx.rules.name_record.text(), "AR0100\tARE\tFW0100\n");
}

TEST_F(DispatcherTest, ProgressLineFollowsTheCountedConversions) {
  load();
  ctx.common.out.enable_progress([] { return 0.0; });
  ctx.convert_resource("splash", "BAM");
  ctx.convert_resource("X", "class");  // a category is no conversion
  // Drawn again after every console line, erased before the next.
  const std::string line = "\r1 converted, now splash.BAM, 0:00 elapsed, 0 queued\033[K";
  const std::string text = errors.str();
  // Stops the test on a text that is too short, since the unsigned subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(text.size(), line.size());
  EXPECT_EQ(text.substr(text.size() - line.size()), line);
  EXPECT_EQ(text.find("X.class"), std::string::npos);
}

// A failed conversion is tried again at every reference; one whose Target
// name could never be saved must fail before its converter follows the
// resource's own references, or a few hostile names multiply into
// thousands of conversions. (Source names of that kind are refused before;
// a Target name fixed by a brace entry is not.)
TEST_F(DispatcherTest, TargetNamesThatCannotBeSavedFailBeforeTheConverterRuns) {
  load();
  int runs = 0;
  ctx.dispatcher.set_converter("ITM/BG1", [&](ConvertContext&, const std::string&,
                                              const std::string&) { ++runs; });
  for (const char* name : {"../X", "A/B", "/ABS", "C:X", "S:S"}) {
    // The Target name comes from the caller here, as with a brace entry, so the check on Source
    // names does not see it; ASKED itself is a fine name.
    std::string failure =
        failure_text([&] { ctx.dispatcher.convert_requested("ASKED", "ITM", name); });
    // Searching backwards from position 0 can match at the very start alone, so this tests the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(failure.rfind("unsafe file name [", 0), 0u) << name << ": " << failure;
  }
  EXPECT_EQ(runs, 0);
  // The counter would also stay at 0 if the converter were never called at all; a plain name shows
  // that it is in place and counts.
  ctx.convert_resource("PLAIN", "ITM");
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace vexmoor
