#include "support/sample_installation.h"

#include <filesystem>

#include "common/bytes.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
#include "support/fixture_bytes.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

// A resource of `size` bytes that starts with its format's signature.
Bytes resource(const std::string& signature, size_t size, uint32_t seed) {
  Bytes bytes = signature + pattern_bytes(size, seed);
  return bytes;
}

constexpr const char* kSpellIds =
    "IDS V1.0\n"
    "1101 CLERIC_BLESS\n"
    "1102 CLERIC_CURE_LIGHT_WOUNDS\n"
    "2104 WIZARD_MAGIC_MISSILE\n"
    "2304 WIZARD_FIREBALL\n";

void write_source(const std::string& dir) {
  FixtureGame g;
  // A full installation has the last area archive; the start-up checks for it.
  // Its area is a small real one, so that the demo can convert it.
  SectionedFile area = bg1_area("AR2700");
  area.table(kAreaActors, {area_actor("Imoen", "IMOEN")});
  g.add_biff_file("data\\AREA2700.bif", "AR2700", "ARE", area.bytes());
  g.add_biff_file("data\\AREA2700.bif", "AR2700", "WED", bg1_tileset("AR2700", 2, 2, {0, 1}));
  g.add_biff_file("data\\Default.bif", "SPELL", "IDS", kSpellIds);
  g.add_biff_file("data\\Default.bif", "GUICHP0B", "MOS", resource("MOS V1  ", 256, 2));
  g.add_biff_file("data\\Default.bif", "MBASG1", "BAM", resource("BAM V1  ", 512, 3));
  g.add_biff_file("data\\Default.bif", "MBASG2", "BAM", resource("BAM V1  ", 512, 4));
  // The rest of the animations and the tables the BG1-to-BG2 steps read.
  for (const char* bam : {"MBASG1E", "MBASG2E", "MTASG1", "MTASG1E", "MTASG2", "MTASG2E"})
    g.add_biff_file("data\\Default.bif", bam, "BAM", resource("BAM V1  ", 64, 9));
  g.add_biff_file("data\\Default.bif", "WTLAVA2", "TIS", resource("TIS V1  ", 64, 10));
  for (const char* table : {"PDIALOG", "INTERDIA", "NPCLEVEL", "RNDTREAS", "RNDSCROL",
                            "RNDMAGIC", "RNDEQUIP"})
    g.add_biff_file("data\\Default.bif", table, "2DA", "2DA V1.0\n*\n A B\n");
  g.add_biff_file("data\\Sound.bif", "IMOEN01", "WAV", resource("RIFF", 1024, 5));
  g.add_biff_file("data\\Sound.bif", "KHALI01", "WAV", resource("RIFF", 1024, 6));
  g.compress_biff("data\\Sound.bif", 512);
  g.add_string("<NO TEXT>");
  g.add_string("Hey! I'm Imoen.", "IMOEN01");
  g.add_string("Khalid, at your service.", "KHALI01");
  // Real tables hold strrefs above 10000, which the table step translates.
  for (int i = 3; i < 10003; ++i) g.add_string("Sword Coast string " + std::to_string(i));
  g.add_string("Khalid's farewell.", "KHALI01");  // 10003
  g.add_string("Farewell, friend.");              // 10004
  g.add_biff_file("data\\Default.bif", "CHARSTR", "2DA",
                  "2DA V1.0\n0\n   NAME LABEL\nKHALID 10003 7\nIMOEN 10004 10004\n");
  g.add_file("baldur.ini", "[Alias]\r\nCD1:=C:\\BG1\\CD1\\\r\nHD0:=C:\\BG1\\\r\n");
  g.add_override("IMOEN.CRE", BgCreature()
                                  .set_u32(0x08, 1).set_u32(0x0C, 1).set_u32(0x14, 75)
                                  .set_text(0x34, "IMOENS").set_text(0x3C, "IMOENL")
                                  .set_u32(0xA4 + 4 * 9, 1).set_text(0x248, "IMOEN")
                                  .set_text(0x280, "IMOEN_DEAD").set_text(0x2CC, "IMOEN")
                                  .bytes());
  g.write(dir);
}

void write_target(const std::string& dir, const std::string& source_dir) {
  FixtureGame g;
  g.add_biff_file("data\\Default.bif", "SPELL", "IDS", kSpellIds);
  g.add_biff_file("data\\Default.bif", "CURSORS", "BAM", resource("BAM V1  ", 128, 8));
  g.add_biff_file("data\\Default.bif", "XPBONUS", "2DA",
                  "2DA V1.0\n0\n 1 2\nLEVEL 2500 999\n");
  g.add_biff_file("data\\Default.bif", "BALDUR", "GAM", resource("GAMEV2.0", 64, 11));
  for (int i = 0; i < 40; ++i) g.add_string(i == 0 ? "<NO TEXT>" : "BG2 string " + std::to_string(i));
  g.add_file("baldur.ini", "[Program Options]\r\n3D Acceleration=1\r\n[Alias]\r\nCD1:=C:\\BG2\\CD1\\\r\n");
  // The patch-level check recognises the patched executable by its size.
  g.add_file("BGMain.exe", Bytes(7843886, '\0'));
  g.add_file("override/.keep", "");
  g.write(dir);

  write_file_with_parents(dir + "/vexmoor/configuration",
                          "// Sample configuration, written by make_sample.\n"
                          "~source.variant~ [ ~BG1~ ]\n"
                          "~target.variant~ [ ~BG2~ ]\n"
                          "~error.files.in~ [ ~vexmoor/errors~ ]\n"
                          "~source~ [ ~" + source_dir + "~ ]\n"
                          "~target~ [ ~" + dir + "~ ]\n"
                          "~convert.2da.strref~ [ ~CHARSTR~ ]\n"
                          "~parse.rules.in~ [ ~vexmoor/rules~ ]\n"
                          "~set.strref~ ~1~ ~Converted with Vexmoor~\n"
                          "~backup.files.in~ [ ~vexmoor/backup~ ]\n");
  write_file_with_parents(dir + "/vexmoor/rules/animations.rules",
                          "// Source animations that keep their names.\n"
                          "~MBASG1.convert_animation~ [ ~MBASG1.BAM~ ]\n");
  write_file_with_parents(dir + "/vexmoor/rules/sounds.rules",
                          "~IMOEN01.WAV~ [ ~IMOEN01~ ]\n"
                          "/* Khalid keeps his own sound under a Target name. */\n");
  write_file_with_parents(dir + "/vexmoor/tra/english/vexmoor.tra",
                          "@2 = ~Welcome to the Sword Coast.~\n");
  write_file_with_parents(dir + "/vexmoor/cres/khalid.cre", resource("CRE V1.0", 0x2D4, 9));
  write_file_with_parents(dir + "/vexmoor/kits/Khalid/kensai_khalid.cre",
                          resource("CRE V1.0", 0x2D4, 10));
  write_file_with_parents(dir + "/vexmoor/backup/.keep", "");
  write_file_with_parents(dir + "/vexmoor/copyback/.keep", "");
  write_file_with_parents(dir + "/vexmoor/weds/.keep", "");  // no tile fix-ups in this sample
}


}  // namespace

SampleInstallation write_sample_installation(const std::string& out) {
  std::filesystem::path root = std::filesystem::absolute(out);
  SampleInstallation sample{(root / "bg1").string(), (root / "bg2").string()};
  write_source(sample.source);
  write_target(sample.target, sample.source);
  return sample;
}

}  // namespace vexmoor::testing
