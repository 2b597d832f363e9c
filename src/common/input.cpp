/*
 * Runs the before-read hook, then returns one line without its trailing carriage return; an empty
 * line is valid, end of input throws.
 */
#include "common/input.h"

#include <istream>

#include "common/error.h"

namespace vexmoor {

std::string Input::read_line(const std::string& question) {
  if (before_read_) before_read_();
  std::string line;
  if (!std::getline(in_, line))
    throw Failure("end of input while waiting for an answer to: " + question);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace vexmoor
