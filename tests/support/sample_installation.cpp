/*
 * Builds pairs of game installations on disk for a conversion run: one to convert from and one to
 * convert into, the second also holding the run's configuration, rules and prepared files. Each
 * entry point turns the output folder into absolute paths, writes the Source, then the Target,
 * whose configuration receives the Source's path. Game content is gathered in a FixtureGame and
 * put on disk by one write call; the vexmoor/ files go straight into the Target folder after it.
 * The same CampaignShape is handed to both sides of a pair, so both are built for one campaign.
 */
#include "support/sample_installation.h"

#include <filesystem>

#include "common/bytes.h"
#include "support/campaign.h"
#include "support/fixture_bytes.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

// A resource of `size` bytes that starts with its format's signature.
Bytes resource(const std::string& signature, size_t size, uint32_t seed) {
  // The signature stands in front of the pattern, so the result is longer than what pattern_bytes
  // returns by the signature's length, 8 bytes for "BAM V1  ".
  Bytes bytes = signature + pattern_bytes(size, seed);
  return bytes;
}

// The carried-over resources of the batch steps and the strings the
// table-reference step translates; then the campaign.
void write_bg1_source(const std::string& dir, const CampaignShape& shape) {
  FixtureGame g;
  g.add_biff_file("data\\Default.bif", "GUICHP0B", "MOS", resource("MOS V1  ", 256, 2));
  g.add_biff_file("data\\Default.bif", "MBASG1", "BAM", resource("BAM V1  ", 512, 3));
  g.add_biff_file("data\\Default.bif", "MBASG2", "BAM", resource("BAM V1  ", 512, 4));
  for (const char* bam : {"MBASG1E", "MBASG2E", "MTASG1", "MTASG1E", "MTASG2", "MTASG2E"})
    g.add_biff_file("data\\Default.bif", bam, "BAM", resource("BAM V1  ", 64, 9));
  g.add_biff_file("data\\Default.bif", "WTLAVA2", "TIS", resource("TIS V1  ", 64, 10));
  for (const char* movie : {"INTRO", "CAMP"})
    g.add_biff_file("data\\Movies.bif", movie, "MVE", resource("Interplay MVE", 128, 11));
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
  // The table names the two farewells by number, so a string added or removed above calls for new
  // numbers here. Its LABEL column mixes 7, below the 10000 mark, with 10004, above it.
  g.add_biff_file("data\\Default.bif", "CHARSTR", "2DA",
                  "2DA V1.0\n0\n   NAME LABEL\nKHALID 10003 7\nIMOEN 10004 10004\n");
  g.add_file("baldur.ini", "[Alias]\r\nCD1:=C:\\BG1\\CD1\\\r\nHD0:=C:\\BG1\\\r\n");
  // The campaign comes after the fixed strings; any string it added before them would shift 10003
  // and 10004 away from the farewells.
  add_bg1_campaign(g, shape);
  g.write(dir);
}

// The lines every sample configuration starts with.
std::string configuration_head(const std::string& source_variant,
                               const std::string& target_variant, const std::string& source_dir,
                               const std::string& dir) {
  // The source and target paths are absolute, while the error folder is relative and so depends on
  // the folder the program runs in. The text ends with a line break, so callers append further
  // settings directly.
  return "// Sample configuration, written by make_sample.\n~source.variant~ [ ~" +
         source_variant + "~ ]\n~target.variant~ [ ~" + target_variant +
         "~ ]\n~error.files.in~ [ ~vexmoor/errors~ ]\n~source~ [ ~" + source_dir +
         "~ ]\n~target~ [ ~" + dir + "~ ]\n";
}

void write_bg2_target(const std::string& dir, const std::string& source_dir,
                      const CampaignShape& shape) {
  FixtureGame g;
  g.add_biff_file("data\\Default.bif", "CURSORS", "BAM", resource("BAM V1  ", 128, 8));
  g.add_biff_file("data\\Default.bif", "BALDUR", "GAM", resource("GAMEV2.0", 64, 11));
  add_bg2_target_tables(g, shape);
  // Each string after the first carries its own number, such as "BG2 string 7" for strref 7, so a
  // wrong reference into the Target shows in the text.
  for (int i = 0; i < 40; ++i)
    g.add_string(i == 0 ? "<NO TEXT>" : "BG2 string " + std::to_string(i));
  g.add_file("baldur.ini",
             "[Program Options]\r\n3D Acceleration=1\r\n[Alias]\r\nCD1:=C:\\BG2\\CD1\\\r\n");
  // The patch-level check recognises the patched executable by its size.
  g.add_file("BGMain.exe", Bytes(7843886, '\0'));
  g.add_file("override/.keep", "");
  g.write(dir);

  std::string configuration = configuration_head("BG1", "BG2", source_dir, dir);
  configuration += "~convert.2da.strref~ [ ~CHARSTR~ ]\n~parse.rules.in~ [ ~vexmoor/rules~ ]\n";
  configuration += "~set.strref~ ~1~ ~Converted with Vexmoor~\n";
  configuration += "~backup.files.in~ [ ~vexmoor/backup~ ]\n";
  write_file_with_parents(dir + "/vexmoor/configuration", configuration);
  write_file_with_parents(dir + "/vexmoor/rules/animations.rules",
                          "// Source animations that keep their names.\n"
                          "~MBASG1.convert_animation~ [ ~MBASG1.BAM~ ]\n");
  write_file_with_parents(dir + "/vexmoor/rules/sounds.rules",
                          "~IMOEN01.WAV~ [ ~IMOEN01~ ]\n"
                          "/* Khalid keeps his own sound under a Target name. */\n");
  write_file_with_parents(dir + "/vexmoor/tra/english/vexmoor.tra",
                          "@2 = ~Welcome to the Sword Coast.~\n");
  // Khalid's prepared creature replaces the Source's for the run.
  write_file_with_parents(dir + "/vexmoor/cres/khalid.cre", joinable_character("KHALID", 2, ""));
  write_file_with_parents(dir + "/vexmoor/kits/Khalid/kensai_khalid.cre",
                          joinable_character("KHALID", 2, ""));
  // The overlay of the first area's tileset, cell 1, is cleared after the walk.
  write_file_with_parents(dir + "/vexmoor/weds/FW2700.tiles", "1\n");
  // An empty file is enough to make the folder exist, because write_file_with_parents creates the
  // parents first.
  write_file_with_parents(dir + "/vexmoor/backup/.keep", "");
  write_file_with_parents(dir + "/vexmoor/copyback/.keep", "");
}

void write_bg2_source(const std::string& dir, const CampaignShape& shape) {
  FixtureGame g;
  g.add_string("<NO TEXT>");
  add_bg2_campaign(g, shape);
  g.add_file("baldur.ini", "[Alias]\r\nCD1:=C:\\BG2\\CD1\\\r\n");
  g.write(dir);
}

// Follows the pattern of write_bg2_target, but the configuration names a folder of premade
// characters and lists no table of strrefs and no fixed string to set.
void write_iwd2_target(const std::string& dir, const std::string& source_dir,
                       const CampaignShape& shape) {
  FixtureGame g;
  add_iwd2_target_tables(g, shape);
  for (int i = 0; i < 20; ++i)
    g.add_string(i == 0 ? "<NO TEXT>" : "IWD2 string " + std::to_string(i));
  g.add_file("baldur.ini", "[Program Options]\r\n3D Acceleration=1\r\n");
  g.add_file("BGMain.exe", Bytes(7843886, '\0'));
  g.add_file("override/.keep", "");
  g.write(dir);

  std::string configuration = configuration_head("BG2", "IWD2", source_dir, dir);
  configuration += "~premade.npc.directory~ [ ~vexmoor/premade~ ]\n";
  configuration += "~parse.rules.in~ [ ~vexmoor/rules~ ]\n";
  configuration += "~backup.files.in~ [ ~vexmoor/backup~ ]\n";
  write_file_with_parents(dir + "/vexmoor/configuration", configuration);
  write_file_with_parents(dir + "/vexmoor/rules/creatures.rules",
                          iwd2_creature_rules(shape));
  write_file_with_parents(dir + "/vexmoor/tra/english/vexmoor.tra",
                          "@1 = ~Converted with Vexmoor~\n");
  // Each joinable character of the BG2 campaign gets a file under its own name, while the content
  // comes from the same call without arguments, so nothing specific to the character goes into it.
  for (const std::string& name : campaign_joinable_characters(CampaignGame::Bg2))
    write_file_with_parents(dir + "/vexmoor/premade/" + name + ".cre", premade_character());
  write_file_with_parents(dir + "/vexmoor/cres/.keep", "");
  write_file_with_parents(dir + "/vexmoor/backup/.keep", "");
  write_file_with_parents(dir + "/vexmoor/copyback/.keep", "");
}

}  // namespace

SampleInstallation write_sample_installation(const std::string& out, const CampaignShape& shape) {
  // Resolved against the current folder now, because the run later works from the Target folder,
  // where a relative path would lead elsewhere: "demo" given in /work becomes /work/demo/bg1 and
  // /work/demo/bg2.
  std::filesystem::path root = std::filesystem::absolute(out);
  SampleInstallation sample{(root / "bg1").string(), (root / "bg2").string()};
  write_bg1_source(sample.source, shape);
  write_bg2_target(sample.target, sample.source, shape);
  return sample;
}

SampleInstallation write_iwd2_sample_installation(const std::string& out,
                                                  const CampaignShape& shape) {
  std::filesystem::path root = std::filesystem::absolute(out);
  SampleInstallation sample{(root / "soa").string(), (root / "iwd2").string()};
  write_bg2_source(sample.source, shape);
  write_iwd2_target(sample.target, sample.source, shape);
  return sample;
}

SampleInstallation write_iwd2_sample_installation(const std::string& out) {
  return write_iwd2_sample_installation(out, CampaignShape{});
}

}  // namespace vexmoor::testing
