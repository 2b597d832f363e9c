// Lines read from the user.
//
// The stream is the owner's (standard input in the program, a string stream
// in tests). At the end of input a question fails with a clear error naming
// it instead of waiting forever.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace vexmoor {

class Input {
 public:
  explicit Input(std::istream& in) : in_(in) {}
  // One line without its line break (a trailing carriage return dropped too).
  std::string read_line(const std::string& question);
  std::istream& stream() { return in_; }
  // Runs before every line is read (the owner shows what the question needs).
  void set_before_read(std::function<void()> action) { before_read_ = std::move(action); }

 private:
  std::istream& in_;
  std::function<void()> before_read_;
};

}  // namespace vexmoor
