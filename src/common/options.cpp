/*
 * Walks the command words once, runs the action of each option as it is met and hands the other
 * words to the anonymous handler. Mistakes found at different depths are thrown as one private
 * type, `OptionStop`, and caught in a single place, which writes the message, then the option
 * list, and leaves through `ExitRequest`. Actions run for earlier words are not undone when a
 * later word fails.
 */
#include "common/options.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "common/format.h"
#include "common/parse_context.h"

namespace vexmoor {

namespace {

constexpr int kLinesPerPage = 10;

// Carries an OptionError out of the walk to the one place that reports it.
struct OptionStop {
  OptionError error;
};

// Accepts a text only when `strtod` uses all of it: "1.5x" stops at the x and gives no value.
// Leading white space is let through, as `strtod` skips it.
std::optional<double> real_literal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  // `strtod` sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  double value = std::strtod(begin, &end);
  if (end != begin + text.size() || errno == ERANGE) return std::nullopt;
  return value;
}

// Joins several lambdas into one object whose call operators overload each other, so `std::visit`
// picks the one for the alternative held.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Help needs no table entry: when the table has no such key, the word ends up unknown and is
// recognised here. A table entry with that key runs its own action instead.
bool is_help(const OptionError& error) {
  const auto* unknown = std::get_if<OptionUnknown>(&error);
  return unknown && (unknown->word == "-help" || unknown->word == "--help");
}

}  // namespace

std::string option_error_message(const std::string& program, const OptionError& error) {
  if (is_help(error)) return std::string();
  return std::visit(
      Overloaded{
          [&](const OptionUnknown& e) {
            return format("%s: unknown option `%s'.\n", program.c_str(), e.word.c_str());
          },
          [&](const OptionWrong& e) {
            return format("%s: wrong argument `%s'; option `%s' expects %s.\n", program.c_str(),
                          e.word.c_str(), e.option.c_str(), e.expected.c_str());
          },
          [&](const OptionMissing& e) {
            return format("%s: option `%s' needs an argument.\n", program.c_str(),
                          e.option.c_str());
          },
          [&](const OptionMessage& e) {
            return format("%s: %s.\n", program.c_str(), e.text.c_str());
          },
      },
      error);
}

void print_usage(Common& common, const std::vector<OptionSpec>& table, const std::string& usage) {
  Output& out = common.out;
  out.write_error_output(format("%s\n", usage.c_str()));
  int lines = 0;
  bool has_short_help = false;
  bool has_long_help = false;
  for (const OptionSpec& entry : table) {
    // The first pause comes before the eleventh entry, not after the tenth, so a table of exactly
    // ten entries does not wait.
    if (++lines > kLinesPerPage && common.term != "xterm") {
      out.write_error_output("\n\t\tPress Enter For More Options\n");
      out.console().flush();
      out.error_output().flush();
      if (std::ostream* log = out.log_stream()) log->flush();
      try {
        common.input.read_line("Press Enter For More Options");
      } catch (const Failure&) {
        // No more input: nobody is there to press Enter, so the list just goes on.
      }
      lines = 0;
    }
    out.write_error_output(format("  %s %s\n", entry.key.c_str(), entry.help.c_str()));
    has_short_help = has_short_help || entry.key == "-help";
    has_long_help = has_long_help || entry.key == "--help";
  }
  if (!has_short_help) out.write_error_output("  -help\t\tdisplay this list of options\n");
  if (!has_long_help) out.write_error_output("  --help\tdisplay this list of options\n");
}

void parse_options(Common& common, const std::vector<std::string>& words,
                   const std::vector<OptionSpec>& table,
                   const std::function<void(const std::string&)>& anonymous,
                   const std::string& usage) {
  const std::string program = words.empty() ? std::string("(?)") : words[0];
  try {
    size_t i = 1;
    while (i < words.size()) {
      const std::string& word = words[i++];
      // An empty word counts as not an option, while a lone "-" is looked up in the table.
      if (word.empty() || word[0] != '-') {
        try {
          anonymous(word);
        } catch (const BadArgument& bad) {
          throw OptionStop{OptionMessage{bad.what()}};
        }
        continue;
      }
      const OptionSpec* found = nullptr;
      for (const OptionSpec& candidate : table) {
        if (candidate.key == word) {
          found = &candidate;
          break;
        }
      }
      if (!found) throw OptionStop{OptionUnknown{word}};
      // Takes the following word whatever it looks like, even one starting with '-'. `word` refers
      // into `words`, so it still names the option after `i` moves on.
      auto next_word = [&]() -> const std::string& {
        if (i >= words.size()) throw OptionStop{OptionMissing{word}};
        return words[i++];
      };
      try {
        std::visit(Overloaded{
                       [&](const OptionUnit& a) { a.call(); },
                       [&](const OptionSet& a) { *a.flag = true; },
                       [&](const OptionClear& a) { *a.flag = false; },
                       [&](const OptionString& a) { a.call(next_word()); },
                       [&](const OptionInt& a) {
                         const std::string& argument = next_word();
                         std::optional<int64_t> value = integer_literal(argument);
                         if (!value) throw OptionStop{OptionWrong{word, argument, "an integer"}};
                         a.call(*value);
                       },
                       [&](const OptionFloat& a) {
                         const std::string& argument = next_word();
                         std::optional<double> value = real_literal(argument);
                         if (!value)
                           throw OptionStop{OptionWrong{word, argument, "a real number"}};
                         a.call(*value);
                       },
                       [&](const OptionRest& a) {
                         while (i < words.size()) a.call(words[i++]);
                       },
                   },
                   found->action);
      } catch (const BadArgument& bad) {
        // Only a `BadArgument` from an action lands here; an `OptionStop` for a missing or
        // malformed argument passes through to the outer handler.
        throw OptionStop{OptionMessage{bad.what()}};
      }
    }
  } catch (const OptionStop& stop) {
    // For help the message is empty, so only the usage and the list appear before status 0.
    common.out.write_error_output(option_error_message(program, stop.error));
    print_usage(common, table, usage);
    throw ExitRequest(is_help(stop.error) ? 0 : 2);
  }
}

}  // namespace vexmoor
