/*
 * Checks the questions about rare sounds and optional kits by feeding scripted answers to a
 * harness and comparing the console text, the configuration and the files that end up in the
 * Source's override folder. One line of input answers one prompt, in the order rare sounds, kits
 * yes or no, then the kit letters. Prepared creatures come from "vexmoor/kits" or "vexmoor/cres",
 * and a Source file they replace is saved in "vexmoor/copyback", from where restore_source puts it
 * back. The companion creatures are installed after the kit questions and must respect what those
 * already saved.
 */
#include "driver/kit_choices.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "driver/config_test_env.h"
#include "driver/source_override.h"

namespace vexmoor::testing {
namespace {

constexpr const char* kRareSounds =
    "Do you wish to keep two of the NPCs rare sounds or completely remove then?\n";
constexpr const char* kKitsQuestion =
    "\nThere are optional kits that you can install for some BG1 NPCs.\n"
    "Would you like to install them?\n";

// Creates the three folders the installs work with, so that a test adds only the files it is
// about. With no kit folders written, answering the first two questions is enough.
struct KitHarness : ConfigHarness {
  explicit KitHarness(std::string input) : ConfigHarness(std::move(input)) {
    ctx.config.source_directory = dir / "bg1";
    make_directories(dir / "bg1/override");
    make_directories(dir / "vexmoor/kits");
    make_directories(dir / "vexmoor/cres");
  }
  bool in_override(const std::string& name) const {
    return file_exists(dir / ("bg1/override/" + name));
  }
};

TEST(KitChoices, RareSoundAnswersInEitherCase) {
  struct Case {
    const char* input;
    bool keep;
    int asked;  // times "[K]eep two" was shown
  };
  // The second case is refused twice: "x" is not a letter on offer and the empty line is no
  // answer, so "[K]eep two" appears three times before "D" is taken. The final "n" answers the
  // kits question, without which the input would run out.
  const Case cases[] = {{"k\nn\n", true, 1}, {"x\n\nD\nn\n", false, 3}, {"K\nN\n", true, 1}};
  for (const Case& c : cases) {
    KitHarness h(c.input);
    ask_rare_sounds_and_kits(h.ctx);
    EXPECT_EQ(h.ctx.config.convert.keep_rare_sounds, c.keep) << c.input;
    std::string out = h.console.str();
    int asked = 0;
    for (size_t at = out.find("[K]eep two"); at != std::string::npos; at = out.find("[K]eep two", at + 1))
      ++asked;
    EXPECT_EQ(asked, c.asked) << c.input;
  }
}

TEST(KitChoices, EndOfInputNamesTheQuestion) {
  KitHarness h("k\nmaybe\n");
  EXPECT_EQ(failure_of([&] { ask_rare_sounds_and_kits(h.ctx); }),
            "end of input while waiting for an answer to: install the optional kits");
  // After "maybe" only the line of letters is repeated, not the question above it, so the text
  // must match the whole transcript and not just contain the prompt.
  EXPECT_EQ(h.console.str(), std::string(kRareSounds) + "[K]eep two, [D]elete them\n" +
                                 kKitsQuestion + "[Y]es, [N]o\n[Y]es, [N]o\n");
}

TEST(KitChoices, KhalidInAnyCaseOffersFiveChoicesAndEInstallsTheDefaults) {
  // The answers are: delete the sounds, install kits, the refused "F", then "e", the last letter
  // on offer for Khalid. The folder "Unknown" belongs to no question and must neither prompt nor
  // use up a line of input.
  KitHarness h("d\ny\nF\ne\n");
  h.dir.write("vexmoor/kits/Khalid/barbarian_khalid.cre", "barbarian");
  h.dir.write("vexmoor/kits/Unknown/barbarian_x.cre", "ignored");
  h.dir.write("vexmoor/cres/khalid.cre", "default khalid");
  h.dir.write("vexmoor/cres/khalid6.cre", "default khalid 6");
  h.dir.write("vexmoor/cres/imoen.cre", "not asked for");
  ask_rare_sounds_and_kits(h.ctx);
  const KitQuestion* khalid = kit_question_for("kHaLiD");
  ASSERT_NE(khalid, nullptr);
  // "F" is not offered: the prompt comes again.
  EXPECT_EQ(h.console.str(), std::string(kRareSounds) + "[K]eep two, [D]elete them\n" +
                                 kKitsQuestion + "[Y]es, [N]o\n" + khalid->prompt + khalid->prompt);
  // One answer installs both numbered variants of the creature, while imoen.cre, which lies in the
  // same folder, stays out because no question about her was asked.
  EXPECT_EQ(h.dir.read("bg1/override/khalid.cre"), "default khalid");
  EXPECT_EQ(h.dir.read("bg1/override/khalid6.cre"), "default khalid 6");
  EXPECT_FALSE(h.in_override("imoen.cre"));
  EXPECT_FALSE(h.in_override("x.cre"));
  EXPECT_TRUE(h.ctx.config.answers.install_kits);
  EXPECT_FALSE(h.ctx.config.answers.kits_declined);
}

TEST(KitChoices, KitFilesInstallUnderTheNameAfterTheirLastUnderscore) {
  // Answer "a" selects the sorcerer files by prefix, in either case: "sorcerer_xzar4.cre" becomes
  // "xzar4.cre" and "SORCERER_xzar.cre" becomes "xzar.cre". The wizard file would also become
  // "xzar4.cre", so the contents show which one was installed.
  KitHarness h("k\ny\na\n");
  h.dir.write("vexmoor/kits/xzar/sorcerer_xzar4.cre", "sorcerer xzar");
  h.dir.write("vexmoor/kits/xzar/SORCERER_xzar.cre", "sorcerer xzar 1");
  h.dir.write("vexmoor/kits/xzar/wizard_xzar4.cre", "wizard xzar");
  // The prefix must begin the file name.
  h.dir.write("vexmoor/kits/xzar/old_sorcerer_xzar5.cre", "old sorcerer xzar");
  h.dir.write("bg1/override/xzar4.cre", "source xzar");
  ask_rare_sounds_and_kits(h.ctx);
  EXPECT_EQ(h.dir.read("bg1/override/xzar4.cre"), "sorcerer xzar");
  EXPECT_EQ(h.dir.read("bg1/override/xzar.cre"), "sorcerer xzar 1");
  EXPECT_FALSE(h.in_override("xzar5.cre"));
  EXPECT_EQ(h.dir.read("vexmoor/copyback/xzar4.cre"), "source xzar");
  // A file that had an original gets it back; one that had none is deleted.
  restore_source(h.ctx);
  EXPECT_EQ(h.dir.read("bg1/override/xzar4.cre"), "source xzar");
  EXPECT_FALSE(h.in_override("xzar.cre"));
}

TEST(KitChoices, EveryRowOffersItsLettersAndNoOthers) {
  ASSERT_EQ(kKitQuestions.size(), 17u);
  for (const KitQuestion& question : kKitQuestions) {
    std::string prompt = question.prompt;
    // Position gives the letter: index 0 is "[A]" and index 4 is "[E]". A null prefix marks a
    // letter that is not offered, so the prompt text and the answer table must be changed
    // together.
    for (size_t i = 0; i < question.answers.size(); ++i) {
      std::string letter = std::string("[") + static_cast<char>('A' + i) + "]";
      EXPECT_EQ(prompt.find(letter) != std::string::npos, question.answers[i].prefix != nullptr)
          << question.entry << " " << letter;
    }
    // The last offered letter is the character's own creature, from "vexmoor/cres".
    size_t last = 0;
    while (last + 1 < question.answers.size() && question.answers[last + 1].prefix) ++last;
    EXPECT_FALSE(question.answers[last].from_kit_folder) << question.entry;
  }
}

TEST(KitChoices, DeclinedKitsInstallTheDefaultsAndCompanionsAreNotSavedTwice) {
  // Declining still installs the default creature, which saves the Source's jaheir.cre first. By
  // the time the companions are installed the override holds the prepared file, and saving again
  // would replace the only copy of the original with it.
  KitHarness h("k\nn\n");
  h.dir.write("bg1/override/jaheir.cre", "source jaheira");
  h.dir.write("vexmoor/cres/jaheir.cre", "prepared jaheira");
  h.dir.write("vexmoor/cres/coran.cre", "prepared coran");
  h.dir.write("vexmoor/cres/empty.cre", "");
  ask_rare_sounds_and_kits(h.ctx);
  install_companion_creatures(h.ctx);
  EXPECT_TRUE(h.ctx.config.answers.kits_declined);
  EXPECT_EQ(h.dir.read("bg1/override/jaheir.cre"), "prepared jaheira");
  EXPECT_EQ(h.dir.read("vexmoor/copyback/jaheir.cre"), "source jaheira");
  EXPECT_FALSE(h.in_override("empty.cre"));
  // There was no coran.cre in the Source, so there is nothing to save, and the restore below
  // deletes the installed one.
  EXPECT_FALSE(file_exists(h.dir / "vexmoor/copyback/coran.cre"));

  restore_source(h.ctx);
  EXPECT_EQ(h.dir.read("bg1/override/jaheir.cre"), "source jaheira");
  EXPECT_FALSE(h.in_override("coran.cre"));
}

TEST(KitChoices, CompanionsSaveTheSourceVersionWhenKitsWereTaken) {
  KitHarness h("");
  // Sets the answer directly instead of asking, so no default was installed and no original saved
  // beforehand. The companion step must then save the Source's file itself.
  h.ctx.config.answers.install_kits = true;
  h.dir.write("bg1/override/montar6.cre", "source montaron");
  h.dir.write("vexmoor/cres/montar6.cre", "prepared montaron");
  install_companion_creatures(h.ctx);
  EXPECT_EQ(h.dir.read("bg1/override/montar6.cre"), "prepared montaron");
  EXPECT_EQ(h.dir.read("vexmoor/copyback/montar6.cre"), "source montaron");
}

}  // namespace
}  // namespace vexmoor::testing
