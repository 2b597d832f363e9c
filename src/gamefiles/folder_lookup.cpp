/*
 * Finds files and folders below a given folder whatever the case of the requested name, and
 * remembers directory listings to avoid repeated disk reads. The first question about a folder
 * gets no listing, so resolve tries the exact spelling on disk; a second question reads the whole
 * folder, and later ones use that listing. Cached listings are not refreshed, so files created
 * afterwards must be reported through note_written, as made_folder does for the folders it makes.
 */
#include "gamefiles/folder_lookup.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "common/files.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

// Accepts both slash kinds and drops empty and "." parts, so "a/./b//c" gives a, b, c. Any ".."
// part, or a path with no parts left, gives false. The parts are views into the argument, which
// must outlive them.
bool split_components(std::string_view relative, std::vector<std::string_view>& parts) {
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part == "..") return false;  // never leave the folder
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

// An empty folder gives the bare name, which is relative to the current directory; adding a slash
// would make it absolute.
std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name);
  return path;
}

}  // namespace

// When names differ only in case, the smallest in byte order wins, so the result does not depend
// on the order the directory is read in: "AR01.are" beats "ar01.are".
void FolderLookup::add_name(Listing& listing, std::string name) {
  auto [slot, inserted] = listing.names.try_emplace(to_upper_ascii(name), name);
  if (!inserted && name < slot->second) slot->second = std::move(name);
}

const FolderLookup::Listing* FolderLookup::listing_of(const std::string& folder) {
  Listing& listing = listings_[folder];
  if (listing.listed) return &listing;
  // exchange returns the old flag, so the first call yields null and the second goes on to list. A
  // folder asked about once thus costs no full listing.
  if (!std::exchange(listing.asked, true)) return nullptr;
  listing.listed = true;
  std::vector<std::string> names = list_directory(folder);
  // An open folder always lists "." and "..".
  listing.exists = !names.empty();
  for (std::string& name : names)
    if (name != "." && name != "..") add_name(listing, std::move(name));
  return &listing;
}

bool FolderLookup::lists(const std::string& folder, std::string_view name) {
  const Listing* listing = listing_of(folder);
  // The first call has set the flag, so this one cannot return null.
  if (!listing) listing = listing_of(folder);
  auto found = listing->names.find(to_upper_ascii(name));
  return found != listing->names.end() && found->second == name;
}

void FolderLookup::note_written(const std::string& folder, std::string_view name) {
  auto it = listings_.find(folder);
  // A folder not listed yet needs no update, since its later listing will read the new file from
  // disk.
  if (it == listings_.end() || !it->second.listed) return;
  it->second.exists = true;
  add_name(it->second, std::string(name));
}

std::optional<std::string> FolderLookup::resolve(const std::string& folder,
                                                 std::string_view relative) {
  std::vector<std::string_view> parts;
  if (!split_components(relative, parts)) return std::nullopt;

  // Component by component: from the folder's listing once it has one,
  // else the exact spelling, and the listing when that is missing.
  std::string current = folder;
  for (std::string_view part : parts) {
    // An empty path is listed as ".", while the joined result stays free of a "./" prefix.
    const std::string& listed_folder = current.empty() ? std::string(".") : current;
    const Listing* listing = listing_of(listed_folder);
    if (!listing) {
      std::string candidate = joined(current, part);
      struct stat info;
      if (::stat(candidate.c_str(), &info) == 0) {
        current = std::move(candidate);
        continue;
      }
      // Second request for this folder within the same step, so it always gives a listing.
      listing = listing_of(listed_folder);
    }
    if (!listing->exists) return std::nullopt;
    auto found = listing->names.find(to_upper_ascii(part));
    if (found == listing->names.end()) return std::nullopt;
    current = joined(current, found->second);
  }
  return current;
}

std::string FolderLookup::made_folder(const std::string& folder, std::string_view name) {
  std::string key = folder;
  // A zero byte cannot occur in a path, so "a" with "bc" and "ab" with "c" get different keys.
  key += '\0';
  key.append(name);
  auto known = made_folders_.find(key);
  if (known != made_folders_.end()) return known->second;
  std::string path = path_in_game_folder(*this, folder, name);
  // Only success is remembered; after a failure the path is still returned and the next call tries
  // again.
  if (make_directories(path)) {
    // A folder just made is in its parent and holds nothing yet.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) note_written(path.substr(0, slash), path.substr(slash + 1));
    Listing& made = listings_[path];
    // A listing taken while the folder was missing would keep answering that nothing exists there,
    // so it is reset to the unasked state.
    if (made.listed && !made.exists) made = Listing();
    made_folders_.emplace(std::move(key), path);
  }
  return path;
}

std::optional<std::string> FolderLookup::resolve_nonempty_file(const std::string& folder,
                                                               std::string_view relative) {
  std::optional<std::string> path = resolve(folder, relative);
  if (path && file_size(*path) > 0) return path;
  return std::nullopt;
}

// Falls back to the name as given when nothing matches, so the caller also gets a path for a file
// yet to be created.
std::string path_in_game_folder(FolderLookup& folders, const std::string& folder,
                                std::string_view name) {
  std::string exact = join_under(folder, name);
  std::optional<std::string> found = folders.resolve(folder, name);
  return found ? *found : exact;
}

std::string path_in_game_folder(const std::string& folder, std::string_view name) {
  // A fresh lookup sees the disk as it is now but shares no listings between calls; repeated
  // lookups are cheaper through the overload above.
  FolderLookup folders;
  return path_in_game_folder(folders, folder, name);
}

}  // namespace vexmoor
