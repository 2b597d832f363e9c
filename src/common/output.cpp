#include "common/output.h"

#include <chrono>
#include <cerrno>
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

// Errors and warnings reach the console also when the output is quiet.
bool is_alert(const std::string& text) {
  size_t start = text.find_first_not_of("\n\t ");
  if (start == std::string::npos) return false;
  return text.compare(start, 5, "ERROR") == 0 || text.compare(start, 7, "WARNING") == 0;
}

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

Output::~Output() = default;

void Output::to_console(const std::string& text) {
  erase_progress();
  console_ << text << std::flush;
  if (progress_on_ && progress_known_) draw_progress();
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
  progress_known_ = false;
}

void Output::write_log(const std::string& text) {
  if (log_) *log_ << text << std::flush;
}

void Output::write_error_output(const std::string& text) {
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
  if (!log_) return;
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
  if (log_)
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
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) throw Failure(format("%s: %s", path.c_str(), std::strerror(errno)));
    it = error_files_.emplace(category, std::move(file)).first;
    error_paths_.push_back(path);
  }
  *it->second << text << std::flush;
  // A report is no informational line: quiet output shows it too.
  to_console(text);
  write_log(text);
}

void Output::flush_error_files() {
  for (auto& [category, file] : error_files_) file->flush();
}

void Output::report_error(const std::string& category, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  report_error_text(category, text);
}

void Output::open_log(const std::string& file_name, const std::vector<std::string>& command_words) {
  auto file = std::make_unique<std::ofstream>(file_name, std::ios::out | std::ios::trunc);
  if (!*file) {
    print(format("WARNING: unable to open log file [%s]: %s", file_name.c_str(),
                 std::strerror(errno)));
    return;
  }
  log_ = std::move(file);
  log_name_ = file_name;
  log_only("Quarn v %s Log\n\n", kToolkitVersion);
  for (const std::string& word : command_words) log_only(" %s", word.c_str());
  log_only("\n");
}

void Output::close_log() {
  // The run's output ends here.
  end_progress();
  log_.reset();
  log_name_.clear();
}

}  // namespace vexmoor
