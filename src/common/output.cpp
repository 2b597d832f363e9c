#include "common/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"

namespace vexmoor {

Output::Output(std::ostream& console, std::ostream& error_output)
    : console_(console), error_output_(error_output) {}

Output::~Output() = default;

void Output::print(const std::string& text) {
  console_ << text << std::flush;
}

void Output::write_log(const std::string& text) {
  if (log_) *log_ << text << std::flush;
}

void Output::write_error_output(const std::string& text) {
  error_output_ << text << std::flush;
}

void Output::log_and_print_text(const std::string& text) {
  print(text);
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
  }
  *it->second << text << std::flush;
  log_and_print_text(text);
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
  log_.reset();
  log_name_.clear();
}

}  // namespace vexmoor
