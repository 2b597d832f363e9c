// Installing prepared files into the Source override, and putting the Source
// back at the end of the run.
//
// The converters read the prepared creatures and resources as Source
// resources, so they are copied into the Source game's override folder for
// the run. Before a Source file is replaced its own version is saved in
// "vexmoor/copyback/"; a saved original is never overwritten (a second
// install of one name, or a run after an interrupted one, would otherwise
// save the installed file over it). Every installed file is recorded, so the
// restore removes exactly what the run installed, from whichever folder it
// came, and puts back every saved original.
//
// The record is kept on disk as well ("vexmoor/source-override.installed",
// replaced through a temporary file each time it grows, before the file it
// names is copied), so a run that dies before its restore (killed, or the
// machine stopped) leaves enough for the next run to put the Source back
// before it reads anything from it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gamefiles/folder_lookup.h"

namespace vexmoor {

struct RunContext;

inline constexpr const char* kDataDirectory = "vexmoor";
inline constexpr const char* kCopybackDirectory = "vexmoor/copyback";
inline constexpr const char* kInstalledRecordFile = "vexmoor/source-override.installed";

struct InstalledFile {
  std::string path;   // in the Source override
  std::string saved;  // the Source's own version in the copyback folder, or ""
};

struct SourceOverrideRecord {
  std::vector<InstalledFile> installed;             // in install order
  std::unordered_map<std::string, size_t> by_name;  // upper-cased entry name -> index
  // Listings for the case-insensitive look-ups in the Source override.
  FolderLookup folders;
  // Whether this run made the copyback folder (a dry run takes it away
  // again once it is empty).
  bool made_copyback_folder = false;

  bool anything_installed() const { return !installed.empty(); }
};

// Copies `file` into the Source override as `name`, first saving the Source's
// own file of that name unless it is already saved or this run installed it.
void install_into_source_override(RunContext& ctx, const std::string& file,
                                  const std::string& name);

// Undoes the install of `name` at once, whatever the letter case of the
// installed copy: puts the saved original back (or deletes the copy) and
// forgets the install, so the restore leaves that name alone. Returns false
// when this run installed no file of that name.
bool uninstall_from_source_override(RunContext& ctx, const std::string& name);

// The clean-up step of the run: removes every installed file, puts back every
// original saved in the copyback folder (also those an interrupted run left
// there) and empties the copyback folder of what was put back. A file that
// cannot be put back (or deleted) stays saved and stays in the record, in
// memory and on disk, so a later try can finish the work. Never fails: what
// it cannot do it reports.
// Each file put back or deleted is logged; with EveryFile it is printed too.
enum class RestoreReport { Log, EveryFile };
void restore_source(RunContext& ctx, RestoreReport report = RestoreReport::Log);

// Whether an earlier run left installed files (its record on disk) or saved
// originals in the copyback folder.
bool earlier_run_left_files();
// Adds the files the record on disk lists to the run's record.
void adopt_recorded_installs(RunContext& ctx);
// Saved originals the run's record names that are no longer there.
std::vector<std::string> missing_saved_originals(const SourceOverrideRecord& record);

// Run as soon as the Source folder is known, before the Source is read: when
// an earlier run left files, announces it and restores the Source from them.
void repair_source_override(RunContext& ctx);

// The record file's text: one line per installed file, its path and its
// saved original's path (empty when none) separated by a tab.
std::string installed_record_text(const std::vector<InstalledFile>& installed);
std::vector<InstalledFile> parse_installed_record(const std::string& text);

}  // namespace vexmoor
