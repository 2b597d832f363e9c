/*
 * Reads compiled script text into a Script and writes it back, checking fields, exact output and
 * console reports. Reads go through a helper that sets up a file context, which gives the reports
 * their file name and position. The first argument of print_bcs selects the object layout: false
 * writes twelve numbers and a name, true the longer form with subrace, rect and extras. The tests
 * go from a full round trip through lenient input and both layouts to errors and systematically
 * damaged copies.
 */
#include "scripts/bcs.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/failure_text.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;

// The spacing matters: the writer puts the closing OB directly after the name, and the round-trip
// test compares whole texts, not just values.
const char* kEmptyObject = "OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"\"OB\n";

// A script as the engines write it: an OR group, a negated trigger with
// strings, an override actor and an action with strings.
const std::string kScript = std::string("SC\nCR\nCO\n") +
                            "TR\n16521 2 0 0 0 \"\" \"\" " + kEmptyObject + "TR\n" +
                            "TR\n16399 5 1 0 0 \"GLOBALMet\" \"\" " + kEmptyObject + "TR\n" +
                            "TR\n16414 0 0 0 0 \"\" \"\" OB\n255 0 0 0 0 0 0 14 1 0 0 0 \"\"OB\nTR\n" +
                            "CO\nRS\nRE\n100AC\n3OB\n0 0 0 0 0 0 0 0 0 0 0 0 \"Player2\"OB\n" +
                            "OB\n0 0 0 0 0 0 0 2 1 0 0 0 \"\"OB\n" + kEmptyObject +
                            "0 0 0 0 0\"\" \"\" AC\n" + "AC\n30" + kEmptyObject + kEmptyObject +
                            kEmptyObject + "1 10 -20 0 0\"GLOBALMet\" \"\" AC\nRE\nRE\n50RE\nRS\nCR\n" +
                            "CR\nCO\nCO\nRS\nRS\nCR\nSC\n";

// The guard holds the TEST.BCS context until the function is left, by return or by exception, so a
// report made while parsing has a file and line to show.
Script parse(CapturedCommon& c, std::string_view text) {
  FileContextGuard guard(c.common.parse, "TEST.BCS");
  return parse_bcs(c.common.parse, text);
}

TEST(Bcs, ReadThenWrittenGivesTheSameText) {
  CapturedCommon c;
  Script s = parse(c, kScript);
  ASSERT_EQ(s.blocks.size(), 2u);
  const ScriptBlock& b = s.blocks[0];
  ASSERT_EQ(b.triggers.size(), 3u);
  EXPECT_EQ(b.triggers[0].int1, 2);
  // The numbers after the trigger id are int1 and then the flags: "16399 5 1" gives int1 5 and
  // flags 1, which negates.
  EXPECT_TRUE(b.triggers[1].negated);
  EXPECT_EQ(b.triggers[1].string1, "GLOBALMet");
  EXPECT_EQ(b.triggers[2].object.ea, 255);
  // In the twelve-number layout seven specifiers come first, so the eighth number, 14, is the
  // first identifier.
  EXPECT_EQ(b.triggers[2].object.identifiers[0], 14);
  ASSERT_EQ(b.responses.size(), 2u);
  EXPECT_EQ(b.responses[0].weight, 100);
  EXPECT_EQ(b.responses[0].actions[0].actor.name, "Player2");
  EXPECT_EQ(b.responses[0].actions[0].target.identifiers[1], 1);
  // An action's numbers are int1, the point's x and y, int2 and int3: "1 10 -20 0 0" puts 10 and
  // -20 into the point.
  EXPECT_EQ(b.responses[0].actions[1].point, (Point{10, -20}));
  EXPECT_TRUE(b.responses[1].actions.empty());
  EXPECT_EQ(print_bcs(false, s), kScript);
  EXPECT_EQ(c.console.str(), "");
}

TEST(Bcs, EmptyScripts) {
  CapturedCommon c;
  EXPECT_TRUE(parse(c, "").blocks.empty());
  EXPECT_TRUE(parse(c, "  \n").blocks.empty());
  EXPECT_TRUE(parse(c, "SC\nSC\n").blocks.empty());
  // An empty script is written as a bare pair of SC marks, whichever of the accepted empty forms
  // it was read from.
  EXPECT_EQ(print_bcs(false, Script{}), "SC\nSC\n");
}

TEST(Bcs, SoftCasesOfTriggersAndActions) {
  CapturedCommon c;
  // The first trigger stops after int1, without flags, further numbers or strings. The action
  // lacks int3 and both strings, but its second and third objects carry names.
  std::string text = std::string("SC CR CO TR 16399 1 ") + kEmptyObject + " TR " +
                     "TR 16400 0 2 0 0 \"\" \"\" " + kEmptyObject + "TR CO RS RE 1 AC 30 " +
                     kEmptyObject + "OB 0 0 0 0 0 0 0 0 0 0 0 0 \"Tgt\" OB" +
                     " OB 0 0 0 0 0 0 0 0 0 0 0 0 \"Tgt2\" OB 1 2 3 4 AC RE RS CR SC";
  Script s = parse(c, text);
  const Trigger& plain = s.blocks[0].triggers[0];
  EXPECT_FALSE(plain.negated);
  EXPECT_EQ(plain.int1, 1);
  EXPECT_EQ(plain.string1, "");
  EXPECT_FALSE(s.blocks[0].triggers[1].negated);  // only flags 1 negates
  const Action& a = s.blocks[0].responses[0].actions[0];
  EXPECT_EQ(a.int3, 0);
  // With no strings of its own, the action takes them from the names of its second and third
  // objects.
  EXPECT_EQ(a.string1, "Tgt");
  EXPECT_EQ(a.string2, "Tgt2");
  EXPECT_EQ(c.console.str(),
            "\n[TEST.BCS] PARSE ERROR at line 7 column 82-83\nNear Text: AC\n"
            "\tnon-optional ACTION parameter omitted, defaulting to 0\n");
  std::string written = print_bcs(false, s);
  // Only the negation survives reading, so flags of 2 are written back as 0.
  EXPECT_NE(written.find("TR\n16400 0 0 0 0 \"\" \"\" OB"), std::string::npos);
  EXPECT_NE(written.find("1 2 3 4 0\"Tgt\" \"Tgt2\" AC\n"), std::string::npos);
}

TEST(Bcs, ObjectLayouts) {
  CapturedCommon c;
  // Wraps one object in the smallest script that holds a trigger, so each case need only spell out
  // the object.
  auto object_of = [&](const std::string& ob) {
    std::string text = "SC CR CO TR 16384 0 0 0 0 \"\" \"\" " + ob + " TR CO RS RS CR SC";
    return parse(c, text).blocks[0].triggers[0].object;
  };
  // Thirteen numbers mean the long layout: eight specifiers, the eighth being the subrace, and
  // then five identifiers, 9 to 13.
  ObjectSpec o = object_of("OB 1 2 3 4 5 6 7 8 9 10 11 12 13 [-1.-1.-1.-1] \"N\" 14 15 OB");
  EXPECT_EQ(o.ea, 1);
  EXPECT_EQ(o.general, 2);
  EXPECT_EQ(o.race, 3);
  EXPECT_EQ(o.class_, 4);
  EXPECT_EQ(o.specific, 5);
  EXPECT_EQ(o.gender, 6);
  EXPECT_EQ(o.alignment, 7);
  EXPECT_EQ(o.subrace, 8);
  EXPECT_EQ(o.identifiers, (std::array<int32_t, 5>{9, 10, 11, 12, 13}));
  EXPECT_EQ(o.name, "N");
  EXPECT_EQ(o.extra1, 14);
  EXPECT_EQ(o.extra2, 15);

  // The long layout read and written again is unchanged.
  std::string iwd = "SC\nCR\nCO\nTR\n16384 0 0 0 0 \"\" \"\" OB\n"
                    "1 2 3 4 5 6 7 8 9 10 11 12 13 [10.20.30.40] \"N\" 14 15 OB\nTR\n"
                    "CO\nRS\nRS\nCR\nSC\n";
  EXPECT_EQ(print_bcs(true, parse(c, iwd)), iwd);

  // A short-layout object drops a rect on writing and ignores trailing numbers.
  ObjectSpec r = object_of("OB 1 2 3 4 5 6 7 8 9 10 11 12 [1.2.3.4] \"M\" 99 OB");
  EXPECT_EQ(r.class_, 4);
  EXPECT_EQ(r.rect, (Rect{1, 2, 3, 4}));
  Script s;
  Trigger t;
  t.id = 0x4000;
  t.object = r;
  s.blocks.push_back({{t}, {}});
  EXPECT_NE(print_bcs(false, s).find("OB\n1 2 3 4 5 6 7 8 9 10 11 12 \"M\"OB\n"),
            std::string::npos);
}

TEST(Bcs, ErrorsAreReportedAndFail) {
  struct Row {
    const char* text;
    const char* message;
  };
  // Lexer and parser failures are mixed here: x is refused as a keyword before the parser can miss
  // its number, while a quoted "a" is a proper token of the wrong kind.
  const Row rows[] = {
      {"SC CR CO TR 1 0 OB 1 2 3 4 5 6 7 8 9 10 11 \"\" OB TR CO RS RS CR SC",
       "OB list has 11 entries"},
      {"SC CX", "invalid keyword [CX]"},
      {"SC sc", "invalid keyword [sc]"},
      {"SC %", "invalid character [%]"},
      {"SC CR CO TR 1 0 OB 1 \"open", "invalid character [\"]"},
      {"SC /* no end", "unterminated comment"},
      {"SC CR CO CO RS RS CR", "expected SC, found [the end of the text]"},
      {"SC SC SC", "expected the end of the script, found [SC]"},
      {"SC CR CO TR x", "invalid keyword [x]"},
      {"SC CR CO TR \"a\"", "expected a number, found [\"a\"]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    CapturedCommon c;
    EXPECT_EQ(failure_text<SyntaxFailure>([&] { parse(c, row.text); }), row.message);
  }
  CapturedCommon c;
  EXPECT_THROW(parse(c, "SC\nCR\n  CX"), SyntaxFailure);
  // The two leading blanks put CX at columns 3 to 4: columns count from 1 and the range includes
  // its last character.
  EXPECT_EQ(c.console.str(),
            "\n[TEST.BCS] LEXER ERROR at line 3 column 3-4\nNear Text: CX\n\tinvalid keyword [CX]\n");
}

// What was read writes out as text that reads back to the same script.
TEST(Bcs, EveryCutOrCorruptedCopyParsesOrFailsCleanly) {
  // A damaged copy may fail or may still parse. If it parses, the comparison is with its own
  // written form and not with the damaged text, since lenient input is normalised. The second
  // parse stands outside the try, so a failure on the writer's output fails the test.
  auto attempt = [](std::string_view text) {
    CapturedCommon c;
    std::string written;
    try {
      written = print_bcs(false, parse(c, text));
    } catch (const Failure&) {
      return;
    }
    EXPECT_EQ(print_bcs(false, parse(c, written)), written) << text;
  };
  // The bound includes both ends, so the empty text and the uncut script are tried as well.
  for (size_t n = 0; n <= kScript.size(); ++n) attempt(kScript.substr(0, n));
  for (size_t i = 0; i < kScript.size(); ++i) {
    for (char replacement : {'"', '[', '9', '\0'}) {
      std::string copy = kScript;
      copy[i] = replacement;
      attempt(copy);
    }
  }
}

}  // namespace
}  // namespace vexmoor
