/*
 * Turns translation text into string numbers step by step and checks each stage: parsing entries,
 * reporting syntax errors, reading a file into a table, queueing new strings and resolving a
 * value. The parse tests run under a file context called T.TRA, while the file test goes through
 * real files in a temporary folder. The resolve tests share one Resolver, whose game strings,
 * index and next free number must be in place before the first value is resolved.
 */
#include "dialogue/translation.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "gamefiles/not_found.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::TempDir;

// Takes the four parts in the order text, sound, female text, female sound. Expected values spell
// out all four, because the parser fills in the female parts itself.
LocalString local(std::string text, std::string sound, std::string female, std::string fsound) {
  return LocalString{StringSpec{std::move(text), std::move(sound), std::move(female),
                                std::move(fsound)}};
}

TranslationEntries parse(CapturedCommon& c, std::string_view text) {
  // The guard has to live until the parser returns or throws, so it is a named local and not a
  // temporary.
  FileContextGuard guard(c.common.parse, "T.TRA");
  return parse_translations(c.common.parse, text);
}

TEST(Translations, ParsesEntries) {
  CapturedCommon c;
  // An entry number may be written with @ or #, and each kind of quote may hold the other kind
  // inside it. Entries need no line break between them, as @6 and @7 show.
  TranslationEntries e = parse(c,
                               "// header\n@3 = ~Hello~ [GREET01]\n"
                               "#4 = ~He said \"hi\"~ \"She said ~hi~\"\n"
                               "@5 = ~two\nlines~ [S1] ~zwei~ [S2] /* note */\n"
                               "@6 = #-1 @7 = @3\n@8 = \"\"");
  ASSERT_EQ(e.size(), 6u);
  // Without a female part the entry repeats its text and its sound, so GREET01 appears twice.
  EXPECT_EQ(e[0], (std::pair<int32_t, StringValue>(3, local("Hello", "GREET01", "Hello", "GREET01"))));
  EXPECT_EQ(e[1].first, 4);
  EXPECT_EQ(e[1].second, StringValue(local("He said \"hi\"", "", "She said ~hi~", "")));
  EXPECT_EQ(e[2].second, StringValue(local("two\nlines", "S1", "zwei", "S2")));
  EXPECT_EQ(e[3].second, StringValue(StrRef{-1}));
  EXPECT_EQ(e[4].second, StringValue(TranslationRef{3}));
  EXPECT_EQ(e[5].second, StringValue(local("", "", "", "")));
  EXPECT_TRUE(parse(c, "  \n").empty());
}

TEST(Translations, Errors) {
  struct Row {
    const char* text;
    const char* message;
  };
  // A forced number is refused only after a value has been read behind it: "!5 ~forced~" reports
  // that no game is loaded, while "!5" alone fails earlier on the absent value.
  const Row rows[] = {
      {"@1 = !5 ~forced~", "cannot set strings at this point: no game loaded"},
      {"@1 = !5 !6 #7", "cannot set strings at this point: no game loaded"},
      {"@1 = !5", "expected a string value, found [the end of the text]"},
      {"@1 = !5 = ~x~", "expected a string value, found [=]"},
      {"@1 ~x~", "expected '=', found [x]"},
      {"@1 = ", "expected a string value, found [the end of the text]"},
      {"= ~x~", "expected an entry number, found [=]"},
      {"@1 = ~open", "invalid character [~]"},
      {"@1 = /* open", "unterminated comment"},
      {"@x = ~a~", "invalid character [@]"},
      {"@99999999999 = ~a~", "number out of range [@99999999999]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Each row gets its own context, so a parse that threw cannot influence the next row.
    CapturedCommon c;
    EXPECT_EQ(failure_text([&] { parse(c, row.text); }), row.message);
  }
}

TEST(Translations, ReadsAFileAndLaterEntriesWin) {
  TempDir dir;
  dir.write("a.tra", "@1 = ~first~\n@2 = ~other~\n@1 = ~second~\n");
  dir.write("bad.tra", "@1 = ~x~\n@2 ~y~");
  CapturedCommon c;
  // @1 occurs twice in a.tra; building the table keeps the later text, "second".
  TranslationTable table = translation_table(read_translation_file(c.common, dir / "a.tra"));
  EXPECT_EQ(table.at(1), StringValue(local("second", "", "second", "")));
  EXPECT_EQ(c.console.str(), "[" + dir / "a.tra" + "] parsed\n");
  // The time is booked under the nested totals and must not show up among the top-level ones.
  EXPECT_TRUE(c.common.timers.nested_totals().count("parsing .tra files"));
  EXPECT_FALSE(c.common.timers.totals().count("parsing .tra files"));
  CapturedCommon bad;
  EXPECT_THROW(read_translation_file(bad.common, dir / "bad.tra"), SyntaxFailure);
  EXPECT_NE(bad.console.str().find("ERROR: parsing [" + dir / "bad.tra" + "]: expected '='"),
            std::string::npos);
  // The exception has to unwind the file context too; a depth above 0 would leave later messages
  // naming bad.tra.
  EXPECT_EQ(bad.common.parse.depth(), 0u);
}

TEST(NewStringQueue, HandsOutConsecutiveStrrefsOnce) {
  NewStrings q;
  q.set_next_new_strref(100);
  StringSpec a{"A", "S", "A", "S"};
  StringSpec b{"B", "", "B", ""};
  StringSpec a_female{"A", "S", "Af", "S"};
  EXPECT_EQ(q.queue_new_string(a), 100);
  EXPECT_EQ(q.queue_new_string(b), 101);
  EXPECT_EQ(q.queue_new_string(a), 100);
  // Strings are equal only if all four parts are. The repeated a gets 100 again, but a_female
  // differs in its female text and takes the next number, 102.
  EXPECT_EQ(q.queue_new_string(a_female), 102);
  ASSERT_EQ(q.queued_new_strings().size(), 3u);
  EXPECT_EQ(q.queued_new_strings()[0], std::make_pair(a, 100));
  EXPECT_EQ(q.queued_new_strings()[2], std::make_pair(a_female, 102));
  EXPECT_EQ(q.next_new_strref(), 103);
}

struct Resolver {
  Resolver() {
    game.dialog = {TlkEntry{0, "", 0, 0, "zero"}, TlkEntry{0, "SND", 0, 0, "Hello"}};
    // The index is derived from the entries, so it is rebuilt after they are assigned. Numbers 0
    // and 1 are taken, which makes 2 the first new one.
    rebuild_dialog_index(game);
    strings.set_next_new_strref(2);
  }
  int32_t resolve(const StringValue& v) {
    return resolve_string_value(c.common, game, stack, strings, v);
  }
  CapturedCommon c;
  Game game;
  TranslationStack stack;
  NewStrings strings;
};

TEST(ResolveStringValue, StrrefsExistingAndNewStrings) {
  Resolver r;
  // A plain strref is returned as it stands, even though this game has only two strings.
  EXPECT_EQ(r.resolve(StrRef{7}), 7);
  EXPECT_EQ(r.resolve(local("Hello", "SND", "Hello", "SND")), 1);
  // The same text without the sound SND is a different string: it is not found as number 1 and is
  // queued as 2. Asking again gives 2 without a second queue entry.
  EXPECT_EQ(r.resolve(local("Hello", "", "Hello", "")), 2);
  EXPECT_EQ(r.resolve(local("Hello", "", "Hello", "")), 2);
  EXPECT_EQ(r.strings.queued_new_strings().size(), 1u);
  EXPECT_TRUE(r.c.common.timers.nested_totals().count("strings to add"));
  EXPECT_FALSE(r.c.common.timers.totals().count("strings to add"));
}

TEST(ResolveStringValue, TranslationReferences) {
  Resolver r;
  EXPECT_EQ(failure_text<NotFound>([&] { r.resolve(TranslationRef{4}); }),
            "no translation table loaded");
  // With no table on the stack the failure is thrown without a console line; the ERROR line
  // appears only when a table exists but lacks the entry.
  EXPECT_EQ(r.c.console.str(), "");
  // @1 leads through @2 to strref 9, while @5 and @6 point at each other and must end in a failure
  // instead of endless recursion.
  r.stack.push(translation_table({{1, TranslationRef{2}}, {2, StrRef{9}}, {5, TranslationRef{6}},
                                  {6, TranslationRef{5}}}));
  EXPECT_EQ(r.resolve(TranslationRef{1}), 9);
  EXPECT_THROW(r.resolve(TranslationRef{4}), NotFound);
  EXPECT_EQ(r.c.console.str(), "ERROR: No translation provided for @4\n");
  EXPECT_EQ(failure_text([&] { r.resolve(TranslationRef{5}); }),
            "translation @5 refers back to itself");
}

}  // namespace
}  // namespace vexmoor
