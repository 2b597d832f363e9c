#include "scripts/ids_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/error.h"
#include "common/latin1.h"
#include "gamefiles/not_found.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;

// "number [symbol](type name file; ...)" per entry, one line each.
std::string dump(const IdsTable& table) {
  std::string text;
  for (const IdsEntry& e : table.entries()) {
    text += std::to_string(e.number) + " [" + e.symbol + "]";
    if (!e.parameters.empty()) {
      text += "(";
      for (const IdsParameter& p : e.parameters)
        text += std::string(arg_type_name(p.param_type)) + " " + p.param_name + " " +
                (p.param_ids.empty() ? "-" : p.param_ids) + ";";
      text += ")";
    }
    text += "\n";
  }
  return text;
}

IdsTable parse(CapturedCommon& c, const std::string& body, bool wide) {
  FileContextGuard guard(c.common.parse, "TEST.IDS");
  return parse_ids_file(c.common.parse, "TEST", "IDS V1.0\n" + body, wide);
}

TEST(IdsTable, ParsesEntries) {
  struct Row {
    const char* body;
    bool wide;
    const char* expected;
  };
  const Row rows[] = {
      {"12 Foo Bar", false, "12 [Foo Bar]\n"},
      {"12 Foo\tBar", false, "12 [FooBar]\n"},
      {"12 Foo Bar   \n13 Baz", false, "12 [Foo Bar]\n13 [Baz]\n"},
      {"0x4000 A\n16384 B", false, "16384 [A]\n16384 [B]\n"},
      {"0xFFFFFFFF Minus\n0x80000000 Low", false, "-1 [Minus]\n-2147483648 [Low]\n"},
      {"-5 Neg\n7\n8 X", false, "-5 [Neg]\n7 []\n8 [X]\n"},
      {"Second header line\n3 X", false, "3 [X]\n"},
      {"/* a /* b */ c */ 3 X // 4 Y\n5 Z", false, "3 [X]\n5 [Z]\n"},
      {"6 Not!This", false, "6 [Not!This]\n"},
      {"1 Attack(O:Target*)", false, "1 [Attack](object Target -;)\n"},
      {"2 F(I:Value*EA, S:Name*,P:Where*)\n3 G(A:Act*)", false,
       "2 [F](integer Value EA;string Name -;point Where -;)\n3 [G](action Act -;)\n"},
      {"4 H(0:Who*Object)", false, "4 [H](object Who Object;)\n"},
      {"5 Orc(Gray)\n6 Orc, Half", true, "5 [Orc(Gray)]\n6 [Orc, Half]\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    CapturedCommon c;
    EXPECT_EQ(dump(parse(c, row.body, row.wide)), row.expected);
  }
}

TEST(IdsTable, ReportsErrorsWithThePosition) {
  struct Row {
    const char* body;
    bool wide;
    const char* message;
  };
  const Row rows[] = {
      {"5 Orc(Gray)", false, "unknown argument type [Gray]"},
      {"6 Not!This", true, "invalid character [!]"},
      {"1 A\n2 %", false, "invalid character [%]"},
      {"1 A /* open /* */", false, "unterminated comment"},
      {"1 F(O:x", false, "expected a parameter or ')', found [the end of the file]"},
      {"1 F(O*x)", false, "expected ':', found [*]"},
      {"1 F(O x)", false, "unknown argument type [O x]"},
      {"1 A\n:", false, "expected an entry number, found [:]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    CapturedCommon c;
    EXPECT_EQ(failure_text<SyntaxFailure>([&] { parse(c, row.body, row.wide); }), row.message);
  }
  CapturedCommon c;
  EXPECT_THROW(parse(c, "1 A\n2 B\n  3 %", false), SyntaxFailure);
  EXPECT_EQ(c.console.str(),
            "\n[TEST.IDS] LEXER ERROR at line 4 column 5-5\nNear Text: %\n\tinvalid character [%]\n");
}

TEST(IdsTable, LookupsPreferTheLaterEntry) {
  CapturedCommon c;
  IdsTable t = parse(c, "1 FIRST\n2 RACE\n1 SECOND", false);
  EXPECT_EQ(t.find_number(1)->symbol, "SECOND");
  ASSERT_EQ(t.find_all_number(1).size(), 2u);
  EXPECT_EQ(t.find_all_number(1)[0]->symbol, "SECOND");
  EXPECT_EQ(t.find_all_number(1)[1]->symbol, "FIRST");
  EXPECT_TRUE(t.find_all_number(9).empty());
  EXPECT_EQ(t.find_symbol("race")->number, 2);
  EXPECT_EQ(entry_of_symbol(t, "test", "Race").number, 2);
  EXPECT_EQ(symbol_of_number(t, 2), "RACE");
  EXPECT_EQ(symbol_of_number(t, 77), "77");
  EXPECT_EQ(failure_text<NotFound>([&] { entry_of_number(t, "test", 9); }),
            "[9] not found in TEST.IDS");
  EXPECT_EQ(failure_text<NotFound>([&] { entry_of_symbol(t, "test", "NOPE"); }),
            "[NOPE] not found in TEST.IDS");
}

// A symbol is found by its exact spelling (the last entry spelled so), else
// by its capitals (the last entry with them), held against a walk over all
// entries; Latin-1 letters have capitals too, and a table large enough to
// make look-ups probe past other symbols. Slots keep up to 16 bytes of a
// spelling, read in pieces of 8 and 4 bytes: names run from 0 to 24 bytes
// around those sizes, long ones differ only past the bytes kept (in their
// middles, one pair only in case there), and a pair differs only by the bit
// that tells a small letter from its capital in bytes that are no letters
// ('@' and '`'). Each query is copied to a buffer of its own size, so a
// read past its end shows in the sanitizer build.
TEST(IdsTable, SymbolsByExactSpellingThenByCapitals) {
  std::vector<IdsEntry> entries;
  auto add = [&](std::string symbol) {
    entries.push_back(IdsEntry{static_cast<int32_t>(entries.size()), std::move(symbol), {}});
  };
  const std::vector<std::string> names = {
      "Race", "RACE", "race", "Race", "\xE9T\xC9", "\xC9T\xC9", "", "A_B", "a_b", "\xF7", "\xD7",
      "LongerThanEightBytes", "LONGERTHANEIGHTBYTES", "A", "Ab", "Abc", "Abcdefg", "Abcdefgh",
      "Abcdefghi", "Fifteen_Bytes_1", "Sixteen_Bytes_12", "SIXTEEN_BYTES_12", "Seventeen_Bytes_1",
      "NearestEnemyOf", "NearestEnemyOfType", "GlobalTimerExpired", "GlobalTiMErExpired",
      "GlobalTimerNotExpired", "ABCDEFGH1IJKLMNOP", "ABCDEFGH2IJKLMNOP", "abcdefgh2ijklmnop",
      "ABCDEFGHxxxxxxxxIJKLMNOP", "ABCDEFGHyyyyyyyyIJKLMNOP", "Ab@", "Long_Name_With_\xE9_Inside",
      "LONG_NAME_WITH_\xC9_INSIDE"};
  for (const std::string& name : names) add(name);
  for (int i = 0; i < 300; ++i) add("S" + std::to_string(i));
  const IdsTable table(entries);
  auto by_walk = [&](std::string_view symbol) -> const IdsEntry* {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->symbol == symbol) return &table.entries()[it->number];
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (to_upper_latin1(it->symbol) == to_upper_latin1(symbol))
        return &table.entries()[it->number];
    return nullptr;
  };
  std::vector<std::string> queries = {
      "rACE", "\xE9t\xE9", "\xE9T\xC9", "a_B", "s7", "S299", "s300", "Rac", "Races", "A\x7F" "B",
      "Ab`", "AB`", "aB@", "ABCDEFGH3IJKLMNOP", "ABCDEFGHzzzzzzzzIJKLMNOP", "Sixteen_Bytes_13",
      "Sixteen_Bytes_1", "Sixteen_Bytes_123", "long_name_with_\xE9_inside"};
  // Every name as spelled, in capitals, in small letters, and with its last
  // byte changed, dropped or doubled.
  for (const std::string& name : names) {
    queries.push_back(name);
    queries.push_back(to_upper_latin1(name));
    queries.push_back(to_lower_latin1(name));
    if (name.empty()) continue;
    queries.push_back(name.substr(0, name.size() - 1) + "#");
    queries.push_back(name.substr(0, name.size() - 1));
    queries.push_back(name + name.back());
  }
  for (const std::string& query : queries) {
    SCOPED_TRACE(query);
    std::unique_ptr<char[]> text(new char[query.size()]);
    std::copy(query.begin(), query.end(), text.get());
    EXPECT_EQ(table.find_symbol(std::string_view(text.get(), query.size())), by_walk(query));
  }
  EXPECT_EQ(IdsTable().find_symbol("X"), nullptr);
  EXPECT_EQ(IdsTable(std::vector<IdsEntry>{}).find_symbol(""), nullptr);
}

// The header lines real files carry, with and without a final line break; a
// file that is one line is all header.
TEST(IdsTable, HeadersOfRealFiles) {
  struct Row {
    const char* contents;
    const char* expected;
  };
  const Row rows[] = {
      {"IDS V1.0\n", ""},   {"\n", ""},        {"90\n", ""},          {"IDS\r\n", ""},
      {"IDS V1.0", ""},     {"90", ""},          {"", ""},              {"1 A", ""},
      {"IDS\n1 A", "1 [A]\n"}, {"\n1 A\n", "1 [A]\n"}, {"90\r\n1 A\r\n2 B", "1 [A]\n2 [B]\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.contents);
    CapturedCommon c;
    FileContextGuard guard(c.common.parse, "T.IDS");
    EXPECT_EQ(dump(parse_ids_file(c.common.parse, "T", row.contents, false)), row.expected);
  }
}

TEST(IdsTable, EveryCutOfAFileParsesOrFailsCleanly) {
  const std::string file =
      "IDS V1.0\n/* c /* d */ */\n0x4000 True()\n0x400F Global(S:Name*,S:Area*,I:Value*EA)\n"
      "-3 Foo Bar\n";
  for (size_t n = 0; n <= file.size(); ++n) {
    CapturedCommon c;
    FileContextGuard guard(c.common.parse, "T.IDS");
    try {
      parse_ids_file(c.common.parse, "T", file.substr(0, n), false);
    } catch (const Failure&) {
    }
  }
}

}  // namespace
}  // namespace vexmoor
