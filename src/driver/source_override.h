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
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gamefiles/folder_lookup.h"

namespace vexmoor {

struct RunContext;

inline constexpr const char* kCopybackDirectory = "vexmoor/copyback";

struct InstalledFile {
  std::string path;   // in the Source override
  std::string saved;  // the Source's own version in the copyback folder, or ""
};

struct SourceOverrideRecord {
  std::vector<InstalledFile> installed;             // in install order
  std::unordered_map<std::string, size_t> by_name;  // upper-cased entry name -> index
  // Listings for the case-insensitive look-ups in the Source override.
  FolderLookup folders;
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
// cannot be put back stays saved.
void restore_source(RunContext& ctx);

}  // namespace vexmoor
