// The BG1-to-BG2 steps other than the tables, the AI-script step, and the
// helpers the steps share.
#include "driver/batch_steps.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>

#include "common/backups.h"
#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "convert/area/tileset_fixups.h"
#include "driver/batch_steps_support.h"
#include "driver/run_context.h"
#include "driver/settings_files.h"
#include "driver/source_override.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/game.h"
#include "gamefiles/not_found.h"
#include "rules/naming.h"
#include "rules/spell_numbers.h"

namespace vexmoor {

namespace {

constexpr const char* kMovies[] = {"INTRO",    "BEREGOST", "BGENTER",  "BHAAL",    "CAMP",
                                   "CNDLKEEP", "DUNGEON",  "DURLAG",   "ELDRCITY", "ENDMOVIE",
                                   "ENDCRDIT", "FRARMINN", "GNOLL",    "IRONTHRN", "MINEFLOD",
                                   "NASHKELL", "PALACE",   "SEWER",    "TAVERN",   "WRECK",
                                   "WYVERN"};
constexpr const char* kCopiedAnimations[] = {"MBASG1", "MBASG1E", "MBASG2", "MBASG2E",
                                             "MTASG1", "MTASG1E", "MTASG2", "MTASG2E"};
constexpr const char* kStartScreenImage = "GUICHP0B";
constexpr const char* kLavaTileset = "WTLAVA2";
constexpr const char* kExecutableBackup = "vexmoor/backup/bgmain.exe";
constexpr const char* kSavedGameBackup = "vexmoor/backup/baldur.gam";

// A file below a Source folder, in whatever case it exists.
std::string source_file(RunContext& ctx, const char* folder, const std::string& name) {
  return path_in_game_folder(path_in_game_folder(ctx.config.source_directory, folder), name);
}

// The movie-name patch renames the first movie only when the Source has its
// movies on the hard disk.
bool source_has_movie_archive(RunContext& ctx) {
  return file_size(source_file(ctx, "movies", "moviecd1.bif")) > 0;
}

// The number a SPELL.IDS line starts with (its first four characters).
std::optional<int64_t> spell_number_of_line(std::string_view line) {
  std::string_view digits = line.substr(0, 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoll(std::string(digits));
}

void put_bytes(Bytes& bytes, int64_t offset, std::string_view value) {
  bytes.replace(static_cast<size_t>(offset), value.size(), value);
}

}  // namespace

namespace batch {

void write_override_table(RunContext& ctx, const std::string& file_name, const std::string& text) {
  std::string folder = path_in_game_folder(".", "override");
  if (!ctx.dry_run()) make_directories(folder);
  std::string path = path_in_game_folder(folder, file_name);
  Game& target = ctx.games.target;
  // Like a converted resource: the tables name new strings, and a table the
  // run added is the run's, for the undo.
  ctx.common.writes.write(path, text, Durability::Synced, false, target.additions_record);
  // Written by a path of its own: the cached listings of the Target are read
  // again.
  ctx.games.target.folders.clear();
  ++target.saved_override_files;
  ctx.common.out.log_only("[%s] written, %d bytes\n", file_name.c_str(),
                          static_cast<int>(text.size()));
}

bool source_has_expansion(RunContext& ctx) {
  return file_size(source_file(ctx, "data", "expareas.bif")) > 0;
}

void convert_directly(RunContext& ctx, const char* key, const char* type, const std::string& name) {
  RulesContext rules = ctx.rules_context();
  std::string target = target_name(rules, name, type);
  ctx.dispatcher.run_converter_directly(key, target, name);
}

bool row_has_values(RunContext& ctx, const char* table, const GameTableRow& row, size_t count) {
  if (row.values.size() >= count) return true;
  ctx.common.out.log_and_print("Skipping row [%s] of %s.2DA: %d values, %d needed\n",
                               row.name.c_str(), table, static_cast<int>(row.values.size()),
                               static_cast<int>(count));
  return false;
}

bool is_data_row(const GameTable& table, size_t index, const char* skip_a, const char* skip_b) {
  if (is_table_heading(table, index)) return false;
  const std::string& name = table.rows()[index].name;
  return !(skip_a && name == skip_a) && !(skip_b && name == skip_b);
}

std::string cut(const std::string& text, size_t length) { return text.substr(0, length); }

std::string column_labels(int first, int last, int width, int indent) {
  std::string text(static_cast<size_t>(indent), ' ');
  for (int label = first; label <= last; ++label)
    text += label == last ? std::to_string(label) : format("%-*d", width, label);
  return text + "\n";
}

}  // namespace batch

bool patch_executable_bytes(Bytes& bytes, bool movie_name) {
  for (const ExecutablePatch& patch : kExecutablePatches) {
    if (static_cast<int64_t>(bytes.size()) != patch.size) continue;
    if (movie_name && patch.movie_name_offset >= 0)
      put_bytes(bytes, patch.movie_name_offset, "_INTRO");
    if (patch.terminator_offset >= 0)
      put_bytes(bytes, patch.terminator_offset, std::string_view("\0\0", 2));
    put_bytes(bytes, patch.value_offset, std::string_view("\1\0\0\0", 4));
    return true;
  }
  return false;
}

void copy_start_screen_image(RunContext& ctx) {
  RulesContext rules = ctx.rules_context();
  Bytes image = load_source_resource(rules, kStartScreenImage, "MOS");
  save_target_resource(rules, kStartScreenImage, "MOS", image);
}

void patch_executable(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Patching BGMain and backing it up...\n");
  std::string executable = path_in_game_folder(".", kExecutableName);
  Bytes bytes = ctx.common.writes.load(out, executable);
  if (!ctx.dry_run()) {
    // The first run's backup is the untouched executable; later runs keep it.
    make_directories(kBackupDirectory);
    write_first_backup(out, kExecutableBackup, bytes);
  }
  if (!patch_executable_bytes(bytes, source_has_movie_archive(ctx))) {
    out.log_and_print("Unknown version of BGMain.exe, skipping XP patch & movie renaming\n");
    return;
  }
  struct stat before;
  bool has_mode = ::stat(executable.c_str(), &before) == 0;
  ctx.common.writes.write(executable, bytes);
  // The new file keeps the permission bits of the one it replaces.
  if (has_mode && !ctx.dry_run()) ::chmod(executable.c_str(), before.st_mode & 07777);
}

// Before the walk most tilesets are not converted yet, and on a second run
// the ones in the override are the first run's copies, which the walk
// converts again over the fixed ones: so after the walk every file is
// applied once more, on the tilesets as this walk converted them.
void fix_up_tilesets(RunContext& ctx) {
  ConvertContext convert = ctx.convert_context();
  ctx.tileset_fixups_after_walk = true;
  ctx.pending_tileset_fixups = apply_tileset_fixups(convert);
}

void fix_up_tilesets_after_walk(RunContext& ctx) {
  if (!ctx.tileset_fixups_after_walk) return;
  ConvertContext convert = ctx.convert_context();
  ctx.pending_tileset_fixups = apply_tileset_fixups(convert);
}

void convert_movies(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Convert movies...\n");
  RulesContext rules = ctx.rules_context();
  for (const char* movie : kMovies) {
    try {
      if (!has_resource(ctx.common, ctx.games.source, movie, "MVE"))
        throw NotFound(format("resource [%s.MVE] not found", movie));
      link_source_resource(rules, target_name(rules, movie, "MVE"), movie, "MVE");
    } catch (const NotFound&) {
      out.report_error("MOVIE", "Could not find movie %s, skipping...\n", movie);
    }
  }
}

void copy_animations_and_lava_tileset(RunContext& ctx) {
  RulesContext rules = ctx.rules_context();
  for (const char* animation : kCopiedAnimations)
    save_target_resource(rules, animation, "BAM", load_source_resource(rules, animation, "BAM"));
  link_source_resource(rules, kLavaTileset, kLavaTileset, "TIS");
}

void convert_all_spells(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Converting all spells in SPELL.IDS.\n");
  LoadedResource ids = load_resource(ctx.common, ctx.games.source, "SPELL", "IDS");
  for (std::string_view line : split_table_lines(ids.contents)) {
    std::optional<int64_t> number = spell_number_of_line(line);
    if (!number) {
      // The header line and anything else that names no spell.
      out.log_and_print("SPELL.IDS: no spell number in [%.*s], skipping\n",
                        static_cast<int>(line.size()), line.data());
      continue;
    }
    std::string spell = spell_resource_of_number(*number);
    out.log_and_print("%s.SPL is used here\n", spell.c_str());
    try {
      batch::convert_directly(ctx, "SPL", "SPL", spell);
    } catch (const std::exception&) {
      out.log_and_print("Could not convert %s.SPL.  Skipping\n", spell.c_str());
    }
  }
}

void back_up_saved_game(RunContext& ctx) {
  RulesContext rules = ctx.rules_context();
  // Loaded on a dry run too: a Target without a saved game is reported.
  Bytes game = load_target_resource(rules, "baldur", "gam");
  if (ctx.dry_run()) return;
  make_directories(kBackupDirectory);
  write_first_backup(ctx.common.out, kSavedGameBackup, game);
}

void run_bg1_to_bg2_steps(RunContext& ctx) {
  convert_character_and_treasure_tables(ctx);
  copy_start_screen_image(ctx);
  patch_executable(ctx);
  fix_up_tilesets(ctx);
  convert_movies(ctx);
  copy_animations_and_lava_tileset(ctx);
  convert_all_spells(ctx);
  balance_experience_bonus(ctx);
  back_up_saved_game(ctx);
}

void convert_ai_script(RunContext& ctx, const std::string& script) {
  std::string file = source_file(ctx, "scripts", script + ".BS");
  if (file_size(file) <= 0) return;
  Output& out = ctx.common.out;
  out.log_and_print("Converting AI scripts\n");
  SourceOverrideRecord& record = ctx.config.source_override;
  std::string copy_name = script + ".bcs";
  // A file this run installed under that name earlier goes back as it was;
  // the Source's own file is saved and put back through the record.
  std::optional<Bytes> installed_before;
  if (record.by_name.count(to_upper_ascii(copy_name)) != 0) {
    std::string path = source_file(ctx, "override", copy_name);
    if (file_size(path) > 0) installed_before = load_file(out, path);
  }
  make_directories(path_in_game_folder(ctx.config.source_directory, "override"));
  install_into_source_override(ctx, file, copy_name);

  RulesContext rules = ctx.rules_context();
  std::string target = target_name(rules, script, "BCS");
  try {
    ctx.dispatcher.run_converter_directly("BCS", target, script);
  } catch (const std::exception& error) {
    out.log_and_print("Could not convert AI script %s: %s\n", script.c_str(), error.what());
  }
  try {
    std::string converted = target_override_path(rules, target, "BCS");
    std::string scripts = path_in_game_folder(ctx.config.target_directory, "scripts");
    std::string moved = path_in_game_folder(scripts, target + ".BS");
    ctx.common.writes.rename(converted, moved);
  } catch (const std::exception&) {
    // Nothing converted, or no place to put it: the step ignores it.
  }
  if (installed_before)
    write_file_replacing(source_file(ctx, "override", copy_name), *installed_before);
  else
    uninstall_from_source_override(ctx, copy_name);
}

}  // namespace vexmoor
