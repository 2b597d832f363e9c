// Case-insensitive file names inside a game folder.
//
// The games were made for a file system that ignores letter case, and real
// installations mix cases ("Animate.ids", "data\AREA000A.bif" against a
// folder "Data"). `FolderLookup::resolve` takes the exact name when it
// exists, else, component by component, the one entry whose name matches
// without regard to ASCII case (the first in byte order when several do).
//
// A folder is listed once, the second time it is asked about (the first
// asks the file system for the exact name only, which is all a single
// look-up needs), and from then on its listing answers every name with no
// system call. A listing is trusted until `clear`: the program's own
// changes to a listed folder are told with `note_written` (a save, a folder
// made), and the driver clears the cache after the steps that copy, install
// or delete files by other paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexmoor {

class FolderLookup {
 public:
  // The path of `relative` (components separated by '/' or '\') under
  // `folder` as it exists on disk, or nullopt when no such entry exists.
  // `folder` itself is taken as given.
  std::optional<std::string> resolve(const std::string& folder, std::string_view relative);
  // As resolve, but only a regular file that is not empty counts.
  std::optional<std::string> resolve_nonempty_file(const std::string& folder,
                                                   std::string_view relative);
  // Whether the folder's listing (taken now when there is none yet) holds
  // `name` spelled exactly so.
  bool lists(const std::string& folder, std::string_view name);
  // Tells the cache that `name` was just created in `folder`, so that a
  // cached listing stays true without being read again.
  void note_written(const std::string& folder, std::string_view name);
  // The sub-folder `name` of `folder` as path_in_game_folder finds it,
  // created with its parents when missing. A folder that exists afterwards
  // is remembered: later calls for it make no system call, so a folder that
  // is removed while it is remembered is not made again. One that cannot be
  // made is tried again on the next call.
  std::string made_folder(const std::string& folder, std::string_view name);
  // Forgets every cached listing and remembered folder.
  void clear() {
    listings_.clear();
    made_folders_.clear();
  }

 private:
  struct Listing {
    bool asked = false;   // asked about once
    bool listed = false;  // listed (on the second time)
    bool exists = false;  // listed, and a folder that could be read
    // upper-cased name -> the name on disk (the first in byte order)
    std::unordered_map<std::string, std::string> names;
  };
  // The folder's listing once it was asked about before, else null (and
  // the folder is marked as asked about).
  const Listing* listing_of(const std::string& folder);
  static void add_name(Listing& listing, std::string name);

  std::unordered_map<std::string, Listing> listings_;
  // folder + '\0' + name -> the folder made_folder found or made
  std::unordered_map<std::string, std::string> made_folders_;
};

// A file name inside a game folder: the exact name when it exists, else the
// entry whose name matches without regard to case, else the exact name (so a
// file that does not exist yet is created under the name asked for). The
// name must be a plain entry name (`join_under`): one with a separator or
// ".." fails and never reaches outside the folder. This one uses the
// caller's cached listings, for walks over many names.
std::string path_in_game_folder(FolderLookup& folders, const std::string& folder,
                                std::string_view name);
// One look-up, listing the folder only when the exact name is missing.
std::string path_in_game_folder(const std::string& folder, std::string_view name);

}  // namespace vexmoor
