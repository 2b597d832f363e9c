// The program's regular-expression dialect, translated to RE2.
//
// Patterns in the rule files and in the code use one dialect: "\(" "\)" make
// a group, "\|" separates alternatives, "[...]" is a class (negated by "^"
// right after "["; a backslash inside a class is an ordinary character),
// ".", "*", "+", "?", "^" and "$" have their usual meaning, and a backslash
// before any other character makes it literal ("\." is a dot, "\\" a
// backslash, "\b" a word boundary). Plain "(", ")", "|", "{" and "}" are
// literal characters. A quantifier with nothing before it to repeat ("*x",
// "\(*x\)") is a literal character. In replacement templates "\1".."\9"
// stand for a group, "\0" for the whole match and "\\" for a backslash.
// Back-references inside a pattern are not supported and fail to compile.
//
// Texts are bytes (ISO-8859-1): RE2 runs in Latin-1 mode, so "." is one
// byte and case-insensitive matching folds the accented letters too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace vexmoor {

struct RegexOptions {
  bool ignore_case = false;
  // "^" and "$" also match at the starts and ends of lines.
  bool multi_line = false;
};

struct RegexMatch {
  size_t offset = 0;  // of the whole match in the searched text
  size_t length = 0;
  // groups[0] is the whole match, groups[i] group i ("" when it took no part).
  std::vector<std::string> groups;
};

class Regex {
 public:
  // Fails with "bad regular expression [<pattern>]: <reason>".
  static Regex compile(std::string_view pattern, RegexOptions options = {});

  // The whole text matches.
  bool matches_whole(std::string_view text) const;
  // The first match anywhere; fills groups as RegexMatch::groups when given.
  bool search(std::string_view text, std::vector<std::string>* groups = nullptr) const;
  // The first match starting at or after `from`, when there is one.
  bool search_from(std::string_view text, size_t from, RegexMatch* match) const;
  // Every match, left to right, not overlapping; an empty match moves on by one byte.
  std::vector<RegexMatch> find_all(std::string_view text) const;
  // Every match replaced by the template expanded for it. A reference to a
  // group the pattern does not have fails.
  std::string replace_all(std::string_view text, std::string_view replacement) const;

  int group_count() const;
  const std::string& pattern() const { return pattern_; }      // as written
  const std::string& translated() const { return translated_; }  // RE2 syntax

 private:
  Regex() = default;

  std::string pattern_;
  std::string translated_;
  std::shared_ptr<const re2::RE2> re_;
};

// The RE2 form of a dialect pattern; fails like Regex::compile on a pattern
// the dialect does not allow (an open class or group, a trailing backslash,
// a back-reference).
std::string translate_regex(std::string_view pattern);

// The template with the dialect's references expanded for one match.
std::string expand_template(std::string_view replacement, const std::vector<std::string>& groups);

}  // namespace vexmoor
