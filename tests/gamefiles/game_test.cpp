/*
 * Tests loading a game installation from a folder and finding resources and strings in it. A
 * typical test describes the installation in a FixtureGame, writes it to a temporary folder, has
 * load_game build a Game from it, and then checks what load_resource or the string functions
 * return, print or throw. Cached folder listings, opened archives and remembered archive failures
 * live in the Game. So where a test changes the disk after loading, the result depends on what was
 * looked up before and on whether the listings were cleared.
 */
#include "gamefiles/game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/format.h"
#include "gamefiles/text_cipher.h"
#include "support/failure_text.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using testing::CapturedCommon;
using testing::failure_text;
using testing::FixtureGame;
using testing::pattern_bytes;
using testing::ScopedCwd;
using testing::TempDir;

// GoogleTest builds a new fixture object for each test, so the captured console and the folder
// start fresh and nothing carries over from one test to the next.
class GameTest : public ::testing::Test {
 protected:
  // Empties the console after loading, so that a later check of the printed text sees only what
  // the test itself caused. Tests that inspect messages of the load, or that must alter files
  // between writing and loading, call load_game themselves.
  Game load(const FixtureGame& fixture) {
    fixture.write(dir.path());
    Game game = load_game(cc.common, {dir.path()});
    cc.console.str("");
    return game;
  }
  std::string path(std::string_view relative) const { return dir / relative; }

  CapturedCommon cc;
  TempDir dir;
};

TEST_F(GameTest, LoadsAnInstallation) {
  FixtureGame fixture;
  fixture.add_biff_file("data\\A.bif", "AR0100", "ARE", "area");
  // The has_subrace check below relies on this entry; the installation needs no other SUBRACE.IDS.
  fixture.add_biff_file("data\\B.bif", "SUBRACE", "IDS", "ids");
  fixture.add_string("Hello", "GREET01");
  fixture.write(dir.path());

  // The first folder does not exist and is passed over; the game comes from the second.
  Game game = load_game(cc.common, {path("missing"), dir.path()});
  EXPECT_EQ(game.directory, dir.path());
  EXPECT_EQ(game.key.resources.size(), 2u);
  EXPECT_EQ(game.dialog.size(), 1u);
  EXPECT_EQ(game.dialog_path, path("dialog.tlk"));
  EXPECT_FALSE(game.dialogf);
  // Without a female table the path holds this text instead of being empty, so ask dialogf, not
  // dialogf_path, whether there is one.
  EXPECT_EQ(game.dialogf_path, "(none)");
  EXPECT_EQ(game.override_paths, std::vector<std::string>{path("override")});
  EXPECT_TRUE(game.cd_paths.empty());
  EXPECT_TRUE(game.has_subrace);
  EXPECT_FALSE(game.dialog_modified);
  // The four fields are the main text, its sound, the female text and its sound. The result is the
  // position in the table, here 0 for the only entry.
  EXPECT_EQ(find_string(game, {"Hello", "GREET01", "", ""}), 0);
}

TEST_F(GameTest, MissingIndexOrTable) {
  // An empty chitin.key counts as missing.
  dir.write("a/chitin.key", "");
  // Folder a holds an empty index and folder b does not exist. Both are listed in the report, in
  // the order they were passed.
  EXPECT_EQ(failure_text([&] { load_game(cc.common, {path("a"), path("b")}); }),
            "Unable to find CHITIN.KEY: run me in an Infinity Engine game directory");
  EXPECT_EQ(cc.console.str(),
            "\nERROR: Unable to find CHITIN.KEY in:\n\t" + path("a") + "\n\t" + path("b") + "\n");

  // A second capture keeps the first failure's report out of this one. Here the index is present,
  // so loading gets as far as the string table and fails there.
  CapturedCommon cc2;
  FixtureGame().without_dialog().write(path("c"));
  EXPECT_EQ(failure_text([&] { load_game(cc2.common, {path("c")}); }), "Unable to find DIALOG.TLK");
  std::string out = cc2.console.str();
  EXPECT_NE(out.find("\nERROR: Unable to find DIALOG.TLK in:\n\t" + path("c/dialog.tlk") +
                     "\n\nPlease run this program in your Infinity Engine game directory.\n"),
            std::string::npos)
      << out;
}

// BOTH is in the override and in an archive, and the override wins. EMPTY shows that an override
// file of no bytes does not hide the archived one.
TEST_F(GameTest, ResourceSearchOrder) {
  FixtureGame fixture;
  fixture.add_biff_file("data\\A.bif", "BOTH", "CRE", "archived");
  fixture.add_biff_file("data\\A.bif", "EMPTY", "CRE", "archived empty");
  fixture.add_biff_tileset("data\\A.bif", "AR0100", 3, 5120);
  fixture.add_override("BOTH.CRE", "override");
  fixture.add_override("EMPTY.CRE", "");
  fixture.add_file("elsewhere/X.BCS", "explicit");
  Game game = load(fixture);

  EXPECT_EQ(load_resource(cc.common, game, "BOTH", "CRE").contents, "override");
  LoadedResource skipped = load_resource(cc.common, game, "EMPTY", "CRE");
  EXPECT_EQ(skipped.contents, "archived empty");
  // For an archived resource the path is that of the archive, with the index's backslash turned
  // into a slash.
  EXPECT_EQ(skipped.path, path("data/A.bif"));
  LoadedResource tiles = load_resource(cc.common, game, "ar0100", "tis");
  // Three tiles of 5120 bytes give 15360.
  EXPECT_EQ(tiles.contents.size(), 15360u);
  // EMPTY and the tileset were both read from A.bif, yet there is one cache entry.
  EXPECT_EQ(game.biff_cache.size(), 1u);  // opened once

  TempDir work;
  work.write("LOOSE.BCS", "loose");
  // Declared after work, so it is destroyed before the folder it points to.
  ScopedCwd cwd(work.path());
  // LOOSE.BCS is in neither the override nor the index, so it is found in the current folder, and
  // its path is the bare file name.
  EXPECT_EQ(load_resource(cc.common, game, "LOOSE", "BCS").contents, "loose");
  EXPECT_EQ(load_resource(cc.common, game, "LOOSE", "BCS").path, "LOOSE.BCS");
  // The name is given without its extension; the look-up adds the dot and the type, which leads to
  // elsewhere/X.BCS.
  std::string explicit_path = path("elsewhere/X");
  EXPECT_EQ(
      load_resource(cc.common, game, explicit_path, "BCS", Lookup::Report, NameOrigin::User)
          .contents,
      "explicit");

  // Drops what the look-ups above may have printed, since the next check compares the whole text.
  // A failed look-up both prints a report and throws, with different wording.
  cc.console.str("");
  EXPECT_EQ(failure_text<NotFound>([&] { load_resource(cc.common, game, "NOPE", "CRE"); }),
            "resource [NOPE.CRE] not found");
  EXPECT_EQ(cc.console.str(), "\nERROR locating resource:\nResource [NOPE.CRE] not found in KEY "
                              "file:\n\t[" + path("chitin.key") + "]\n");
}

// A dry run keeps its writes in memory: the look-ups see the override as it
// would be on disk, and the CD folders of the settings file it rewrote.
TEST_F(GameTest, LookUpsSeeWhatTheWriteLayerHolds) {
  FixtureGame fixture;
  fixture.add_biff_file("data\\A.bif", "GONE", "CRE", "archived");
  fixture.add_override("GONE.CRE", "removed from the override");
  fixture.add_override("OLD.CRE", "on disk");
  fixture.add_file("baldur.ini", "CD1:=/disk\n");
  // This goes straight to disk before the write layer is switched to memory, so the test starts
  // from real files and lays the changes over them.
  fixture.write(dir.path());
  WriteLayer& writes = cc.common.writes;
  // Must come before the writes and the removal below, or they would reach the disk and the last
  // two checks would fail.
  writes.keep_in_memory();
  writes.write(path("override/NEW.CRE"), "in memory");
  // Spelled differently from override/OLD.CRE on disk, in the folder as well as the file, and
  // still expected to replace it for look-ups.
  writes.write(path("Override/old.cre"), "replaced in memory");
  writes.write(path("override/EMPTY.CRE"), "");
  writes.remove(path("override/GONE.CRE"));
  // Must come before load_game, which reads the CD folders while loading.
  writes.write(path("baldur.ini"), "CD1:=/memory\n");
  Game game = load_game(cc.common, {dir.path()});

  EXPECT_EQ(game.cd_paths, std::vector<std::string>{"/memory"});
  LoadedResource kept = load_resource(cc.common, game, "new", "cre");
  EXPECT_EQ(kept.contents, "in memory");
  // A file held in memory is reported in the spelling asked for, new.cre, not in the one it was
  // written under, NEW.CRE.
  EXPECT_EQ(kept.path, path("override/new.cre"));
  EXPECT_EQ(load_resource(cc.common, game, "OLD", "CRE").contents, "replaced in memory");
  // A removed override file leaves the archive's; an empty one counts for
  // nothing, as on disk.
  EXPECT_EQ(load_resource(cc.common, game, "GONE", "CRE").contents, "archived");
  // EMPTY has no archived copy to fall back on, unlike GONE, so an empty file means there is no
  // such resource.
  EXPECT_FALSE(has_resource(cc.common, game, "EMPTY", "CRE"));
  EXPECT_TRUE(has_resource(cc.common, game, "NEW", "CRE"));
  EXPECT_EQ(testing::read_file(path("override/OLD.CRE")), "on disk");
  EXPECT_FALSE(std::filesystem::exists(path("override/NEW.CRE")));
}

TEST_F(GameTest, NamesThatLeaveTheFolderAreNotLookedUp) {
  FixtureGame fixture;
  fixture.add_file("secret.CRE", "secret");
  Game game = load(fixture);
  // Counted from the override folder, sub and the first .. cancel out and the second .. leads up
  // to the game folder, where secret.CRE does exist. The look-up must refuse the name itself, not
  // merely fail to find a file.
  EXPECT_THROW(load_resource(cc.common, game, "sub/../../secret", "CRE", Lookup::Quiet), NotFound);
}

// A name read from a game file (a script string, a reference field) is
// never opened as a path, even when the file exists; the same name given by
// the user is.
TEST_F(GameTest, OnlyNamesTheUserGaveAreOpenedAsPaths) {
  FixtureGame fixture;
  fixture.add_file("work/outside.BCS", "outside");
  Game game = load(fixture);
  std::filesystem::create_directories(path("work/sub"));
  // From work/sub, ../outside leads to work/outside.BCS, so the relative names with slashes below
  // point to a real file and their refusal is not just a missing file.
  ScopedCwd cwd(path("work/sub"));
  for (std::string name : {path("work/outside"), std::string("../outside"),
                           std::string("..\\outside"), std::string("./../outside")}) {
    // No origin is passed here, so this also fixes the default: a caller must state
    // NameOrigin::User to have a name opened as a path.
    EXPECT_EQ(failure_text<NotFound>([&] {
                load_resource(cc.common, game, name, "BCS", Lookup::Quiet);
              }),
              "resource [" + name + ".BCS] not found")
        << name;
    if (name.find('\\') == std::string::npos) {  // a backslash is no separator here
      EXPECT_EQ(load_resource(cc.common, game, name, "BCS", Lookup::Quiet, NameOrigin::User)
                    .contents,
                "outside")
          << name;
    }
  }
}

// An extended index names the other installation's archives relative to
// this game's folder; such archives are read where they are.
TEST_F(GameTest, ArchivesOfAnotherInstallationAreReadThroughRelativePaths) {
  FixtureGame other;
  other.add_biff_file("data\\Other.bif", "OTHER", "CRE", "other");
  other.write(path("bg1"));
  FixtureGame fixture;
  // The empty place keeps this fixture from writing the archive itself, so the bytes can only come
  // from the one in bg1. The resource is called LINKED here and OTHER there: the look-up goes by
  // this game's index, not by the name the other game uses.
  fixture.add_biff_file("..\\bg1\\data\\Other.bif", "LINKED", "CRE", "unused")
      .place_biff("..\\bg1\\data\\Other.bif", "");
  fixture.write(path("bg2"));
  Game game = load_game(cc.common, {path("bg2")});
  EXPECT_EQ(load_resource(cc.common, game, "LINKED", "CRE").contents, "other");
}

TEST_F(GameTest, QuietFlagIsOneShot) {
  Game game = load(FixtureGame());
  GameSet games;
  // The flag belongs to the GameSet and silences one look-up. The first call throws without
  // printing and clears the flag although it failed; the second, otherwise the same, prints its
  // report.
  games.quiet_next_lookup = true;
  EXPECT_THROW(load_resource(cc.common, games, game, "SUBRACE", "IDS"), NotFound);
  EXPECT_EQ(cc.console.str(), "");
  EXPECT_FALSE(games.quiet_next_lookup);
  EXPECT_THROW(load_resource(cc.common, games, game, "SUBRACE", "IDS"), NotFound);
  EXPECT_NE(cc.console.str(), "");

  // A successful look-up clears it too.
  GameSet other;
  other.quiet_next_lookup = true;
  dir.write("override/X.IDS", "x");
  // X.IDS was written behind the game's back, and the look-ups above may have left a listing of
  // the override without it.
  game.folders.clear();
  load_resource(cc.common, other, game, "X", "IDS");
  EXPECT_FALSE(other.quiet_next_lookup);
}

TEST_F(GameTest, FileNamesIgnoreLetterCase) {
  FixtureGame fixture;
  // The index says data\AREA000A.bif while the file is stored as Data/area000a.BIF, so both the
  // folder and the file differ in case.
  fixture.add_biff_file("data\\AREA000A.bif", "AR0100", "ARE", "area")
      .place_biff("data\\AREA000A.bif", "Data/area000a.BIF");
  fixture.add_file("Override/Animate.ids", "ids");
  fixture.write(dir.path());
  // The renames must come before load_game, which has to find both files under the changed names.
  std::filesystem::rename(path("chitin.key"), path("CHITIN.KEY"));
  std::filesystem::rename(path("dialog.tlk"), path("Dialog.TLK"));

  Game game = load_game(cc.common, {dir.path()});
  EXPECT_EQ(game.dialog_path, path("Dialog.TLK"));
  EXPECT_EQ(load_resource(cc.common, game, "AR0100", "ARE").contents, "area");
  LoadedResource ids = load_resource(cc.common, game, "ANIMATE", "IDS");
  EXPECT_EQ(ids.contents, "ids");
  // Reported paths use the spelling on disk, not the one asked for.
  EXPECT_EQ(ids.path, path("Override/Animate.ids"));
  // A file that appears after the folder was listed is found once the
  // cached listings are cleared.
  dir.write("Override/later.CRE", "later");
  game.folders.clear();
  EXPECT_EQ(load_resource(cc.common, game, "LATER", "cre").contents, "later");
}

TEST_F(GameTest, CdPathsFromIniFiles) {
  FixtureGame fixture;
  fixture.add_file("baldur.ini",
                   "[Alias]\r\nHD0:=C:\\Game\\\r\nCD1:=C:\\Game\\CD1\\;C:\\Game\\CD1b\\\r\n"
                   "CD2:=C:\\Game\\CD2\\\r\n");
  fixture.add_file("other.txt", "CD3:=ignored\n");
  Game game = load(fixture);
  // The folders come out in the reverse of their order in the file: CD1 lists CD1 and then CD1b,
  // CD2 follows, and the result is CD2, CD1b, CD1. The HD0 line adds nothing, and other.txt is not
  // read because it is no ini file.
  EXPECT_EQ(game.cd_paths,
            (std::vector<std::string>{"C:\\Game\\CD2\\", "C:\\Game\\CD1b\\", "C:\\Game\\CD1\\"}));

  // Archives are looked for in the CD folders first, and reported under the
  // game folder wherever they were found.
  TempDir cd;
  FixtureGame second;
  second.add_biff_file("data\\ON_CD.bif", "ONCD", "CRE", "from cd").place_biff("data\\ON_CD.bif", "");
  second.add_file("Game.INI", "CD5:=/nowhere;" + cd.path() + "\n");
  second.write(path("g2"));
  // The archive exists only in the CD folder, so a successful read proves that the folder was
  // searched.
  cd.write("data/ON_CD.bif", second.archive_bytes("data\\ON_CD.bif"));
  CapturedCommon cc2;
  Game g2 = load_game(cc2.common, {path("g2")});
  EXPECT_EQ(g2.cd_paths, (std::vector<std::string>{cd.path(), "/nowhere"}));
  LoadedResource r = load_resource(cc2.common, g2, "ONCD", "CRE");
  EXPECT_EQ(r.contents, "from cd");
  // The bytes came from the CD folder, but the path is the one the archive would have under the
  // game folder.
  EXPECT_EQ(r.path, path("g2") + "/data/ON_CD.bif");
}

// An archive that fails to open is tried once per run: later requests fail
// with its first message and print nothing, even if the file appears since.
TEST_F(GameTest, FailedArchiveIsRememberedWithItsError) {
  FixtureGame fixture;
  // Two resources share one archive, so the failure met through X can be seen to cover Y, which
  // was never asked for before.
  fixture.add_biff_file("data\\A.bif", "X", "CRE", "x")
      .add_biff_file("data\\A.bif", "Y", "CRE", "y")
      .place_biff("data\\A.bif", "");
  Game game = load(fixture);
  std::string first = failure_text([&] { load_resource(cc.common, game, "X", "CRE"); });
  EXPECT_NE(first, "");
  // The cache holds opened archives only; a failure adds no entry to it.
  EXPECT_TRUE(game.biff_cache.empty());
  // The archive is now in place and complete, so the failures below can only come from the
  // remembered error.
  dir.write("data/A.bif", fixture.archive_bytes("data\\A.bif"));
  cc.console.str("");
  EXPECT_EQ(failure_text([&] { load_resource(cc.common, game, "Y", "CRE"); }), first);
  EXPECT_EQ(failure_text([&] { load_resource(cc.common, game, "X", "CRE"); }), first);
  EXPECT_EQ(cc.console.str(), "");
  EXPECT_TRUE(game.biff_cache.empty());
}

// Only the archives read from last keep their read-ahead windows; one whose
// window was given back reads as before.
TEST_F(GameTest, OnlyTheLastArchivesReadKeepTheirWindows) {
  FixtureGame fixture;
  // Two more than may keep a window, so that reading all of them in turn makes exactly archives 0
  // and 1 give theirs up.
  const size_t archives = Game::kWindowedArchives + 2;
  for (size_t i = 0; i < archives; ++i)
    fixture.add_biff_file(format("data\\A%zu.bif", i), format("R%zu", i), "CRE",
                          pattern_bytes(100, static_cast<int>(i)));
  Game game = load(fixture);
  // Lists, in rising order, the numbers of the cached archives that still have a window, told by a
  // window_room that is not empty. The A before the number keeps archive 1 from matching the path
  // of archive 11.
  auto windowed = [&] {
    std::vector<size_t> held;
    for (size_t i = 0; i < archives; ++i)
      for (const auto& [path, biff] : game.biff_cache)
        if (path.find(format("A%zu.bif", i)) != std::string::npos && !biff->window_room.empty())
          held.push_back(i);
    return held;
  };
  auto from = [&](size_t first) {
    std::vector<size_t> held;
    for (size_t i = first; i < archives; ++i) held.push_back(i);
    return held;
  };
  for (size_t i = 0; i < archives; ++i)
    load_resource(cc.common, game, format("R%zu", i), "CRE");
  // Giving up a window does not close the archive: all of them stay in the cache.
  EXPECT_EQ(game.biff_cache.size(), archives);
  EXPECT_EQ(windowed(), from(2));
  // Read again, the oldest comes back and the next oldest gives way.
  EXPECT_EQ(load_resource(cc.common, game, "R0", "CRE").contents, pattern_bytes(100, 0));
  // R5 still has its window, so reading it takes none from another archive. The fixed number needs
  // archives 0 to 5 to exist, so kWindowedArchives must be at least 4. With 4, archives 2 to 5
  // hold windows first; reading R0 takes the one of 2, which leaves 0, 3, 4 and 5.
  load_resource(cc.common, game, "R5", "CRE");
  std::vector<size_t> expected = from(3);
  expected.insert(expected.begin(), 0);
  EXPECT_EQ(windowed(), expected);
}

TEST_F(GameTest, EncryptedTextFiles) {
  Bytes long_text = pattern_bytes(200, 9);
  FixtureGame fixture;
  fixture.add_override("LONG.2DA", encrypt_text_file(long_text));
  // The literal is split because a hex escape takes in every hex digit that follows, and a, b and
  // c are hex digits.
  fixture.add_override("SHORT.2DA", "\xFF\xFF" "abc");
  fixture.add_override("MARK.2DA", "\xFF\xFF");
  fixture.add_override("PLAIN.IDS", "IDS V1.0\n");
  fixture.add_override("OTHER.BCS", encrypt_text_file("SC\n"));
  Game game = load(fixture);
  EXPECT_EQ(load_resource(cc.common, game, "LONG", "2DA").contents, long_text);
  // The same file asked for in lower case is decoded alike.
  EXPECT_EQ(load_resource(cc.common, game, "long", "2da").contents, long_text);
  // The two marker bytes are dropped, and the three after them give three decoded bytes.
  EXPECT_EQ(load_resource(cc.common, game, "SHORT", "2DA").contents.size(), 3u);
  // A file that is nothing but the marker has no text to decode and comes back unchanged.
  EXPECT_EQ(load_resource(cc.common, game, "MARK", "2DA").contents, "\xFF\xFF");
  EXPECT_EQ(load_resource(cc.common, game, "PLAIN", "IDS").contents, "IDS V1.0\n");
  // The resource type decides as well as the content: a BCS is returned as stored, although the
  // same encoding is undone for a 2DA.
  EXPECT_EQ(load_resource(cc.common, game, "OTHER", "BCS").contents, encrypt_text_file("SC\n"));
  // The first key bytes, checked against the published key.
  EXPECT_EQ(decode_text_resource("IDS", "\xFF\xFF\x88\xa8"), Bytes(2, '\0'));
}

TEST_F(GameTest, FemaleTablePadding) {
  FixtureGame fixture;
  for (int i = 0; i < 5; ++i) fixture.add_string(format("s%d", i));
  fixture.add_female_table();
  // The female table now has 5 + 3 = 8 entries against 5 in the main one.
  for (int i = 0; i < 3; ++i) fixture.add_female_only_string("f" + std::to_string(i));
  fixture.write(dir.path());
  Game game = load_game(cc.common, {dir.path()});
  EXPECT_NE(cc.console.str().find("*** " + path("dialog.tlk") + " has 3 too few entries, padding.\n"),
            std::string::npos);
  EXPECT_EQ(game.dialog.size(), 8u);
  // The padding is not blank: main entry 7 takes the text of female entry 7. Only the padded table
  // is marked as modified.
  EXPECT_EQ(game.dialog[7].text, "f2");
  EXPECT_TRUE(game.dialog_modified);
  EXPECT_FALSE(game.dialogf_modified);
  EXPECT_EQ(find_string(game, {"f1", "", "f1", ""}), 6);  // the padded entries are indexed

  TempDir other;
  FixtureGame longer_main;
  longer_main.add_female_table();
  longer_main.add_string("a");
  longer_main.add_gendered_string("b", "fb");
  longer_main.add_string("c");
  longer_main.write(other.path());
  std::string female = longer_main.dialogf_file();
  // Replaces the female table of three entries with one of two, the opposite case: now the female
  // table is padded and marked, and the main one is left alone.
  testing::write_file_with_parents(other / "dialogf.tlk",
                                   testing::tlk_bytes({{"a"}, {"fb"}}));
  Game g2 = load_game(cc.common, {other.path()});
  EXPECT_EQ(g2.dialogf->size(), 3u);
  EXPECT_TRUE(g2.dialogf_modified);
  EXPECT_FALSE(g2.dialog_modified);
}

TEST_F(GameTest, SetString) {
  FixtureGame fixture;
  fixture.add_gendered_string("old", "fold");
  fixture.add_string("keep");
  Game game = load(fixture);
  TlkEntry main{7, "", 0, 0, "new"}, female{7, "", 0, 0, "fnew"};
  // With two entries the valid numbers are 0 and 1, so these are the nearest bad ones on either
  // side. Such a call prints a line and returns without throwing, and neither table is changed or
  // marked.
  for (int32_t bad : {-1, 2}) {
    cc.console.str("");
    set_string(cc.common.out, game, bad, main, female);
    EXPECT_EQ(cc.console.str(), "SET_STRING " + std::to_string(bad) + " out of range 0 -- 2\n");
    EXPECT_EQ(game.dialog.size(), 2u);
    EXPECT_FALSE(game.dialog_modified);
    EXPECT_FALSE(game.dialogf_modified);
  }
  set_string(cc.common.out, game, 0, main, female);
  EXPECT_EQ(game.dialog[0], main);
  EXPECT_EQ((*game.dialogf)[0], female);
  EXPECT_TRUE(game.dialog_modified && game.dialogf_modified);
  // The index is not updated until the next rebuild.
  EXPECT_EQ(lookup_string(game, {"new", "", "fnew", ""}), -1);
  rebuild_dialog_index(game);
  EXPECT_EQ(lookup_string(game, {"new", "", "fnew", ""}), 0);
}

TEST_F(GameTest, AppendStrings) {
  FixtureGame fixture;
  for (int i = 0; i < 100; ++i) fixture.add_string(format("s%d", i));
  fixture.add_female_table();
  Game game = load(fixture);
  // The number beside each string is the strref it was promised; the table has entries 0 to 99, so
  // these must be 100 and 101.
  append_strings(cc.common, game, {{{"one", "S1", "fone", ""}, 100}, {{"two!", "", "", ""}, 101}});
  // Only the main texts are counted, 3 for "one" and 4 for "two!"; the female "fone" is left out.
  EXPECT_EQ(cc.console.str(), "7 characters, 2 entries added to DIALOG.TLK\n");
  // Unlike strings changed by set_string, appended ones are found without a call to
  // rebuild_dialog_index.
  EXPECT_EQ(find_string(game, {"one", "S1", "fone", ""}), 100);
  EXPECT_EQ(find_string(game, {"two!", "", "", ""}), 101);
  EXPECT_EQ(game.dialog[100], (TlkEntry{7, "S1", 0, 0, "one"}));
  // The female entry takes its own sound, which is empty here, and does not borrow S1 from the
  // main one.
  EXPECT_EQ((*game.dialogf)[100], (TlkEntry{7, "", 0, 0, "fone"}));
  EXPECT_TRUE(game.dialog_modified && game.dialogf_modified);
  // The time is booked as nested and is absent from the plain totals.
  EXPECT_TRUE(cc.common.timers.nested_totals().count("add strings to TLK"));
  EXPECT_FALSE(cc.common.timers.totals().count("add strings to TLK"));
}

TEST_F(GameTest, AppendedStringsMustLandOnTheirStrrefs) {
  FixtureGame fixture;
  for (int i = 0; i < 3; ++i) fixture.add_string(format("s%d", i));
  fixture.add_female_table();
  Game game = load(fixture);
  // A string handed strref 4 while the table has 3 entries: the second
  // string would land on 4 only after a first one on 3.
  EXPECT_EQ(failure_text([&] { append_strings(cc.common, game, {{{"a", "", "", ""}, 4}}); }),
            "new string 4 would be appended as strref 3: the Target string table changed size "
            "after its strrefs were handed out");
  // The first string fits at 3, but the second claims 3 as well and would land on 4. The whole
  // list is checked before anything is added, so the good first string is not appended either.
  EXPECT_EQ(failure_text([&] {
              append_strings(cc.common, game, {{{"a", "", "", ""}, 3}, {{"b", "", "", ""}, 3}});
            }),
            "new string 3 would be appended as strref 4: the Target string table changed size "
            "after its strrefs were handed out");
  // The strref 3 below is right for the main table, so what fails here is the unequal length of
  // the two tables.
  game.dialogf->pop_back();
  EXPECT_EQ(failure_text([&] { append_strings(cc.common, game, {{{"a", "", "", ""}, 3}}); }),
            "the female string table has 2 entries and the main one 3: new strings would land "
            "on different strrefs");
  EXPECT_EQ(game.dialog.size(), 3u) << "nothing appended";
  EXPECT_FALSE(game.dialog_modified);
}

TEST(Games, PlaceholderAndCurrentGame) {
  // The placeholder can be used like a loaded game, with empty tables and paths that are plain
  // messages.
  Game none = no_game();
  EXPECT_EQ(none.directory, " -- NO GAME -- ");
  EXPECT_EQ(none.dialog_path, " -- NO DIALOG.TLK -- ");
  EXPECT_EQ(none.dialogf_path, " -- NO DIALOGF.TLK -- ");
  EXPECT_TRUE(none.dialog.empty() && none.override_paths.empty() && none.key.resources.empty());

  CapturedCommon cc;
  GameSet games;
  {
    // Gives the parse state a file context for the syntax failure to be reported in; the block
    // ends it before the checks that follow.
    FileContextGuard context(cc.common.parse, "x.baf");
    EXPECT_EQ(failure_text<SyntaxFailure>([&] { current_game(games, cc.common.parse); }),
              "no game loaded");
  }
  EXPECT_NE(cc.console.str().find("no game loaded"), std::string::npos);
  games.the_game = &games.source;
  // Comparing addresses shows that the chosen Game itself is returned, not a copy, so changes made
  // through the result reach the set.
  EXPECT_EQ(&current_game(games, cc.common.parse), &games.source);
}

}  // namespace
}  // namespace vexmoor
