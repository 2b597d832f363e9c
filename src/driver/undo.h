// Undoing what runs did: `vexmoor --restore` puts the Source back from what
// an interrupted or killed run left, and `vexmoor --uninstall` puts the
// Target back from its first backups. Neither converts anything or opens a
// game; both read only the configuration file for the folders, print what
// they do, and refuse (status 1, nothing changed) when what they need is
// missing.
#pragma once

#include <string>
#include <vector>

#include "rules/rule_file.h"

namespace vexmoor {

struct RunContext;

// The names of the files runs added to the Target override, one per line,
// appended as each is created.
inline constexpr const char* kTargetAdditionsRecord = "vexmoor/target-override.added";

// The last value of a one-value configuration key, or "" when none.
std::string configured_value(const std::vector<Rule>& configuration, const std::string& key);

// --restore: from the record of installed files and "vexmoor/copyback",
// using the configuration's "source" folder.
void restore_command(RunContext& ctx, const std::vector<Rule>& configuration);

// --uninstall: dialog.tlk, dialogf.tlk, chitin.key and the override folder
// from the folder of "backup.files.in", BGMain.exe and baldur.ini from
// "vexmoor/backup"; the files the runs added to the override are removed,
// and override files that are neither backed up nor recorded as added are
// kept. Run in the Target folder.
void uninstall_command(RunContext& ctx, const std::vector<Rule>& configuration);

}  // namespace vexmoor
