/*
 * Checks the language menu: when it is skipped, which answers it accepts and what it prints each
 * time it asks. The folder names given are the choices, numbered from 0, and the chosen name is
 * returned exactly as it was passed in.
 */
#include "driver/language_choice.h"

#include <gtest/gtest.h>

#include "driver/config_test_env.h"

namespace vexmoor::testing {
namespace {

constexpr const char* kHeading =
    "\nWe set some strings in the dialog.tlk file in order for a better playing experience.\n"
    "Choose your language:\n";

TEST(LanguageChoice, NoneOrOneFolderAsksNothing) {
  ConfigHarness h;
  EXPECT_EQ(ask_language(h.ctx, {}), "");
  EXPECT_EQ(ask_language(h.ctx, {"german"}), "german");
  EXPECT_EQ(h.console.str(), "");
}

TEST(LanguageChoice, AsksUntilAListedNumberIsGiven) {
  const std::vector<std::string> six = {"english", "GERMAN", "french", "Polish", "x", "y"};
  struct Case {
    const char* input;
    const char* chosen;
    int asked;
  };
  const Case cases[] = {{"0\n", "english", 1},
                        {"7\n6\n-1\nthree\n\n3\n", "Polish", 6},
                        {" 1 \n", "GERMAN", 1}};
  // With six folders the valid numbers are 0 to 5, so in the second case "7", "6", "-1", "three"
  // and the empty line are refused and the sixth menu gets "3". Spaces around a number are
  // ignored.
  for (const Case& c : cases) {
    ConfigHarness h(c.input);
    EXPECT_EQ(ask_language(h.ctx, six), c.chosen) << c.input;
    // The menu shows "GERMAN" as "German", but the result keeps the folder's own spelling.
    std::string menu = std::string(kHeading) +
                       " 0 [English]\n 1 [German]\n 2 [French]\n 3 [Polish]\n 4 [X]\n 5 [Y]\n";
    std::string expected;
    for (int i = 0; i < c.asked; ++i) expected += menu;
    EXPECT_EQ(h.console.str(), expected) << c.input;
  }
}

TEST(LanguageChoice, EndOfInputNamesTheQuestion) {
  ConfigHarness h("9\n");
  EXPECT_EQ(failure_of([&] { ask_language(h.ctx, {"a", "b"}); }),
            "end of input while waiting for an answer to: the language choice");
}

}  // namespace
}  // namespace vexmoor::testing
