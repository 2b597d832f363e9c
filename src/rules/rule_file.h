// The rule-file language: lexer, grammar, and the readers of one file and of
// a directory of rule files.
//
// A rule file is a flat sequence of entries whose words are all strings
// between tildes (no escapes; a string may span lines):
//   ~KEY~ [ ~v1~ ~v2~ ]     ListRule
//   ~KEY~ { ~v1~ }          ConvertRule
//   ~KEY~ ~12~ ~text~       IndexedRule (the middle word is an integer literal)
// Blanks, tabs (to the next tab stop), line feeds, "//" comments and nesting
// "/* */" comments are skipped. The global configuration file is written in
// the same language. A lexical or syntax error is reported with its position
// and ends the program with status 1: no partial result of a file is used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/common.h"

namespace vexmoor {

struct ListRule {
  std::string key;
  std::vector<std::string> values;
  bool operator==(const ListRule&) const = default;
};

struct ConvertRule {
  std::string key;
  std::vector<std::string> values;
  bool operator==(const ConvertRule&) const = default;
};

struct IndexedRule {
  std::string key;
  int64_t index = 0;
  std::string value;
  bool operator==(const IndexedRule&) const = default;
};

// Every text is taken verbatim from the file (no case change, no trimming).
using Rule = std::variant<ListRule, ConvertRule, IndexedRule>;

const std::string& rule_key(const Rule& rule);

// Reads and parses one file, timed under "parsing rules", and logs
// "[%s] parsed (%d rules)\n". A file that cannot be read fails with a
// Failure for the caller; a lexical or syntax error prints
// "ERROR: parsing [%s]: %s\n" and throws ExitRequest(1).
std::vector<Rule> parse_rule_file(Common& common, const std::string& path);

// The same for a text already in memory; `name` stands for the file in
// messages and in the log line.
std::vector<Rule> parse_rule_text(Common& common, const std::string& name, std::string_view text);

// How many lines of the text are rule lines: lines that read on their own
// as one or more entries of the language, with nothing else on them but
// blanks and comments (the lines the error files hold for a user to
// complete and copy into a rule file). Nothing is reported.
size_t count_rule_lines(std::string_view text);

using RuleConsumer = std::function<void(const Rule&)>;

// Hands every entry of every file of the directory, file by file in listing
// order, to `consume`. Names beginning with "." are skipped. A file that
// cannot be read, or whose entry the consumer rejects with a Failure, is
// abandoned (entries consumed before stay) with one log line, and the walk
// goes on; lexical and syntax errors still end the program. A directory that
// cannot be opened fails with "cannot open directory <dir>".
void load_rule_directory(Common& common, const std::string& directory, const RuleConsumer& consume);

}  // namespace vexmoor
