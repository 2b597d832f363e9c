/*
 * Pins down the dialect that Regex accepts, in which groups and alternatives are written with a
 * backslash while bare parentheses, bars and braces stand for themselves. Table rows are compiled
 * and run through searching and replacing, and the result is compared with an exact string;
 * whole-text matching and match offsets are checked directly. search_dump folds a search result
 * into one string, so a single comparison covers the match and its groups. The last test compares
 * the full failure text, for patterns at compile time and for a template when it is applied.
 */
#include "common/regex.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::failure_text;

constexpr RegexOptions kPlain{};
constexpr RegexOptions kNoCase{.ignore_case = true};
constexpr RegexOptions kLines{.multi_line = true};

// "-" when there is no match, else the whole match and then every group,
// each in brackets.
std::string search_dump(const Regex& re, std::string_view text) {
  std::vector<std::string> groups;
  // The first element of groups is the whole match and group 1 follows it, so "[ababc][ab]" shows
  // the match and then the last repetition of the group. A group that took no part still has its
  // place and prints as "[]", as in "[y][][y]".
  if (!re.search(text, &groups)) return "-";
  std::string dump;
  for (const std::string& g : groups) dump += "[" + g + "]";
  return dump;
}

TEST(Regex, DialectSearchTable) {
  struct Row {
    const char* pattern;
    RegexOptions options;
    std::string text;
    const char* expected;
  };
  const Row rows[] = {
      // groups and alternatives
      {"\\(ab\\)+c", kPlain, "xababcx", "[ababc][ab]"},
      {"a\\(b\\|c\\)d", kPlain, "acd", "[acd][c]"},
      {"\\(x\\)\\|\\(y\\)", kPlain, "y", "[y][][y]"},
      {"^\\(SPWI\\|SPPR\\)\\([0-9][0-9]*\\)$", kPlain, "SPPR101", "[SPPR101][SPPR][101]"},
      // plain parentheses, bar and braces are literal
      {"f(x)", kPlain, "f(x)", "[f(x)]"},
      {"f(x)", kPlain, "fx", "-"},
      {"a|b", kPlain, "a|b", "[a|b]"},
      {"a|b", kPlain, "b", "-"},
      {"a{2}", kPlain, "aa", "-"},
      {"a{2}", kPlain, "a{2}", "[a{2}]"},
      // classes: negation, ranges, "]" first, literal backslash, no POSIX names
      {"[^0-9]+", kPlain, "123abc4", "[abc]"},
      {"[]a]+", kPlain, "x]a]y", "[]a]]"},
      {"[^]a]", kPlain, "]ab", "[b]"},
      {"[\\n]+", kPlain, "x\\nn\\y", "[\\nn\\]"},
      {"[\\]", kPlain, "a\\b", "[\\]"},
      {"[a-]+", kPlain, "x-a-y", "[-a-]"},
      {"[[:alpha:]]", kPlain, "b", "-"},
      {"[[:alpha:]]", kPlain, ":]", "[:]]"},  // the class ends at the first "]"
      {"[.*]", kPlain, "a*", "[*]"},
      // usual operators
      {"a.c", kPlain, "abc", "[abc]"},
      {"a.c", kPlain, "a\nc", "-"},
      {"colou?r", kPlain, "color", "[color]"},
      {"ab*", kPlain, "abbbx", "[abbb]"},
      {"ab+", kPlain, "a", "-"},
      {"a*?", kPlain, "aaa", "[aaa]"},  // a repeated star, not a lazy one
      {"*x", kPlain, "a*x", "[*x]"},
      {"\\(+\\)", kPlain, "a+", "[+][+]"},
      // backslash quoting
      {"a\\.b", kPlain, "axb a.b", "[a.b]"},
      {"\\*\\[\\]\\\\", kPlain, "*[]\\", "[*[]\\]"},
      {"\\bcat\\b", kPlain, "concat cat", "[cat]"},
      // anchors: whole text by default, lines on request
      {"^b", kPlain, "a\nb", "-"},
      {"^b", kLines, "a\nb", "[b]"},
      {"a$", kPlain, "a\nb", "-"},
      {"a$", kLines, "a\nb", "[a]"},
      // letter case, accented letters of ISO-8859-1 included; "." is one byte
      {"dragon", kPlain, "RED DRAGON", "-"},
      {"dragon", kNoCase, "RED DRAGON", "[DRAGON]"},
      {"\xE9t\xE9", kNoCase, "\xC9T\xC9", "[\xC9T\xC9]"},
      {"^.$", kPlain, "\xE9", "[\xE9]"},
      {"[\xE0-\xFE]+", kPlain, "a\xE9\xE8z", "[\xE9\xE8]"},
  };
  for (const Row& row : rows) {
    Regex re = Regex::compile(row.pattern, row.options);
    EXPECT_EQ(search_dump(re, row.text), row.expected)
        << "pattern " << row.pattern << " (" << re.translated() << ") on " << row.text;
  }
}

TEST(Regex, WholeMatchAnchorsBothEnds) {
  // Each alternative has to cover the whole text. Anchors merely put around the pattern would bind
  // to one alternative each, as in ^[A-Z]+ or [0-9]+$, and "ABC1" would then pass on its first
  // three letters.
  Regex re = Regex::compile("[A-Z]+\\|[0-9]+");
  EXPECT_TRUE(re.matches_whole("ABC"));
  EXPECT_TRUE(re.matches_whole("123"));
  EXPECT_FALSE(re.matches_whole("ABC1"));
  EXPECT_FALSE(re.matches_whole(""));
  EXPECT_TRUE(Regex::compile("x*").matches_whole(""));
}

TEST(Regex, ReplaceAllTable) {
  struct Row {
    const char* pattern;
    RegexOptions options;
    const char* text;
    const char* replacement;
    const char* expected;
  };
  // Empty matches are replaced too: "x*" on "ab" matches before a, before b and at the end, giving
  // "-a-b-". After the match "aa" in "baa" one more empty match follows at the end, hence the last
  // "<>". A group that took no part inserts nothing.
  const Row rows[] = {
      {"\\([a-z]+\\)=\\([0-9]+\\)", kPlain, "a=1, bb=22", "\\2:\\1", "1:a, 22:bb"},
      {"o", kPlain, "foo", "0", "f00"},
      {"x*", kPlain, "ab", "-", "-a-b-"},
      {"a*", kPlain, "baa", "<\\0>", "<>b<aa><>"},
      {"\\.", kPlain, "a.b", "\\\\", "a\\b"},
      {"b", kPlain, "abc", "\\n", "a\\nc"},  // only digits and "\\" are special
      {"\\(a\\)\\|\\(b\\)", kPlain, "ab", "[\\1\\2]", "[a][b]"},
      {"^ *", kLines, "  x\n y", "", "x\ny"},
      {"SPWI", kNoCase, "spwi101 SpWi2", "SPIN", "SPIN101 SPIN2"},
      {"q", kPlain, "none here", "\\1", "none here"},  // no match, template unused
  };
  for (const Row& row : rows) {
    Regex re = Regex::compile(row.pattern, row.options);
    EXPECT_EQ(re.replace_all(row.text, row.replacement), row.expected)
        << "pattern " << row.pattern << " (" << re.translated() << ")";
  }
}

TEST(Regex, FindAllReportsOffsetsAndGroups) {
  std::vector<RegexMatch> all = Regex::compile("\\([A-Z]+\\)\\([0-9]\\)").find_all("AB1 x C2");
  // Stops the test on a wrong count, since the lines below index both matches. In "AB1 x C2" the
  // second match starts at byte 6, after "AB1", a space, "x" and another space.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].offset, 0u);
  EXPECT_EQ(all[0].length, 3u);
  EXPECT_EQ(all[1].offset, 6u);
  EXPECT_EQ(all[1].groups, (std::vector<std::string>{"C2", "C", "2"}));
}

TEST(Regex, BadPatternsAndTemplatesFailNamingThem) {
  struct Row {
    const char* pattern;
    const char* message;
  };
  // In "[^]" the bracket after ^ is a member of the class, so nothing closes it and the failure is
  // the same as for "[abc".
  const Row rows[] = {
      {"\\(ab", "bad regular expression [\\(ab]: unmatched \\("},
      {"ab\\)", "bad regular expression [ab\\)]: unmatched \\)"},
      {"[abc", "bad regular expression [[abc]: unmatched ["},
      {"[^]", "bad regular expression [[^]]: unmatched ["},
      {"ab\\", "bad regular expression [ab\\]: trailing backslash"},
      {"\\(a\\)\\1", "bad regular expression [\\(a\\)\\1]: back-references are not supported"},
      {"[z-a]", "bad regular expression [[z-a]]: bad range in character class"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(failure_text([&] { Regex::compile(row.pattern); }), row.message) << row.pattern;
  }
  // The template is checked against the groups of the pattern only once there is a match to
  // replace, so the text here must contain an "a".
  EXPECT_EQ(failure_text([&] { Regex::compile("\\(a\\)").replace_all("a", "\\2"); }),
            "replacement [\\2] names group 2, the pattern has 1");
}

}  // namespace
}  // namespace vexmoor
