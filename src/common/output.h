// Console, log and per-category error-file output.
//
// Every write is flushed at once, so the files are complete if the program
// is stopped. The console, the error output and the input are streams the
// owner supplies (the process's standard streams in the program, string
// streams in tests).
#pragma once

#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexmoor {

inline constexpr const char* kToolkitVersion = "128";
inline constexpr const char* kDefaultErrorDirectory = "ryn2/errors";

class Output {
 public:
  Output(std::ostream& console, std::ostream& error_output);
  ~Output();

  // Console and log.
  void log_and_print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Log only, when one is open.
  void log_only(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Log when open, otherwise console.
  void log_or_print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The category's error file, then console and log.
  void report_error(const std::string& category, const char* fmt, ...)
      __attribute__((format(printf, 3, 4)));

  void print(const std::string& text);  // console only
  void write_log(const std::string& text);
  void write_error_output(const std::string& text);
  void log_and_print_text(const std::string& text);
  void report_error_text(const std::string& category, const std::string& text);

  // Creates the log and writes its header with the command words; a failure
  // prints a warning and leaves the log closed.
  void open_log(const std::string& file_name, const std::vector<std::string>& command_words);
  void close_log();
  bool log_is_open() const { return log_ != nullptr; }
  const std::string& log_file_name() const { return log_name_; }
  std::ostream* log_stream() { return log_.get(); }

  void set_error_directory(const std::string& directory) { error_directory_ = directory; }
  const std::string& error_directory() const { return error_directory_; }

  bool parse_errors_to_console = true;

  std::ostream& console() { return console_; }
  std::ostream& error_output() { return error_output_; }

 private:
  std::ostream& console_;
  std::ostream& error_output_;
  std::unique_ptr<std::ofstream> log_;
  std::string log_name_;
  std::string error_directory_ = kDefaultErrorDirectory;
  std::map<std::string, std::unique_ptr<std::ofstream>> error_files_;
};

}  // namespace vexmoor
