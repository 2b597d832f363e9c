/*
 * Moves file writes off the caller's thread through one mutex-guarded queue. `write` and `append`
 * push items; `run` swaps the whole queue into a private batch, writes it without the lock, then
 * `done_with` releases the held bytes of the files written. `work_` signals the thread, `room_`
 * the callers blocked in `write` or `wait`. `failure_` is never cleared, so later calls of
 * `write`, `append` and `wait` throw it again.
 */
#include "common/background_writer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"

namespace vexmoor {

AppendedFiles::~AppendedFiles() {
  for (const auto& [path, fd] : open_) ::close(fd);
}

void AppendedFiles::append(const std::string& path, std::string_view text) {
  auto found = open_.find(path);
  if (found == open_.end()) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) throw Failure(format("%s: %s", path.c_str(), std::strerror(errno)));
    found = open_.emplace(path, fd).first;
  }
  write_exactly(found->second, text.data(), text.size(), path);
}

BackgroundWriter::BackgroundWriter(AppendedFiles& appended, size_t held_limit)
    : appended_(appended), held_limit_(held_limit) {
  // The thread takes no signal: SIGINT and SIGTERM must reach the main
  // thread, which stops the run at its next boundary.
  sigset_t all, before;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so signals are blocked just before the start and the
  // caller's own mask is put back after it.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex: otherwise the thread could test its condition, miss the notify and
    // sleep on, leaving `join` stuck.
    stopping_ = true;
  }
  work_.notify_all();
  thread_.join();
}

void BackgroundWriter::throw_if_failed() const {
  if (failure_) std::rethrow_exception(failure_);
}

// Clearing `idle_` is what ends the thread's wait, and it spares further notifies. A thread that
// is not idle needs none: it checks the queue under the mutex before sleeping.
void BackgroundWriter::wake_writer() {
  if (idle_ && !queue_.empty()) {
    idle_ = false;
    work_.notify_one();
  }
}

void BackgroundWriter::write(const std::string& path, std::string key, std::string_view bytes,
                             bool known_to_exist) {
  auto held_bytes = std::make_shared<const Bytes>(bytes);
  std::unique_lock<std::mutex> lock(mutex_);
  // With the default limit of 524288 bytes, 500000 held and 30000 new make the caller wait; a file
  // of 600000 is let in once nothing is held.
  auto has_room = [&] {
    return failure_ || held_bytes_ == 0 || held_bytes_ + bytes.size() <= held_limit_;
  };
  if (!has_room()) {
    wake_writer();
    // Counted before the lock is released, so `run` takes even a queue below the batch limits
    // instead of going back to sleep.
    ++waiting_;
    room_.wait(lock, has_room);
    --waiting_;
  }
  throw_if_failed();
  Item item;
  item.path = path;
  item.serial = ++next_serial_;
  item.bytes = held_bytes;
  item.known_to_exist = known_to_exist;
  auto [at, added] = held_.try_emplace(key);
  if (!added) held_bytes_ -= at->second.bytes->size();
  at->second = Held{item.serial, held_bytes};
  held_bytes_ += bytes.size();
  queued_bytes_ += bytes.size();
  held_files_.store(held_.size(), std::memory_order_release);
  item.key = std::move(key);
  queue_.push_back(std::move(item));
  if (queue_.size() >= kBatchFiles || queued_bytes_ >= kBatchBytes) wake_writer();
}

// An append adds to neither byte total and wakes nobody: its text leaves with the next batch,
// which a later `write`, `wait` or the destructor brings about.
void BackgroundWriter::append(const std::string& path, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  throw_if_failed();
  Item item;
  item.path = path;
  item.bytes = std::make_shared<const Bytes>(text);
  queue_.push_back(std::move(item));
}

std::optional<Bytes> BackgroundWriter::held(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = held_.find(key);
  if (found == held_.end()) return std::nullopt;
  return *found->second.bytes;
}

bool BackgroundWriter::holds(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_.count(key) != 0;
}

void BackgroundWriter::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_writer();
  ++waiting_;
  // The queue is already empty while its batch is being written, hence the test of `busy_`.
  room_.wait(lock, [&] { return failure_ || (queue_.empty() && !busy_); });
  --waiting_;
  throw_if_failed();
}

void BackgroundWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (queue_.empty() && stopping_) return;  // everything is written
    if (queue_.empty() || (!stopping_ && waiting_ == 0 && queue_.size() < kBatchFiles &&
                           queued_bytes_ < kBatchBytes)) {
      idle_ = true;
      work_.wait(lock, [&] { return !idle_ || stopping_; });
      idle_ = false;
      continue;
    }
    std::deque<Item> batch;
    batch.swap(queue_);
    queued_bytes_ = 0;
    busy_ = true;
    lock.unlock();
    write_batch(batch);
    lock.lock();
    done_with(batch);
    busy_ = false;
    if (waiting_ > 0) room_.notify_all();
    if (failure_) {
      // Nothing handed over after a failure is written. What is held stays
      // held: reads still see the files the run meant to write.
      queue_.clear();
      return;
    }
  }
}

void BackgroundWriter::write_batch(std::deque<Item>& batch) {
  try {
    // The record lines first, each record's in one write: every line was
    // handed over before the files that follow it, so writing it earlier
    // keeps a record from ever missing a file that is on the disk.
    std::vector<std::pair<const std::string*, std::string>> lines;
    // Texts for one record are joined in order: "a", file X, "b" become one append of "ab", then X
    // is written.
    for (const Item& item : batch) {
      if (!item.key.empty()) continue;
      auto same = std::find_if(lines.begin(), lines.end(),
                               [&](const auto& record) { return *record.first == item.path; });
      if (same == lines.end()) same = lines.insert(lines.end(), {&item.path, std::string()});
      same->second += *item.bytes;
    }
    for (const auto& [path, text] : lines) appended_.append(*path, text);
    for (Item& item : batch) {
      if (item.key.empty()) continue;
      write_file_replacing(item.path, *item.bytes, Durability::Unsynced, item.known_to_exist);
      item.written = true;
    }
  } catch (...) {
    // `run` has released the mutex, so it can be taken here. An exception leaving the thread would
    // end the program; files not reached keep `written` false and stay held.
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
  }
}

void BackgroundWriter::done_with(const std::deque<Item>& batch) {
  for (const Item& item : batch) {
    if (!item.written) continue;
    // With serials 5 and 6 handed over for one key, finishing 5 finds 6 in the map and leaves
    // those bytes held.
    auto found = held_.find(item.key);
    // A later write of the same file holds its own bytes.
    if (found != held_.end() && found->second.serial == item.serial) {
      held_bytes_ -= found->second.bytes->size();
      held_.erase(found);
    }
  }
  held_files_.store(held_.size(), std::memory_order_release);
}

}  // namespace vexmoor
