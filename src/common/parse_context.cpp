/*
 * Tracks where the lexers are in nested texts and turns the innermost position into error reports.
 * Noting a token advances the top context's column and remembers the token; report() works its
 * column range out from both, and lex_error and parse_error throw once it is printed. A context
 * must be pushed first: noting on an empty stack does nothing, while reporting on one throws. The
 * helpers after the stack's methods keep no state, and parse_integer joins integer_literal to the
 * stack by turning an empty result into a parse error.
 */
#include "common/parse_context.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

std::ostream& operator<<(std::ostream& out, const TokenText& text) { return out << text.view(); }

void ParseStack::push_file_context(const std::string& file_name) {
  ParseContext context;
  context.file_name = file_name;
  stack_.push_back(std::move(context));
}

void ParseStack::push_embedded_context(const std::string& file_name) {
  ParseContext context;
  context.file_name = file_name;
  context.is_embedded = true;
  if (!stack_.empty()) {
    const ParseContext& outer = stack_.back();
    // The embedded text starts where the enclosing token starts: with the outer column at 20 after
    // an 8-character token, it begins at column 12.
    context.line = outer.line;
    context.column = outer.column - outer.token_length;
  }
  stack_.push_back(std::move(context));
}

void ParseStack::pop_context() {
  if (stack_.empty()) {
    out_.log_and_print("ERROR: no current parsing context to pop!\n");
    return;
  }
  stack_.pop_back();
}

// The pointer leads into the vector, so a later push may leave it dangling.
ParseContext* ParseStack::top_context() { return stack_.empty() ? nullptr : &stack_.back(); }

void ParseStack::note_multiline_token(std::string_view token) {
  if (stack_.empty()) return;
  ParseContext& c = stack_.back();
  // The length is this token's alone: counting on from the previous token
  // would make a report's column range cover both. Each line break starts
  // the count again.
  c.token_length = 0;
  // For "ab\ncd" noted at column 5, the first piece moves the column to 7, the break resets it to
  // 1 on the next line, and "cd" leaves column 3 and length 2. A report then names columns 1-2,
  // the part on the last line.
  for (size_t start = 0;;) {
    size_t line_end = token.find('\n', start);
    int piece = static_cast<int>((line_end == std::string_view::npos ? token.size() : line_end) - start);
    c.column += piece;
    c.token_length += piece;
    if (line_end == std::string_view::npos) break;
    note_newline();
    start = line_end + 1;
  }
  c.last_token.assign(token);
}


void ParseStack::report(const std::string& kind, const std::string& message) {
  if (stack_.empty()) {
    out_.log_and_print("ERROR: no current parsing context\n");
    throw Failure("no current parsing context");
  }
  const ParseContext& c = stack_.back();
  // The column is one past the token, so column 12 after a 4-character token prints as 8-11.
  // Embedding changes just the word printed; lex_error and parse_error throw either way.
  std::string text = format("\n[%s] %s %s at line %d column %d-%d\nNear Text: %s\n\t%s\n",
                            c.file_name.c_str(), kind.c_str(),
                            c.is_embedded ? "WARNING" : "ERROR", c.line,
                            c.column - c.token_length, c.column - 1, c.last_token.c_str(),
                            message.c_str());
  if (out_.parse_errors_to_console)
    out_.log_and_print_text(text);
  else
    out_.report_error_text("DLG", text);
}

void ParseStack::lex_error(const std::string& message) {
  report("LEXER", message);
  throw SyntaxFailure(message);
}

void ParseStack::parse_error(const std::string& message) {
  report("PARSE", message);
  throw SyntaxFailure(message);
}

int64_t ParseStack::parse_integer(std::string_view text) {
  std::optional<int64_t> value = integer_literal(text);
  if (!value) parse_error("Not An Integer");
  return *value;
}

std::optional<int64_t> integer_literal(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  // A lone "0" has no marker and stays decimal, and so does "012", which reads as 12.
  if (i + 1 < text.size() && text[i] == '0') {
    char marker = text[i + 1];
    if (marker == 'x' || marker == 'X') base = 16;
    if (marker == 'o' || marker == 'O') base = 8;
    if (marker == 'b' || marker == 'B') base = 2;
    if (base != 10) i += 2;
  }
  auto digit_value = [base](char ch) -> int {
    int v = -1;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    return v < base ? v : -1;
  };
  // At least one digit must follow the sign and prefix, so "-", "0x" and "_1" are refused here,
  // while "1_000" passes.
  if (i >= text.size() || digit_value(text[i]) < 0) return std::nullopt;
  uint64_t magnitude = 0;
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (; i < text.size(); ++i) {
    if (text[i] == '_') continue;
    int v = digit_value(text[i]);
    if (v < 0) return std::nullopt;
    // Tests the next step by division, since the multiplication itself could wrap. With base 10
    // and magnitude 922337203685477580, a digit 8 just reaches the limit and a 9 is refused.
    if (magnitude > (limit - v) / base) return std::nullopt;
    magnitude = magnitude * base + v;
  }
  // The limit is one above the largest int64_t, so that magnitude fits only with a minus sign.
  if (!negative && magnitude == limit) return std::nullopt;
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
  // counterpart does not exist.
  if (negative) return static_cast<int64_t>(0 - magnitude);
  return static_cast<int64_t>(magnitude);
}

std::string strip_delimiters(std::string_view text) {
  if (text.size() < 2) return std::string();
  return std::string(text.substr(1, text.size() - 2));
}

std::string read_text_file(const std::string& file_name) {
  // A directory opens as a stream on POSIX systems and reads as an empty text.
  struct stat info;
  if (::stat(file_name.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    throw Failure(format("%s: %s", file_name.c_str(), std::strerror(EISDIR)));
  std::ifstream in(file_name, std::ios::in | std::ios::binary);
  if (!in) throw Failure(format("%s: %s", file_name.c_str(), std::strerror(errno)));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw Failure(format("%s: read error", file_name.c_str()));
  return buffer.str();
}

void report_parse_file_failure(Output& out, ParseStack& stack, const std::string& file_name,
                               const std::string& description) {
  // The report reads the top context, so it comes before the pop. An empty stack makes it throw,
  // which is swallowed here so that the closing message is still printed.
  try {
    stack.report("", description);
  } catch (const Failure&) {
  }
  stack.pop_context();
  out.log_and_print("ERROR: parsing [%s]: %s\n", file_name.c_str(), description.c_str());
}

}  // namespace vexmoor
