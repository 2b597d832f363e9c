/*
 * Checks what parsed rules do to the conversion state: entries fill a table of names by category,
 * and some categories also fill side tables or queue conversions. Most tests feed rule text
 * through LoaderFixture, which supplies a source and a target spell list, and then inspect the
 * resulting tables. Later tests run the loader over a directory, derive rules from the source
 * game's own tables, and check how spell numbers become resource names.
 */
#include "rules/rule_loader.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/files.h"
#include "rules/rules_fixture.h"
#include "rules/spell_numbers.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;
using testing::RulesFixture;

// The two games number the same symbol differently, 2304 against 2306 for WIZARD_FIREBALL, so a
// result shows which list was consulted.
constexpr const char* kSourceSpells = "IDS V1.0\n2304 WIZARD_FIREBALL\n1101 CLERIC_BLESS\n";
constexpr const char* kTargetSpells =
    "IDS V1.0\n2306 WIZARD_FIREBALL\n1103 CLERIC_BLESS\n2112 WIZARD_MAGIC_MISSILE\n";

struct LoaderFixture : RulesFixture {
  LoaderFixture() {
    source_file("SPELL.IDS", kSourceSpells);
    target_file("SPELL.IDS", kTargetSpells);
  }
  // The whole text is parsed before the first entry is applied. A Failure from one entry leaves
  // earlier entries in effect and later ones unapplied.
  void apply(std::string_view text) {
    for (const Rule& rule : parse_rule_text(captured.common, "test", text)) apply_rule(ctx, rule);
  }
  // The failure text of applying the one entry of `text`.
  std::string failure_of(std::string_view text) {
    try {
      apply(text);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return "(no failure)";
  }
  std::optional<std::string> rule(std::string_view name, std::string_view category) {
    return rules.rule_table.find_rule(name, category);
  }
};

TEST(ApplyRule, ListEntriesMapTheUpperCasedKeyToTheValueBase) {
  LoaderFixture f;
  f.apply("~fireball.SPL~ [ ~SPWI304~ ] ~Chaotic.align~ [ ~NEUTRAL.xyz~ ~OTHER~ ]");
  EXPECT_EQ(f.rule("FIREBALL", "SPL"), "SPWI304");
  EXPECT_EQ(f.rule("CHAOTIC", "align"), "NEUTRAL");
  f.apply("~FIREBALL.SPL~ [ ~SPWI305.SPL~ ]");
  EXPECT_EQ(f.rules.rule_table.stack_of("FIREBALL", "SPL"),
            (std::vector<std::string>{"SPWI304", "SPWI305"}));
}

// The symbol is looked up in both spell lists and its numbers become resource names: source 2304
// gives SPWI304, target 2306 gives SPWI306, and the first is mapped to the second under SPL.
TEST(ApplyRule, SpellEntriesAlsoMapTheSpellResources) {
  LoaderFixture f;
  f.apply("~WIZARD_FIREBALL.spell~ [ ~WIZARD_FIREBALL~ ]");
  EXPECT_EQ(f.rule("WIZARD_FIREBALL", "spell"), "WIZARD_FIREBALL");
  EXPECT_EQ(f.rule("SPWI304", "SPL"), "SPWI306");
}

TEST(ApplyRule, ASpellSymbolMissingFromEitherGameEndsTheProgram) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"~NOPE.spell~ [ ~CLERIC_BLESS~ ]", "ERROR: PROGRAMMER: NOPE not in Source SPELL.IDS\n"},
      {"~CLERIC_BLESS.spell~ [ ~NOPE~ ]", "ERROR: PROGRAMMER: NOPE not in Target SPELL.IDS\n"},
  };
  for (const Case& c : cases) {
    LoaderFixture f;
    try {
      f.apply(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ExitRequest& exit) {
      EXPECT_EQ(exit.status(), 1);
    }
    EXPECT_NE(f.console().find(c.message), std::string::npos) << f.console();
  }
}

TEST(ApplyRule, FillsTheSideTables) {
  LoaderFixture f;
  f.apply(
      "~1.random_bow~ [ ~BOW01~ ~BOW02~ ]\n"
      "~0.random_arrow~ [ ~AROW01~ ]\n"
      "~2.random_memorize~ [ ~WIZARD_MAGIC_MISSILE~ ~CLERIC_BLESS~ ]\n"
      "~A>B.rename_animation~ [ ~C.D~ ~E.F~ ]\n"
      "~MONK.convert_animation~ [ ~MNK.NEW_MONK~ ~IGNORED.X~ ]\n"
      "~guard.cre_script_tweak~ [ ~WTASIGHT.NEWSIGHT~ ]\n"
      "~guard.cre_script_tweak~ [ ~SHOUT.NEWSHOUT~ ]\n"
      "~x.random_hair~ [ ~1~ ~0x10~ ]\n"
      "~x.random_hair~ [ ~7~ ]\n"
      "~x.random_skin~ [ ~-2~ ]\n"
      "~ar0100.wed_overlay~ [ ~3~ ~4~ ]\n");
  EXPECT_EQ(f.rules.random_bow[1], (std::vector<std::string>{"BOW01", "BOW02"}));
  EXPECT_EQ(f.rule("1", "random_bow"), "BOW01");
  EXPECT_EQ(f.rules.random_arrow[0], (std::vector<std::string>{"AROW01"}));
  // Symbols are stored as target resources: 2112 gives SPWI112 and 1103 gives SPPR103.
  EXPECT_EQ(f.rules.random_memorize[2], (std::vector<std::string>{"SPWI112", "SPPR103"}));
  // The key splits at > into the old and new animation, and each value splits at its dot into a
  // pair.
  EXPECT_EQ(f.rules.animation_conversions.at("A"),
            (AnimationConversion{"B", {{"C", "D"}, {"E", "F"}}}));
  // Here the new name comes from the first value, after its dot, and the part before the dot is
  // paired with itself. The second value has no effect.
  EXPECT_EQ(f.rules.animation_conversions.at("MONK"),
            (AnimationConversion{"NEW_MONK", {{"MNK", "MNK"}}}));
  // Two entries for guard merge into one map, whereas a second random_hair entry replaces the
  // first list, leaving just 7.
  EXPECT_EQ(f.rules.creature_script_tweaks.at("guard"),
            (std::unordered_map<std::string, std::string>{{"WTASIGHT", "NEWSIGHT"},
                                                          {"SHOUT", "NEWSHOUT"}}));
  EXPECT_EQ(f.rules.random_hair, (std::vector<int64_t>{7}));
  EXPECT_EQ(f.rules.random_skin, (std::vector<int64_t>{-2}));
  EXPECT_EQ(f.rules.wed_overlays.at("ar0100"), (std::vector<int64_t>{3, 4}));
  // Side-table keys keep their case; the rule table's names are upper case.
  EXPECT_EQ(f.rule("GUARD", "cre_script_tweak"), "SHOUT");
}

TEST(ApplyRule, EachWeaponCategoryFillsItsOwnTable) {
  LoaderFixture f;
  const std::pair<const char*, WeaponTiers RuleState::*> tables[] = {
      {"random_arrow", &RuleState::random_arrow},   {"random_bolt", &RuleState::random_bolt},
      {"random_bow", &RuleState::random_bow},       {"random_bullet", &RuleState::random_bullet},
      {"random_melee", &RuleState::random_melee},   {"random_sling", &RuleState::random_sling},
      {"random_xbow", &RuleState::random_xbow},
  };
  // Each table gets its own category name as value, and the checks wait until the tables are
  // filled, so a value landing in the wrong table would show.
  for (const auto& [category, table] : tables)
    f.apply(std::string("~2.") + category + "~ [ ~" + category + "~ ]");
  for (const auto& [category, table] : tables) {
    const WeaponTiers& tiers = f.rules.*table;
    EXPECT_EQ(tiers[2], std::vector<std::string>{category}) << category;
    EXPECT_TRUE(tiers[0].empty() && tiers[1].empty()) << category;
  }
}

TEST(ApplyRule, FailingEntriesSayWhy) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"~X.align~ [ ]", "the entry has no values"},
      {"~X.ARE~ { }", "the entry has no values"},
      {"~x.random_bow~ [ ~BOW01~ ]", "[x] is not an integer"},
      {"~3.random_bow~ [ ~BOW01~ ]", "tier 3 is outside 0 to 2"},
      {"~-1.random_melee~ [ ~SW01~ ]", "tier -1 is outside 0 to 2"},
      {"~10.random_memorize~ [ ~CLERIC_BLESS~ ]", "slot 10 is outside 0 to 9"},
      {"~1.random_memorize~ [ ~CLERIC_BLESS~ ~NOPE~ ]", "[NOPE] not in Target SPELL.IDS"},
      {"~AB.rename_animation~ [ ~C.D~ ]", "[AB] has no '>' between the old and the new animation"},
      {"~x.random_skin~ [ ~1~ ~two~ ]", "[two] is not an integer"},
      {"~A.wed_overlay~ [ ~1x~ ]", "[1x] is not an integer"},
      {"~KEY~ ~12~ ~text~", "an indexed entry is not a conversion rule"},
  };
  for (const Case& c : cases) {
    LoaderFixture f;
    EXPECT_EQ(f.failure_of(c.text), c.message) << c.text;
  }
  // A failing slot writes nothing into the table.
  LoaderFixture f;
  // CLERIC_BLESS resolves before NOPE fails, so the empty slot shows that a partly resolved list
  // is not stored.
  f.failure_of("~1.random_memorize~ [ ~CLERIC_BLESS~ ~NOPE~ ]");
  EXPECT_TRUE(f.rules.random_memorize[1].empty());
}

// The target name derives from the value, not the key: BOW maps to _BOW01 because the value is
// bow01. The request keeps the value's own spelling beside that name.
TEST(ApplyRule, BraceEntriesFixTheTargetNameAndRequestTheConversion) {
  LoaderFixture f;
  f.apply("~ar0100.ARE~ { ~ar0100.ARE~ } ~bow.ITM~ { ~bow01.ITM~ }");
  EXPECT_EQ(f.rule("AR0100", "ARE"), "FW0100");
  EXPECT_EQ(f.rule("BOW", "ITM"), "_BOW01");
  // Newest first; each keeps the name fixed at load time.
  EXPECT_EQ(f.rules.requested_conversions,
            (std::deque<RequestedConversion>{{"bow01", "ITM", "_BOW01"},
                                             {"ar0100", "ARE", "FW0100"}}));
}

TEST(RuleLoading, LaterFilesWinAndAFailingEntryAbandonsOnlyTheRestOfItsFile) {
  LoaderFixture f;
  f.dir.write("rules/one", "~X.CRE~ [ ~ONE~ ]");
  f.dir.write("rules/two", "~X.CRE~ [ ~TWO~ ]");
  f.dir.write("rules/bad",
              "~BEFORE.CRE~ [ ~B~ ]\n~x.random_bow~ [ ~BOW01~ ]\n~AFTER.CRE~ [ ~A~ ]\n");
  load_rule_directory(f.captured.common, f.dir / "rules", rule_loader(f.ctx));
  std::vector<std::string> order;
  for (const std::string& name : list_directory(f.dir / "rules"))
    if (name == "one" || name == "two") order.push_back(name);
  ASSERT_EQ(order.size(), 2u);
  // Whichever file is listed last ends up on top of the stack, so the winner is worked out from
  // the listing.
  EXPECT_EQ(f.rule("X", "CRE"), order.back() == "one" ? "ONE" : "TWO");
  EXPECT_EQ(f.rule("BEFORE", "CRE"), "B");
  EXPECT_EQ(f.rule("AFTER", "CRE"), std::nullopt);
  // The bad entry's own rule was added before its side table refused it.
  EXPECT_EQ(f.rule("X", "random_bow"), "BOW01");
}

// A row with a file value yields two rules. The name is cut to 8 characters, LONGNAME12 becoming
// LONGNAME. The second name is upper-cased with a leading underscore, which replaces the first
// letter when the name already fills 8, giving _ONGNAME.
TEST(SourceTableRules, InterdialogueRowsAnswerForBothNames) {
  RulesFixture f(GameVariant::BG2, GameVariant::IWD2);
  f.source_file("INTERDIA.2DA",
                "2DA V1.0\n****\n     FILE\nimoen    BIMOEN\nLONGNAME12 BLONG\nEMPTY\n");
  load_interdialogue_rules(f.ctx);
  RuleTable& table = f.rules.rule_table;
  EXPECT_EQ(table.find_rule("imoen", "interdia"), "BIMOEN");  // not upper-cased
  EXPECT_EQ(table.find_rule("_IMOEN", "interdia"), "BIMOEN");
  EXPECT_EQ(table.find_rule("LONGNAME", "interdia"), "BLONG");
  EXPECT_EQ(table.find_rule("_ONGNAME", "interdia"), "BLONG");
  // The signature and header rows are not characters.
  EXPECT_EQ(table.find_rule("2DA", "interdia"), std::nullopt);
  EXPECT_EQ(table.find_rule("****", "interdia"), std::nullopt);
  // Two names for each of two rows make 4; EMPTY has no file value and adds nothing.
  EXPECT_EQ(table.size(), 4u);
}

// The logged names are the column headings on the table's third line, upper-cased.
TEST(SourceTableRules, SpawnGroupsAreListedInTheLog) {
  RulesFixture f(GameVariant::BG2, GameVariant::IWD2);
  f.captured.common.out.open_log(f.dir / "vexmoor.log", {});
  f.source_file("SPAWNGRP.2DA", "2DA V1.0\n0\n\tgrp_a\tGrp_B\nROW\t1\t2\n");
  list_spawn_groups(f.ctx);
  f.captured.common.out.close_log();
  std::string log = testing::read_file(f.dir / "vexmoor.log");
  EXPECT_NE(log.find("convert_spawngrp: GRP_A\nconvert_spawngrp: GRP_B\n"), std::string::npos)
      << log;
}

// The thousands digit picks the prefix, 1 to 4 standing for SPPR, SPWI, SPIN and SPCL, and the
// last three digits follow with their zeros kept: 4001 gives SPCL001.
TEST(SpellResourceOfNumber, NamesTheResourceOfEachKind) {
  EXPECT_EQ(spell_resource_of_number(1000), "SPPR000");
  EXPECT_EQ(spell_resource_of_number(2104), "SPWI104");
  EXPECT_EQ(spell_resource_of_number(3999), "SPIN999");
  EXPECT_EQ(spell_resource_of_number(4001), "SPCL001");
  for (int64_t bad : {999, 5000, -1001}) {
    EXPECT_EQ(failure_text([&] { spell_resource_of_number(bad); }),
              "Spell_to_num_res " + std::to_string(bad))
        << bad;
  }
}

}  // namespace
}  // namespace vexmoor
