/*
 * Checks that identifier tables are read from a loaded game once, kept per game, and looked up
 * without regard to the case of the file name. Each test writes a small game to a temporary
 * folder, loads it, and passes it with a cache to the look-up functions. Console text serves as
 * evidence of when a file was really parsed or reported missing, so tests clear it after loading.
 * The last test runs script text through the parser and printer using the same cache.
 */
#include "scripts/ids_cache.h"

#include <gtest/gtest.h>

#include "gamefiles/game.h"
#include "gamefiles/not_found.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/game_scripts.h"
#include "support/failure_text.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::FixtureGame;
using testing::TempDir;

// "Orc(Gray)" tells the two reading modes apart: a wide read keeps it whole as a symbol, while a
// narrow read takes Gray for an argument type and fails.
const char* kRace = "IDS V1.0\n1 HUMAN\n5 Orc(Gray)\n";

// A game whose RACE file lives in an archive and OBJECT in the override.
std::string write_game(const TempDir& dir, const std::string& folder, bool with_subrace) {
  FixtureGame g;
  g.add_biff_file("data\\ids.bif", "RACE", "IDS", kRace);
  g.add_biff_file("data\\ids.bif", "ACTION", "IDS", "IDS\n3 Attack(O:Target*)\n");
  // An empty SUBRACE table is enough for the loaded game to have has_subrace set.
  if (with_subrace) g.add_biff_file("data\\ids.bif", "SUBRACE", "IDS", "IDS\n");
  g.add_override("OBJECT.IDS", "IDS\n1 Myself\n");
  // Present but unparsable: % is not a valid character in an identifier file.
  g.add_override("BROKEN.IDS", "IDS\n1 %\n");
  return g.write(dir / folder);
}

TEST(IdsCache, ReadsEachFileOncePerGame) {
  TempDir dir;
  CapturedCommon c;
  Game bg = load_game(c.common, {write_game(dir, "bg", true)});
  Game other = load_game(c.common, {write_game(dir, "other", true)});
  // Drops what loading printed, so the count below sees only the cache's reads.
  c.console.str("");
  IdsCache cache;
  const IdsTable& first = cache.get_ids(c.common, bg, "race");
  EXPECT_EQ(&cache.get_ids(c.common, bg, "RACE"), &first);
  // The two games hold identical files, yet each must get its own table.
  EXPECT_NE(&cache.get_ids(c.common, other, "RACE"), &first);
  std::string console = c.console.str();
  size_t parsed = 0;
  // Each search resumes one character past the last match, so the loop ends when no further
  // message is found.
  for (size_t at = console.find("[RACE.IDS] parsed\n"); at != std::string::npos;
       at = console.find("[RACE.IDS] parsed\n", at + 1))
    ++parsed;
  // Three requests but two parses, one per game: the second request for bg came from the cache.
  EXPECT_EQ(parsed, 2u);
  // The parsing time must appear among the nested totals and not among the plain ones.
  EXPECT_TRUE(c.common.timers.nested_totals().count("parsing .ids files"));
  EXPECT_FALSE(c.common.timers.totals().count("parsing .ids files"));
  EXPECT_EQ(ids_number_of_symbol(c.common, cache, bg, "Object", "myself"), 1);
  // RACE has no entry 9, so this look-up falls back to the number's digits, while
  // ids_entry_of_number below throws.
  EXPECT_EQ(ids_symbol_of_number(c.common, cache, bg, "RACE", 9), "9");
  EXPECT_EQ(ids_entries_of_number(c.common, cache, bg, "RACE", 1).size(), 1u);
  EXPECT_THROW(ids_entry_of_number(c.common, cache, bg, "RACE", 9), NotFound);
}

TEST(IdsCache, WideNamesOnlyWithSubraceAndNeverForActions) {
  TempDir dir;
  CapturedCommon c;
  Game wide = load_game(c.common, {write_game(dir, "wide", true)});
  Game plain = load_game(c.common, {write_game(dir, "plain", false)});
  ASSERT_TRUE(wide.has_subrace);
  IdsCache cache;
  EXPECT_EQ(ids_entry_of_number(c.common, cache, wide, "RACE", 5).symbol, "Orc(Gray)");
  // ACTION is read narrowly even in a wide game, so the parentheses still yield one parameter.
  EXPECT_EQ(ids_entry_of_symbol(c.common, cache, wide, "ACTION", "Attack").parameters.size(), 1u);
  EXPECT_THROW(cache.get_ids(c.common, plain, "RACE"), SyntaxFailure);
  // Nothing was cached for the failed read: it fails again.
  EXPECT_THROW(cache.get_ids(c.common, plain, "RACE"), SyntaxFailure);
}

TEST(IdsCache, MissingAndBrokenFiles) {
  TempDir dir;
  CapturedCommon c;
  Game g = load_game(c.common, {write_game(dir, "g", false)});
  IdsCache cache;
  c.console.str("");
  // Asking for an optional file stays silent when it is absent, on repeated calls too; get_ids
  // below both throws and prints a message.
  EXPECT_EQ(cache.find_ids(c.common, g, "NOSUCH"), nullptr);
  EXPECT_EQ(cache.find_ids(c.common, g, "NOSUCH"), nullptr);
  EXPECT_EQ(c.console.str(), "");
  EXPECT_EQ(failure_text<NotFound>([&] { cache.get_ids(c.common, g, "NOSUCH"); }),
            "resource [NOSUCH.IDS] not found");
  EXPECT_NE(c.console.str().find("Resource [NOSUCH.IDS] not found in KEY file"), std::string::npos);
  // A file that is there but broken is an error even where a file may be missing.
  EXPECT_THROW(cache.find_ids(c.common, g, "BROKEN"), SyntaxFailure);
}

TEST(GameScripts, ParsesWithTheCurrentGame) {
  TempDir dir;
  CapturedCommon c;
  GameSet games;
  games.source = load_game(c.common, {write_game(dir, "g", false)});
  IdsCache cache;
  c.common.parse.push_file_context("line");
  // The source game is loaded but the_game is not set yet, so there is no current game to parse
  // against.
  EXPECT_THROW(parse_baf_actions(c.common, games, cache, "Attack(Myself)"), SyntaxFailure);
  // Points into the same GameSet, so games must stay where it is while the pointer is used.
  games.the_game = &games.source;
  std::vector<Action> actions = parse_baf_actions(c.common, games, cache, "Attack(Myself)");
  ASSERT_EQ(actions.size(), 1u);
  // Myself is entry 1 of the override's OBJECT file.
  EXPECT_EQ(actions[0].target.identifiers[0], 1);
  GameScripts view(c.common, cache, games.source);
  std::string text;
  print_baf(view, text, actions, true);
  EXPECT_EQ(text, "Attack(Myself)\n");
}

}  // namespace
}  // namespace vexmoor
