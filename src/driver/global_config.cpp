/*
 * Applies configuration entries to the run, one at a time. A list entry is looked up in a table of
 * keys, its number of values is checked, and its handler acts at once; set.strref is the one
 * indexed entry accepted. The handlers work together only through the run context: source loads a
 * game that target then checks, and the copying and backup steps use the folders these two have
 * set. An unknown key ends the run, and what earlier entries did is not undone here.
 */
#include "driver/global_config.h"

#include <sys/stat.h>

#include <climits>
#include <exception>
#include <filesystem>
#include <unordered_set>
#include <variant>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "driver/kit_choices.h"
#include "driver/language_choice.h"
#include "driver/run_context.h"
#include "driver/settings_files.h"
#include "driver/startup_checks.h"
#include "driver/table_strrefs.h"
#include "gamefiles/game.h"
#include "rules/naming.h"
#include "driver/batch_steps.h"
#include "driver/config_services.h"
#include "driver/undo.h"

namespace vexmoor {

namespace {

constexpr const char* kBringbackFile = "vexmoor/bringback";

// Callers rely on this not returning: code after a call may assume that the entry was good.
[[noreturn]] void unknown_entry(RunContext& ctx, const std::string& key) {
  ctx.common.out.log_and_print("ERROR: unknown global configuration [%s]\n", key.c_str());
  throw ExitRequest(1);
}

void check_current_directory(RunContext& ctx, const std::string& target) {
  // The error_code form keeps a failed lookup from throwing; the test below then fails and the run
  // stops here. A target written with a trailing slash, such as /games/bg2/, does not equal
  // /games/bg2.
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  // A plain text comparison: the games' files are addressed relative to the
  // current directory, and a case-only difference may be another folder.
  if (!ec && cwd == target) return;
  Output& out = ctx.common.out;
  out.log_and_print("You're running this in the wrong directory!\n\n");
  out.log_and_print("The current working directorty is:\n\n %s\n\n", cwd.c_str());
  out.log_and_print("Vexmoor should be run in this directory:\n\n %s:\n\n", target.c_str());
  stop_at_startup_check(ctx);
}

// The directory is stored first because the later steps receive the context, and the game is
// loaded last, after the override has been repaired and the settings rewritten.
void apply_source(RunContext& ctx, const std::string& directory) {
  ctx.config.source_directory = directory;
  // Before anything reads the Source: files an earlier run left in its
  // override would otherwise be taken for the Source's own.
  repair_source_override(ctx);
  // The Source path is written out before the settings are rewritten, not after.
  ctx.common.writes.write(kBringbackFile, directory);
  rewrite_source_settings(ctx);
  load_source_game(ctx, directory);
}

// Needs a loaded Source, since the first check inspects ctx.games.source, and needs both variants
// set wherever the defaults BG1 and BG2 do not fit. The three checks come before
// rewrite_target_settings, so a failed one ends the run before that rewrite and before the user is
// asked anything about sounds and kits.
void apply_target(RunContext& ctx, const std::string& directory) {
  ctx.config.target_directory = directory;
  stop_on_startup_problem(ctx, full_install_problem(ctx.config.source_variant,
                                            ctx.config.source_directory, ctx.games.source));
  check_current_directory(ctx, directory);
  // The dot stands for the Target here, because the check just above has shown that the current
  // directory is that folder.
  stop_on_startup_problem(ctx, patch_level_problem(ctx.config.target_variant, "."));
  rewrite_target_settings(ctx);
  ask_rare_sounds_and_kits(ctx);
  install_companion_creatures(ctx);
  load_target_game(ctx, directory);
}

void delete_files_in(RunContext& ctx, const std::string& directory) {
  // The listing is complete before the first removal, so deleting does not disturb the walk.
  std::vector<std::string> entries = list_directory(directory);
  if (entries.empty()) throw Failure("cannot open directory " + directory);
  for (const std::string& entry : entries) {
    // Sub-folders stay: only plain files are unlinked.
    if (is_plain_file_name(entry)) ctx.common.writes.remove(join_under(directory, entry));
  }
}

// Works on the folder of the Target held in the game set, so the target entry has to come earlier.
// Empty files in the given directory are passed over.
void copy_to_target_override(RunContext& ctx, const std::string& directory) {
  std::string override_folder = path_in_game_folder(ctx.games.target.directory, "override");
  // A game installed without an override folder gets one (a dry run keeps
  // the copies in memory).
  if (!ctx.dry_run()) make_directories(override_folder);
  for_each_file_in(directory, [&](const std::string& path) {
    if (file_size(path) <= 0) return;
    // If the folder holds SWORD.ITM and sword.itm is being copied, the destination is the existing
    // SWORD.ITM, so no second file differing only in case appears.
    std::string dest = path_in_game_folder(override_folder, base_name(path));
    copy_into_game(ctx.common, path, dest, ctx.games.target.additions_record);
  });
}

void copy_to_source_override(RunContext& ctx, const std::string& directory) {
  // A game installed without an override folder gets one.
  make_directories(path_in_game_folder(ctx.config.source_directory, "override"));
  for_each_file_in(directory, [&](const std::string& path) {
    // The Source override is restored from a record of what the run installed, so files go in
    // through install_into_source_override and not by a plain copy.
    if (file_size(path) > 0) install_into_source_override(ctx, path, base_name(path));
  });
}

void backup_files_in(RunContext& ctx, const std::string& backup) {
  Output& out = ctx.common.out;
  // The language is chosen before the dry-run exit below, so a dry run goes through this step too.
  choose_language(ctx);
  if (ctx.dry_run()) {
    // Nothing of the Target changes, so there is nothing to keep.
    out.log_only("Dry run: no backup of the override, dialog.tlk and chitin.key\n");
    return;
  }
  out.log_and_print("Backing up override, dialog.tlk and chitin.key...\n");
  // The backup folder itself is created too, so a first run does not fail.
  make_directories(backup);
  // These names are looked up in the current directory, which the target entry has required to be
  // the Target folder. One that is absent or empty, as dialogf.tlk may be, is skipped without a
  // message.
  for (const char* name : {"dialog.tlk", "dialogf.tlk", "chitin.key"}) {
    std::string file = path_in_game_folder(".", name);
    if (file_size(file) > 0) back_up_file_once(out, file, join_under(backup, base_name(file)));
  }
  std::string backup_override = join_under(backup, "override");
  // A folder left by an earlier run does not end the backup: the loop below still visits the
  // override's files and hands each one to back_up_file_once.
  if (::mkdir(backup_override.c_str(), 0777) != 0)
    out.log_and_print("Directory %s/override already created, skipping directory creation\n",
                      backup.c_str());
  std::string override_folder = path_in_game_folder(ctx.games.target.directory, "override");
  // What runs added (also earlier in this run) is not the user's.
  std::unordered_set<std::string> added = recorded_target_additions(kTargetAdditionsRecord);
  // A game installed without an override folder has nothing there to keep.
  if (!is_directory(override_folder)) {
    out.log_only("No override folder in %s: nothing to back up there.\n",
                 ctx.games.target.directory.c_str());
    return;
  }
  for_each_file_in(override_folder + "/", [&](const std::string& path) {
    // The name is put in upper case before the lookup, so an added file found on disk as sword.itm
    // is sought as SWORD.ITM and left out of the backup.
    if (file_size(path) <= 0 || added.count(to_upper_ascii(base_name(path)))) return;
    back_up_file_once(out, path, join_under(backup_override, base_name(path)));
  });
}

// "native" or "bg2"; any other value is an entry of the wrong form.
void set_iwd2_formats(RunContext& ctx, const std::string& value) {
  // The comparison is exact, so Native with a capital is refused. The error then names the key,
  // not the value.
  if (value == "native")
    ctx.config.convert.iwd2_formats = Iwd2Formats::Native;
  else if (value == "bg2")
    ctx.config.convert.iwd2_formats = Iwd2Formats::Bg2;
  else
    unknown_entry(ctx, "iwd2.formats");
}

void convert_ai_scripts(RunContext& ctx, const std::vector<std::string>& scripts) {
  for (const std::string& script : scripts) convert_ai_script(ctx, script);
}

void convert_table_strref_values(RunContext& ctx, const std::vector<std::string>& tables) {
  for (const std::string& table : tables) convert_table_strrefs(ctx, table);
}

void set_strref(RunContext& ctx, const IndexedRule& entry) {
  TlkEntry tlk;
  tlk.flags = 7;
  tlk.text = entry.value;
  // Guards the narrowing cast below: 4294967297 would typically wrap to 1 and so address string 1.
  // A number that fits 32 bits but lies outside the table is passed on to set_string without a
  // check here.
  if (entry.index < INT32_MIN || entry.index > INT32_MAX) {
    // Outside any table: reported like the other out-of-range numbers.
    ctx.common.out.log_and_print("SET_STRING %lld out of range 0 -- %d\n",
                                 static_cast<long long>(entry.index),
                                 static_cast<int>(ctx.games.target.dialog.size()));
    return;
  }
  set_string(ctx.common.out, ctx.games.target, static_cast<int32_t>(entry.index), tlk, tlk);
}

// One promises the handler exactly one value, which is what lets the rows below read v[0]
// untested. Any passes the list on whatever its length, so such a handler must cope with an empty
// one.
enum class Arity { One, Any };

// Since apply is a plain function pointer, a handler is either a free function or a lambda without
// captures, and takes all it needs from the context and the values.
struct ListKey {
  const char* key;
  Arity arity;
  void (*apply)(RunContext& ctx, const std::vector<std::string>& values);
};

const ListKey kListKeys[] = {
    {"source", Arity::One, [](RunContext& ctx, const auto& v) { apply_source(ctx, v[0]); }},
    {"target", Arity::One, [](RunContext& ctx, const auto& v) { apply_target(ctx, v[0]); }},
    {"source.variant", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.config.source_variant = variant_of_text(v[0]); }},
    {"target.variant", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.config.target_variant = variant_of_text(v[0]); }},
    {"parse.rules.in", Arity::One,
     [](RunContext& ctx, const auto& v) {
       ctx.common.out.log_and_print("*** Reading Conversion Rules in [%s] ***\n", v[0].c_str());
       ctx.config.rules_directory = v[0];
       load_rules_from(ctx, v[0]);
     }},
    {"premade.npc.directory", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.config.convert.premade_npc_directory = v[0]; }},
    {"random.spawn.cre", Arity::One,
     [](RunContext& ctx, const auto& v) {
       // Holds the contents of the file, read when this entry is applied; blank.script.bcs further
       // down merely stores its value.
       ctx.config.convert.random_spawn_creature = load_file(ctx.common.out, v[0]);
     }},
    {"bringer.cre", Arity::One,
     [](RunContext& ctx, const auto& v) {
       ctx.config.convert.bringer_creature = load_file(ctx.common.out, v[0]);
     }},
    {"iwd2.formats", Arity::One,
     [](RunContext& ctx, const auto& v) { set_iwd2_formats(ctx, v[0]); }},
    {"blank.script.bcs", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.config.convert.blank_script = v[0]; }},
    {"tra.directory", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.config.translation_directory = v[0]; }},
    {"error.files.in", Arity::One,
     [](RunContext& ctx, const auto& v) { ctx.common.out.set_error_directory(v[0]); }},
    {"delete.files.in", Arity::One,
     [](RunContext& ctx, const auto& v) { delete_files_in(ctx, v[0]); }},
    {"copy.to.target.override", Arity::One,
     [](RunContext& ctx, const auto& v) { copy_to_target_override(ctx, v[0]); }},
    {"copy.to.source.override", Arity::One,
     [](RunContext& ctx, const auto& v) { copy_to_source_override(ctx, v[0]); }},
    {"convert.ai.scripts", Arity::Any, convert_ai_scripts},
    {"convert.2da.strref", Arity::Any, convert_table_strref_values},
    {"backup.files.in", Arity::One,
     [](RunContext& ctx, const auto& v) { backup_files_in(ctx, v[0]); }},
};

// The first row with an equal key decides. A known key with the wrong number of values gets the
// same message as a misspelt one: source with two folders is reported as an unknown configuration
// [source].
void apply_list_entry(RunContext& ctx, const ListRule& entry) {
  for (const ListKey& key : kListKeys) {
    if (entry.key != key.key) continue;
    if (key.arity == Arity::One && entry.values.size() != 1) unknown_entry(ctx, entry.key);
    key.apply(ctx, entry.values);
    return;
  }
  unknown_entry(ctx, entry.key);
}

}  // namespace

// The form of the entry is tested before its key. An indexed entry with a key other than
// set.strref, or a rule of some other form, falls through to the error.
void apply_configuration_entry(RunContext& ctx, const Rule& entry) {
  if (const auto* list = std::get_if<ListRule>(&entry)) {
    apply_list_entry(ctx, *list);
  } else if (const auto* indexed = std::get_if<IndexedRule>(&entry);
             indexed && indexed->key == "set.strref") {
    set_strref(ctx, *indexed);
  } else {
    unknown_entry(ctx, rule_key(entry));
  }
}

void stop_on_startup_problem(RunContext& ctx, const std::string& problem) {
  if (problem.empty()) return;
  ctx.common.out.log_and_print_text(problem);
  stop_at_startup_check(ctx);
}

void stop_at_startup_check(RunContext& ctx) {
  ctx.common.out.print("\nPress ENTER to exit.\n");
  // Only a Failure is absorbed, so that the exit status is still delivered when no line can be
  // read; any other exception from the read passes through in place of the ExitRequest.
  try {
    ctx.common.input.read_line("Press ENTER to exit");
  } catch (const Failure&) {
    // At the end of input there is nobody to wait for.
  }
  throw ExitRequest(1);
}

}  // namespace vexmoor
