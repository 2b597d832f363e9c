// The table-driven command-line parser.
//
// The caller gives a table of options, a handler for the words that are not
// options, and a usage text. The words are walked once from the word after
// the program's own path; each option's action runs as it is met. A mistake
// prints one message and the option list on the error output and ends the
// program: status 0 for "-help"/"--help", 2 for everything else. The list
// pauses every ten lines unless TERM is exactly "xterm", so that it can be
// read in a console window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/common.h"
#include "common/error.h"

namespace vexmoor {

// The seven kinds of option action.
struct OptionUnit {  // call it
  std::function<void()> call;
};
struct OptionSet {  // set the flag to true
  bool* flag;
};
struct OptionClear {  // set the flag to false
  bool* flag;
};
struct OptionString {  // call it with the next word
  std::function<void(const std::string&)> call;
};
struct OptionInt {  // call it with the next word read as an integer
  std::function<void(int64_t)> call;
};
struct OptionFloat {  // call it with the next word read as a real number
  std::function<void(double)> call;
};
struct OptionRest {  // call it with every remaining word, in order
  std::function<void(const std::string&)> call;
};

using OptionAction =
    std::variant<OptionUnit, OptionSet, OptionClear, OptionString, OptionInt, OptionFloat,
                 OptionRest>;

struct OptionSpec {
  std::string key;  // matched exactly, such as "--cfg"
  OptionAction action;
  std::string help;
};

// Why the parser stopped.
struct OptionUnknown {
  std::string word;
};
struct OptionWrong {
  std::string option;
  std::string word;
  std::string expected;  // "an integer", "a real number"
};
struct OptionMissing {
  std::string option;
};
struct OptionMessage {
  std::string text;
};
using OptionError = std::variant<OptionUnknown, OptionWrong, OptionMissing, OptionMessage>;

// Thrown by an action or the anonymous handler to reject its argument; the
// parser stops with Message(text).
class BadArgument : public Failure {
 public:
  explicit BadArgument(const std::string& text) : Failure(text) {}
};

// Walks words[1..] (words[0] is the program's path, used in messages). On a
// mistake writes the message and the usage to common.out's error output and
// throws ExitRequest(0) for "-help"/"--help", ExitRequest(2) otherwise.
void parse_options(Common& common, const std::vector<std::string>& words,
                   const std::vector<OptionSpec>& table,
                   const std::function<void(const std::string&)>& anonymous,
                   const std::string& usage);

// The usage text and the option list on the error output, pausing every ten
// entries (one line read from common.input; at its end the list goes on)
// unless common.term is exactly "xterm".
void print_usage(Common& common, const std::vector<OptionSpec>& table, const std::string& usage);

// The message line for an error, without the usage ("" for Unknown("-help")
// and Unknown("--help")).
std::string option_error_message(const std::string& program, const OptionError& error);

}  // namespace vexmoor
