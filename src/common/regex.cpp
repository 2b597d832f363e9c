/*
 * Rewrites dialect patterns as RE2 syntax and runs matches and replacements with the result.
 * Regex::compile sends the pattern through Translator in one left-to-right pass, then to RE2; a
 * refusal by either ends in bad_pattern. search_from is the one place that turns RE2's pieces into
 * offsets and group texts: find_all repeats it along the text, and replace_all joins the gaps
 * between those matches with expanded templates. Copies of a Regex share one compiled RE2 object.
 */
#include "common/regex.h"

#include <re2/re2.h>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

namespace {

[[noreturn]] void bad_pattern(std::string_view pattern, const std::string& reason) {
  throw Failure(format("bad regular expression [%.*s]: %s", static_cast<int>(pattern.size()),
                       pattern.data(), reason.c_str()));
}

bool is_word_byte(unsigned char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
         ch == '_';
}

// One byte as an RE2 literal, inside or outside a class. Everything but
// letters and digits goes out as \xHH, so no byte of the dialect can turn
// into RE2 syntax (a backslash, "{", "[:", a bare high byte).
void append_literal_byte(std::string& out, unsigned char ch) {
  if (is_word_byte(ch)) {
    out += static_cast<char>(ch);
  } else {
    out += format("\\x%02X", ch);
  }
}

// Builds the RE2 text while remembering where the last repeatable piece
// starts, so that quantifiers can be checked and stacked.
class Translator {
 public:
  // Keeps a view of the pattern, which must outlive the translator. Output and state are not
  // reset, so one object serves one run().
  explicit Translator(std::string_view pattern) : pattern_(pattern) {}

  std::string run() {
    size_t i = 0;
    while (i < pattern_.size()) {
      unsigned char ch = static_cast<unsigned char>(pattern_[i]);
      if (ch == '\\') {
        if (i + 1 >= pattern_.size()) bad_pattern(pattern_, "trailing backslash");
        escaped(static_cast<unsigned char>(pattern_[i + 1]));
        i += 2;
        continue;
      }
      if (ch == '[') {
        i = character_class(i);
        continue;
      }
      if (ch == '.') {
        begin_atom();
        out_ += '.';
      } else if (ch == '^' || ch == '$') {
        // An anchor cannot be repeated, so the star in "^*" comes out as a literal: "^\x2A".
        out_ += static_cast<char>(ch);
        no_atom();
      } else if (ch == '*' || ch == '+' || ch == '?') {
        quantifier(ch);
      } else {
        begin_atom();
        append_literal_byte(out_, ch);
      }
      ++i;
    }
    if (!groups_.empty()) bad_pattern(pattern_, "unmatched \\(");
    return out_;
  }

 private:
  static constexpr size_t kNone = std::string::npos;

  // Must be called before the piece is written, because it records the current end of the output
  // as the piece's start.
  void begin_atom() {
    atom_start_ = out_.size();
    quantified_ = false;
  }
  void no_atom() {
    atom_start_ = kNone;
    quantified_ = false;
  }

  void escaped(unsigned char ch) {
    switch (ch) {
      case '(':
        groups_.push_back(out_.size());
        out_ += '(';
        no_atom();
        break;
      case ')':
        if (groups_.empty()) bad_pattern(pattern_, "unmatched \\)");
        out_ += ')';
        // The closed group becomes the repeatable piece from its opening parenthesis on, so a
        // following quantifier covers all of it.
        atom_start_ = groups_.back();
        quantified_ = false;
        groups_.pop_back();
        break;
      case '|':
        out_ += '|';
        no_atom();
        break;
      case 'b':
        out_ += "\\b";
        no_atom();
        break;
      default:
        // Other escaped bytes stand for themselves, letters included: "\n" is the letter n, not a
        // line break, and "\0" is the digit 0.
        if (ch >= '1' && ch <= '9') bad_pattern(pattern_, "back-references are not supported");
        begin_atom();
        append_literal_byte(out_, ch);
    }
  }

  void quantifier(unsigned char ch) {
    // The literal can itself be repeated: "**" becomes "\x2A*", any number of stars.
    if (atom_start_ == kNone) {
      // Nothing to repeat: the character stands for itself.
      begin_atom();
      append_literal_byte(out_, ch);
      return;
    }
    // For "a*?" the output "a*" becomes "(?:a*)?". The start stays where it was, so a third
    // quantifier wraps the whole again. Open groups begin before this piece, so the insertion
    // leaves their stored positions right.
    if (quantified_) {
      // "a*?" repeats "a*" here; RE2 would read it as a lazy star.
      out_.insert(atom_start_, "(?:");
      out_ += ')';
    }
    out_ += static_cast<char>(ch);
    quantified_ = true;
  }

  // Translates the class opening at `open`; returns the index after it.
  size_t character_class(size_t open) {
    size_t j = open + 1;
    bool negated = j < pattern_.size() && pattern_[j] == '^';
    if (negated) ++j;
    std::string members;
    // A "]" first in the class is a member, not its end.
    if (j < pattern_.size() && pattern_[j] == ']') members += pattern_[j++];
    while (j < pattern_.size() && pattern_[j] != ']') members += pattern_[j++];
    // The members cannot be empty past this point. "[]" takes its bracket as a member and fails
    // here for want of an end, while "[]a]" holds "]" and "a".
    if (j >= pattern_.size()) bad_pattern(pattern_, "unmatched [");
    begin_atom();
    out_ += negated ? "[^" : "[";
    for (size_t k = 0; k < members.size(); ++k) {
      unsigned char low = static_cast<unsigned char>(members[k]);
      // A "-" makes a range only between two members; first or last it is literal, so "[a-z-]" is
      // the range a to z plus a hyphen.
      if (k + 2 < members.size() && members[k + 1] == '-') {
        unsigned char high = static_cast<unsigned char>(members[k + 2]);
        if (high < low) bad_pattern(pattern_, "bad range in character class");
        append_literal_byte(out_, low);
        out_ += '-';
        append_literal_byte(out_, high);
        k += 2;
      } else {
        append_literal_byte(out_, low);
      }
    }
    out_ += ']';
    return j + 1;
  }

  std::string_view pattern_;
  std::string out_;
  std::vector<size_t> groups_;  // output positions of the open groups
  size_t atom_start_ = kNone;
  bool quantified_ = false;
};

re2::StringPiece piece(std::string_view text) { return re2::StringPiece(text.data(), text.size()); }

// A group that took no part has a null data pointer and yields "", the same as a group that
// matched nothing.
std::string group_text(const re2::StringPiece& p) {
  return p.data() ? std::string(p.data(), p.size()) : std::string();
}

}  // namespace

std::string translate_regex(std::string_view pattern) { return Translator(pattern).run(); }

Regex Regex::compile(std::string_view pattern, RegexOptions options) {
  Regex regex;
  regex.pattern_.assign(pattern);
  regex.translated_ = translate_regex(pattern);
  RE2::Options re2_options;
  re2_options.set_encoding(RE2::Options::EncodingLatin1);
  re2_options.set_case_sensitive(!options.ignore_case);
  re2_options.set_log_errors(false);
  // The flag goes only into the text given to RE2; translated() returns the form without it.
  std::string text = options.multi_line ? "(?m)" + regex.translated_ : regex.translated_;
  auto re = std::make_shared<RE2>(text, re2_options);
  if (!re->ok()) bad_pattern(pattern, re->error());
  regex.re_ = std::move(re);
  return regex;
}

// The default constructor is private and compile() sets re_, so it is used unchecked; a moved-from
// Regex must not be used.
int Regex::group_count() const { return re_->NumberOfCapturingGroups(); }

bool Regex::matches_whole(std::string_view text) const {
  return re_->Match(piece(text), 0, text.size(), RE2::ANCHOR_BOTH, nullptr, 0);
}

bool Regex::search_from(std::string_view text, size_t from, RegexMatch* match) const {
  // A start equal to the size is allowed, so that an empty match at the very end can be found.
  if (from > text.size()) return false;
  int count = 1 + group_count();
  std::vector<re2::StringPiece> parts(static_cast<size_t>(count));
  // RE2 gets the whole text and a start position rather than a suffix, so "^" does not match at a
  // later start merely because the search begins there.
  if (!re_->Match(piece(text), from, text.size(), RE2::UNANCHORED, parts.data(), count))
    return false;
  if (match) {
    match->offset = static_cast<size_t>(parts[0].data() - text.data());
    match->length = parts[0].size();
    match->groups.clear();
    for (const re2::StringPiece& p : parts) match->groups.push_back(group_text(p));
  }
  return true;
}

bool Regex::search(std::string_view text, std::vector<std::string>* groups) const {
  if (!groups) return re_->Match(piece(text), 0, text.size(), RE2::UNANCHORED, nullptr, 0);
  RegexMatch match;
  if (!search_from(text, 0, &match)) return false;
  *groups = std::move(match.groups);
  return true;
}

std::vector<RegexMatch> Regex::find_all(std::string_view text) const {
  std::vector<RegexMatch> matches;
  size_t from = 0;
  RegexMatch match;
  // For "x*" on "axb" this finds an empty match at 0, "x" at 1, then empty matches at 2 and 3; the
  // start then passes the end and the loop stops.
  while (search_from(text, from, &match)) {
    from = match.offset + match.length;
    // An empty match moves on by one byte, or the walk would never end; the
    // next match may not be an empty one at the same place.
    if (match.length == 0) ++from;
    // The moved-from match can be reused because search_from sets its fields anew and clears the
    // groups before filling them.
    matches.push_back(std::move(match));
    if (from > text.size()) break;
  }
  return matches;
}

std::string expand_template(std::string_view replacement, const std::vector<std::string>& groups) {
  std::string out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    char ch = replacement[i];
    if (ch == '\\' && i + 1 < replacement.size()) {
      char next = replacement[i + 1];
      if (next >= '0' && next <= '9') {
        // One digit is read, so "\12" is group 1 followed by a "2". The list includes the whole
        // match, so a pattern with two groups accepts "\0" to "\2".
        size_t group = static_cast<size_t>(next - '0');
        if (group >= groups.size())
          throw Failure(format("replacement [%.*s] names group %zu, the pattern has %zu",
                               static_cast<int>(replacement.size()), replacement.data(), group,
                               groups.empty() ? size_t{0} : groups.size() - 1));
        out += groups[group];
        ++i;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    // A backslash before any other character, or at the end, is kept as it is.
    out += ch;
  }
  return out;
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement) const {
  std::string out;
  size_t copied = 0;
  // The matches are all found in the original text first, so inserted text is never searched
  // again.
  for (const RegexMatch& match : find_all(text)) {
    out.append(text.substr(copied, match.offset - copied));
    out += expand_template(replacement, match.groups);
    copied = match.offset + match.length;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace vexmoor
