// Files written on a thread of their own.
//
// A run converts thousands of resources, and writing each one takes about as
// long as converting it: the file system's work (a new file, its bytes, its
// name) is most of a run's time. The write layer hands the files that need
// not be synced to a `BackgroundWriter`, which writes them in the order they
// came, so the conversions go on meanwhile.
//
// Until a file is written its bytes are held here, and the layer answers
// reads of that path from them: the run sees its files at once, as if they
// were on the disk. What is held is bounded: a write waits while more than
// `kHeldLimit` bytes are waiting to be written (a larger file alone is taken).
// The thread is woken for a batch of files, not for each one (a wake costs
// about as much as writing a small file), and lets go of a batch's bytes
// once all of it is written.
//
// Lines appended to a record file (the list of files a run added) are
// written before every file handed over after them; the lines handed over
// together are written in one go, ahead of the files handed over with them.
//
// The first write that fails stops the thread: nothing handed over after it
// is written, and every later call fails with that failure, as the write
// itself would have.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "common/bytes.h"

namespace vexmoor {

// Files opened once for appending and kept open: the run's records of lines.
class AppendedFiles {
 public:
  AppendedFiles() = default;
  AppendedFiles(const AppendedFiles&) = delete;
  AppendedFiles& operator=(const AppendedFiles&) = delete;
  ~AppendedFiles();
  // Appends the text; fails with "<file>: <reason>" when the file cannot be
  // opened or written.
  void append(const std::string& path, std::string_view text);

 private:
  std::map<std::string, int> open_;
};

class BackgroundWriter {
 public:
  static constexpr size_t kHeldLimit = size_t{512} << 10;
  // What wakes the thread: this many files or bytes waiting, or a wait.
  static constexpr size_t kBatchFiles = 32;
  static constexpr size_t kBatchBytes = size_t{64} << 10;

  // Appended lines go to `appended`, which must outlive the writer; the
  // caller touches it no more while the writer runs.
  explicit BackgroundWriter(AppendedFiles& appended, size_t held_limit = kHeldLimit);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  // Writes what was handed over, then stops; a failure then is not reported
  // (call wait() first to learn of it).
  ~BackgroundWriter();

  // Hands over a replacing write of the file (unsynced), `key` being the
  // path as reads look it up. Waits while too much is held.
  void write(const std::string& path, std::string key, std::string_view bytes,
             bool known_to_exist);
  // Hands over lines to append to a record file.
  void append(const std::string& path, std::string_view text);
  // The bytes handed over for the key and not yet written, if any.
  std::optional<Bytes> held(const std::string& key) const;
  bool holds(const std::string& key) const;
  // Whether any file is waiting to be written (cheap: no lock).
  bool holds_files() const { return held_files_.load(std::memory_order_acquire) != 0; }
  // Waits until everything handed over is written. Fails with the first
  // failure of the thread.
  void wait();

 private:
  struct Item {
    std::string path;  // the file to write, or the record to append to
    std::string key;   // "" for an append
    uint64_t serial = 0;
    std::shared_ptr<const Bytes> bytes;
    bool known_to_exist = false;
    bool written = false;
  };
  struct Held {
    uint64_t serial = 0;
    std::shared_ptr<const Bytes> bytes;
  };

  void run();
  void write_batch(std::deque<Item>& batch);
  // Lets go of the bytes of the batch's files (with mutex_ held).
  void done_with(const std::deque<Item>& batch);
  void throw_if_failed() const;  // with mutex_ held
  // Wakes the thread if it is waiting for work (with mutex_ held).
  void wake_writer();

  AppendedFiles& appended_;
  const size_t held_limit_;
  mutable std::mutex mutex_;
  std::condition_variable work_;   // to the thread: something to do, or stop
  std::condition_variable room_;   // from the thread: bytes written, or all done
  std::deque<Item> queue_;
  std::unordered_map<std::string, Held> held_;
  size_t held_bytes_ = 0;
  size_t queued_bytes_ = 0;
  std::atomic<size_t> held_files_{0};
  uint64_t next_serial_ = 0;
  bool busy_ = false;     // the thread is writing a batch
  bool idle_ = false;     // the thread waits for work
  int waiting_ = 0;       // callers waiting for room or for the end
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace vexmoor
