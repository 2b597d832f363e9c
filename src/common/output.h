// Console, log and per-category error-file output.
//
// While a log is open, the log and the error files are written in blocks:
// what they are given is held and written out at every question, at every
// line that begins with "ERROR", once 64 KiB are held, at least once a second
// by a thread of their own (so a killed run loses at most its last second),
// and when the log is closed. Without an open log every write goes out at once. The console is
// written line by line when it is a terminal (the default) and in blocks
// otherwise, flushed at the same points and before anything goes to the
// error output, so nothing changes in what is written or its order. The
// console, the error output and the input are streams the owner supplies
// (the process's standard streams in the program, string streams in tests).
//
// On a terminal the conversion shows one progress line on the error output
// (resources converted so far, the current one, the elapsed time, the
// resources still queued); it is
// erased before anything else goes to the console or the error output and
// drawn again after it. Quiet output keeps informational lines out of the
// console (the log still has them): lines that begin with "ERROR" or
// "WARNING", error reports and console-only text stay, and the last
// informational lines are shown after all when the program asks the user
// something, so a question is never asked without its text.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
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
  bool log_is_open() const { return log_held_.fd >= 0; }
  const std::string& log_file_name() const { return log_name_; }
  // The log as a stream (its text goes the way of write_log), or null.
  std::ostream* log_stream() { return log_is_open() ? &log_stream_ : nullptr; }

  // Writes out everything the log, the error files and the console hold.
  void flush();
  // Whether the console is written in blocks (the owner finds out whether
  // it is a terminal; line by line until told).
  void set_console_buffered(bool buffered) { console_buffered_ = buffered; }

  void set_error_directory(const std::string& directory) { error_directory_ = directory; }
  const std::string& error_directory() const { return error_directory_; }
  // The error files this run opened, by path, in the order of their first
  // report.
  const std::vector<std::string>& error_files_written() const { return error_paths_; }
  // Puts everything reported so far into the error files.
  void flush_error_files();

  bool parse_errors_to_console = true;

  void set_quiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }
  // Shows the informational lines quiet output held back, oldest first.
  void show_withheld();

  // Whether the error output is a terminal; the owner finds out.
  void set_error_output_is_terminal(bool terminal) { error_terminal_ = terminal; }
  bool error_output_is_terminal() const { return error_terminal_; }
  // Seconds since some fixed point; the elapsed time counts from the call
  // of enable_progress.
  using Clock = std::function<double()>;
  void enable_progress(Clock clock = nullptr);
  bool progress_enabled() const { return progress_on_; }
  // Draws the progress line (only once enabled): the resources converted so
  // far, the current one, the elapsed time and the resources still queued.
  void show_progress(long converted, const std::string& current, long queued = 0);
  // Erases the line for good.
  void end_progress();

  std::ostream& console() { return console_; }
  std::ostream& error_output() { return error_output_; }

 private:
  void to_console(const std::string& text);
  void draw_progress();
  void erase_progress();

  // A file written in blocks: the descriptor and the text not yet written.
  struct HeldFile {
    int fd = -1;
    std::string held;
  };
  class LogBuffer : public std::streambuf {
   public:
    explicit LogBuffer(Output& out) : out_(out) {}

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    Output& out_;
  };

  void hold(HeldFile& file, const std::string& text);
  void flush_files();
  void flush_console();
  void start_flusher();
  void stop_flusher();
  void close_error_files();

  std::ostream& console_;
  std::ostream& error_output_;
  std::string log_name_;
  std::string error_directory_ = kDefaultErrorDirectory;
  // Guards the held text of the log and the error files (and the map), which
  // the flusher thread writes out too; `write_mutex_` keeps the writes of
  // the two threads in order.
  std::mutex held_mutex_;
  std::mutex write_mutex_;
  HeldFile log_held_;
  std::map<std::string, HeldFile> error_files_;
  std::vector<std::string> error_paths_;
  std::thread flusher_;
  std::condition_variable flusher_wake_;
  bool flusher_stop_ = false;
  LogBuffer log_buffer_{*this};
  std::ostream log_stream_{&log_buffer_};

  bool console_buffered_ = false;
  std::string console_held_;
  double console_held_since_ = 0;

  bool quiet_ = false;
  std::deque<std::string> withheld_;  // the latest informational texts

  bool error_terminal_ = false;
  bool progress_on_ = false;
  bool progress_drawn_ = false;  // on screen now
  bool progress_known_ = false;  // something to draw
  Clock clock_;
  double progress_start_ = 0;
  long progress_converted_ = 0;
  long progress_queued_ = 0;
  std::string progress_current_;
};

// Progress is shown on a terminal whose TERM is set and not "dumb", unless
// the output is quiet.
bool wants_progress(bool quiet, bool error_output_is_terminal, const std::string& term);

}  // namespace vexmoor
