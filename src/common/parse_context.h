// Positions of the texts being lexed, and the parse-error report.
//
// Every lexer of the program keeps its position in the top `ParseContext`
// (line from 1; column after the last character consumed, from 0, 1 after a
// line break) so that an error can name the file, line, column range and the
// offending token (the two script lexers bring it there when a report or a
// failure needs it rather than token by token; see scripts/baf_lexer.h and
// scripts/bcs.h).
// Contexts nest: a text embedded in another is reported as a warning at the
// position of the enclosing token.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/output.h"

namespace vexmoor {

// The text of the most recent token. Every token of every lexed text is
// noted, so a short text is copied into the context's own room without any
// allocation; a longer one (a comment, a long string) goes to the heap.
class TokenText {
 public:
  void assign(std::string_view text) {
    if (text.size() < sizeof inline_) {
      copy_short(text.data(), text.size());
      inline_[text.size()] = '\0';
      size_ = text.size();
      long_ = false;
    } else {
      overflow_.assign(text.data(), text.size());
      long_ = true;
    }
  }
  const char* c_str() const { return long_ ? overflow_.c_str() : inline_; }
  size_t size() const { return long_ ? overflow_.size() : size_; }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {c_str(), size()}; }
  operator std::string_view() const { return view(); }
  friend bool operator==(const TokenText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TokenText& text);

 private:
  // Most tokens are a few bytes long: they are copied with at most two
  // overlapping moves of a fixed width each, which the compiler keeps
  // inline, rather than a call to memcpy. `n` is below sizeof inline_.
  void copy_short(const char* from, size_t n) {
    if (n >= 16) {
      std::memcpy(inline_, from, n);
    } else if (n >= 8) {
      std::memcpy(inline_, from, 8);
      std::memcpy(inline_ + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(inline_, from, 4);
      std::memcpy(inline_ + n - 4, from + n - 4, 4);
    } else if (n > 0) {
      inline_[0] = from[0];
      inline_[n / 2] = from[n / 2];
      inline_[n - 1] = from[n - 1];
    }
  }

  char inline_[48] = {};
  size_t size_ = 0;
  bool long_ = false;
  std::string overflow_;
};

struct ParseContext {
  int line = 1;
  int column = 0;
  int token_length = 0;
  std::string file_name;
  TokenText last_token;  // the text of the most recent token
  bool is_embedded = false;
};

class ParseStack {
 public:
  explicit ParseStack(Output& out) : out_(out) {}

  void push_file_context(const std::string& file_name);
  void push_embedded_context(const std::string& file_name);
  void pop_context();
  // The innermost context, or nullptr.
  ParseContext* top_context();
  size_t depth() const { return stack_.size(); }

  // Called for every token and blank run: kept inline.
  void note_token(std::string_view token) {
    if (stack_.empty()) return;
    ParseContext& c = stack_.back();
    c.token_length = static_cast<int>(token.size());
    c.column += c.token_length;
    c.last_token.assign(token);
  }
  void note_multiline_token(std::string_view token);
  void note_newline() {
    if (stack_.empty()) return;
    ParseContext& c = stack_.back();
    ++c.line;
    c.column = 1;
    c.token_length = 0;
  }
  void note_tab() {
    if (stack_.empty()) return;
    ParseContext& c = stack_.back();
    c.column = c.column - (c.column % 8) + 8;
  }

  // Report at the top context with kind "LEXER" / "PARSE", then fail with
  // SyntaxFailure(message).
  [[noreturn]] void lex_error(const std::string& message);
  [[noreturn]] void parse_error(const std::string& message);
  // The report alone; fails with "no current parsing context" when the stack
  // is empty.
  void report(const std::string& kind, const std::string& message);

  // The integer the whole text spells, else parse_error("Not An Integer").
  int64_t parse_integer(std::string_view text);

 private:
  Output& out_;
  std::vector<ParseContext> stack_;
};

// Pushes a file context and pops it on every path out of the scope.
class FileContextGuard {
 public:
  FileContextGuard(ParseStack& stack, const std::string& file_name) : stack_(stack) {
    stack_.push_file_context(file_name);
  }
  ~FileContextGuard() { stack_.pop_context(); }
  FileContextGuard(const FileContextGuard&) = delete;
  FileContextGuard& operator=(const FileContextGuard&) = delete;

 private:
  ParseStack& stack_;
};

// An optional "-", then decimal digits, or 0x/0X hex, 0o/0O octal, 0b/0B
// binary digits; underscores after the first digit are ignored; nothing else
// around the number. Empty when the text is not such a literal or overflows.
std::optional<int64_t> integer_literal(std::string_view text);

// The text without its first and last character.
std::string strip_delimiters(std::string_view text);

// Reads the file (text), runs `parser` on it under a file context, and logs
// "[%s] parsed\n". On a failure the report is made with an empty kind,
// "ERROR: parsing [%s]: %s\n" is printed and the failure passed on.
template <class Result>
Result parse_file(Output& out, ParseStack& stack, const std::string& file_name,
                  const std::function<Result(const std::string& text)>& parser);

std::string read_text_file(const std::string& file_name);
void report_parse_file_failure(Output& out, ParseStack& stack, const std::string& file_name,
                               const std::string& description);

template <class Result>
Result parse_file(Output& out, ParseStack& stack, const std::string& file_name,
                  const std::function<Result(const std::string& text)>& parser) {
  std::string text = read_text_file(file_name);
  stack.push_file_context(file_name);
  try {
    Result result = parser(text);
    stack.pop_context();
    out.log_or_print("[%s] parsed\n", file_name.c_str());
    return result;
  } catch (const Failure& failure) {
    report_parse_file_failure(out, stack, file_name, failure.what());
    throw;
  }
}

}  // namespace vexmoor
