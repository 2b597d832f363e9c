// The area and game verbs: listings of the reference fields, files given by
// path, and the errors.

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/format.h"
#include "inspect/inspect_outcome.h"
#include "support/area_fixture.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::FixtureGame;
using testing::inspect;
using testing::Outcome;
using testing::Record;
using testing::TempDir;
namespace fx = testing;

// Writes a small game directory anew for each test: an area, its tileset and a saved game in the
// override folder, plus a string table. The expected listings below depend on these values and on
// the order of the records.
class AreaVerbs : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureGame g;
    // This string takes number 0, so that Wolves becomes 1, the number the listing shows for the
    // first note.
    g.add_string("none");
    int32_t note = g.add_string("Wolves");
    testing::SectionedFile area = fx::bg1_area("AR2600");
    area.header().resref(0x18, "AR0200").resref(0x94, "AR2600");
    area.table(fx::kAreaActors, {fx::area_actor("Guard", "GUARD")});
    // The second note has -1, which stands for no string, to show that it is listed without a
    // text.
    area.table(fx::kAreaNotes, {Record(52).i32(0x04, note), Record(52).i32(0x04, -1)});
    g.add_override("AR2600.ARE", area.bytes());
    g.add_override("AR2600.WED", fx::bg1_tileset("AR2600", 1, 1, {}));
    testing::SectionedFile game = fx::saved_game_file("GAMEV2.0", "AR2600");
    game.table(fx::kGameNpcs, {fx::game_npc("IMOEN", "AR0100")});
    Bytes with_familiars = game.bytes();
    // The familiar block is appended to the finished file, so its offset is the size before the
    // append. It must be read from the file as it was, not from the joined bytes.
    write_u32(with_familiars, 0x68, static_cast<uint32_t>(with_familiars.size()));
    Record familiars(400);
    familiars.resref(0, "FAMPSD").resref(64, "FAMQUAS");
    g.add_override("BALDUR.GAM", with_familiars + familiars.bytes());
    g.write(dir.path());
  }
  TempDir dir;
};

TEST_F(AreaVerbs, AreaListsEveryFieldTheConversionFollows) {
  // The name is given in lower case and reported in upper case.
  Outcome run = inspect({"area", dir.path(), "ar2600.are"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected = "AR2600.ARE: AREAV1.0, ";
  // The sum is the 284-byte header, one actor of 272, the song entry of 144, the rest-interruption
  // entry of 228 and two notes of 52, which makes 1032.
  expected += std::to_string(0x11C + 272 + 0x90 + 0xE4 + 2 * 52) + " bytes\n";
  expected +=
      "header\t-\t+0x08\tWED\tAR2600\n"
      "header\t-\t+0x18\tARE\tAR0200\n"
      "header\t-\t+0x24\tARE\t\n"
      "header\t-\t+0x30\tARE\t\n"
      "header\t-\t+0x3C\tARE\t\n"
      "header\t-\t+0x94\tBCS\tAR2600\n"
      "actors\t0\t+0x48\tDLG\t\n"
      "actors\t0\t+0x50\tBCS\t\n"
      "actors\t0\t+0x58\tBCS\t\n"
      "actors\t0\t+0x60\tBCS\t\n"
      "actors\t0\t+0x68\tBCS\t\n"
      "actors\t0\t+0x70\tBCS\t\n"
      "actors\t0\t+0x78\tBCS\t\n"
      "actors\t0\t+0x80\tCRE\tGUARD\n"
      "song entry\t-\t+0x28\tWAV\t\n"
      "song entry\t-\t+0x30\tWAV\t\n"
      "song entry\t-\t+0x3C\tWAV\t\n"
      "song entry\t-\t+0x44\tWAV\t\n";
  // Ten creature names of 8 bytes follow each other from 0x48 to 0x90. Empty ones are listed as
  // well, with nothing after the last tab.
  for (int k = 0; k < 10; ++k)
    expected += format("rest-interruption entry\t-\t+0x%02X\tCRE\t\n", 0x48 + 8 * k);
  expected +=
      "automap notes\t0\t+0x04\tstrref\t1 ~Wolves~\n"
      "automap notes\t1\t+0x04\tstrref\t-1\n";
  EXPECT_EQ(run.out, expected);
}

TEST_F(AreaVerbs, TilesetsAndSavedGamesFromTheGameOrAFile) {
  Outcome wed = inspect({"area", dir.path(), "AR2600.WED"});
  EXPECT_EQ(wed.out, "AR2600.WED: WED V1.3, 62 bytes\noverlay\t-\t+0x24\tTIS\tAR2600\n") << wed.err;

  // The saved game by its path: the familiar block is listed for GAMEV2.0.
  Outcome game = inspect({"game", dir.path(), dir / "override/BALDUR.GAM"});
  // Only the file name appears in the output, not the path that was given. The size is the
  // 180-byte header, one character of 352 and the 400 bytes of familiars, 932 in all.
  EXPECT_EQ(game.status, 0) << game.err;
  std::string expected = "BALDUR.GAM: GAMEV2.0, " + std::to_string(0xB4 + 352 + 400) +
                         " bytes\n"
                         "header\t-\t+0x40\tARE\tAR2600\n"
                         "non-party characters\t0\t+0x0C\tCRE\tIMOEN\n"
                         "non-party characters\t0\t+0x18\tARE\tAR0100\n"
                         "familiars\t-\t+0x00\tCRE\tFAMPSD\n";
  // The first of the eight slots is filled and listed above, so the loop covers the empty ones
  // from 0x08 to 0x38. FAMQUAS was written at byte 64, which is 0x40.
  for (int k = 1; k < 8; ++k) expected += format("familiars\t-\t+0x%02X\tCRE\t\n", 8 * k);
  expected += "familiars\t-\t+0x40\tCRE\tFAMQUAS\n";
  EXPECT_EQ(game.out, expected);
}

TEST_F(AreaVerbs, Errors) {
  struct Case {
    std::vector<std::string> words;
    std::string err;
  };
  // The cases go from too few words, through an extension that is wrong or left out, to a
  // well-formed name the game does not have. Each ends with status 1 and a single line of error
  // text.
  const std::vector<Case> cases = {
      {{"area", dir.path()}, "vexmoor-inspect: usage: vexmoor-inspect area GAMEDIR NAME.ARE|NAME.WED\n"},
      {{"area", dir.path(), "AR2600.GAM"},
       "vexmoor-inspect: expected NAME.ARE|NAME.WED, got [AR2600.GAM]\n"},
      {{"game", dir.path(), "AR2600"},
       "vexmoor-inspect: expected FILE.GAM|FILE.WMP|NAME.STO, got [AR2600]\n"},
      {{"area", dir.path(), "AR9999.ARE"}, "vexmoor-inspect: resource [AR9999.ARE] not found\n"},
  };
  for (const Case& c : cases) {
    Outcome run = inspect(c.words);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err) << c.words.back();
  }

  // A damaged file fails as its conversion would.
  Bytes game = fx::saved_game_file("GAMEV1.1", "").bytes();
  // The field at 0x34 counts the non-party characters. It now claims one, but the file ends with
  // its 180-byte header, where the 352-byte record would have to start.
  write_u32(game, 0x34, 1);
  dir.write("cut.gam", game);
  // The file was written in lower case, yet the message names it in upper case, as the listings
  // do.
  Outcome cut = inspect({"game", dir.path(), dir / "cut.gam"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err,
            "vexmoor-inspect: CUT.GAM: section non-party characters (1 entries of 352 bytes at "
            "0xB4) does not fit the file (180 bytes)\n");
}

}  // namespace
}  // namespace vexmoor
