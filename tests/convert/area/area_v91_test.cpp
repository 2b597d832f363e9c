// Areas for an IWD2 Target in IWD2's own format: the converted area against
// its BG2 form field by field, a hand-made AREAV9.1 area through the reader,
// and the damaged areas that the IWD2 form needs whole.

#include "convert/area/area_v91.h"

#include <gtest/gtest.h>

#include "common/byte_patcher.h"
#include "common/bytes.h"
#include "common/format.h"
#include "convert/area/area.h"
#include "convert/campaign_fixture.h"
#include "convert/reference_reader.h"
#include "support/failure_text.h"

namespace vexmoor {
namespace {

using testing::area_actor;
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

// A section in both forms, and the bytes of its entries the IWD2 form
// rewrites (compared on their own).
struct BothForms {
  const char* name;
  SectionFields bg2;
  SectionFields iwd2;
  size_t entry_size;
  std::vector<std::pair<size_t, size_t>> rewritten;  // offset, length
};

// Each section has its own offset and count fields in the two forms but one entry size for both:
// entries are moved, not reshaped. Projectile traps have no row because the IWD2 form drops them.
// The two tiled-object fields are file offsets, which change when the vertices move.
const std::vector<BothForms> kSections = {
    {"actors", fx::kAreaActors, fx::kIwd2AreaActors, 0x110, {{0x2F, 1}, {0x3E, 2}}},
    {"info points", fx::kAreaInfoPoints, fx::kIwd2AreaInfoPoints, 0xC4, {}},
    {"spawn points", fx::kAreaSpawnPoints, fx::kIwd2AreaSpawnPoints, 0xC8,
     {{0x7A, 2}, {0x90, 0x12}}},
    {"entrances", fx::kAreaEntrances, fx::kIwd2AreaEntrances, 0x68, {}},
    {"containers", fx::kAreaContainers, fx::kIwd2AreaContainers, 0xC0, {}},
    {"items", fx::kAreaItems, fx::kIwd2AreaItems, 0x14, {}},
    {"vertices", fx::kAreaVertices, fx::kIwd2AreaVertices, 4, {}},
    {"ambient sounds", fx::kAreaAmbientSounds, fx::kIwd2AreaAmbientSounds, 0xD4, {}},
    {"variables", fx::kAreaVariables, fx::kIwd2AreaVariables, 0x54, {}},
    {"doors", fx::kAreaDoors, fx::kIwd2AreaDoors, 0xC8, {}},
    {"animations", fx::kAreaAnimations, fx::kIwd2AreaAnimations, 0x4C, {}},
    {"tiled objects", fx::kAreaTiledObjects, fx::kIwd2AreaTiledObjects, 0x68,
     {{0x2C, 4}, {0x34, 4}}},
    {"song entry", fx::kAreaSongs, fx::kIwd2AreaSongs, 0x90, {}},
    {"rest entry", fx::kAreaRest, fx::kIwd2AreaRest, 0xE4, {}},
    {"automap notes", fx::kAreaNotes, fx::kIwd2AreaNotes, 0x34, {}},
};

// A count size of 0 marks a section without a count, such as songs and rest, which holds one
// entry. Other counts take two or four bytes; reading a short one as four would take in the two
// bytes after it.
size_t count_of(const Bytes& area, SectionFields fields) {
  if (fields.count_size == 0) return 1;
  return fields.count_size == 2 ? read_u16(area, fields.count_field)
                                : read_u32(area, fields.count_field);
}

// The entries of a section with the rewritten bytes blanked.
std::vector<Bytes> entries(const Bytes& area, SectionFields fields, const BothForms& section) {
  std::vector<Bytes> result;
  size_t offset = read_u32(area, fields.offset_field);
  for (size_t i = 0; i < count_of(area, fields); ++i) {
    Bytes entry = area.substr(offset + i * section.entry_size, section.entry_size);
    // Length for length, so the entry keeps its size and the offsets of the pairs that follow stay
    // right.
    for (auto [at, length] : section.rewritten) entry.replace(at, length, length, '\0');
    result.push_back(entry);
  }
  return result;
}

class AreaV91Test : public testing::CampaignTest {
 protected:
  void SetUp() override {
    source.add_string("strref 0 means no string");
    source.add_override("AR2600.WED", bg1_tileset("AR2600", 2, 2, {}));
    fake_other_converters();
    ctx.config.source_variant = GameVariant::BG2;
    ctx.config.target_variant = GameVariant::IWD2;
  }

  // The area converted in the form the setting gives.
  Bytes convert(Iwd2Formats formats, const std::string& target, const std::string& source_name) {
    // The setting must be changed before the context is built from it. Tests call load() first and
    // give each conversion its own target name, so that two results of one source can be held side
    // by side.
    ctx.config.convert.iwd2_formats = formats;
    ConvertContext run = convert_context();
    convert_area(run, target, source_name);
    return output(target + ".ARE");
  }

  // AR2600 with an entry in every section, the projectile traps among them,
  // and the BG2 fields the IWD2 form has no place for.
  Bytes bg2_area() {
    SectionedFile area = bg1_area("AR2600");
    // Flags 0x0F set bits 0 to 3, of which the IWD2 form keeps bit 0 alone, leaving 0x01. The 7 at
    // 0x9C is a value to look for at its new place.
    area.header().u32(0x14, 0x0F).resref(0x18, "AR0200").resref(0x94, "AR2600").u32(0x9C, 7);
    area.header().resref(0xD4, "RESTD").resref(0xDC, "RESTN");
    Record actor = area_actor("Guard", "GUARD");
    // The byte at 0x2F is 0 and the word at 0x3E is 5, while the IWD2 form must hold 7 and 0
    // there, so a field left as it was shows up. OVERRIDE fills all eight letters of a name.
    actor.u16(0x2C, 1).u8(0x2F, 0).u16(0x3E, 5).resref(0x50, "OVERRIDE").resref(0x70, "DEFAULT");
    area.table(fx::kAreaActors, {actor, area_actor("Other", "OTHER")});
    area.table(fx::kAreaInfoPoints, {Record(0xC4).resref(0x38, "AR0200").u32(0x88, 9)});
    // Puts values other than zero at 0x90, 0x94 and 0x98, inside the 0x12 bytes from 0x90 that the
    // IWD2 form must clear.
    area.table(fx::kAreaSpawnPoints,
               {area_spawn_point({"BEAR01"}).u16(0x7A, 5).u32(0x90, 60).u32(0x94, 3).u8(0x98, 50)});
    area.table(fx::kAreaContainers, {Record(0xC0).resref(0x78, "KEY1")});
    area.table(fx::kAreaItems, {Record(0x14).resref(0x00, "SWORD")});
    area.table(fx::kAreaDoors, {Record(0xC8).resref(0x78, "DKEY")});
    area.single(fx::kAreaSongs, area_songs(40, 50, 0));
    area.single(fx::kAreaRest, area_rest_entry({"WOLF"}).u16(0x9A, 2));
    // Two traps of 0x1C bytes are 56 bytes to be cut out, after which the offset of any section
    // behind them has to be lowered by as much.
    area.table(fx::kAreaProjectileTraps, {Record(0x1C).resref(0, "ARROW"), Record(0x1C)});
    area.table(fx::kAreaEntrances, {Record(0x68).text(0, 32, "North")});
    area.table(fx::kAreaVertices, {Record(4).u16(0, 10).u16(2, 20), Record(4).u16(0, 30)});
    area.table(fx::kAreaVariables, {Record(0x54).text(0, 32, "VISITED").u32(0x28, 1)});
    area.table(fx::kAreaTiledObjects, {Record(0x68).text(0, 32, "Bridge").u16(0x30, 2)});
    area.table(fx::kAreaNotes, {Record(0x34).u16(0, 12)});
    // Where the vertices lie is known only once the file is laid out, so the tiled object's two
    // offsets are written into the finished bytes.
    Bytes bytes = area.bytes();
    // The tiled object's search squares are the vertices, by file offset.
    size_t tiled = read_u32(bytes, 0xB8);
    write_u32(bytes, tiled + 0x2C, read_u32(bytes, 0x7C));
    // One vertex of four bytes further on, so that the two offsets differ and mixing them up would
    // be noticed.
    write_u32(bytes, tiled + 0x34, read_u32(bytes, 0x7C) + 4);
    return bytes;
  }
};

TEST_F(AreaV91Test, TheConvertedAreaHoldsItsBg2FieldsAtTheirIwd2Places) {
  source.add_override("AR2600.ARE", bg2_area());
  // The neighbour has to exist, as areas are converted for real here while creatures and items are
  // faked.
  source.add_override("AR0200.ARE", bg1_area("AR2600").bytes());
  load();
  // One source area goes through the converter twice, and the BG2 result is what the IWD2 one is
  // measured against. References are renamed alike in both, so what differs comes from the form.
  const Bytes bg2 = convert(Iwd2Formats::Bg2, "BG2FORM", "ar2600");
  const Bytes iwd2 = convert(Iwd2Formats::Native, "IWD2FORM", "ar2600");
  ASSERT_EQ(bg2.substr(0, 8), "AREAV1.0");
  ASSERT_EQ(iwd2.substr(0, 8), "AREAV9.1");

  // Header: the same up to 0x54 but for the BG2-only flags (bits 1-3).
  EXPECT_EQ(iwd2.substr(8, 0x0C), bg2.substr(8, 0x0C));
  EXPECT_EQ(read_u32(iwd2, 0x14), 0x01u);
  EXPECT_EQ(iwd2.substr(0x18, 0x54 - 0x18), bg2.substr(0x18, 0x54 - 0x18));
  // The inserted bytes: party levels for rest difficulty 2, then zeros.
  EXPECT_EQ(read_u8(iwd2, 0x54), 13);
  EXPECT_EQ(read_u8(iwd2, 0x55), 15);
  EXPECT_EQ(iwd2.substr(0x56, 0x0E), Bytes(0x0E, '\0'));
  // Fields that are not offsets, moved by 0x10: script, explored size,
  // tiled-object flag words.
  EXPECT_EQ(read_resref(iwd2, fx::kIwd2AreaScript), read_resref(bg2, 0x94));
  EXPECT_EQ(read_resref(iwd2, fx::kIwd2AreaScript), "_AR2600");
  // The 7 was set at 0x9C, and 0x9C + 0x10 = 0xAC. In the same way the word at 0x90 is found at
  // 0xA0.
  EXPECT_EQ(read_u32(iwd2, 0xAC), 7u);
  EXPECT_EQ(iwd2.substr(0xA0, 4), bg2.substr(0x90, 4));
  // Traps and rest movies are gone with the rest of BG2's tail.
  EXPECT_EQ(iwd2.substr(0xDC, 0x12C - 0xDC), Bytes(0x12C - 0xDC, '\0'));

  // Every section: the same entries, after the longer header, without the
  // traps (two of 0x1C bytes).
  for (const BothForms& section : kSections) {
    SCOPED_TRACE(section.name);
    EXPECT_EQ(count_of(iwd2, section.iwd2), count_of(bg2, section.bg2));
    EXPECT_EQ(entries(iwd2, section.iwd2, section), entries(bg2, section.bg2, section));
    // 0x12C is the BG2 header's 284 bytes (0x11C) plus the 0x10 inserted ones. A smaller offset
    // would put the section inside the header.
    EXPECT_GE(read_u32(iwd2, section.iwd2.offset_field), 0x12Cu);
  }
  // The header grows by 16 bytes and the traps take away 56, so the IWD2 file is 40 bytes shorter.
  // Padding or leftover trap bytes would break the sum.
  EXPECT_EQ(iwd2.size(), bg2.size() + 0x10 - 2 * 0x1C);

  // What the IWD2 form rewrites inside the entries.
  size_t actors = read_u32(iwd2, 0x64);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read_u8(iwd2, actors + 0x110 * i + 0x2F), 7) << "every difficulty";
    EXPECT_EQ(read_u16(iwd2, actors + 0x110 * i + 0x3E), 0);
  }
  EXPECT_EQ(read_u16(iwd2, actors + 0x2C), 1);
  // An eight-letter name has no room for one more, so the underscore takes the place of its first
  // letter.
  EXPECT_EQ(read_resref(iwd2, actors + 0x50), "_VERRIDE");
  size_t spawn = read_u32(iwd2, 0x70);
  EXPECT_EQ(read_u16(iwd2, spawn + 0x7A), 2);
  EXPECT_EQ(iwd2.substr(spawn + 0x90, 0x12), Bytes(0x12, '\0'));
  size_t tiled = read_u32(iwd2, 0xC8);
  // The offsets inside the entry must follow the vertices to their new place, which is why they
  // are compared with the IWD2 header's own field and not with the BG2 values.
  EXPECT_EQ(read_u32(iwd2, tiled + 0x2C), read_u32(iwd2, 0x8C));
  EXPECT_EQ(read_u32(iwd2, tiled + 0x34), read_u32(iwd2, 0x8C) + 4);

  // Compared as a whole, so it also shows that the BG2 conversion, which ran first, reported
  // nothing here.
  EXPECT_EQ(error_file("INFO"),
            "IWD2FORM.ARE: rest movies [RESTD] [RESTN] left out, IWD2 areas have none\n"
            "IWD2FORM.ARE: 2 projectile traps left out, IWD2 areas have none\n"
            "IWD2FORM.ARE: area flags 0xE (tutorial, dead magic, dream) cleared, IWD2 gives "
            "those bits other meanings\n");

  // The reader lists the same references in both forms.
  auto values = [](const std::string& listing) {
    // Cuts the offset column out of each line, since header fields lie elsewhere in the two forms:
    // the script's line has +0x94 in one and +0xA4 in the other, and both are left with section,
    // entry, type and name.
    std::vector<std::string> lines;
    // Skips the heading, which gives signature and size and so differs between the forms.
    size_t start = listing.find('\n') + 1;
    while (start < listing.size()) {
      // Every line, the last one too, has to end in a newline. Without it end would be npos, end +
      // 1 would wrap to 0 and the loop would start over.
      size_t end = listing.find('\n', start);
      std::string line = listing.substr(start, end - start);
      size_t offset = line.find("\t+0x");
      lines.push_back(line.substr(0, offset) + line.substr(line.find('\t', offset + 1)));
      start = end + 1;
    }
    return lines;
  };
  EXPECT_EQ(values(describe_references(iwd2, "X.ARE", "ARE", nullptr)),
            values(describe_references(bg2, "X.ARE", "ARE", nullptr)));
}

TEST_F(AreaV91Test, PartyLevelsFollowTheRestDifficulty) {
  struct Case {
    uint16_t difficulty;
    uint8_t level2, level3;
  };
  // Difficulties 0 and 1 share the lowest levels, and from 3 on the highest pair holds, so 40
  // gives the same 16 and 19 as 3.
  for (Case c : {Case{0, 11, 13}, Case{1, 11, 13}, Case{2, 13, 15}, Case{3, 16, 19},
                 Case{40, 16, 19}}) {
    // Once is enough for all rounds; the first case is the only one with difficulty 0.
    if (c.difficulty == 0) load();
    SectionedFile area = bg1_area("AR2600");
    area.single(fx::kAreaRest, area_rest_entry({}).u16(0x9A, c.difficulty));
    // Calls the step from BG2 to IWD2 form directly on an area that was never converted, as only
    // the rest entry matters here.
    Bytes iwd2 = write_area_v91(ctx.common.out, "X.ARE", "X", area.bytes());
    EXPECT_EQ(read_u8(iwd2, 0x54), c.level2) << c.difficulty;
    EXPECT_EQ(read_u8(iwd2, 0x55), c.level3) << c.difficulty;
    EXPECT_EQ(read_u16(iwd2, 0x56), 0);
  }
}

TEST_F(AreaV91Test, AHandMadeIwd2AreaReadsWithEachReferenceAtItsPlace) {
  // Built from the IWD2 layout without the converter, so the reader is tested on its own and not
  // against output that might share its mistakes.
  SectionedFile area = fx::iwd2_area("AR2600");
  area.header().resref(0x18, "AR0200").resref(fx::kIwd2AreaScript, "ARSCRIPT");
  area.table(fx::kIwd2AreaActors, {area_actor("Guard", "GUARD").resref(0x48, "GDLG")});
  area.table(fx::kIwd2AreaInfoPoints, {Record(0xC4).resref(0x38, "AR0300").i32(0x64, 5)});
  area.table(fx::kIwd2AreaSpawnPoints, {area_spawn_point({"RDBEAR"})});
  area.table(fx::kIwd2AreaContainers, {Record(0xC0).resref(0x78, "KEY1")});
  area.table(fx::kIwd2AreaItems, {Record(0x14).resref(0, "SWORD")});
  area.table(fx::kIwd2AreaAmbientSounds, {Record(0xD4).resref(0x30, "WIND")});
  area.table(fx::kIwd2AreaDoors, {Record(0xC8).resref(0xB8, "DDLG")});
  area.table(fx::kIwd2AreaAnimations, {Record(0x4C).resref(0x28, "FLAME")});
  area.single(fx::kIwd2AreaSongs, area_songs(1, 2, 0).resref(0x28, "SNG1"));
  area.single(fx::kIwd2AreaRest, area_rest_entry({"WOLF"}));
  area.table(fx::kIwd2AreaNotes, {Record(0x34).i32(0x04, 8)});
  std::string listing = describe_references(area.bytes(), "HAND.ARE", "ARE", nullptr);
  // Each line holds section, entry number, offset, type and value, with a dash for the number
  // where there is no table. Offsets count from the start of the entry, or of the file for the
  // header, so the script stands at 0x94 + 0x10 = 0xA4.
  for (const char* line : {"header\t-\t+0x08\tWED\tAR2600", "header\t-\t+0x18\tARE\tAR0200",
                           "header\t-\t+0xA4\tBCS\tARSCRIPT", "actors\t0\t+0x48\tDLG\tGDLG",
                           "actors\t0\t+0x80\tCRE\tGUARD", "info points\t0\t+0x38\tARE\tAR0300",
                           "spawn points\t0\t+0x24\tCRE\tRDBEAR", "containers\t0\t+0x78\tITM\tKEY1",
                           "items\t0\t+0x00\tITM\tSWORD", "ambient sounds\t0\t+0x30\tWAV\tWIND",
                           "doors\t0\t+0xB8\tDLG\tDDLG", "animations\t0\t+0x28\tBAM\tFLAME",
                           "song entry\t-\t+0x28\tWAV\tSNG1",
                           "rest-interruption entry\t-\t+0x48\tCRE\tWOLF",
                           "automap notes\t0\t+0x04\tstrref\t8"})
    EXPECT_NE(listing.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << listing;
  EXPECT_EQ(listing.substr(0, listing.find('\n')), "HAND.ARE: AREAV9.1, " +
                                                       std::to_string(area.bytes().size()) +
                                                       " bytes");

  // A damaged one fails naming the section at its IWD2 place.
  Bytes damaged = area.bytes();
  // The actors now start exactly where the file ends, so the start itself is the first position
  // out of range and the one entry of 0x110 = 272 bytes has no room.
  write_u32(damaged, 0x64, static_cast<uint32_t>(damaged.size()));
  EXPECT_EQ(failure_text([&] { check_references(damaged, "HAND.ARE", "ARE"); }),
            "HAND.ARE: section actors (1 entries of 272 bytes at 0x" +
                format("%X", static_cast<unsigned>(damaged.size())) +
                ") does not fit the file (" + std::to_string(damaged.size()) + " bytes)");
}

TEST_F(AreaV91Test, SectionsTheIwd2FormMovesMustFitBeforeAnythingIsConverted) {
  struct Case {
    SectionFields fields;
    const char* name;
  };
  load();
  for (Case c : {Case{fx::kAreaTiledObjects, "tiled objects"},
                 Case{fx::kAreaProjectileTraps, "projectile traps"}}) {
    // Past the end of the file, and over the header (the traps would be cut
    // out of it).
    for (bool in_header : {false, true}) {
      SectionedFile area = bg1_area("AR2600");
      // One record is enough for both sections: only the count of 1 is used once the offset has
      // been overwritten.
      area.table(c.fields, {Record(0x68)});
      Bytes bytes = area.bytes();
      // Eight bytes before the end leave too little for a trap (0x1C) or a tiled object (0x68).
      // Offset 0 is the other way round: the entry fits the file, so only a comparison with the
      // header's length finds it.
      write_u32(bytes, c.fields.offset_field,
                in_header ? 0 : static_cast<uint32_t>(bytes.size() - 8));
      write_file(dir / "bg1/override/DAMAGED.ARE", bytes);
      ctx.games.source.folders.clear();
      std::string failure =
          failure_text([&] { convert(Iwd2Formats::Native, "FW9999", "damaged"); });
      EXPECT_EQ(failure.rfind(std::string("DAMAGED.ARE: section ") + c.name + " (", 0), 0u)
          << failure;
      if (in_header) {
        EXPECT_NE(failure.find("lies in the header"), std::string::npos) << failure;
      }
    }
  }
  // A header shorter than BG2's whole header, which the BG2 form passes on.
  Bytes short_header = bg1_area("AR2600").bytes().substr(0, 0xD0);
  // After the cut to 0xD0 = 208 bytes, sections would lie past the new end and could be reported
  // first. With these offsets at 0 the header, which needs 284 bytes, is what fails.
  for (size_t field : {0x54, 0x5C, 0x60, 0x70, 0x78, 0x84, 0xA8, 0xB0, 0xBC, 0xC0, 0xC4})
    write_u32(short_header, field, 0);
  write_file(dir / "bg1/override/SHORT.ARE", short_header);
  ctx.games.source.folders.clear();
  EXPECT_EQ(failure_text([&] { convert(Iwd2Formats::Native, "FW9998", "short"); }),
            "SHORT.ARE: section header (1 entries of 284 bytes at 0x0) does not fit the file "
            "(208 bytes)");
  // The record of calls runs through all the rounds above, so one look at the end covers every one
  // of them.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(written("FW9999.ARE"));
  EXPECT_FALSE(written("FW9998.ARE"));
}

}  // namespace
}  // namespace vexmoor
