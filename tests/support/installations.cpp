#include "support/installations.h"

#include <unistd.h>

#include <stdexcept>

#include "support/test_env.h"

namespace vexmoor::testing {

namespace {

constexpr const char* kDefaultArchive = "data\\Default.bif";
constexpr off_t kPatchedExecutableSize = 7843886;

// Fills strrefs 0 to 4, with the placeholder text at 0, so the first string a test adds gets
// strref 5.
void add_strings(FixtureGame& g, const char* game) {
  g.add_string("<NO TEXT>");
  for (int i = 1; i < 5; ++i) g.add_string(std::string(game) + " string " + std::to_string(i));
}

}  // namespace

FixtureGame installation(InstalledGame game) {
  FixtureGame g;
  switch (game) {
    case InstalledGame::Bg1:
      add_strings(g, "BG1");
      // First use fixes the archive numbers: the area archive is 0, the default one 1 and the
      // movies 2, so a test's own new archive starts at 3.
      g.add_biff_file("data\\AREA2700.bif", "AR2700", "ARE", "AREAV1.0");
      g.add_biff_file(kDefaultArchive, "SPELL", "IDS", "IDS V1.0\n1101 CLERIC_BLESS\n");
      // The tables the batch steps of a BG1 Source read, without rows.
      g.add_biff_file(kDefaultArchive, "PDIALOG", "2DA",
                      "2DA V1.0\n***\n   POST_DIALOG_FILE JOIN_DIALOG_FILE\n");
      g.add_biff_file(kDefaultArchive, "INTERDIA", "2DA", "2DA V1.0\n***\n   FILE\n");
      g.add_biff_file(kDefaultArchive, "NPCLEVEL", "2DA", "2DA V1.0\n****\n   2 3 4 5 6 7\n");
      for (const char* table : {"RNDTREAS", "RNDSCROL", "RNDMAGIC", "RNDEQUIP"})
        g.add_biff_file(kDefaultArchive, table, "2DA", "2DA V1.0\n*\n   2 3 4\n");
      // What the batch steps carry over: the start-screen image, a few
      // animations, the lava tileset, the movies.
      g.add_biff_file(kDefaultArchive, "GUICHP0B", "MOS", "MOS V1  ");
      for (const char* bam : {"MBASG1", "MBASG1E", "MBASG2", "MBASG2E", "MTASG1", "MTASG1E",
                              "MTASG2", "MTASG2E"})
        g.add_biff_file(kDefaultArchive, bam, "BAM", "BAM V1  ");
      g.add_biff_file(kDefaultArchive, "WTLAVA2", "TIS", "TIS V1  ");
      for (const char* movie : {"INTRO", "CAMP"})
        g.add_biff_file("data\\Movies.bif", movie, "MVE", "Interplay MVE");
      g.add_file("baldur.ini", "[Alias]\r\nCD1:=C:\\BG1\\CD1\\\r\nHD0:=C:\\BG1\\\r\n");
      break;
    case InstalledGame::Bg2:
    // Both BG2 variants share all of this; only the "25" dialogue archive below sets Throne of
    // Bhaal apart.
    case InstalledGame::Bg2WithThrone:
      add_strings(g, "BG2");
      g.add_biff_file(kDefaultArchive, "KIT", "IDS", "IDS V1.0\n0x4000 BERSERKER\n");
      g.add_biff_file(kDefaultArchive, "SPELL", "IDS", "IDS V1.0\n1101 CLERIC_BLESS\n");
      g.add_biff_file(kDefaultArchive, "SPAWNGRP", "2DA", "2DA V1.0\n*\n    GROUP1\n1 *\n");
      g.add_biff_file(kDefaultArchive, "INTERDIA", "2DA", "2DA V1.0\n*\n    FILE\n");
      g.add_biff_file("data\\AREA000A.bif", "AR0020", "ARE", "AREAV1.0");
      if (game == InstalledGame::Bg2WithThrone)
        g.add_biff_file("data\\25Dialog.bif", "BALTH", "DLG", "DLG V1.0");
      // The signature's 8 bytes and 180 zero bytes make a 188-byte resource whose counts and
      // offsets all read as 0.
      g.add_biff_file(kDefaultArchive, "BALDUR", "GAM", Bytes("GAMEV2.0") + Bytes(0xB4, '\0'));
      g.add_biff_file(kDefaultArchive, "XPBONUS", "2DA", "2DA V1.0\n0\n 1 2\nLEVEL 250 500\n");
      g.add_file("baldur.ini",
                 "[Program Options]\r\n3D Acceleration=1\r\n[Alias]\r\nCD1:=C:\\BG2\\CD1\\\r\n");
      break;
    case InstalledGame::Iwd2:
      add_strings(g, "IWD2");
      g.add_biff_file("data\\Scripts.bif", "SPELL", "IDS", "IDS V1.0\n1101 CLERIC_BLESS\n");
      g.add_biff_file("data\\Scripts.bif", "LISTSPLL", "2DA", "2DA V1.0\n0\n   RESREF\n1 SPPR101\n");
      g.add_file("icewind2.ini", "[Program Options]\r\n3D Acceleration=1\r\n");
      break;
  }
  return g;
}

std::string write_installation(const FixtureGame& files, InstalledGame game,
                               const std::string& directory) {
  // The game files go first because this call creates the folder.
  files.write(directory);
  if (game == InstalledGame::Iwd2) {
    write_file_with_parents(directory + "/IWD2.exe", "MZ");
  } else if (game == InstalledGame::Bg1) {
    // BG1 shares BG2's executable name, but its file stays two bytes long.
    write_file_with_parents(directory + "/BGMain.exe", "MZ");
  } else {
    std::string exe = directory + "/BGMain.exe";
    write_file_with_parents(exe, "MZ");
    // Extending the two-byte file fills the rest with zeros that read normally without being
    // written out. A failure throws here, since a wrong size would otherwise only show up later as
    // a puzzling test result.
    if (::truncate(exe.c_str(), kPatchedExecutableSize) != 0)
      throw std::runtime_error("cannot size " + exe);
  }
  return directory;
}

}  // namespace vexmoor::testing
