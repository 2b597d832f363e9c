#include "driver/source_override.h"

#include <exception>
#include <unordered_set>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "driver/global_config.h"
#include "driver/run_context.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

// The path of `name` in the Source override, in whatever case it exists.
std::string override_path(RunContext& ctx, const std::string& name) {
  SourceOverrideRecord& record = ctx.config.source_override;
  std::string folder = path_in_game_folder(record.folders, ctx.config.source_directory, "override");
  return path_in_game_folder(record.folders, folder, name);
}

// Puts one saved original back; the saved copy goes only once it is back.
bool put_back(RunContext& ctx, const std::string& saved, const std::string& path) {
  try {
    copy_file(ctx.common, saved, path);
  } catch (const Failure&) {
    ctx.common.out.log_and_print("Could not copy back file %s from vexmoor/copyback\n",
                                 base_name(saved).c_str());
    return false;
  }
  remove_file(saved);
  return true;
}

}  // namespace

void install_into_source_override(RunContext& ctx, const std::string& file,
                                  const std::string& name) {
  SourceOverrideRecord& record = ctx.config.source_override;
  std::string dest = override_path(ctx, name);
  std::string key = to_upper_ascii(base_name(dest));
  auto known = record.by_name.find(key);

  std::string saved;
  if (known == record.by_name.end()) {
    // The copyback file is named after the Source's own entry, so every
    // spelling of one name finds the same saved original.
    std::string candidate = join_under(kCopybackDirectory, base_name(dest));
    if (file_size(candidate) > 0) {
      saved = candidate;  // saved by an earlier, interrupted run: keep it
    } else if (file_size(dest) > 0) {
      make_directories(kCopybackDirectory);
      copy_file(ctx.common, dest, candidate);
      saved = candidate;
    }
  }

  copy_file(ctx.common, file, dest);
  if (known == record.by_name.end()) {
    record.by_name.emplace(key, record.installed.size());
    record.installed.push_back({dest, saved});
  }
}

bool uninstall_from_source_override(RunContext& ctx, const std::string& name) {
  SourceOverrideRecord& record = ctx.config.source_override;
  auto known = record.by_name.find(to_upper_ascii(base_name(override_path(ctx, name))));
  if (known == record.by_name.end()) return false;
  size_t index = known->second;
  InstalledFile file = record.installed[index];
  bool put = !file.saved.empty() && file_size(file.saved) > 0 && put_back(ctx, file.saved, file.path);
  if (!put && file_size(file.path) > 0) remove_file(file.path);
  record.installed.erase(record.installed.begin() + static_cast<std::ptrdiff_t>(index));
  record.by_name.erase(known);
  for (auto& [key, at] : record.by_name)
    if (at > index) --at;
  return true;
}

void restore_source(RunContext& ctx) {
  Output& out = ctx.common.out;
  SourceOverrideRecord& record = ctx.config.source_override;
  out.log_and_print("Deleting files that were copied over to the BG1 override folder\n");

  std::unordered_set<std::string> handled;  // copyback paths dealt with
  for (const InstalledFile& file : record.installed) {
    if (!file.saved.empty() && file_size(file.saved) > 0) {
      handled.insert(file.saved);
      put_back(ctx, file.saved, file.path);
    } else if (file_size(file.path) > 0 && !remove_file(file.path)) {
      out.log_and_print("Could not delete file %s from BG1 override\n",
                        base_name(file.path).c_str());
    }
  }

  // Originals an interrupted run saved for names this run did not install.
  if (is_directory(kCopybackDirectory)) {
    for_each_file_in(kCopybackDirectory, [&](const std::string& saved) {
      if (handled.count(saved) || file_size(saved) <= 0) return;
      put_back(ctx, saved, override_path(ctx, base_name(saved)));
    });
  }
  record.installed.clear();
  record.by_name.clear();
}

}  // namespace vexmoor
