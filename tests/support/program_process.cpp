/*
 * Runs the program as a child process joined to the test by two pipes. The constructor forks and
 * executes it, send() feeds its input, and read_some() is the one place that collects output,
 * appending to a buffer that wait_for_output() searches. wait() drains that output and reaps the
 * child. Members set to -1 mark a closed pipe end or a reaped child, and the other methods check
 * for that.
 */
#include "support/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vexmoor::testing {

std::string program_path() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("VEXMOOR_BINARY_DIR"); dir && *dir)
    return std::string(dir) + "/vexmoor";
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "vexmoor").string();
}

ProgramProcess::ProgramProcess(const std::string& directory, const std::vector<std::string>& args) {
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  // Everything the child needs is made before the fork.
  std::string program = program_path();
  // A copy, since execv wants writable char pointers. `argv` points into these strings, so `words`
  // must not change once it is filled.
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::dup2(from_child[1], 2);
    ::close(to_child[0]);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::close(from_child[1]);
    // The exits 126 and 127 reach the test through wait() as a failed chdir and a failed exec. The
    // chdir comes first, so a relative program path would be looked up from `directory`.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // The parent's copies of the child's ends are closed by now; with its own write end open,
  // reading would never reach the end of the output.
  input_ = to_child[1];
  output_fd_ = from_child[0];
  // A child that is gone must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
}

ProgramProcess::~ProgramProcess() {
  // wait() leaves -1 here, so a reaped child's number is not signalled again.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) ::close(input_);
  if (output_fd_ >= 0) ::close(output_fd_);
}

void ProgramProcess::send(std::string_view text) {
  // A pipe may take only part of the text, so the rest is offered again.
  while (!text.empty()) {
    ssize_t n = ::write(input_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program has gone; the test sees it in its output
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void ProgramProcess::close_input() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool ProgramProcess::read_some(int milliseconds) {
  if (output_fd_ < 0) return false;
  pollfd ready{output_fd_, POLLIN, 0};
  int polled = ::poll(&ready, 1, milliseconds);
  // An interrupted poll counts as "nothing yet", so the caller can check its deadline before
  // trying again.
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return true;  // nothing yet
  char buffer[4096];
  ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  // A closed pipe also wakes poll, and the read then returns 0. Marking the descriptor -1 makes
  // later calls return false at once.
  if (n <= 0) {
    ::close(output_fd_);
    output_fd_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ProgramProcess::wait_for_output(std::string_view text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (output_.find(text) == std::string::npos) {
    // Checked between reads of up to 100 ms, so the wait can overrun the limit by about that much.
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!read_some(100)) return output_.find(text) != std::string::npos;
  }
  return true;
}

void ProgramProcess::signal(int signal_number) {
  // With -1, kill would address every process the test may signal, not just this one.
  if (pid_ > 0) ::kill(pid_, signal_number);
}

int ProgramProcess::wait() {
  // Closing the input first lets a program still reading see its end. The output must then be
  // drained before waitpid, since a child blocked on a full pipe would never exit.
  close_input();
  while (read_some(1000)) {
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A SIGKILL, number 9, is reported as 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace vexmoor::testing
