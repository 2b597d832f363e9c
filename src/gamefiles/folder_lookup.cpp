/*
 * Finds files by name without regard to case on a file system that may distinguish it. A lookup
 * tries the exact spelling first, then goes down one component at a time, matching upper-cased
 * names against folder listings. The listings are kept between calls and reused while the folder's
 * modification time stays the same; note_written keeps them current after a write, and made_folder
 * remembers the folders it has made.
 */
#include "gamefiles/folder_lookup.h"

#include <sys/stat.h>

#include <ctime>
#include <vector>

#include "common/files.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

// A listing taken less than this long after the folder last changed may miss
// a change made within the same time-stamp tick, so it is read again.
constexpr int64_t kRacyWindowNs = 50'000'000;

// Wall-clock time, because it is compared with file modification times, which use the same clock.
int64_t now_ns() {
  timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Splits at either slash and drops empty and "." parts: "override\.\/a.itm" gives "override" and
// "a.itm". The parts are views into `relative`, which must outlive them. On false, `parts` may be
// partly filled.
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

std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name);
  return path;
}

}  // namespace

// The result points into listings_, so use it before a later call replaces or erases that entry.
const FolderLookup::Listing* FolderLookup::listing_of(const std::string& folder,
                                                      const struct stat* known) {
  struct stat info;
  if (known) {
    info = *known;
  } else if (::stat(folder.c_str(), &info) != 0) {
    listings_.erase(folder);
    return nullptr;
  }
  if (!S_ISDIR(info.st_mode)) {
    listings_.erase(folder);
    return nullptr;
  }
  int64_t mtime = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
  auto it = listings_.find(folder);
  if (it != listings_.end() && it->second.trusted && it->second.mtime_ns == mtime)
    return &it->second;

  Listing listing;
  listing.mtime_ns = mtime;
  // A folder changed 30 ms ago gives a listing that serves this call only; one changed 80 ms ago
  // gives a reusable one. The time was read before the listing, so a change made meanwhile shows
  // as a newer time on the next call.
  listing.trusted = now_ns() - mtime > kRacyWindowNs;
  for (std::string& name : list_directory(folder)) {
    if (name == "." || name == "..") continue;
    auto [slot, inserted] = listing.names.try_emplace(to_upper_ascii(name), name);
    // The name that sorts first wins, "A.ITM" over "a.itm", so the answer does not depend on
    // directory order.
    if (!inserted && name < slot->second) slot->second = std::move(name);
  }
  auto& stored = listings_[folder];
  stored = std::move(listing);
  return &stored;
}

void FolderLookup::note_written(const std::string& folder, const std::string& name) {
  auto it = listings_.find(folder);
  if (it == listings_.end()) return;
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) {
    listings_.erase(it);
    return;
  }
  auto [slot, inserted] = it->second.names.try_emplace(to_upper_ascii(name), name);
  if (!inserted && name < slot->second) slot->second = name;
  // Taking the new time spares a fresh read after the program's own write. This counts on that
  // write being the only change since the listing; `trusted` stays as it was.
  it->second.mtime_ns = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

std::optional<std::string> FolderLookup::resolve(const std::string& folder,
                                                 std::string_view relative) {
  std::vector<std::string_view> parts;
  if (!split_components(relative, parts)) return std::nullopt;

  // The exact spelling first: one system call in the common case.
  std::string exact = folder;
  for (std::string_view part : parts) exact = joined(exact, part);
  struct stat info;
  if (::stat(exact.c_str(), &info) == 0) return exact;

  // Component by component. The folder a listing is read from was just
  // found by a stat of its own, which also gives its modification time; and
  // when every folder above the last component exists as spelled, the last
  // one is the exact path that was just found missing.
  std::string current = folder;
  bool exact_so_far = true;
  bool current_known = false;  // `info` holds the stat of `current`
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (!(exact_so_far && i + 1 == parts.size())) {
      std::string candidate = joined(current, part);
      if (::stat(candidate.c_str(), &info) == 0) {
        current = std::move(candidate);
        current_known = true;
        continue;
      }
    }
    const Listing* listing = current.empty()
                                 ? listing_of(".", nullptr)
                                 : listing_of(current, current_known ? &info : nullptr);
    if (!listing) return std::nullopt;
    auto found = listing->names.find(to_upper_ascii(part));
    if (found == listing->names.end()) return std::nullopt;
    current = joined(current, found->second);
    // The path now differs from the exact one, so the last component needs a stat of its own, and
    // `info` no longer describes `current`.
    exact_so_far = false;
    current_known = false;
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
  // A failed creation is not remembered, so the next call tries again, though the path is returned
  // either way.
  if (make_directories(path)) made_folders_.emplace(std::move(key), path);
  return path;
}

std::optional<std::string> FolderLookup::resolve_nonempty_file(const std::string& folder,
                                                               std::string_view relative) {
  std::optional<std::string> path = resolve(folder, relative);
  if (path && file_size(*path) > 0) return path;
  return std::nullopt;
}

std::string path_in_game_folder(FolderLookup& folders, const std::string& folder,
                                std::string_view name) {
  std::string exact = join_under(folder, name);
  std::optional<std::string> found = folders.resolve(folder, name);
  // With no match the name is kept as given, which suits a file about to be created.
  return found ? *found : exact;
}

std::string path_in_game_folder(const std::string& folder, std::string_view name) {
  // This lookup lives for one call and keeps no listings; for many names, share one through the
  // other overload.
  FolderLookup folders;
  return path_in_game_folder(folders, folder, name);
}

}  // namespace vexmoor
