/*
 * Asks the start-up questions about rare sounds and kits and turns the answers into creature files
 * installed in the Source override. The first two answers are kept in the run's configuration.
 * When kits are wanted, the listing of the kit folder drives the work: an entry with a row in the
 * question table gets its prompt, and the chosen letter selects a file-name prefix whose matches
 * are installed. When kits are declined, the prepared default creatures go in instead. The
 * companion creatures are a separate step that depends on neither answer.
 */
#include "driver/kit_choices.h"

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "common/regex.h"
#include "driver/global_config.h"
#include "driver/run_context.h"
#include "driver/source_override.h"

namespace vexmoor {

namespace {

constexpr KitAnswer kit(const char* prefix) { return {true, prefix}; }
constexpr KitAnswer standard(const char* prefix) { return {false, prefix}; }

// The size is part of the type, so lower 23 when a name is removed: otherwise the last element
// becomes a null pointer that is passed on as a file name.
constexpr std::array<const char*, 23> kCompanionCreatures = {
    "jaheir.cre", "jaheir2.cre", "jaheir4.cre", "jaheir6.cre", "yeslic.cre",  "yeslic5.cre",
    "coran.cre",  "coran5.cre",  "branwe.cre",  "branwe5.cre", "viconi.cre",  "viconi4.cre",
    "viconi6.cre", "tiax.cre",   "tiax4.cre",   "tiax6.cre",   "quayle.cre",  "quayle4.cre",
    "quayle6.cre", "montar.cre", "montar2.cre", "montar4.cre", "montar6.cre",
};

// The text after the last underscore of the path.
std::string kit_installed_name(const std::string& path) {
  // Only the part after the last underscore survives, so an installed name cannot contain one
  // itself: "blade_my_bard.cre" would become "bard.cre". The kit prefixes in the table all end
  // with an underscore.
  size_t underscore = path.rfind('_');
  return underscore == std::string::npos ? base_name(path) : path.substr(underscore + 1);
}

// One answer can install several files, since every path that matches the prefix is taken: "imoen"
// covers both "imoen.cre" and "imoen2.cre". The prefix goes into the pattern unescaped, so a
// character with a meaning in regular expressions would act as one; the table's prefixes hold only
// letters and underscores.
void install_kit_answer(RunContext& ctx, const std::string& kit_folder, const KitAnswer& answer) {
  // Some directory separator of the path is directly followed by the prefix.
  Regex pattern =
      Regex::compile(std::string(".*[\\/]") + answer.prefix + ".*$", RegexOptions{true, false});
  std::string folder = answer.from_kit_folder ? kit_folder : std::string(kCreatureDirectory);
  for_each_file_in(folder, [&](const std::string& path) {
    if (!pattern.matches_whole(path)) return;
    std::string name = answer.from_kit_folder ? kit_installed_name(path) : base_name(path);
    install_into_source_override(ctx, path, name);
  });
}

void ask_kit(RunContext& ctx, const std::string& entry, const KitQuestion& question) {
  // The folder is opened by the name the listing gave, whatever its case.
  std::string kit_folder = join_under(kKitDirectory, entry);
  // Anything but an offered letter prints the prompt again; the loop is left only after the chosen
  // files have been installed.
  for (;;) {
    ctx.common.out.log_and_print("%s", question.prompt);
    std::string line =
        to_upper_ascii(ctx.common.input.read_line(std::string("the kit choice for ") + entry));
    // The length test comes first so that an empty line never has its first character read. The
    // range A to E keeps the index below within the five answers, "C" giving 2.
    if (line.size() != 1 || line[0] < 'A' || line[0] > 'E') continue;
    const KitAnswer& answer = question.answers[static_cast<size_t>(line[0] - 'A')];
    // A slot written as {} in the table has a null prefix. For XAN, "D" reaches index 3, finds
    // such a slot and asks again.
    if (!answer.prefix) continue;
    install_kit_answer(ctx, kit_folder, answer);
    return;
  }
}

}  // namespace

// The position of an answer is its letter, and nothing checks it against the prompt text, so
// change both together. The order differs between similar characters: B is Kensai for KAGAIN but
// Berserker for SHARTEEL. A new row also needs the array size raised here and in the header.
const std::array<KitQuestion, 17> kKitQuestions = {{
    {"AJANTIS",
     "Possible choices for Ajantis are:\n[A] Cavalier\n[B] Inquisitor\n[C] Undead Hunter\n[D] True Class\n",
     {kit("cavalier_"), kit("inquis_"), kit("uhunter_"), standard("ajanti"), {}}},
    {"ALORA",
     "Possible choices for Alora are:\n[A] Assassin\n[B] Bounty Hunter\n[C] Swashbuckler\n[D] True Class\n",
     {kit("assassin_"), kit("bhunter_"), kit("swash_"), standard("alora"), {}}},
    {"DYNAHEIR",
     "Possible choices for Dynaheir are:\n[A] Sorcerer\n[B] Unspecialized Mage\n[C] Specialized Mage\n",
     {kit("sorcerer_"), kit("wizard_"), standard("dynahe"), {}, {}}},
    {"EDWIN",
     "Possible choices for Edwin are:\n[A] Sorcerer\n[B] Unspecialized Mage\n[C] Specialized Mage\n",
     {kit("sorcerer_"), kit("wizard_"), standard("edwin"), {}, {}}},
    {"ELDOTH",
     "Possible choices for Eldoth are:\n[A] Blade\n[B] Jester\n[C] Skald\n[D] True Class\n",
     {kit("blade_"), kit("jester_"), kit("skald_"), standard("eldoth"), {}}},
    {"FALDORN",
     "Possible choices for Faldorn are:\n[A] Avenger\n[B] Shapeshifter\n[C] Totemic Druid\n[D] True Class\n",
     {kit("avenger_"), kit("shapeshifter_"), kit("totemic_"), standard("faldor"), {}}},
    {"GARRIC",
     "Possible choices for Garric are:\n[A] Blade\n[B] Jester\n[C] Skald\n[D] True Class\n",
     {kit("blade_"), kit("jester_"), kit("skald_"), standard("garric"), {}}},
    {"IMOEN",
     "Possible choices for Imoen are:\n[A] Assassin\n[B] Bounty Hunter\n[C] Swashbuckler\n[D] True Class\n",
     {kit("assassin_"), kit("bhunter_"), kit("swash_"), standard("imoen"), {}}},
    {"KAGAIN",
     "Possible choices for Kagain are:\n[A] Barbarian\n[B] Kensai\n[C] Wizard Slayer\n[D] True Class\n",
     {kit("barbarian_"), kit("kensai_"), kit("wslayer_"), standard("kagain"), {}}},
    {"KHALID",
     "Possible choices for Khalid are:\n[A] Barbarian\n[B] Kensai\n[C] Wizard Slayer\n[D] Berserker\n[E] True Class\n",
     {kit("barbarian_"), kit("kensai_"), kit("wslayer_"), kit("berserker_"), standard("khalid")}},
    {"KIVAN",
     "Possible choices for Kivan are:\n[A] Archer\n[B] Beastmaster\n[C] Stalker\n[D] True Class\n",
     {kit("archer_"), kit("beast_"), kit("stalker_"), standard("kivan"), {}}},
    {"MINSC",
     "Possible choices for Minsc are:\n[A] Archer\n[B] Beastmaster\n[C] Stalker\n[D] True Class\n",
     {kit("archer_"), kit("beast_"), kit("stalker_"), standard("minsc"), {}}},
    {"SAFANA",
     "Possible choices for Safana are:\n[A] Assassin\n[B] Bounty Hunter\n[C] Swashbuckler\n[D] True Class\n",
     {kit("assassin_"), kit("bhunter_"), kit("swash_"), standard("safana"), {}}},
    {"SHARTEEL",
     "Possible choices for Shar-teel are:\n[A] Barbarian\n[B] Berserker\n[C] Wizard Slayer\n[D] True Class\n",
     {kit("barbarian_"), kit("berserker_"), kit("wslayer_"), standard("sharte"), {}}},
    {"SKIE",
     "Possible choices for Skie are:\n[A] Assassin\n[B] Bounty Hunter\n[C] Swashbuckler\n[D] True Class\n",
     {kit("assassin_"), kit("bhunter_"), kit("swash_"), standard("skie"), {}}},
    {"XAN",
     "Possible choices for Xan are:\n[A] Sorcerer\n[B] Unspecialized Mage\n[C] Specialized Mage\n",
     {kit("sorcerer_"), kit("wizard_"), standard("xan"), {}, {}}},
    {"XZAR",
     "Possible choices for Xzar are:\n[A] Sorcerer\n[B] Unspecialized Mage\n[C] Specialized Mage\n",
     {kit("sorcerer_"), kit("wizard_"), standard("xzar"), {}, {}}},
}};

// The pointer refers to the static table, so it stays valid after the call and the caller frees
// nothing.
const KitQuestion* kit_question_for(std::string_view entry) {
  for (const KitQuestion& question : kKitQuestions)
    if (equals_ignoring_case(question.entry, entry)) return &question;
  return nullptr;
}

void ask_rare_sounds_and_kits(RunContext& ctx) {
  Output& out = ctx.common.out;
  Input& input = ctx.common.input;
  StartupAnswers& answers = ctx.config.answers;

  out.log_and_print("Do you wish to keep two of the NPCs rare sounds or completely remove then?\n");
  for (;;) {
    out.log_and_print("[K]eep two, [D]elete them\n");
    std::string line = to_upper_ascii(input.read_line("keep or delete the rare sounds"));
    if (line == "K" || line == "D") {
      // The comparison is evaluated before the assignment, so K stores true and D stores false.
      ctx.config.convert.keep_rare_sounds = line == "K";
      break;
    }
  }

  out.log_and_print(
      "\nThere are optional kits that you can install for some BG1 NPCs.\n"
      "Would you like to install them?\n");
  std::vector<std::string> kit_entries = list_directory(kKitDirectory);
  for (;;) {
    out.log_and_print("[Y]es, [N]o\n");
    std::string line = to_upper_ascii(input.read_line("install the optional kits"));
    if (line == "Y") {
      answers.install_kits = true;
      break;
    }
    // Each way out of this loop sets one flag, and both start as false, so only one of the two
    // branches below runs.
    if (line == "N") {
      answers.kits_declined = true;
      break;
    }
  }

  if (answers.install_kits) {
    // The questions come in the order of the folder listing, not of the table. An entry without a
    // table row is passed over silently, and a character whose folder is absent is not asked
    // about.
    for (const std::string& entry : kit_entries) {
      if (!is_plain_file_name(entry)) continue;
      if (const KitQuestion* question = kit_question_for(entry)) ask_kit(ctx, entry, *question);
    }
  }
  if (answers.kits_declined) {
    // Unlike a kit answer, this takes the whole folder without a prefix, leaving out files of zero
    // length.
    for_each_file_in(kCreatureDirectory, [&](const std::string& path) {
      if (file_size(path) > 0) install_into_source_override(ctx, path, base_name(path));
    });
  }
}

// No standard prefix in the question table matches these names, so when kits are accepted this
// step is what brings the prepared companions in. An empty prepared file is skipped, which leaves
// the Source's own creature in use.
void install_companion_creatures(RunContext& ctx) {
  for (const char* name : kCompanionCreatures) {
    std::string prepared = join_under(kCreatureDirectory, name);
    // A companion installed from "vexmoor/cres" with the kits declined is
    // not saved again: the install keeps the Source's own version saved.
    if (file_size(prepared) > 0) install_into_source_override(ctx, prepared, name);
  }
}

}  // namespace vexmoor
