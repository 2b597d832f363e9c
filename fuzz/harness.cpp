#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "common/files.h"
#include "gamefiles/game.h"
#include "support/fixture_game.h"
#include "support/test_env.h"

namespace vexmoor::fuzz {

namespace {

// The identifier files of both fixed games: enough of each for scripts to
// name triggers, actions, objects, specifiers and spells.
const std::map<std::string, std::string>& fixed_ids() {
  static const std::map<std::string, std::string> ids = {
      {"TRIGGER",
       "IDS V1.0\n"
       "0x4000 True()\n"
       "0x4089 OR(I:OrCount*)\n"
       "0x400F Global(S:Name*,S:Area*,I:Value*)\n"
       "0x401E See(O:Object*)\n"
       "0x0002 AttackedBy(O:Object*,I:Style*AStyles)\n"
       "0x4040 Dead(S:Name*)\n"
       "0x4043 HasItem(S:ResRef*,O:Object*)\n"
       "0x4050 Clicked(O:Object*)\n"
       "0x4050 Clicked(S:Name*)\n"
       "0x4063 InParty(O:Object*)\n"},
      {"ACTION",
       "IDS V1.0\n"
       "0 NoAction()\n"
       "3 Attack(O:Target*)\n"
       "7 CreateCreature(S:NewObject*,P:Location*,I:Face*)\n"
       "30 SetGlobal(S:Name*,S:Area*,I:Value*)\n"
       "41 DisplayString(O:Object*,I:StrRef*)\n"
       "44 JumpToPoint(P:Target*)\n"
       "63 Wait(I:Time*)\n"
       "82 CreateItem(S:ResRef*,I:Usage1*,I:Usage2*,I:Usage3*)\n"
       "113 ForceSpell(O:Target*,I:Spell*Spell)\n"
       "150 MarkSpellAndObject(S:Spells*,O:Target*,I:Flags*)\n"
       "202 CopyGlobal(S:Source*,S:SourceArea*,S:Dest*,S:DestArea*)\n"
       "250 Perform(A:Action*)\n"
       "251 SetFlag(I:Flag*BOOLEAN)\n"
       "1 ActionOverride(O:Actor*,A:Action*)\n"},
      {"OBJECT",
       "IDS V1.0\n"
       "0 NOTHING\n1 Myself\n2 LastAttackerOf\n14 NearestEnemyOf\n21 Player1\n22 Player2\n"},
      {"EA", "IDS V1.0\n0 ANYONE\n2 PC\n255 ENEMY\n"},
      {"GENERAL", "IDS V1.0\n1 HUMANOID\n"},
      {"RACE", "IDS V1.0\n1 HUMAN\n2 ELF\n"},
      {"CLASS", "IDS V1.0\n2 FIGHTER\n"},
      {"SPECIFIC", "IDS V1.0\n"},
      {"GENDER", "IDS V1.0\n1 MALE\n"},
      {"ALIGN", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ALIGNMNT", "IDS V1.0\n0x11 LAWFUL_GOOD\n"},
      {"ASTYLES", "IDS V1.0\n1 MELEE\n2 RANGED\n"},
      {"BOOLEAN", "IDS V1.0\n0 FALSE\n1 TRUE\n"},
      {"SPELL", "IDS V1.0\n1101 CLERIC_BLESS\n2112 WIZARD_MAGIC_MISSILE\n"},
  };
  return ids;
}

// The spell-limit tables of the Target: one row per level, nine columns.
std::string spell_table(int scale) {
  std::string text = "2DA V1.0\n0\n     1 2 3 4 5 6 7 8 9\n";
  for (int level = 1; level <= 3; ++level) {
    text += std::to_string(level);
    for (int column = 1; column <= 9; ++column)
      text += " " + std::to_string(column <= level ? scale * level : 0);
    text += "\n";
  }
  return text;
}

// The BG1-like game, the BG2-like one (`target`), and with `subrace` the
// BG2-like one with SUBRACE.IDS, which makes it IWD2-like.
testing::FixtureGame fixed_game(bool target, bool subrace = false) {
  testing::FixtureGame game;
  const std::string archive = target ? "data\\Scripts.bif" : "data\\Default.bif";
  if (subrace) game.add_biff_file(archive, "SUBRACE", "IDS", "IDS V1.0\n0 NONE\n7 DROW\n");
  for (const auto& [name, text] : fixed_ids()) game.add_biff_file(archive, name, "IDS", text);
  game.add_biff_file(archive, "DPLAYER", "BCS", "SC\nSC\n");
  game.add_biff_tileset("data\\Tiles.bif", "AR0100", 2, 5120);
  game.compress_biff("data\\Tiles.bif", 4096);
  game.add_string("<NO TEXT>");
  game.add_string("Hello there.", "GREET01");
  game.add_string("Farewell.");
  if (target) {
    for (const char* label : {"WIZ", "SOR", "RGR", "PAL", "DRD", "CLR", "BRD", "BON"})
      game.add_biff_file("data\\Tables.bif", std::string("MXSPL") + label, "2DA",
                         spell_table(label[0] == 'B' ? 1 : 2));
  } else {
    game.add_override("CHAN.CRE", "CRE V1.0");
  }
  return game;
}

struct Folders {
  std::string source, target;
  GameVariant source_variant, target_variant;
};

// The three games are written on first use, once per process.
Folders fixed_folders(FixedPair pair) {
  static const bool written = [] {
    fixed_game(false).write(scratch_folder() + "/bg1");
    fixed_game(true).write(scratch_folder() + "/bg2");
    fixed_game(true, true).write(scratch_folder() + "/iwd2");
    return true;
  }();
  (void)written;
  if (pair == FixedPair::Bg1ToBg2)
    return {scratch_folder() + "/bg1", scratch_folder() + "/bg2", GameVariant::BG1,
            GameVariant::BG2};
  return {scratch_folder() + "/bg2", scratch_folder() + "/iwd2", GameVariant::BG2,
          GameVariant::IWD2};
}

struct QuietStreams {
  std::ostringstream console, errors;
  std::istringstream input;
  Common common{console, errors, input};
};

std::unique_ptr<QuietStreams>& quiet_slot() {
  static std::unique_ptr<QuietStreams> slot;
  return slot;
}

void remove_scratch_folder() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_folder(), ec);
}

// `--write-seeds DIR`: the seeds as DIR/seed-N, then exit.
void write_seeds_if_asked(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--write-seeds") != 0) continue;
    std::string directory = argv[i + 1];
    std::filesystem::create_directories(directory);
    std::vector<Bytes> seeds = target_seeds();
    for (size_t n = 0; n < seeds.size(); ++n)
      testing::write_file_with_parents(directory + "/seed-" + std::to_string(n), seeds[n]);
    std::printf("%zu seeds written to %s\n", seeds.size(), directory.c_str());
    std::exit(0);
  }
}

}  // namespace

Common& quiet_common() {
  std::unique_ptr<QuietStreams>& slot = quiet_slot();
  if (!slot) {
    slot = std::make_unique<QuietStreams>();
    slot->common.out.set_error_directory(scratch_folder() + "/errors");
  }
  return slot->common;
}

const std::string& scratch_folder() {
  // Never destroyed: the exit handler that removes the folder needs it.
  static const std::string* folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vexmoor-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(remove_scratch_folder);
    return new std::string(pattern);
  }();
  return *folder;
}

std::string write_scratch_file(const std::string& name, std::string_view bytes) {
  std::string path = scratch_folder() + "/" + name;
  testing::write_file_with_parents(path, bytes);
  return path;
}

FreshRun::FreshRun(FixedPair pair) : ctx(console, errors, input) {
  Folders folders = fixed_folders(pair);
  ctx.common.out.set_error_directory(scratch_folder() + "/errors");
  ctx.config.source_variant = folders.source_variant;
  ctx.config.target_variant = folders.target_variant;
  ctx.config.source_directory = folders.source;
  ctx.config.target_directory = folders.target;
  ctx.games.source = load_game(ctx.common, {folders.source});
  ctx.games.target = load_game(ctx.common, {folders.target});
  ctx.games.the_game = &ctx.games.source;
  ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
}

namespace {

std::unique_ptr<FreshRun>& shared_slot() {
  static std::unique_ptr<FreshRun> slot;
  return slot;
}

}  // namespace

RunContext& shared_run() {
  std::unique_ptr<FreshRun>& slot = shared_slot();
  if (!slot) slot = std::make_unique<FreshRun>();
  return slot->ctx;
}

void convert_in_memory(const std::string& type, std::string_view data, FixedPair pair) {
  Folders folders = fixed_folders(pair);
  std::error_code ec;
  // Whatever the previous input made is gone, so every input starts from
  // the same pair of games.
  std::filesystem::remove_all(folders.target + "/override", ec);
  testing::write_file_with_parents(folders.source + "/override/FUZZIN." + type, data);
  FreshRun run(pair);
  accept_failures([&] { run.ctx.convert_resource("FUZZIN", type); });
}

std::string fixed_ids_text(const std::string& file) {
  auto it = fixed_ids().find(file);
  return it == fixed_ids().end() ? std::string() : it->second;
}

void fuzz_check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
  std::abort();
}

}  // namespace vexmoor::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  vexmoor::fuzz::write_seeds_if_asked(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexmoor::fuzz;
  quiet_slot().reset();  // error files and streams start empty for every input
  if (FreshRun* shared = shared_slot().get()) {
    shared->console.str("");
    shared->errors.str("");
  }
  target_body(std::string_view(reinterpret_cast<const char*>(data), size));
  if (quiet_slot())
    fuzz_check(quiet_common().parse.depth() == 0, "a parse context was left on the stack");
  return 0;
}
