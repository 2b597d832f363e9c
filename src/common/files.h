// Whole-file reads and writes, small file-system helpers, and safe joining
// of outside names under a folder.
//
// Every write of the program goes through `write_file` or
// `write_file_replacing`; names that come from game files or directory
// listings are joined with `join_under`, which refuses anything that would
// leave the folder. A file that a later run (or the user) takes for complete
// is always written through `write_file_replacing`, so that a run stopped in
// the middle of a write never leaves a partial file under the final name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/output.h"

namespace vexmoor {

// The whole file, with the checks and messages of the program's loader. Any
// size the file system reports is read; a file that does not fit in memory
// fails with "<file>: <size> bytes do not fit in memory".
Bytes load_file(Output& out, const std::string& file_name);
// Size in bytes of a regular file; 0 for anything else or on error.
int64_t file_size(const std::string& file_name);
// Whether the file exists and holds exactly `bytes` (false when it cannot
// be read).
bool file_holds(const std::string& file_name, std::string_view bytes);
bool file_exists(const std::string& file_name);
bool is_directory(const std::string& file_name);
// Entry names in the order the system returns them, "." and ".." included;
// empty when the directory cannot be opened.
std::vector<std::string> list_directory(const std::string& directory);
// Split at the last "."; no dot gives (text, "").
std::pair<std::string, std::string> split_resource_name(std::string_view text);
// The text after the last "/" or "\".
std::string base_name(std::string_view path);
// Every "/" replaced by "\".
std::string to_backslashes(std::string_view path);

// Repeat the system call until `count` bytes are done.
void read_exactly(int descriptor, char* buffer, size_t count, const std::string& file_name);
void write_exactly(int descriptor, const char* buffer, size_t count, const std::string& file_name);

// Create or truncate the file and write the bytes.
void write_file(const std::string& file_name, std::string_view bytes);
// Whether a replacing write waits until the bytes are on the disk before the
// rename: the Target's tables, the index, backups and saved originals do;
// converted resources, which the next run writes again, need not.
enum class Durability { Synced, Unsynced };
// Write the whole file before it takes the final name: a new file gets its
// name once complete, an old one is replaced by a temporary file in the same
// folder (the name followed by kTemporarySuffix) renamed over it. On a
// failure no temporary file is left and the old file is left as it was.
// True when a file of that name existed and was replaced. A caller that
// knows the file exists says so (and is taken at its word: the write reports
// a replaced file), and the write makes no attempt to create it under its
// name.
inline constexpr const char* kTemporarySuffix = ".vexmoor-new";
bool write_file_replacing(const std::string& file_name, std::string_view bytes,
                          Durability durability = Durability::Synced,
                          bool known_to_exist = false);
// Create a directory and its parents; true when it exists afterwards.
bool make_directories(const std::string& directory);
bool remove_file(const std::string& file_name);

// directory + "/" + name, where name must be a plain entry name: not empty,
// not "." or "..", no path separator of either kind, no colon (a drive or a
// stream on the games' platform), no control character (NUL included).
// Anything else fails, the name shown with unprintable bytes as \xNN.
std::string join_under(std::string_view directory, std::string_view name);
bool is_plain_file_name(std::string_view name);

// Calls `action` with directory + "/" + name for every entry of the
// directory in listing order ("." and ".." and names that are not plain file
// names are passed over). A failure of `action` skips that entry. A directory
// that cannot be opened fails with "cannot open directory <directory>".
void for_each_file_in(const std::string& directory,
                      const std::function<void(const std::string& path)>& action);

}  // namespace vexmoor
