#include "driver/source_override.h"

#include <unistd.h>

#include <exception>
#include <unordered_set>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "driver/global_config.h"
#include "driver/run_context.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

// The path of `name` in the Source override, in whatever case it exists.
std::string override_path(RunContext& ctx, const std::string& name) {
  // The folder and then the entry are looked up through the record's own `folders`, so different
  // spellings of a name can lead to the same existing file.
  SourceOverrideRecord& record = ctx.config.source_override;
  std::string folder = path_in_game_folder(record.folders, ctx.config.source_directory, "override");
  return path_in_game_folder(record.folders, folder, name);
}

void report_file(Output& out, RestoreReport report, const char* what, const std::string& path) {
  if (report == RestoreReport::EveryFile)
    out.log_and_print("%s %s\n", what, path.c_str());
  else
    out.log_only("%s %s\n", what, path.c_str());
}

// Puts one saved original back; the saved copy goes only once it is back.
bool put_back(RunContext& ctx, RestoreReport report, const std::string& saved,
              const std::string& path) {
  // A failed copy is reported and turned into `false`, so one bad file doesn't end the caller's
  // loop. The saved copy is then still in place.
  try {
    copy_file(ctx.common, saved, path);
  } catch (const Failure&) {
    ctx.common.out.log_and_print("Could not copy back file %s from vexmoor/copyback\n",
                                 base_name(saved).c_str());
    return false;
  }
  remove_file(saved);
  report_file(ctx.common.out, report, "Put back", path);
  return true;
}

// Tab and line feed separate the fields and lines of the record file, so a path holding either
// would be read back as something else.
bool recordable(const std::string& path) { return path.find_first_of("\t\n") == std::string::npos; }

// The record on disk always lists at least what the Source override holds
// of this run's (and unrepaired earlier runs') installs.
void save_record(const SourceOverrideRecord& record) {
  // An empty record is stored as no file at all, which is how the next run knows there is nothing
  // to repair.
  if (record.installed.empty()) {
    remove_file(kInstalledRecordFile);
    return;
  }
  make_directories(kDataDirectory);
  write_file_replacing(kInstalledRecordFile, installed_record_text(record.installed));
}

// The index is taken before the push, so it is the new entry's position. The key must not be in
// `by_name` yet: `emplace` would keep the old index while the list still grew.
void add_to_record(SourceOverrideRecord& record, const std::string& key, InstalledFile file) {
  record.by_name.emplace(key, record.installed.size());
  record.installed.push_back(std::move(file));
}

bool copyback_holds_originals() {
  for (const std::string& entry : list_directory(kCopybackDirectory))
    if (is_plain_file_name(entry) && file_size(join_under(kCopybackDirectory, entry)) > 0)
      return true;
  return false;
}

}  // namespace

std::string installed_record_text(const std::vector<InstalledFile>& installed) {
  std::string text;
  for (const InstalledFile& file : installed) text += file.path + '\t' + file.saved + '\n';
  return text;
}

// Reads back what `installed_record_text` writes. "override/A.CRE\t\n" gives that path with an
// empty `saved`; a line without a tab gives the same result, and a last line without a line feed
// is still read.
std::vector<InstalledFile> parse_installed_record(const std::string& text) {
  std::vector<InstalledFile> installed;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
      installed.push_back({line, ""});
    else
      installed.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return installed;
}

void install_into_source_override(RunContext& ctx, const std::string& file,
                                  const std::string& name) {
  SourceOverrideRecord& record = ctx.config.source_override;
  std::string dest = override_path(ctx, name);
  std::string key = to_upper_ascii(base_name(dest));
  auto known = record.by_name.find(key);

  if (known == record.by_name.end()) {
    if (!recordable(dest))
      throw Failure(format("cannot record [%s] for the restore: its path holds a tab or a line "
                           "break",
                           dest.c_str()));
    // The copyback file is named after the Source's own entry, so every
    // spelling of one name finds the same saved original.
    std::string saved;
    std::string candidate = join_under(kCopybackDirectory, base_name(dest));
    if (file_size(candidate) > 0) {
      saved = candidate;  // saved by an earlier, interrupted run: keep it
    } else if (file_size(dest) > 0) {
      if (!is_directory(kCopybackDirectory)) record.made_copyback_folder = true;
      make_directories(kCopybackDirectory);
      copy_file(ctx.common, dest, candidate);
      saved = candidate;
    }
    // Recorded before the copy: a run stopped during the copy still leaves
    // the file on the list the next run repairs from.
    add_to_record(record, key, {dest, saved});
    save_record(record);
  }
  copy_file(ctx.common, file, dest);
  // The folder's cached listings do not know the file yet.
  size_t slash = dest.rfind('/');
  if (slash != std::string::npos) record.folders.note_written(dest.substr(0, slash), dest.substr(slash + 1));
  ctx.games.source.folders.clear();
}

bool uninstall_from_source_override(RunContext& ctx, const std::string& name) {
  SourceOverrideRecord& record = ctx.config.source_override;
  auto known = record.by_name.find(to_upper_ascii(base_name(override_path(ctx, name))));
  if (known == record.by_name.end()) return false;
  size_t index = known->second;
  InstalledFile file = record.installed[index];
  bool put = !file.saved.empty() && file_size(file.saved) > 0 && put_back(ctx, RestoreReport::Log, file.saved, file.path);
  if (!put && file_size(file.path) > 0) remove_file(file.path);
  record.installed.erase(record.installed.begin() + static_cast<std::ptrdiff_t>(index));
  record.by_name.erase(known);
  for (auto& [key, at] : record.by_name)
    if (at > index) --at;
  save_record(record);
  ctx.games.source.folders.clear();
  return true;
}

void restore_source(RunContext& ctx, RestoreReport report) {
  Output& out = ctx.common.out;
  SourceOverrideRecord& record = ctx.config.source_override;
  out.log_and_print("Deleting files that were copied over to the BG1 override folder\n");

  std::vector<InstalledFile> left;  // what could not be undone
  std::unordered_set<std::string> handled;  // copyback paths dealt with
  for (const InstalledFile& file : record.installed) {
    if (!file.saved.empty() && file_size(file.saved) > 0) {
      handled.insert(file.saved);
      if (!put_back(ctx, report, file.saved, file.path)) left.push_back(file);
    } else if (file_size(file.path) > 0) {
      if (remove_file(file.path)) {
        report_file(out, report, "Deleted", file.path);
      } else {
        out.log_and_print("Could not delete file %s from BG1 override\n",
                          base_name(file.path).c_str());
        left.push_back(file);
      }
    }
  }

  // Originals an interrupted run saved for names no record lists.
  if (is_directory(kCopybackDirectory) && !ctx.config.source_directory.empty()) {
    for_each_file_in(kCopybackDirectory, [&](const std::string& saved) {
      if (handled.count(saved) || file_size(saved) <= 0) return;
      put_back(ctx, report, saved, override_path(ctx, base_name(saved)));
    });
  }
  record.installed.clear();
  record.by_name.clear();
  for (InstalledFile& file : left)
    add_to_record(record, to_upper_ascii(base_name(file.path)), std::move(file));
  // What is left stays recorded, in memory and on disk, for a later try.
  try {
    save_record(record);
  } catch (const Failure& failure) {
    out.log_and_print("Could not update %s: %s\n", kInstalledRecordFile, failure.what());
  }
  // A dry run leaves the Target's folders as it found them; a folder that
  // still holds something stays.
  if (ctx.dry_run() && record.made_copyback_folder && ::rmdir(kCopybackDirectory) == 0)
    record.made_copyback_folder = false;
}

bool earlier_run_left_files() {
  return file_size(kInstalledRecordFile) > 0 || copyback_holds_originals();
}

void adopt_recorded_installs(RunContext& ctx) {
  if (file_size(kInstalledRecordFile) <= 0) return;
  SourceOverrideRecord& record = ctx.config.source_override;
  for (InstalledFile& file :
       parse_installed_record(load_file(ctx.common.out, kInstalledRecordFile))) {
    std::string key = to_upper_ascii(base_name(file.path));
    // A name already in memory keeps its entry, and a name listed twice on disk keeps the first.
    // Nothing is written here, as the entries come from the file itself.
    if (!record.by_name.count(key)) add_to_record(record, key, std::move(file));
  }
}

// A saved original of size zero counts as missing, matching the restore, which puts back only
// files with a size above zero.
std::vector<std::string> missing_saved_originals(const SourceOverrideRecord& record) {
  std::vector<std::string> missing;
  for (const InstalledFile& file : record.installed)
    if (!file.saved.empty() && file_size(file.saved) <= 0) missing.push_back(file.saved);
  return missing;
}

void repair_source_override(RunContext& ctx) {
  if (!earlier_run_left_files()) return;
  ctx.common.out.log_and_print(
      "An earlier run stopped before it restored the BG1 override folder: restoring it now\n");
  // The record must be loaded first: without it the restore would put back saved originals but not
  // delete installed files that had replaced nothing.
  adopt_recorded_installs(ctx);
  restore_source(ctx);
}

}  // namespace vexmoor
