// The built program run as a process of its own, for the tests that stop a
// run from outside (a kill, a signal) and look at what it left behind.
//
//   ProgramProcess run(sample.target, {"vexmoor", "ar0100.are"});
//   run.send("K\nN\n");
//   ASSERT_TRUE(run.wait_for_output("Choose your language:"));
//   run.signal(SIGKILL);
//   int status = run.wait();
//
// Standard input and output (with standard error merged into it) are pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexmoor::testing {

// The program file: $VEXMOOR_BINARY_DIR/vexmoor, else the "vexmoor" beside
// the running test program.
std::string program_path();

class ProgramProcess {
 public:
  // Starts the program in `directory`; args[0] is the name it is started by.
  ProgramProcess(const std::string& directory, const std::vector<std::string>& args);
  // A process still running is killed and reaped.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Writes to its standard input.
  void send(std::string_view text);
  // Closes its standard input.
  void close_input();
  // Reads its output until it holds `text` (counting from the start); false
  // when the output ends or `seconds` pass first.
  bool wait_for_output(std::string_view text, double seconds = 60);
  void signal(int signal_number);
  // Reads the rest of the output and waits for the end: the exit status, or
  // 128 + the signal's number when a signal ended it.
  int wait();
  const std::string& output() const { return output_; }

 private:
  // One read of whatever is there, waiting at most `milliseconds`; false at
  // the end of the output.
  bool read_some(int milliseconds);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  std::string output_;
};

}  // namespace vexmoor::testing
