// Where the run's writes into the games go: the disk, or memory.
//
// A run writes its converted resources, tables, string tables, index and
// settings files through one `WriteLayer`. By default each write goes to the
// disk (through `write_file_replacing`). A dry run has the layer keep them in
// memory instead, under their full path, and the run looks here first
// whenever it reads a file it may have written, so later steps see the
// files as they would see them in the Target's folders. Removals are kept
// the same way, as marks that hide the file on disk.
//
// Paths are compared as the games' own look-ups compare file names: without
// regard to ASCII case, "." and ".." taken out, and a relative path taken
// from the working directory the layer found when it began keeping files
// (the program never changes it).
//
// On the disk, the files that need not be synced (the converted resources)
// can be handed to a thread of their own (`write_in_background`): the layer
// holds each one's bytes until it is written, and answers reads of its path
// from them, so the run sees the file at once. Every other write, removal and
// rename first waits for the files handed over (the index and the string
// tables are written after the files they refer to).
//
// What the layer does not cover is written straight to the disk: the log,
// the error files, and the record of files installed into the Source
// override with their saved originals (a dry run must still be undone if it
// is killed).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/background_writer.h"
#include "common/bytes.h"
#include "common/files.h"
#include "common/output.h"

namespace vexmoor {

class WriteLayer {
 public:
  // From now on every write and removal is kept in memory.
  void keep_in_memory();
  bool in_memory() const { return in_memory_; }
  // From now on the unsynced writes to the disk go to a thread of their own.
  void write_in_background();
  // Waits until every file handed to that thread is written; fails with the
  // first write that failed there.
  void wait_for_writes();
  // Waits the same way, then writes everything on the caller's thread again.
  void finish_background_writes();
  // Waits the same way, but never fails: a failure is left for the next
  // write or wait to report.
  void settle() noexcept;

  // Writes the whole file as write_file_replacing does (told, when the
  // caller knows, that the file exists), or keeps it. True when a file of
  // that name existed before (in memory or on disk). A write handed to the
  // background thread trusts the caller: it is true exactly when the caller
  // said the file exists.
  //
  // With `new_file_record`, a file that did not exist has its base name
  // appended as a line to that record; on the background thread the line is
  // written before the file.
  bool write(const std::string& path, std::string_view bytes,
             Durability durability = Durability::Synced, bool known_to_exist = false,
             const std::string& new_file_record = std::string());
  // Appends the text to a record file, after every write before it (on the
  // disk the file is kept open for the run).
  void append(const std::string& path, std::string_view text);
  // Removes the file, or hides it. True when there was one to remove.
  bool remove(const std::string& path);
  // Renames the file, or moves what memory holds under `from` to `to` (a
  // file that only the disk holds is read and kept under `to`, its old name
  // hidden). True when it was renamed.
  bool rename(const std::string& from, const std::string& to);

  // Whether the layer may hold a file: a dry run, or files waiting for the
  // background thread (cheap; when false, every file is on the disk).
  bool may_hold_files() const {
    return in_memory_ || (background_ && background_->holds_files());
  }
  // What the layer says of a path: nothing (look on the disk), a file kept
  // here or waiting to be written, or a file removed.
  enum class Held { Nothing, Written, Removed };
  Held held(std::string_view path) const;
  // The bytes the layer holds under the path (a copy), or nothing.
  std::optional<Bytes> held_bytes(std::string_view path) const;
  // Whether the path names a file: in memory, or on the disk when memory
  // says nothing of it.
  bool exists(std::string_view path) const;
  // The bytes kept in memory under the path, or nullptr.
  const Bytes* find(std::string_view path) const;
  // The file as the run sees it: the bytes kept in memory, else load_file
  // from the disk. A file removed in memory fails as a missing one does.
  Bytes load(Output& out, const std::string& path) const;

  // Files kept in memory, and their bytes.
  size_t file_count() const;
  uint64_t byte_count() const;

 private:
  struct Entry {
    bool removed = false;
    Bytes bytes;
  };
  std::string key_of(std::string_view path) const;
  const Entry* entry_of(std::string_view path) const;
  // The bytes the background thread holds for the path, if any.
  std::optional<Bytes> held_for_writing(std::string_view path) const;
  void record_new_file(const std::string& record, const std::string& path);

  bool in_memory_ = false;
  std::string working_directory_;
  std::unordered_map<std::string, Entry> entries_;
  AppendedFiles appended_;
  // Declared last: it is stopped (its files written) before the rest goes.
  std::unique_ptr<BackgroundWriter> background_;
};

}  // namespace vexmoor
