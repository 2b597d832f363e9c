#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "common/files.h"
#include "convert/readback.h"
#include "gamefiles/game.h"
#include "support/campaign.h"
#include "support/area_fixture.h"
#include "support/creature_fixture.h"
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
       "0x4063 InParty(O:Object*)\n"
       "0x4068 False()\n"
       "0x40A0 GlobalTimerExpired(S:Name*,S:Area*)\n"
       "0x4039 GlobalGT(S:Name*,S:Area*,I:Value*)\n"
       "0x4017 HPGT(O:Object*,I:Hit Points*)\n"
       "0x4046 NumTimesTalkedTo(I:Num*)\n"
       "0x40E6 InCutsceneMode()\n"},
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
       "1 ActionOverride(O:Actor*,A:Action*)\n"
       "120 StartCutScene(S:CutScene*)\n"
       "127 CutSceneId(O:Object*)\n"
       "203 FadeToColor(P:Point*,I:Blue*)\n"
       "269 DisplayStringHead(O:Object*,I:StrRef*)\n"
       "309 SaveGame(I:Slot*)\n"
       "36 Continue()\n"
       "115 SetNumTimesTalkedTo(I:Num*)\n"
       "171 SetDialog(S:DialogFile*)\n"},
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

// The folder of creatures prepared for joinable characters.
std::string premade_folder() { return scratch_folder() + "/premade"; }

// What the item, spell and creature converters read of both engines: the
// effect opcodes of the Source and of the Target, the Target's item
// categories and their display names.
constexpr const char* kEffectOpcodes =
    "IDS V1.0\n0 Bonus_to_AC\n12 Damage\n17 Cure\n44 Strength_bonus\n67 Summon_creature\n";
constexpr const char* kItemCategories =
    "IDS V1.0\n2 Armor\n12 Shield\n20 Long_sword\n26 Quarterstaff\n35 Wand\n41 Buckler\n";

// The fixed games, by the part they play.
enum class Role { Bg1, Bg2Target, Bg2Source, Iwd2 };

// Adds the files a fixture helper puts into the override folder to the
// archive instead, leaving out the identifier files of fixed_ids() they
// replace: the Target's override folder holds only what the converters
// wrote, so it can be emptied after every input.
void add_tables_to_archive(testing::FixtureGame& game, const std::string& archive,
                           const testing::FixtureGame& tables, std::set<std::string>& replaced) {
  const std::string stage = scratch_folder() + "/stage";
  std::error_code ec;
  std::filesystem::remove_all(stage, ec);
  tables.write(stage);
  for (const auto& entry : std::filesystem::directory_iterator(stage + "/override")) {
    std::string stem = entry.path().stem().string();
    std::string ext = entry.path().extension().string().substr(1);
    game.add_biff_file(archive, stem, ext, testing::read_file(entry.path().string()));
    if (ext == "IDS") replaced.insert(stem);
  }
  std::filesystem::remove_all(stage, ec);
}

// A BG2 joinable character of the fixed BG2 Source, with a creature
// prepared for it in the premade folder.
Bytes fixed_npc() {
  return testing::BgCreature()
      .set_u8(0x273, 2).set_u8(0x234, 5).set_u8(0x272, 1).set_u8(0x271, 1)
      .set_u16(0x28, 0x6000).set_text(0x280, "IMOEN_DEAD").set_text(0x248, "DPLAYER")
      .item("SW1H01", 9)
      .bytes();
}

testing::FixtureGame fixed_game(Role role) {
  const bool source = role == Role::Bg1 || role == Role::Bg2Source;
  testing::FixtureGame game;
  const std::string archive = role == Role::Bg1 ? "data\\Default.bif" : "data\\Scripts.bif";
  std::set<std::string> replaced;
  testing::FixtureGame tables;
  if (role == Role::Bg2Source) testing::add_bg2_creature_tables(tables);
  if (role == Role::Iwd2) {
    testing::add_iwd2_creature_tables(tables);
    tables.add_override("SUBRACE.IDS", "IDS V1.0\n0 NONE\n7 DROW\n");
    tables.add_override("TARGCAT.IDS", kItemCategories);
    tables.add_override("TARGNAME.IDS", kItemCategories);
  }
  tables.add_override(source ? "SRCOP.IDS" : "TARGOP.IDS", kEffectOpcodes);
  if (role == Role::Bg2Target) {
    for (const char* label : {"WIZ", "SOR", "RGR", "PAL", "DRD", "CLR", "BRD", "BON"})
      tables.add_override(std::string("MXSPL") + label + ".2DA",
                          spell_table(label[0] == 'B' ? 1 : 2));
  }
  add_tables_to_archive(game, "data\\Tables.bif", tables, replaced);
  for (const auto& [name, text] : fixed_ids())
    if (!replaced.count(name)) game.add_biff_file(archive, name, "IDS", text);
  game.add_biff_file(archive, "DPLAYER", "BCS", "SC\nSC\n");
  game.add_biff_tileset("data\\Tiles.bif", "AR0100", 2, 5120);
  game.compress_biff("data\\Tiles.bif", 4096);
  game.add_string("<NO TEXT>");
  game.add_string("Hello there.", "GREET01");
  game.add_string("Farewell.");
  if (source)
    game.add_biff_file("data\\Areas.bif", "AR0100", "WED",
                       testing::bg1_tileset("AR0100", 2, 1, {0, 1}));
  if (role == Role::Bg1) game.add_override("CHAN.CRE", "CRE V1.0");
  if (role == Role::Bg2Source) game.add_biff_file("data\\Areas.bif", "IMOEN", "CRE", fixed_npc());
  return game;
}

struct Folders {
  std::string source, target;
  GameVariant source_variant, target_variant;
};

// The four games are written on first use, once per process: the BG1-like
// Source and its BG2-like Target, and a BG2-like Source (with the creature
// tables of its engine) and its IWD2-like Target.
Folders fixed_folders(FixedPair pair) {
  static const bool written = [] {
    fixed_game(Role::Bg1).write(scratch_folder() + "/bg1");
    fixed_game(Role::Bg2Target).write(scratch_folder() + "/bg2");
    fixed_game(Role::Bg2Source).write(scratch_folder() + "/bg2source");
    fixed_game(Role::Iwd2).write(scratch_folder() + "/iwd2");
    testing::write_file_with_parents(premade_folder() + "/IMOEN.cre", testing::premade_character());
    return true;
  }();
  (void)written;
  if (pair == FixedPair::Bg1ToBg2)
    return {scratch_folder() + "/bg1", scratch_folder() + "/bg2", GameVariant::BG1,
            GameVariant::BG2};
  return {scratch_folder() + "/bg2source", scratch_folder() + "/iwd2", GameVariant::BG2,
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
  ctx.config.convert.premade_npc_directory = premade_folder();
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

// The lines with which a conversion ends the program (ExitRequest 1), as
// the converters print them: %s stands for any text, %d for a number.
constexpr const char* kDeliberateEnds[] = {
    "ERROR: MUTATE: MAX_SPELL: %s: %s\n",
    "ERROR: CRE: MUTATE: MEMORIZE: %s needs random lvl %d spells\n",
    "ERROR: CRE: SERIALIZE: %s convert %s listspll -> %s\n",
    "ERROR: OPCODE: Immunity to opcode %d which is not an IWD2 opcode [%s.ITM]\n",
    "ERROR: ITM: %s.ITM has cat %d\n",
    "ERROR: ITM: %s.ITM cat\n",
    "ERROR: ITM: %s.ITM feat cat %s\n",
    "ERROR: ITM: %s ability type %d",
    "ERROR: ITM: %s.ITM has damage type %d\n",
    "ERROR: OPCODE: Describe [%s.ITM] opcode %d\n",
    "ERROR: OPCODE UNKNOWN %d (convert_eff %s)\n",
    "ERROR: VARIABLE_OF_CRE: trying to associate two variables with %s.CRE: [%s] [%s]\n",
    "ERROR: PROGRAMMER: %s is not a Target action",
    "ERROR: PROGRAMMER: %s is not a Target trigger",
    "ERROR: PROGRAMMER: %s not in Source SPELL.IDS\n",
    "ERROR: PROGRAMMER: %s not in Target SPELL.IDS\n",
};

// Whether what the console got last is one of the deliberate ends: the
// text from the last line that begins with "ERROR: " to the end matches one
// of them whole.
bool is_deliberate_end(const std::string& console) {
  static const std::vector<std::regex> ends = [] {
    std::vector<std::regex> patterns;
    for (const char* end : kDeliberateEnds) {
      std::string pattern;
      for (const char* c = end; *c != '\0'; ++c) {
        if (c[0] == '%' && (c[1] == 's' || c[1] == 'd')) {
          pattern += c[1] == 's' ? "[\\s\\S]*" : "-?[0-9]+";
          ++c;
        } else if (std::strchr("\\^$.|?*+()[]{}", *c) != nullptr) {
          pattern += '\\';
          pattern += *c;
        } else {
          pattern += *c;
        }
      }
      patterns.emplace_back(pattern);
    }
    return patterns;
  }();
  size_t start = console.rfind("\nERROR: ");
  start = start == std::string::npos ? (console.starts_with("ERROR: ") ? 0 : console.size())
                                     : start + 1;
  if (start == console.size()) return false;
  std::string last = console.substr(start);
  for (const std::regex& end : ends)
    if (std::regex_match(last, end)) return true;
  return false;
}

// VEXMOOR_FUZZ_SHOW=1 with an input file: what the conversion said and
// wrote, to see how far a seed gets.
void show_run(FreshRun& run, const Folders& folders, const std::string& failure) {
  std::fprintf(stderr, "--- console\n%s--- error output\n%s--- failure: %s\n",
               run.console.str().c_str(), run.errors.str().c_str(), failure.c_str());
  std::error_code ec;
  for (const char* folder : {"/errors", ""}) {
    std::string path = folder[0] ? scratch_folder() + folder : folders.target + "/override";
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
      std::fprintf(stderr, "--- %s (%ju bytes)\n", entry.path().c_str(),
                   static_cast<uintmax_t>(entry.file_size()));
      if (folder[0]) std::fprintf(stderr, "%s", testing::read_file(entry.path()).c_str());
    }
  }
}

}  // namespace

RunContext& shared_run() {
  std::unique_ptr<FreshRun>& slot = shared_slot();
  if (!slot) slot = std::make_unique<FreshRun>();
  return slot->ctx;
}

void convert_in_memory(const std::string& type, std::string_view data, FixedPair pair,
                       Iwd2Formats formats) {
  Folders folders = fixed_folders(pair);
  std::error_code ec;
  // Whatever the previous input made is gone, so every input starts from
  // the same pair of games.
  std::filesystem::remove_all(folders.target + "/override", ec);
  testing::write_file_with_parents(folders.source + "/override/FUZZIN." + type, data);
  // A whole new run per input, games included: loading the fixed games
  // takes under a tenth of an input's time, making the rule state's tables
  // (reserved for a campaign) more than half, the conversion itself under a
  // third; a kept run would have to be reset field by field, and a field
  // missed would carry one input's state into the next.
  FreshRun run(pair);
  run.ctx.config.convert.iwd2_formats = formats;
  if (pair == FixedPair::Bg2ToIwd2) {
    // What a run's rules give the creatures that need random draws.
    RuleState& rules = run.ctx.rules;
    rules.random_skin = {10, 11};
    rules.random_hair = {20};
    for (std::vector<std::string>& spells : rules.random_memorize) spells = {"SPWI112"};
    rules.rule_table.add_rule("SPWI112", "listspll", "5");
    rules.rule_table.add_rule("SPWI304", "listspll", "7");
    for (size_t tier = 0; tier < rules.random_melee.size(); ++tier) {
      rules.random_melee[tier] = {"SW1H01", "NOSUCH"};
      rules.random_bow[tier] = {"BOW01"};
      rules.random_arrow[tier] = {"AROW01"};
    }
  }
  // Whether the input reads with the reader its converted form must pass.
  bool input_reads = true;
  try {
    ConvertContext convert = run.ctx.convert_context();
    read_back(convert, "FUZZIN", type, data);
  } catch (const Failure&) {
    input_reads = false;
  }
  std::string failure;
  bool ended = false;
  try {
    run.ctx.convert_resource("FUZZIN", type);
  } catch (const Failure& e) {
    failure = e.what();
  } catch (const ExitRequest& e) {
    failure = "program ended with status " + std::to_string(e.status());
    ended = e.status() == 1;
  }
  if (std::getenv("VEXMOOR_FUZZ_SHOW")) show_run(run, folders, failure);
  // The converters end the program on some contents of a file (an opcode
  // neither engine knows, a spell table that does not fit), each with its
  // own line; an end after any other line is a finding.
  if (!failure.empty() && failure.starts_with("program ended"))
    fuzz_check(ended && is_deliberate_end(run.console.str()),
               "the program ended, but not at one of its deliberate ends");
  // A converter that writes what its own reader refuses is the fault these
  // targets look for first: any resource of the fixed games, and the input
  // when it read before its conversion. An input the reader refuses may
  // come out refused (what the converter carries over unchecked is caught
  // there, and not saved).
  const std::string console = run.console.str();
  static const std::regex not_saved("(\\S+) not saved, it does not read back");
  for (auto it = std::sregex_iterator(console.begin(), console.end(), not_saved);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1].str();
    if (name == ":") continue;  // the CONVERT line repeating the failure
    bool is_input = name.find("ZZIN.") != std::string::npos;  // FUZZIN, _FUZZIN, FWZZIN
    fuzz_check(is_input && !input_reads, "a converted resource does not read back");
  }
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
