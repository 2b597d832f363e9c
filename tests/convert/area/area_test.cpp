// The area converter: every reference field of every section, the songs,
// the spawn-point names, the images linked with the tileset, the actor
// report, AR0608, and damaged areas.

#include "convert/area/area.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "convert/campaign_fixture.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::area_actor;
using testing::area_ambient_sound;
using testing::area_rest_entry;
using testing::area_songs;
using testing::area_spawn_point;
using testing::bg1_area;
using testing::bg1_tileset;
using testing::failure_text;
using testing::Record;
using testing::SectionedFile;
using testing::SectionFields;
namespace fx = testing;

// Where a field of a table entry lies in the written area.
struct FieldAt {
  SectionFields section;
  // Counts only for an index above 0, so the song and rest sections, which hold a single entry,
  // are given 0 here.
  size_t entry_size;
  size_t offset;
};

// The start of the section is read from the area's own header, so the result holds wherever the
// section was placed. For actor 1 and field 0x48 it is the table's start + 272 + 0x48.
size_t field_position(const Bytes& area, const FieldAt& at, size_t index = 0) {
  return read_u32(area, at.section.offset_field) + index * at.entry_size + at.offset;
}

std::string name_at(const Bytes& area, const FieldAt& at, size_t index = 0) {
  return read_resref(area, field_position(area, at, index));
}

// Tests add their files to the source game first, then call load(), then convert. The tileset
// AR2600.WED is there for all of them because each area they build names it, whatever the area
// itself is called.
class AreaTest : public testing::CampaignTest {
 protected:
  void SetUp() override {
    // Uses up strref 0, so that no string a test adds later gets the number that means "none".
    source.add_string("strref 0 means no string");
    source.add_override("AR2600.WED", bg1_tileset("AR2600", 2, 2, {}));
  }

  // AR2600 with one entry in every section.
  SectionedFile full_area() {
    int32_t info = source.add_string("A sign");
    int32_t door_a = source.add_string("Locked");
    int32_t door_b = source.add_string("Trapped");
    int32_t note = source.add_string("Here be wolves");
    SectionedFile area = bg1_area("AR2600");
    // Both names begin with AR, but 0x18 refers to an area and 0x94 to the area's script. The
    // first must come out with FW and the second with an underscore, so the kind of reference
    // decides and not the look of the name.
    area.header().resref(0x18, "AR0200").resref(0x94, "AR2600");
    Record actor = area_actor("Guard", "GUARD");
    actor.resref(0x48, "GDLG");
    // Six names of eight bytes each: S1 lies at 0x50 and S6 at 0x50 + 40 = 0x78, right before the
    // creature's name at 0x80.
    for (int k = 0; k < 6; ++k) actor.resref(0x50 + 8 * k, "S" + std::to_string(k + 1));
    area.table(fx::kAreaActors, {actor});
    area.table(fx::kAreaInfoPoints, {Record(196).resref(0x38, "AR0200").i32(0x64, info)
                                         .resref(0x7C, "TRAP").resref(0xBC, "IDLG")});
    // The empty slot stands between two names, so a converter that stopped at the first empty one
    // would leave X as it was.
    area.table(fx::kAreaSpawnPoints, {area_spawn_point({"BEAR01", "", "X"})});
    area.table(fx::kAreaContainers, {Record(192).resref(0x48, "CSCR").resref(0x78, "KEY1")});
    area.table(fx::kAreaItems, {Record(20).resref(0x00, "SWORD")});
    // Ten names of eight bytes each from 0x30, the last at 0x30 + 72 = 0x78. The test checks the
    // first and the last of them.
    area.table(fx::kAreaAmbientSounds,
               {area_ambient_sound(2, {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"})});
    area.table(fx::kAreaDoors, {Record(200).resref(0x58, "DOPEN").resref(0x60, "DCLOSE")
                                    .resref(0x78, "DKEY").resref(0x80, "DSCR").i32(0x98, door_a)
                                    .i32(0xB4, door_b).resref(0xB8, "DDLG")});
    area.table(fx::kAreaAnimations, {Record(76).resref(0x28, "FLAME")});
    area.single(fx::kAreaSongs, area_songs(40, 50, 0).resref(0x28, "SNG1").resref(0x30, "SNG2")
                                    .resref(0x3C, "SNG3").resref(0x44, "SNG4"));
    area.single(fx::kAreaRest, area_rest_entry({"WOLF", "ORC"}));
    area.table(fx::kAreaNotes, {Record(52).i32(0x04, note)});
    return area;
  }

  // The two areas refer to each other. Following references from AR2600 leads to AR0200 and back
  // again, which ends only if the new name of AR2600 is already known while its own conversion is
  // still under way.
  void add_neighbour_ar0200() {
    SectionedFile neighbour = bg1_area("AR2600");
    neighbour.header().resref(0x18, "AR2600");  // and back
    source.add_override("AR0200.ARE", neighbour.bytes());
  }

};

TEST_F(AreaTest, EveryReferenceFieldOfEverySectionIsConverted) {
  // The faked converters note each request in calls as type, source name and new name, so the
  // creatures, items and scripts named in the area need not exist. Areas and tilesets are still
  // converted for real.
  fake_other_converters();
  source.add_override("AR2600.ARE", full_area().bytes());
  add_neighbour_ar0200();
  // Takes strref 0 in the Target, which is why the first string the area brings along is expected
  // as 1.
  target.add_string("The Target's own");
  load();

  EXPECT_EQ(ctx.convert_resource("AR2600", "ARE"), "FW2600");
  Bytes area = output("FW2600.ARE");
  EXPECT_EQ(area.substr(0, 8), "AREAV1.0");
  EXPECT_EQ(read_resref(area, 0x08), "FW2600");
  EXPECT_EQ(read_resref(area, 0x18), "FW0200");
  EXPECT_EQ(read_resref(area, 0x24), "");
  EXPECT_EQ(read_resref(area, 0x94), "_AR2600");

  struct Case {
    FieldAt at;
    std::string expected;
  };
  // Most names only gain the underscore. In the spawn point, BEAR01 first has its two leading
  // letters replaced by RD and so ends as _RDAR01, while the one-letter X keeps its name, as do
  // the creatures of the rest entry: WOLF becomes _WOLF.
  const std::vector<Case> names = {
      {{fx::kAreaActors, 272, 0x48}, "_GDLG"},   {{fx::kAreaActors, 272, 0x50}, "_S1"},
      {{fx::kAreaActors, 272, 0x78}, "_S6"},     {{fx::kAreaActors, 272, 0x80}, "_GUARD"},
      {{fx::kAreaInfoPoints, 196, 0x38}, "FW0200"}, {{fx::kAreaInfoPoints, 196, 0x7C}, "_TRAP"},
      {{fx::kAreaInfoPoints, 196, 0xBC}, "_IDLG"},  {{fx::kAreaSpawnPoints, 200, 0x24}, "_RDAR01"},
      {{fx::kAreaSpawnPoints, 200, 0x2C}, ""},      {{fx::kAreaSpawnPoints, 200, 0x34}, "_X"},
      {{fx::kAreaContainers, 192, 0x48}, "_CSCR"},  {{fx::kAreaContainers, 192, 0x78}, "_KEY1"},
      {{fx::kAreaItems, 20, 0x00}, "_SWORD"},       {{fx::kAreaAmbientSounds, 212, 0x30}, "_A0"},
      {{fx::kAreaAmbientSounds, 212, 0x78}, "_A9"}, {{fx::kAreaDoors, 200, 0x58}, "_DOPEN"},
      {{fx::kAreaDoors, 200, 0x60}, "_DCLOSE"},     {{fx::kAreaDoors, 200, 0x78}, "_DKEY"},
      {{fx::kAreaDoors, 200, 0x80}, "_DSCR"},       {{fx::kAreaDoors, 200, 0xB8}, "_DDLG"},
      {{fx::kAreaAnimations, 76, 0x28}, "_FLAME"},  {{fx::kAreaSongs, 0, 0x28}, "_SNG1"},
      {{fx::kAreaSongs, 0, 0x44}, "_SNG4"},         {{fx::kAreaRest, 0, 0x48}, "_WOLF"},
      {{fx::kAreaRest, 0, 0x50}, "_ORC"},           {{fx::kAreaRest, 0, 0x58}, ""},
  };
  for (const Case& c : names)
    EXPECT_EQ(name_at(area, c.at), c.expected)
        << "section at 0x" << std::hex << c.at.section.offset_field << " field 0x" << c.at.offset;

  // New Target strings in the order the fields were met, after the Target's one string.
  const std::vector<std::pair<FieldAt, int32_t>> strrefs = {
      {{fx::kAreaInfoPoints, 196, 0x64}, 1},
      {{fx::kAreaDoors, 200, 0x98}, 2},
      {{fx::kAreaDoors, 200, 0xB4}, 3},
      {{fx::kAreaNotes, 52, 0x04}, 4},
  };
  // The numbers depend on the order in which the converter walks the sections: info points, then
  // the two door strings, then notes. Visiting them in another order would still give a valid area
  // but fail here.
  for (const auto& [at, strref] : strrefs)
    EXPECT_EQ(read_i32(area, field_position(area, at)), strref) << std::hex << at.offset;

  // The spawn creature is the RD one; the empty slot asked for nothing.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CRE RDAR01>_RDAR01"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "CRE BEAR01>_BEAR01"), calls.end());
  // The neighbour was converted once, its reference back answered from the memo.
  EXPECT_TRUE(written("FW0200.ARE"));
  EXPECT_EQ(read_resref(output("FW0200.ARE"), 0x18), "FW2600");
  // Three requests but two conversions: AR2600 from the test, AR0200 from AR2600, and AR2600 once
  // more from its neighbour.
  EXPECT_EQ(ctx.conversion_counts["ARE"], 2);
}

TEST_F(AreaTest, TheFirstSongFrom33OnMovesUpOne) {
  struct Case {
    std::array<int32_t, 3> before, after;
  };
  // Only the first number of 33 or more goes up by one: in {10, 50, 60} the 50 becomes 51 and the
  // 60 stays. 32 lies just below the limit and 33 on it. The -1 must be compared as a signed
  // number, or it would count as the first large one.
  const std::vector<Case> cases = {
      {{40, 50, 0}, {41, 50, 0}}, {{10, 50, 60}, {10, 51, 60}}, {{32, 32, 33}, {32, 32, 34}},
      {{33, 0, 0}, {34, 0, 0}},   {{-1, 5, 0}, {-1, 5, 0}},      {{0, 0, 0}, {0, 0, 0}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SectionedFile area = bg1_area("AR2600");
    const auto& b = cases[i].before;
    area.single(fx::kAreaSongs, area_songs(b[0], b[1], b[2]));
    // One area for each case, AR1000 to AR1005, all in place before the single load().
    source.add_override("AR" + std::to_string(1000 + i) + ".ARE", area.bytes());
  }
  load();
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string name = std::to_string(1000 + i);
    ctx.convert_resource("AR" + name, "ARE");
    Bytes area = output("FW" + name + ".ARE");
    size_t songs = read_u32(area, 0xBC);
    // The three songs are the words at 0, 4 and 0x0C of the entry. The word at 8 lies between them
    // and is not one of the three.
    std::array<int32_t, 3> after = {read_i32(area, songs), read_i32(area, songs + 4),
                                    read_i32(area, songs + 0x0C)};
    EXPECT_EQ(after, cases[i].after) << "case " << i;
  }
}

TEST_F(AreaTest, FailedReferencesGetPlaceholdersAndEmptySlotsStayEmpty) {
  // The creatures and items do not exist: each of them fails.
  SectionedFile area = bg1_area("AR2600");
  area.table(fx::kAreaSpawnPoints, {area_spawn_point({"BEAR01", "", "WOLF"})});
  area.single(fx::kAreaRest, area_rest_entry({"", "ORC"}));
  area.table(fx::kAreaItems, {Record(20).resref(0, "SWORD")});
  source.add_override("AR2600.ARE", area.bytes());
  load();
  // A reference that fails does not fail the area: the area is still written, with a placeholder
  // where the new name would have gone.
  ctx.convert_resource("AR2600", "ARE");
  Bytes out = output("FW2600.ARE");
  // Header field 0x60 holds the start of the spawn points, and the creature names begin 0x24 into
  // an entry, eight bytes apart.
  size_t spawn = read_u32(out, 0x60) + 0x24;
  EXPECT_EQ(read_resref(out, spawn), "10KEG");
  EXPECT_EQ(read_resref(out, spawn + 8), "");
  EXPECT_EQ(read_resref(out, spawn + 16), "10KEG");
  size_t rest = read_u32(out, 0xC0) + 0x48;
  EXPECT_EQ(read_resref(out, rest), "");
  EXPECT_EQ(read_resref(out, rest + 8), "10KEG");
  // The placeholder depends on the type: an item becomes "None", a creature 10KEG.
  EXPECT_EQ(read_resref(out, read_u32(out, 0x78)), "None");
  // The message gives the name that was looked up, RDAR01, and not the BEAR01 the area holds.
  EXPECT_NE(error_file("CONVERT").find("  RDAR01.CRE : resource [RDAR01.CRE] not found\n"),
            std::string::npos);
}

TEST_F(AreaTest, ImagesAreLinkedUnderTheAreaNameAndEveryActorIsReported) {
  SectionedFile area = bg1_area("AR2600");
  // The second actor has no name, so the report must print empty brackets for it and not skip it.
  area.table(fx::kAreaActors, {area_actor("Town guard", "GUARD"), area_actor("", "BEGGAR")});
  // The area is AR2601 but its tileset is AR2600. With two different names, each output shows
  // which of them it follows.
  source.add_override("AR2601.ARE", area.bytes());
  load();
  EXPECT_EQ(ctx.convert_resource("AR2601", "ARE"), "FW2601");
  EXPECT_NE(console.str().find("ARE: Making FW2601HT.BMP, etc.\n"), std::string::npos);
  // The area's images come from the Source tileset's, under the area's name.
  std::vector<LinkRequest> images;
  // Leaves out just the link for the TIS of AR2600 itself. The TIS of AR2600N has another source
  // name and stays in.
  for (const LinkRequest& link : ctx.rules.link_queue.requests())
    if (link.type != "TIS" || link.source_name != "AR2600") images.push_back(link);
  // Comparing whole vectors also fixes the order in which the links are queued.
  EXPECT_EQ(images, (std::vector<LinkRequest>{{"FW2601HT", "AR2600HT", "BMP"},
                                              {"FW2601LM", "AR2600LM", "BMP"},
                                              {"FW2601SR", "AR2600SR", "BMP"},
                                              {"FW2601LN", "AR2600LN", "BMP"},
                                              {"FW2601", "AR2600", "MOS"},
                                              {"FW2601N", "AR2600N", "MOS"},
                                              {"FW2601N", "AR2600N", "TIS"}}));
  // The tileset keeps the name of its own area.
  EXPECT_EQ(read_resref(output("FW2601.ARE"), 0x08), "FW2600");
  EXPECT_TRUE(written("FW2600.WED"));
  // The whole report is compared, order included. AR2600 gets its line through the tileset, as
  // this test has no AR2600.ARE.
  EXPECT_EQ(error_file("ARE"),
            "Source AR2601 becomes FW2601\n"
            "Source AR2600 becomes FW2600\n"
            "FW2601.ARE has actor [Town guard] [GUARD]\n"
            "FW2601.ARE has actor [] [BEGGAR]\n");
}

TEST_F(AreaTest, Ar0608IsFollowedButNotWritten) {
  fake_other_converters();
  SectionedFile area = bg1_area("AR2600");
  area.table(fx::kAreaActors, {area_actor("Thief", "THIEF")});
  // File and request are in lower case, yet the area must still be recognised and get its
  // upper-case name FW0608.
  source.add_override("ar0608.are", area.bytes());
  load();
  // The new name is returned although no area file follows. The creature is asked for and the
  // tileset written just as for other areas.
  EXPECT_EQ(ctx.convert_resource("ar0608", "ARE"), "FW0608");
  EXPECT_FALSE(written("FW0608.ARE"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CRE THIEF>_THIEF"), calls.end());
  EXPECT_TRUE(written("FW2600.WED"));
}

TEST_F(AreaTest, DamagedAreasFailNamingTheSectionBeforeAnythingIsConverted) {
  // The names are those the failure message uses for each section, so renaming one in the
  // converter means changing it here too.
  const std::vector<std::pair<SectionFields, std::string>> sections = {
      {fx::kAreaActors, "actors"},
      {fx::kAreaInfoPoints, "info points"},
      {fx::kAreaSpawnPoints, "spawn points"},
      {fx::kAreaContainers, "containers"},
      {fx::kAreaItems, "items"},
      {fx::kAreaAmbientSounds, "ambient sounds"},
      {fx::kAreaDoors, "doors"},
      {fx::kAreaAnimations, "animations"},
      {fx::kAreaSongs, "song entry"},
      {fx::kAreaRest, "rest-interruption entry"},
      {fx::kAreaNotes, "automap notes"},
  };
  load();
  // The same in IWD2's form, which is written from the converted BG2 form.
  ctx.config.target_variant = GameVariant::IWD2;
  for (Iwd2Formats formats : {Iwd2Formats::Bg2, Iwd2Formats::Native}) {
    ctx.config.convert.iwd2_formats = formats;
    // Built anew for each form, once the setting it is to use is in place.
    ConvertContext run = convert_context();
    for (const auto& [fields, name] : sections) {
      SectionedFile area = bg1_area("AR2600");
      // Two entries of a table (or the single entry) placed past the end.
      if (fields.count_size != 0) area.table(fields, {Record(20), Record(20)});
      Bytes bytes = area.bytes();
      // The section now starts inside the file with ten bytes left, too few for even one entry.
      // Checking only the start would let it pass; the end, start + count * entry size, has to be
      // checked. The 20-byte records merely supply a count of 2.
      BytePatcher(bytes, "fixture").set_u32(fields.offset_field, bytes.size() - 10);
      // DAMAGED.ARE is written after load() and again in each round, so what is known of the
      // source folders is dropped.
      ctx.games.source.folders.clear();
      write_file(dir / "bg1/override/DAMAGED.ARE", bytes);
      std::string failure = failure_text([&] { convert_area(run, "FW9999", "damaged"); });
      // rfind with position 0 tests whether the message starts with the text. The source name was
      // given in lower case and is reported in upper case.
      EXPECT_EQ(failure.rfind("DAMAGED.ARE: section " + name + " (", 0), 0u) << failure;
      EXPECT_NE(failure.find("does not fit the file (" + std::to_string(bytes.size()) + " bytes)"),
                std::string::npos)
          << failure;
    }
    EXPECT_TRUE(calls.empty());
    // If a bad section were found only halfway through, links for an area that is never written
    // would stay in the queue.
    EXPECT_TRUE(ctx.rules.link_queue.requests().empty());
    EXPECT_FALSE(written("FW9999.ARE"));

    // With 8 + 512 bytes there is room for a whole header, so it is the version in the signature
    // that is refused and not the length.
    write_file(dir / "bg1/override/DAMAGED.ARE", "AREAV1.1" + Bytes(0x200, '\0'));
    ctx.games.source.folders.clear();
    EXPECT_EQ(failure_text([&] { convert_area(run, "FW9999", "damaged"); }),
              "not a valid ARE 1.0 file (wrong sig)");
  }
}

TEST_F(AreaTest, AnAreaCutAtAnyLengthFailsCleanly) {
  SectionedFile area = bg1_area("AR2600");
  area.table(fx::kAreaActors, {area_actor("Guard", "GUARD")});
  area.table(fx::kAreaNotes, {Record(52)});
  Bytes whole = area.bytes();
  load();
  ctx.config.target_variant = GameVariant::IWD2;
  for (Iwd2Formats formats : {Iwd2Formats::Bg2, Iwd2Formats::Native}) {
    ctx.config.convert.iwd2_formats = formats;
    ConvertContext run = convert_context();
    // Each length from one byte to one short of the whole is tried. Even the longest cut must
    // fail, since it takes the last byte from a section.
    for (size_t length = 1; length < whole.size(); ++length) {
      // A new file each time: rewriting one in place makes the file system
      // flush it every round.
      remove_file(dir / "bg1/override/CUT.ARE");
      write_file(dir / "bg1/override/CUT.ARE", whole.substr(0, length));
      ctx.games.source.folders.clear();
      std::string failure = failure_text([&] { convert_area(run, "FW9998", "cut"); });
      // The message about the signature names no file, so it is accepted beside those that start
      // with CUT.ARE.
      EXPECT_TRUE(failure.rfind("CUT.ARE: ", 0) == 0 ||
                  failure == "not a valid ARE 1.0 file (wrong sig)")
          << length << ": " << failure;
    }
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("FW9998.ARE"));
}

}  // namespace
}  // namespace vexmoor
