/*
 * Keeps the first copy of a file that is about to be overwritten and records its name for a later
 * uninstall. open_for_writing runs the backup before it truncates the file, so the copy holds the
 * old contents. The keys in backed_up_ limit this to once per run, and a copy already on disk is
 * left alone by later runs. Until set_backup_directory is called, names are marked but nothing is
 * copied or recorded.
 */
#include "common/backups.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"

namespace vexmoor {

std::string backup_key(const std::string& file_name) {
  return to_upper_ascii(to_backslashes(file_name));
}

bool write_first_backup(Output& out, const std::string& backup_path, std::string_view bytes) {
  if (file_exists(backup_path)) {
    out.log_only("[%s] already holds the first backup, kept\n", backup_path.c_str());
    return false;
  }
  write_file_replacing(backup_path, bytes);
  return true;
}

bool back_up_file_once(Output& out, const std::string& file_name, const std::string& backup_path) {
  // The empty text is not written: a copy exists, so the call only logs that it is kept.
  if (file_exists(backup_path)) return write_first_backup(out, backup_path, "");
  return write_first_backup(out, backup_path, load_file(out, file_name));
}

Backups::Backups() { backed_up_.reserve(511); }

bool Backups::is_backed_up(const std::string& file_name) const {
  return backed_up_.count(backup_key(file_name)) != 0;
}

void Backups::backup_if_needed(Output& out, const std::string& file_name) {
  if (!backed_up_.insert(backup_key(file_name)).second) return;
  // The name is recorded even when nothing is copied, as for an empty file, and flushed so that it
  // is on disk before the file is rewritten.
  if (uninstall_record_) *uninstall_record_ << file_name << '\n' << std::flush;
  if (directory_ && file_size(file_name) > 0) {
    std::string copy = join_under(*directory_, base_name(file_name));
    if (back_up_file_once(out, file_name, copy))
      out.log_or_print("[%s] backed up to [%s]\n", file_name.c_str(), copy.c_str());
  }
}

std::unique_ptr<std::ofstream> Backups::open_for_writing(Output& out, bool backup,
                                                         const std::string& file_name,
                                                         bool binary) {
  if (backup) backup_if_needed(out, file_name);
  if (file_size(file_name) > 0 && ::chmod(file_name.c_str(), 0777) != 0)
    out.log_or_print("WARNING: chmod %s : %s\n", file_name.c_str(), std::strerror(errno));
  auto mode = std::ios::out | std::ios::trunc;
  if (binary) mode |= std::ios::binary;
  auto file = std::make_unique<std::ofstream>(file_name, mode);
  if (!*file) throw Failure(format("%s: %s", file_name.c_str(), std::strerror(errno)));
  return file;
}

void Backups::set_backup_directory(Output& out, const std::string& base, int number) {
  std::string directory = format("%s/%d", base.c_str(), number);
  make_directories(directory);
  directory_ = directory;
  uninstall_record_.reset();
  // Forgetting the keys lets a file saved under the previous directory be saved again under this
  // one.
  backed_up_.clear();
  std::string record = format("%s/UNINSTALL.%d", directory.c_str(), number);
  auto file = std::make_unique<std::ofstream>(record, std::ios::out | std::ios::binary);
  if (!*file) {
    out.log_and_print("WARNING: unable to open [%s]: %s\nWill be unable to UNINSTALL later.\n",
                      record.c_str(), std::strerror(errno));
    // Only the record is lost: directory_ is already set, so copies are still made.
    return;
  }
  uninstall_record_ = std::move(file);
}

}  // namespace vexmoor
