/*
 * Prepares a conversion in the current folder, which is taken as the Target. It recognises both
 * games, picks the data set made for that pair, copies it into the data directory with both game
 * paths filled in, and then tries out checks a run depends on. The order separates two kinds of
 * trouble: what rules out the set-up is refused before the first file is written, while problems
 * of the installations are collected and listed afterwards, with the written folder left in place.
 */
#include "driver/init_command.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "driver/data_location.h"
#include "driver/game_detection.h"
#include "driver/run_context.h"
#include "driver/settings_files.h"
#include "driver/source_override.h"
#include "driver/startup_checks.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/game.h"

namespace vexmoor {

namespace {

constexpr const char* kSourceSettingsFile = "baldur.ini";
constexpr const char* kConfigurationFile = "configuration";
constexpr const char* kEmptyFolderMark = ".keep";

struct DirectionData {
  GameVariant source;
  GameVariant target;
  const char* data_set;  // folder under the data folder
};
// A pair counts in one direction only, from source to target. A new row also needs a folder of
// that name among the program's data.
constexpr DirectionData kDirections[] = {
    {GameVariant::BG1, GameVariant::BG2, "bg1-bg2"},
    {GameVariant::BG2, GameVariant::IWD2, "bg2-iwd2"},
};

// What a BG2-to-IWD2 run reads from the installed IWD2 and no data set can
// make: the template every converted creature is written into, the spell
// list and the spell-slot tables of the creature conversion.
struct TargetNeed {
  const char* name;
  const char* extension;
  const char* what;
};
constexpr TargetNeed kIcewindDaleNeeds[] = {
    {"CHARBASE", "CRE", "the template every converted creature is written into"},
    {"LISTSPLL", "2DA", "the spell list of the creature conversion"},
    {"MXSPLBRD", "2DA", "spell slots"}, {"MXSPLCLR", "2DA", "spell slots"},
    {"MXSPLDRD", "2DA", "spell slots"}, {"MXSPLPAL", "2DA", "spell slots"},
    {"MXSPLRGR", "2DA", "spell slots"}, {"MXSPLSOR", "2DA", "spell slots"},
    {"MXSPLWIZ", "2DA", "spell slots"}, {"MXSPLBON", "2DA", "bonus spell slots"},
};

// Not returning is what allows init_command to dereference the variants and the direction after
// testing them.
[[noreturn]] void refuse(Output& out, const std::string& why) {
  out.log_and_print("Cannot set up Vexmoor: %s\n", why.c_str());
  throw ExitRequest(1);
}

// Makes the path absolute and resolves dot parts as text, without following links. From
// /games/bg2, the argument ../bg1/ becomes /games/bg1/, and the loop then drops the slash. Its
// size test keeps the root folder from turning into an empty string.
std::string absolute_folder(const std::string& folder) {
  std::error_code ec;
  std::string path = std::filesystem::absolute(folder, ec).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The pointer leads into the constant table and stays valid for the whole run. BG2 into BG1 gives
// nullptr, because the row for BG1 into BG2 does not match in reverse.
const DirectionData* direction_of(GameVariant source, GameVariant target) {
  for (const DirectionData& direction : kDirections)
    if (direction.source == source && direction.target == target) return &direction;
  return nullptr;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again: a to ab turns aa into abab and ends. The searched text must not be empty,
// since it would match at every step and the loop would not finish.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Copies the data set into vexmoor/, the game folders filled into its
// configuration.
size_t write_data_folder(Output& out, const std::string& data_set, const std::string& source,
                         const std::string& target) {
  // The paths are gathered and sorted first because directory iteration has no fixed order; files
  // are then written in the same order each time.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_set))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  // Counts the files written, without the .keep marks, so the number reported can be lower than
  // the number of files in the data set.
  size_t written = 0;
  for (const std::filesystem::path& file : files) {
    std::string relative = std::filesystem::relative(file, data_set).string();
    std::string destination = std::string(kDataDirectory) + "/" + relative;
    // Has to come before the test for the mark: a folder that holds nothing but .keep is created
    // here and then left empty.
    make_directories(std::filesystem::path(destination).parent_path().string());
    // A data set keeps its empty folders with an empty ".keep"; the run
    // would read the file itself as a prepared file.
    if (file.filename() == kEmptyFolderMark) continue;
    std::string contents = load_file(out, file.string());
    // The whole relative path is compared, so only the configuration at the top of the data set
    // gets the game folders. A file of that name in a sub-folder is copied unchanged.
    if (relative == kConfigurationFile) {
      contents = replace_all(contents, kSourceFolderMark, source);
      contents = replace_all(contents, kTargetFolderMark, target);
    }
    write_file_replacing(destination, contents);
    ++written;
  }
  return written;
}

// Opens a game for the checks, or says why it cannot be opened.
std::optional<Game> open_game(Common& common, const std::string& folder, const std::string& role,
                              std::vector<std::string>& problems) {
  // A failure becomes an entry in the list and an empty result, so the remaining checks still run
  // and the user sees their findings together.
  try {
    return load_game(common, {folder});
  } catch (const std::exception& error) {
    problems.push_back(format("The %s game in %s cannot be opened: %s.\n"
                              "Reinstall it, or run --init with the right folder.\n",
                              role.c_str(), folder.c_str(), error.what()));
    return std::nullopt;
  }
}

void check_settings_file(const std::string& folder, const char* name, const std::string& role,
                         std::vector<std::string>& problems) {
  // An empty file is reported like an absent one. Letter case does not matter: Baldur.ini
  // satisfies baldur.ini.
  if (file_size(path_in_game_folder(folder, name)) > 0) return;
  problems.push_back(format("The %s game in %s has no %s, which every run reads and rewrites.\n"
                            "Start that game once (it writes the file), then start the run.\n",
                            role.c_str(), folder.c_str(), name));
}

// The start-up checks of a run, made without changing anything, and what
// the installed Target supplies.
std::vector<std::string> check_installations(RunContext& ctx, const DetectedGame& source_game,
                                             const std::string& source,
                                             const DetectedGame& target_game,
                                             const std::string& target) {
  Common& common = ctx.common;
  std::vector<std::string> problems;
  // Both variants must be set when this is called; init_command has refused unrecognised games by
  // then.
  GameVariant source_variant = *source_game.variant;
  GameVariant target_variant = *target_game.variant;

  // The install check needs the opened game and is left out when opening failed. The settings
  // check after it needs only the folder and is made in either case.
  if (std::optional<Game> game = open_game(common, source, "Source", problems)) {
    std::string problem = full_install_problem(source_variant, source, *game);
    if (!problem.empty()) problems.push_back(problem);
  }
  check_settings_file(source, kSourceSettingsFile, "Source", problems);

  // Kept for the whole function, unlike the Source game above, because the resource checks further
  // down search it. The patch check needs just the folder, so it runs even when the game did not
  // open.
  std::optional<Game> game = open_game(common, target, "Target", problems);
  std::string patch = patch_level_problem(target_variant, target);
  if (!patch.empty()) {
    if (target_game.throne_of_bhaal) patch += "This game has Throne of Bhaal: take a SoA + ToB patch.\n";
    problems.push_back(patch);
  }
  const TargetSettingsFile& settings = target_settings_file(target_variant);
  if (settings.required) check_settings_file(target, settings.name, "Target", problems);

  // A Target that did not open cannot be searched; its own problem is in the list already.
  if (target_variant == GameVariant::IWD2 && game) {
    std::string found;
    for (const TargetNeed& need : kIcewindDaleNeeds) {
      std::string file = std::string(need.name) + "." + need.extension;
      if (has_resource(common, *game, need.name, need.extension)) {
        // The first name is added bare and later ones after a comma, giving CHARBASE.CRE,
        // LISTSPLL.2DA and so on.
        found += (found.empty() ? "" : ", ") + file;
        continue;
      }
      problems.push_back(format(
          "Icewind Dale II lacks %s (%s), which the creature conversion reads from it.\n"
          "Put a %s file of that name in its override folder (or reinstall the game).\n",
          file.c_str(), need.what, need.extension));
    }
    if (!found.empty())
      common.out.log_and_print("Taken from the installed Icewind Dale II at run time: %s.\n",
                               found.c_str());
    common.out.log_and_print(
        "Not made by --init: the prepared joinable characters, one CRE V2.2 file per character "
        "in vexmoor/premade (NAME.cre, NAME the character's BG2 creature); without one a "
        "character is left out of the saved game with a line in the GAM error file.\n");
  }
  return problems;
}

}  // namespace

void init_command(RunContext& ctx, const std::string& source_folder, const std::string& program) {
  Output& out = ctx.common.out;
  out.log_and_print("\n*** Setting up Vexmoor ***\n");
  std::error_code ec;
  // Kept exactly as current_path gives it. This text goes into the configuration, and the run's
  // start-up check compares the configured target with current_path character by character.
  const std::string target = std::filesystem::current_path(ec).string();
  const std::string source = absolute_folder(source_folder);

  DetectedGame source_game = recognise_game(ctx.common, source);
  if (!source_game.variant)
    refuse(out, format("%s is not a game this program knows: %s.", source.c_str(),
                       source_game.why_not.c_str()));
  DetectedGame target_game = recognise_game(ctx.common, target);
  if (!target_game.variant)
    refuse(out, format("this folder (%s) is not a game this program knows: %s. Run --init in the "
                       "Target game's folder.",
                       target.c_str(), target_game.why_not.c_str()));
  const DirectionData* direction = direction_of(*source_game.variant, *target_game.variant);
  if (direction == nullptr)
    refuse(out, format("%s into %s is not a conversion this program makes; it converts "
                       "Baldur's Gate into Baldur's Gate II and Baldur's Gate II into Icewind "
                       "Dale II.",
                       game_title(source_game).c_str(), game_title(target_game).c_str()));
  // Writing the data set replaces files of the same name, so a folder from an earlier set-up or
  // run has to be moved out of the way by the user first.
  if (file_exists(kDataDirectory))
    refuse(out, format("%s/ exists already in this folder. Remove it (or move it away) to set up "
                       "again; after a run, `vexmoor --uninstall` first puts the Target back.",
                       kDataDirectory));
  // Both paths become text inside the configuration, so this must be settled before
  // write_data_folder puts them there.
  for (const std::string& folder : {source, target})
    if (folder.find('~') != std::string::npos)
      refuse(out, format("the folder %s holds a '~', which the configuration cannot hold. "
                         "Move the game or link it from a folder without one.",
                         folder.c_str()));
  std::string data = find_data_folder(program);
  // This is the last reason for a refusal; the installation problems found further down are only
  // listed.
  if (data.empty()) {
    std::string tried;
    for (const std::string& folder : data_folder_candidates(program)) tried += "\n\t" + folder;
    refuse(out, "the program's data folder is missing; looked in:" + tried +
                    "\nReinstall the program (cmake --install).");
  }

  out.log_and_print("Source: %s in %s (%s)\n", game_title(source_game).c_str(), source.c_str(),
                    source_game.executable.c_str());
  out.log_and_print("Target: %s in %s (%s)\n", game_title(target_game).c_str(), target.c_str(),
                    target_game.executable.c_str());
  std::string data_set = data + "/" + direction->data_set;
  // Written before the installations are checked, so the folder remains when problems turn up and
  // the user can fix them and start the run from here.
  size_t written = write_data_folder(out, data_set, source, target);
  out.log_and_print("Wrote %s/ (%d files) from %s, with both game folders in %s/%s.\n",
                    kDataDirectory, static_cast<int>(written), data_set.c_str(), kDataDirectory,
                    kConfigurationFile);

  out.log_and_print("\nChecking both installations (nothing is changed)...\n");
  std::vector<std::string> problems =
      check_installations(ctx, source_game, source, target_game, target);
  // Problems do not make the command fail: no ExitRequest is thrown for them, and the next step is
  // printed in both cases.
  if (problems.empty()) {
    out.log_and_print("Nothing is missing.\n");
  } else {
    out.log_and_print("\n%d thing(s) to fix before the run:\n", static_cast<int>(problems.size()));
    for (const std::string& problem : problems) out.log_and_print("\n%s", problem.c_str());
  }
  out.log_and_print(
      "\nNext, in this folder, run the conversion (it asks a few questions):\n\n    vexmoor\n\n"
      "Then read the error files in %s/errors.\n",
      kDataDirectory);
}

}  // namespace vexmoor
