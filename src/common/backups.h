// Bookkeeping for files that are about to be overwritten.
//
// A file is backed up at most once per run, keyed by its name with "/" as
// "\" and upper-cased (so "override/x.cre" and "OVERRIDE\X.CRE" are one
// file). Copies go to the backup directory only once one is set.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/output.h"

namespace vexmoor {

class Backups {
 public:
  Backups();

  void backup_if_needed(Output& out, const std::string& file_name);
  // Backs up when asked, opens the permissions of an existing file, then
  // creates or truncates it.
  std::unique_ptr<std::ofstream> open_for_writing(Output& out, bool backup,
                                                  const std::string& file_name, bool binary);
  void set_backup_directory(Output& out, const std::string& base, int number);
  const std::optional<std::string>& backup_directory() const { return directory_; }
  bool is_backed_up(const std::string& file_name) const;

 private:
  std::unordered_set<std::string> backed_up_;
  std::optional<std::string> directory_;
  std::unique_ptr<std::ofstream> uninstall_record_;
};

// Writes `bytes` to `backup_path` (through a temporary file) unless a backup
// is already there, and says which in the log. A backup is the user's way
// back to the untouched file: a later run would only save its own changes
// over it, so the first one is kept. Returns true when it wrote.
bool write_first_backup(Output& out, const std::string& backup_path, std::string_view bytes);
// The same with the contents of `file_name`, which is read only when needed.
bool back_up_file_once(Output& out, const std::string& file_name, const std::string& backup_path);

// "/" as "\" and upper-cased: the key two spellings of one file share.
std::string backup_key(const std::string& file_name);

}  // namespace vexmoor
