#include "common/output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"

namespace vexmoor {

namespace {

constexpr size_t kWithheldTexts = 64;
constexpr const char* kEraseLine = "\r\033[K";
// Held text is written out at least this often; a little under a second, so
// that the time a write takes still leaves a killed run's loss within one.
constexpr auto kFlushPeriod = std::chrono::milliseconds(500);
// A console in blocks is written out when this much is held or the oldest
// held text is this old.
constexpr size_t kConsoleBlock = 64 * 1024;
// The log and an error file are written out once this much is held, so that
// what they hold stays small beside the run's tables.
constexpr size_t kFileBlock = 64 * 1024;
constexpr double kConsolePeriodSeconds = 0.5;

// Errors and warnings reach the console also when the output is quiet.
bool is_alert(const std::string& text) {
  // Leading line breaks, tabs and spaces are passed over, so an ERROR after two line feeds still
  // counts. A text of nothing else has no start and is no alert.
  size_t start = text.find_first_not_of("\n\t ");
  if (start == std::string::npos) return false;
  return text.compare(start, 5, "ERROR") == 0 || text.compare(start, 7, "WARNING") == 0;
}

// Whether one of the text's lines begins with "ERROR" (after blanks).
bool has_error_line(const std::string& text) {
  for (size_t at = text.find("ERROR"); at != std::string::npos; at = text.find("ERROR", at + 1)) {
    size_t before = at;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
    if (before == 0 || text[before - 1] == '\n') return true;
  }
  return false;
}

int open_for_writing(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// A failed write of the log or an error file is not the run's failure: the
// text is dropped, as a full disk drops it.
void write_quietly(int fd, const std::string& text, const std::string& path) {
  try {
    write_exactly(fd, text.data(), text.size(), path);
  } catch (const Failure&) {
  }
}

// The steady clock does not jump when the system time is set, so elapsed times are not disturbed
// by it.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool wants_progress(bool quiet, bool error_output_is_terminal, const std::string& term) {
  return !quiet && error_output_is_terminal && !term.empty() && term != "dumb";
}

Output::Output(std::ostream& console, std::ostream& error_output)
    : console_(console), error_output_(error_output) {}

Output::~Output() {
  stop_flusher();
  flush_files();
  if (log_held_.fd >= 0) ::close(log_held_.fd);
  close_error_files();
  flush_console();
}

void Output::to_console(const std::string& text) {
  if (console_buffered_ && !progress_drawn_) {
    if (console_held_.empty()) console_held_since_ = steady_seconds();
    console_held_ += text;
    if (console_held_.size() >= kConsoleBlock ||
        steady_seconds() - console_held_since_ >= kConsolePeriodSeconds)
      flush_console();
    return;
  }
  flush_console();
  erase_progress();
  console_ << text << std::flush;
  if (progress_on_ && progress_known_) draw_progress();
}

void Output::flush_console() {
  if (console_held_.empty()) return;
  console_.write(console_held_.data(), static_cast<std::streamsize>(console_held_.size()));
  console_.flush();
  console_held_.clear();
}

void Output::hold(HeldFile& file, const std::string& text) {
  bool now = has_error_line(text);
  {
    std::lock_guard<std::mutex> lock(held_mutex_);
    file.held += text;
    // Without the flusher nothing would write it out later.
    now = now || !flusher_.joinable() || file.held.size() >= kFileBlock;
  }
  if (now) flush();
}

void Output::flush_files() {
  std::lock_guard<std::mutex> writing(write_mutex_);
  std::vector<std::pair<int, std::string>> out;
  {
    std::lock_guard<std::mutex> lock(held_mutex_);
    auto take = [&](HeldFile& file) {
      if (file.fd >= 0 && !file.held.empty()) {
        out.emplace_back(file.fd, std::string());
        out.back().second.swap(file.held);
      }
    };
    take(log_held_);
    for (auto& [category, file] : error_files_) take(file);
  }
  for (const auto& [fd, text] : out) write_quietly(fd, text, log_name_);
}

void Output::flush() {
  // The files first: once the console shows a question, the log holds
  // everything before it.
  flush_files();
  flush_console();
}

void Output::start_flusher() {
  flusher_stop_ = false;
  // The thread takes no signal: SIGINT and SIGTERM must reach the main
  // thread, whose wait for an answer they end.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  flusher_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(held_mutex_);
    while (!flusher_stop_) {
      flusher_wake_.wait_for(lock, kFlushPeriod);
      lock.unlock();
      flush_files();
      lock.lock();
    }
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Output::stop_flusher() {
  if (!flusher_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(held_mutex_);
    flusher_stop_ = true;
  }
  flusher_wake_.notify_all();
  flusher_.join();
}

void Output::close_error_files() {
  for (auto& [category, file] : error_files_)
    if (file.fd >= 0) ::close(file.fd);
  error_files_.clear();
}

int Output::LogBuffer::overflow(int c) {
  if (c != traits_type::eof()) out_.write_log(std::string(1, static_cast<char>(c)));
  return traits_type::not_eof(c);
}

std::streamsize Output::LogBuffer::xsputn(const char* text, std::streamsize count) {
  out_.write_log(std::string(text, static_cast<size_t>(count)));
  return count;
}

int Output::LogBuffer::sync() {
  out_.flush();
  return 0;
}

void Output::print(const std::string& text) {
  show_withheld();
  to_console(text);
}

void Output::show_withheld() {
  while (!withheld_.empty()) {
    to_console(withheld_.front());
    withheld_.pop_front();
  }
}

void Output::enable_progress(Clock clock) {
  clock_ = clock ? std::move(clock) : Clock(steady_seconds);
  progress_start_ = clock_();
  progress_on_ = true;
}

void Output::show_progress(long converted, const std::string& current, long queued) {
  if (!progress_on_) return;
  progress_converted_ = converted;
  progress_queued_ = queued;
  progress_current_ = current;
  progress_known_ = true;
  erase_progress();
  draw_progress();
}

void Output::draw_progress() {
  flush_console();
  long seconds = static_cast<long>(clock_() - progress_start_);
  if (seconds < 0) seconds = 0;
  error_output_ << format("\r%ld converted, now %s, %ld:%02ld elapsed, %ld queued\033[K",
                          progress_converted_, progress_current_.c_str(), seconds / 60,
                          seconds % 60, progress_queued_)
                << std::flush;
  progress_drawn_ = true;
}

void Output::erase_progress() {
  if (!progress_drawn_) return;
  error_output_ << kEraseLine << std::flush;
  progress_drawn_ = false;
}

void Output::end_progress() {
  erase_progress();
  progress_on_ = false;
  // With this cleared, switching progress on again draws nothing until the next `show_progress`.
  progress_known_ = false;
}

void Output::write_log(const std::string& text) {
  if (log_held_.fd >= 0) hold(log_held_, text);
}

void Output::write_error_output(const std::string& text) {
  flush_console();
  erase_progress();
  error_output_ << text << std::flush;
  if (progress_on_ && progress_known_) draw_progress();
}

void Output::log_and_print_text(const std::string& text) {
  if (quiet_ && !is_alert(text)) {
    withheld_.push_back(text);
    if (withheld_.size() > kWithheldTexts) withheld_.pop_front();
  } else {
    to_console(text);
    if (console_buffered_ && has_error_line(text)) flush_console();
  }
  write_log(text);
}

void Output::log_and_print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  log_and_print_text(text);
}

void Output::log_only(const char* fmt, ...) {
  if (log_held_.fd < 0) return;
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  write_log(text);
}

void Output::log_or_print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  if (log_held_.fd >= 0)
    write_log(text);
  else
    print(text);
}

void Output::report_error_text(const std::string& category, const std::string& text) {
  auto it = error_files_.find(category);
  if (it == error_files_.end()) {
    // The directory is made on first use: without it every report would fail
    // until the user created it by hand.
    std::error_code ec;
    std::filesystem::create_directories(error_directory_, ec);
    // A category names a file of the error folder and never a path out of it.
    std::string path = join_under(error_directory_, category);
    HeldFile file;
    file.fd = open_for_writing(path);
    if (file.fd < 0) throw Failure(format("%s: %s", path.c_str(), std::strerror(errno)));
    std::lock_guard<std::mutex> lock(held_mutex_);
    it = error_files_.emplace(category, std::move(file)).first;
    error_paths_.push_back(path);
  }
  hold(it->second, text);
  // A report is no informational line: quiet output shows it too.
  to_console(text);
  if (console_buffered_ && has_error_line(text)) flush_console();
  write_log(text);
}

void Output::flush_error_files() { flush_files(); }

void Output::report_error(const std::string& category, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  report_error_text(category, text);
}

void Output::open_log(const std::string& file_name, const std::vector<std::string>& command_words) {
  close_log();
  int fd = open_for_writing(file_name);
  if (fd < 0) {
    print(format("WARNING: unable to open log file [%s]: %s", file_name.c_str(),
                 std::strerror(errno)));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(held_mutex_);
    log_held_.fd = fd;
  }
  log_name_ = file_name;
  start_flusher();
  log_only("Quarn v %s Log\n\n", kToolkitVersion);
  for (const std::string& word : command_words) log_only(" %s", word.c_str());
  log_only("\n");
}

void Output::close_log() {
  // The run's output ends here.
  end_progress();
  stop_flusher();
  flush();
  if (log_held_.fd >= 0) {
    ::close(log_held_.fd);
    std::lock_guard<std::mutex> lock(held_mutex_);
    log_held_.fd = -1;
  }
  log_name_.clear();
}

}  // namespace vexmoor
