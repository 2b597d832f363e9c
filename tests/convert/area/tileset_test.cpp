// The tileset converter's overlay fix, the tile fix-up of one cell, and the
// fix-up files applied before the walk and again after it.

#include "convert/area/tileset.h"

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "convert/area/tileset_fixups.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::bg1_tileset;
using testing::failure_text;
using testing::kTilesetTileMap;
using testing::write_file_with_parents;

// Tests the conversion of a tileset from Source to Target and the later clearing of overlay masks
// listed in text files. The cases put small tilesets on disk, run the code and read the bytes
// back. This helper takes the cell count as width times height from 0x20 and 0x22, then steps
// through 10-byte cells from the offset stored at 0x30; field 4 is the secondary tile and field 6
// the overlay mask. The fix-up cases share a fixture that writes a 2 x 2 tileset after the games
// are loaded. Files added later need the cached folder listing cleared.
std::vector<uint16_t> cell_words(const Bytes& tileset, size_t field) {
  std::vector<uint16_t> words;
  size_t cells = size_t{read_u16(tileset, 0x20)} * read_u16(tileset, 0x22);
  for (size_t i = 0; i < cells; ++i)
    words.push_back(read_u16(tileset, read_u32(tileset, 0x30) + 10 * i + field));
  return words;
}

class TilesetTest : public testing::CampaignTest {};

TEST_F(TilesetTest, Bg1CellsUnderAnOverlayNameThemselvesAsSecondaryTile) {
  source.add_override("AR2600.WED", bg1_tileset("AR2600", 3, 2, {0, 2, 0, 1, 0, 8}));
  load();
  EXPECT_EQ(ctx.convert_resource("AR2600", "WED"), "FW2600");
  Bytes tileset = output("FW2600.WED");
  // Cells 1, 3 and 5 have the masks 2, 1 and 8, so each takes its own index as secondary tile,
  // whichever overlay bit is set. The cells with mask 0 keep 0xFFFF.
  EXPECT_EQ(cell_words(tileset, 4), (std::vector<uint16_t>{0xFFFF, 1, 0xFFFF, 3, 0xFFFF, 5}));
  EXPECT_EQ(cell_words(tileset, 6), (std::vector<uint16_t>{0, 2, 0, 1, 0, 8}));
  EXPECT_EQ(read_resref(tileset, 0x24), "_AR2600");
  // The tiles are a resource of their own, so the new name written at 0x24 has to be matched by a
  // request that links it to the Source name.
  EXPECT_EQ(ctx.rules.link_queue.requests(),
            (std::vector<LinkRequest>{{"_AR2600", "AR2600", "TIS"}}));
}

TEST_F(TilesetTest, OtherGamesKeepTheTileMap) {
  Bytes source_tileset = bg1_tileset("AR2600", 2, 2, {3, 0, 1, 0});
  source.add_override("AR2600.WED", source_tileset);
  load();
  // The variants are switched after load(), so the fixture's folders stay the same and output()
  // still reads from the bg2 override.
  ctx.config.source_variant = GameVariant::BG2;
  ctx.config.target_variant = GameVariant::IWD2;
  EXPECT_EQ(ctx.convert_resource("AR2600", "WED"), "AR0000");
  Bytes tileset = output("AR0000.WED");
  // The two comparisons leave out the bytes from 0x24 up to the tile map, where the tile name
  // lies. The map with its masks must come through byte for byte.
  EXPECT_EQ(tileset.substr(0, 0x24), source_tileset.substr(0, 0x24));
  EXPECT_EQ(tileset.substr(kTilesetTileMap), source_tileset.substr(kTilesetTileMap));
}

TEST_F(TilesetTest, DamagedTilesetsFailCleanly) {
  Bytes whole = bg1_tileset("AR2600", 2, 2, {1});
  struct Case {
    Bytes bytes;
    std::string failure;
  };
  // A width of 3 makes 3 x 2 = 6 cells, which need 60 bytes from 0x34 (52) and would end at 112.
  // The file ends at 52 + 4 x 10 = 92.
  Bytes huge_map = whole;
  write_u16(huge_map, 0x20, 3);
  const std::vector<Case> cases = {
      {"WED V1.4" + whole.substr(8), "not a valid WED 1.3 file (wrong sig)"},
      {whole.substr(0, 0x30),
       "BAD.WED: section overlay (1 entries of 52 bytes at 0x0) does not fit the file (48 bytes)"},
      {huge_map,
       "BAD.WED: section tile map (6 entries of 10 bytes at 0x34) does not fit the file (92 bytes)"},
  };
  load();
  ConvertContext run = convert_context();
  for (const Case& c : cases) {
    write_file_with_parents(dir / "bg1/override/BAD.WED", c.bytes);
    // BAD.WED is replaced on each pass, so the cached Source listing is dropped and the lookup has
    // to go back to the disk.
    ctx.games.source.folders.clear();
    EXPECT_EQ(failure_text([&] { convert_tileset(run, "FW0001", "bad"); }), c.failure);
  }
  EXPECT_FALSE(written("FW0001.WED"));
}

class TileFixupTest : public testing::CampaignTest {
 protected:
  void SetUp() override {
    load();
    // A converted 2 x 2 tileset with every overlay mask set.
    write_file_with_parents(override_path("FW2600.WED"), bg1_tileset("FW2600", 2, 2, {1, 1, 1, 1}));
  }
  std::string fixup_dir() { return dir / "vexmoor/weds"; }
  void fixup_file(const std::string& name, const std::string& text) {
    write_file_with_parents(fixup_dir() + "/" + name, text);
  }
};

TEST_F(TileFixupTest, OneCellIsClearedAndTheTilesetSavedAgain) {
  ConvertContext run = convert_context();
  // The cell text may carry a blank and a carriage return, and the lower-case file name still
  // finds FW2600.WED. Cell 2 is the third one, and clearing it leaves the length at 92 bytes.
  fix_wed_tile(run, " 2\r", dir / "vexmoor/weds/fw2600.tiles");
  EXPECT_EQ(cell_words(output("FW2600.WED"), 6), (std::vector<uint16_t>{1, 1, 0, 1}));
  EXPECT_NE(console.str().find("FW2600.WED] saved, 92 bytes\n"), std::string::npos);

  // A tileset whose file name has another case is saved over that file.
  write_file_with_parents(override_path("fw2700.wed"), bg1_tileset("FW2700", 1, 1, {1}));
  ctx.games.target.folders.clear();  // written behind the cached listing
  fix_wed_tile(run, "0", dir / "vexmoor/weds/FW2700.tiles");
  EXPECT_EQ(cell_words(output("fw2700.wed"), 6), (std::vector<uint16_t>{0}));
  EXPECT_FALSE(written("FW2700.WED"));
}

TEST_F(TileFixupTest, BadCellsStopWithoutWritingAnything) {
  Bytes before = output("FW2600.WED");
  std::string file = dir / "vexmoor/weds/FW2600.tiles";
  struct Case {
    std::string cell, failure;
  };
  // Text that is not a whole number fails differently from a number outside the 2 x 2 = 4 cells.
  // The last value does not fit in 32 bits and must be reported in full, not wrap round into a
  // valid cell.
  const std::vector<Case> cases = {
      {"x", file + ": [x] is not a tile number"},
      {"1.5", file + ": [1.5] is not a tile number"},
      {"", file + ": [] is not a tile number"},
      {"4", "FW2600.WED: tile cell 4 is outside 0 to 3 (" + file + ")"},
      {"-1", "FW2600.WED: tile cell -1 is outside 0 to 3 (" + file + ")"},
      {"99999999999", "FW2600.WED: tile cell 99999999999 is outside 0 to 3 (" + file + ")"},
  };
  ConvertContext run = convert_context();
  for (const Case& c : cases)
    EXPECT_EQ(failure_text([&] { fix_wed_tile(run, c.cell, file); }), c.failure) << c.cell;
  // Cell 1 exists, so this failure comes from the file name alone.
  EXPECT_EQ(failure_text([&] { fix_wed_tile(run, "1", "a.tiles"); }),
            "a.tiles: the file name does not name a tileset");
  EXPECT_EQ(output("FW2600.WED"), before);
}

TEST_F(TileFixupTest, MissingTilesetIsToldApartFromOtherFailures) {
  ConvertContext run = convert_context();
  // The separate exception type matters because a missing tileset puts the fix-up file on the list
  // for a later round, while a bad cell number does not.
  EXPECT_THROW(fix_wed_tile(run, "0", dir / "vexmoor/weds/FW2700.tiles"), MissingTileset);
  EXPECT_NE(console.str().find("ERROR: error loading ["), std::string::npos);
}

TEST_F(TileFixupTest, FilesWhoseTilesetIsMissingAreAppliedAgainAfterTheWalk) {
  // CRLF ends, blank lines and a last line without a newline are all accepted. This file clears
  // cells 0 and 3, turning 1, 1, 1, 1 into 0, 1, 1, 0.
  fixup_file("FW2600.tiles", "0\r\n\r\n \t\n3");
  fixup_file("FW2700.tiles", "1\n");
  fixup_file("FW2601.tiles", "1\n");  // an area that is never converted
  write_file_with_parents(override_path("BADNUM.WED"), bg1_tileset("BADNUM", 2, 1, {5, 5}));
  // Cell 0 is cleared and saved before the x stops the file, so cell 1 keeps its 5. The tileset
  // exists, so the file must not be returned as missing.
  fixup_file("BADNUM.tiles", "0\nx\n1\n");
  // A folder with a matching name must neither stop the step nor turn up in the returned list.
  make_directories(fixup_dir() + "/FOLDER.tiles");
  ConvertContext run = convert_context();

  std::vector<std::string> missing = apply_tileset_fixups(run, fixup_dir());
  // The order of a directory listing is not fixed, so the result is sorted before it is compared.
  std::sort(missing.begin(), missing.end());
  EXPECT_EQ(missing, (std::vector<std::string>{fixup_dir() + "/FW2601.tiles",
                                               fixup_dir() + "/FW2700.tiles"}));
  EXPECT_EQ(console.str().rfind("Fixing up weds...\n", 0), 0u);
  EXPECT_EQ(cell_words(output("FW2600.WED"), 6), (std::vector<uint16_t>{0, 1, 1, 0}));
  EXPECT_EQ(cell_words(output("BADNUM.WED"), 6), (std::vector<uint16_t>{0, 5}));  // stopped at "x"

  // The walk converts FW2700's tileset; the second round applies its file.
  write_file_with_parents(override_path("FW2700.WED"), bg1_tileset("FW2700", 2, 1, {1, 1}));
  ctx.games.target.folders.clear();  // written behind the cached listing
  // Emptied so that the heading and the error checked below can come from the second round alone.
  console.str("");
  EXPECT_EQ(reapply_tileset_fixups(run, missing),
            (std::vector<std::string>{fixup_dir() + "/FW2601.tiles"}));
  EXPECT_EQ(cell_words(output("FW2700.WED"), 6), (std::vector<uint16_t>{1, 0}));
  EXPECT_EQ(console.str().rfind("Fixing up weds...\n", 0), 0u);
  EXPECT_NE(console.str().find("ERROR: error loading ["), std::string::npos);
}

TEST_F(TileFixupTest, AMissingFixupFolderStopsTheStep) {
  ConvertContext run = convert_context();
  EXPECT_EQ(failure_text([&] { apply_tileset_fixups(run, dir / "nowhere"); }),
            "cannot open directory " + dir / "nowhere");
}

}  // namespace
}  // namespace vexmoor
