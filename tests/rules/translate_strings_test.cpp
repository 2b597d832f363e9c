// Strings: Source strrefs to Target strrefs, reuse of equal Target strings,
// the queue of new strings, dialogue string values and strref fields.

#include "rules/translate_strings.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "rules/translate_fixture.h"
#include "support/failure_text.h"

namespace vexmoor::testing {
namespace {

// Checks how a Source string gets its Target strref: an equal Target string is reused, and other
// text is queued and numbered on from the end of the loaded table. SetUp provides a text both
// games have and one only the Source has, with a sound. Dialogue values and strref fields in
// binary data are checked against the same strings.
class TranslateStringsTest : public TranslateTest {
 protected:
  void SetUp() override {
    source.add_string("<NO TEXT>");                   // 0
    hello = source.add_string("Hello");               // 1
    greet = source.add_string("Well met", "GREET01");  // 2
    // The sound name differs only in case, which must not make this a second new string.
    greet_again = source.add_string("Well met", "greet01");
    source.add_biff_file("data\\S.bif", "GREET01", "WAV", "wave");
    target.add_string("<NO TEXT>");
    // This moves Hello away from its Source number, so a strref passed through unconverted fails.
    target.add_string("Something");
    target_hello = target.add_string("Hello");
    load();
  }

  int32_t hello = 0, greet = 0, greet_again = 0, target_hello = 0;
};

TEST_F(TranslateStringsTest, StrrefsOutsideTheSourceTableGiveNone) {
  RulesContext rc = rules();
  // The size is the first number past the table. Strref 0 lies inside it and still gives -1.
  int32_t size = static_cast<int32_t>(ctx.games.source.dialog.size());
  for (int32_t strref : {0, -1, -5, size, size + 100, INT32_MAX})
    EXPECT_EQ(convert_strref(rc, strref), -1) << strref;
  EXPECT_TRUE(ctx.new_strings.queued_new_strings().empty());
}

TEST_F(TranslateStringsTest, EqualTargetStringIsReusedAndNewOnesAreQueuedOnce) {
  RulesContext rc = rules();
  EXPECT_EQ(convert_strref(rc, hello), target_hello);

  int32_t first_new = static_cast<int32_t>(ctx.games.target.dialog.size());
  // The same text with the same converted sound is one new string.
  EXPECT_EQ(convert_strref(rc, greet), first_new);
  EXPECT_EQ(convert_strref(rc, greet_again), first_new);
  // The repeated greeting took no number, so this text gets the one directly after the first.
  EXPECT_EQ(new_target_string_of_text(rc, "Farewell"), first_new + 1);

  const auto& queued = ctx.new_strings.queued_new_strings();
  // The lines below index the queue, so the test has to stop here if it is shorter.
  ASSERT_EQ(queued.size(), 2u);
  // A string from the Source table has its text in the third field too, while one made from bare
  // text leaves that empty.
  EXPECT_EQ(queued[0].first, (StringSpec{"Well met", "_GREET01", "Well met", ""}));
  EXPECT_EQ(queued[1].first, (StringSpec{"Farewell", "", "", ""}));
  // The sound is carried over from the Source under its Target name.
  ASSERT_EQ(ctx.rules.link_queue.size(), 1u);
  EXPECT_EQ(ctx.rules.link_queue.requests()[0].target_name, "_GREET01");
}

TEST_F(TranslateStringsTest, DialogueStringValues) {
  RulesContext rc = rules();
  EXPECT_EQ(convert_dialogue_string(rc, StrRef{hello}), target_hello);
  EXPECT_EQ(convert_dialogue_string(rc, LocalString{{"Hello", "", "", ""}}), target_hello);
  EXPECT_EQ(failure_text([&] { convert_dialogue_string(rc, TranslationRef{7}); }),
            "cannot resolv trans str");
  // The number of the translation is only in the error file; the exception does not name it.
  EXPECT_EQ(error_file("CONVERT"), "No translation provided for @7\n");
}

TEST_F(TranslateStringsTest, StrrefFieldsAreReadAndConvertedInPlace) {
  RulesContext rc = rules();
  Bytes data = "xx" + le32(static_cast<uint32_t>(hello)) + le32(0);
  // Reading comes before the conversion in place, after which the field holds a Target strref that
  // would be looked up as a Source one.
  EXPECT_EQ(read_strref_field(rc, data, 2), target_hello);
  convert_strref_field(rc, data, 2);
  convert_strref_field(rc, data, 6);
  // The second field held 0, no string, and is written as -1, four bytes of FF.
  EXPECT_EQ(data, "xx" + le32(static_cast<uint32_t>(target_hello)) + le32(0xFFFFFFFF));
  // The data is 10 bytes long, so a four-byte field at 7 would end one byte past it.
  EXPECT_THROW(convert_strref_field(rc, data, 7), Failure);
}

}  // namespace
}  // namespace vexmoor::testing
