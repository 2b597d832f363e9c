#include "rules/rule_file.h"

#include <sstream>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/lexing.h"
#include "common/parse_context.h"

namespace vexmoor {

namespace {

enum class TokenKind { String, OpenBracket, CloseBracket, OpenBrace, CloseBrace, Refused, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view value;  // the bytes between the tildes of a string
};

// Blanks (form feeds among them) and comments move the column only, so that a
// report shows the last token; comments nest, and tabs in them keep the
// position right.
constexpr BlankSyntax kRuleBlanks{
    .blanks = " \f\r", .nested_comments = true, .columns_only = true};

// Tokens on demand, so that errors come in file order. Every byte consumed
// moves the position in the top parse context.
class RuleLexer : private LexInput {
 public:
  // Where the report stands right after a token.
  struct Position {
    int line = 1;
    int column = 0;
    int token_length = 0;
    std::string_view token;
  };

  RuleLexer(ParseStack& parse, std::string_view text) : LexInput(parse, text, kRuleBlanks) {}

  Position after_last_token() const { return after_token_; }

  // Moves the report back to an earlier token, for an error found later.
  void point_at(const Position& position) {
    ParseContext* context = parse_.top_context();
    if (!context) return;
    context->line = position.line;
    context->column = position.column;
    context->token_length = position.token_length;
    context->last_token.assign(position.token);
  }

  Token next() {
    skip_blanks_and_comments();
    if (pos_ >= text_.size()) {
      end_of_input();
      return Token{};
    }
    switch (text_[pos_]) {
      case '~':
        return string_token();
      case '[':
        return single(TokenKind::OpenBracket);
      case ']':
        return single(TokenKind::CloseBracket);
      case '{':
        return single(TokenKind::OpenBrace);
      case '}':
        return single(TokenKind::CloseBrace);
      case '(':
      case ')':
      case '.':
      case ',':
      case '#':
      case '!':
        return single(TokenKind::Refused);
      default:
        empty_token();
    }
  }

 private:
  // A syntax error at the end of the input is reported at the last token,
  // not at the blanks and comments after it.
  void end_of_input() {
    if (seen_token_) point_at(after_token_);
  }

  void token_noted(std::string_view token) {
    if (const ParseContext* context = parse_.top_context()) {
      after_token_.line = context->line;
      after_token_.column = context->column;
      after_token_.token_length = context->token_length;
      after_token_.token = token;
      seen_token_ = true;
    }
  }

  Token single(TokenKind kind) {
    parse_.note_token(text_.substr(pos_, 1));
    token_noted(text_.substr(pos_, 1));
    ++pos_;
    return Token{kind, {}};
  }

  Token string_token() {
    size_t start = pos_;
    std::optional<std::string_view> inner = read_delimited('~');
    if (!inner) empty_token();
    token_noted(text_.substr(start, pos_ - start));
    return Token{TokenKind::String, *inner};
  }

  [[noreturn]] void empty_token() {
    const ParseContext* context = parse_.top_context();
    throw Failure(format("lexing: empty token at line %d column %d", context ? context->line : 0,
                         context ? context->column : 0));
  }

  Position after_token_;
  bool seen_token_ = false;
};

std::vector<Rule> parse_entries(ParseStack& parse, std::string_view text) {
  RuleLexer lexer(parse, text);
  std::vector<Rule> rules;
  auto syntax_error = [&parse]() { parse.parse_error("syntax error"); };
  auto strings_until = [&](TokenKind close) {
    std::vector<std::string> values;
    for (Token token = lexer.next(); token.kind != close; token = lexer.next()) {
      if (token.kind != TokenKind::String) syntax_error();
      values.emplace_back(token.value);
    }
    return values;
  };
  for (Token first = lexer.next(); first.kind != TokenKind::End; first = lexer.next()) {
    if (first.kind != TokenKind::String) syntax_error();
    std::string key(first.value);
    Token second = lexer.next();
    if (second.kind == TokenKind::OpenBracket) {
      rules.emplace_back(ListRule{std::move(key), strings_until(TokenKind::CloseBracket)});
    } else if (second.kind == TokenKind::OpenBrace) {
      rules.emplace_back(ConvertRule{std::move(key), strings_until(TokenKind::CloseBrace)});
    } else if (second.kind == TokenKind::String) {
      RuleLexer::Position at_number = lexer.after_last_token();
      Token third = lexer.next();
      if (third.kind != TokenKind::String) syntax_error();
      std::optional<int64_t> index = integer_literal(second.value);
      if (!index) {
        // Found after the third word, but the report points at the number.
        lexer.point_at(at_number);
        parse.parse_integer(second.value);
      }
      rules.emplace_back(IndexedRule{std::move(key), *index, std::string(third.value)});
    } else {
      syntax_error();
    }
  }
  return rules;
}

}  // namespace

const std::string& rule_key(const Rule& rule) {
  return std::visit([](const auto& r) -> const std::string& { return r.key; }, rule);
}

std::vector<Rule> parse_rule_text(Common& common, const std::string& name, std::string_view text) {
  std::vector<Rule> rules;
  bool failed = false;
  std::string description;
  try {
    FileContextGuard context(common.parse, name);
    rules = common.timers.time_section("parsing rules",
                                       [&] { return parse_entries(common.parse, text); });
  } catch (const Failure& failure) {
    failed = true;
    description = failure.what();
  }
  if (failed) {
    common.out.log_and_print("ERROR: parsing [%s]: %s\n", name.c_str(), description.c_str());
    throw ExitRequest(1);
  }
  common.out.log_only("[%s] parsed (%d rules)\n", name.c_str(), static_cast<int>(rules.size()));
  return rules;
}

size_t count_rule_lines(std::string_view text) {
  // The parser reports what it refuses: here to nowhere.
  std::ostringstream discarded;
  Output quiet(discarded, discarded);
  ParseStack parse(quiet);
  size_t rules = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Most lines of an error file are prose: one whose first byte after the
    // blanks (tabs among them) can begin no token or comment fails at once,
    // and failing through the parser costs an exception per line.
    const size_t first = line.find_first_not_of(" \t\f\r");
    if (first == std::string_view::npos ||
        std::string_view("~[]{}().,#!/").find(line[first]) == std::string_view::npos)
      continue;
    try {
      FileContextGuard context(parse, "line");
      if (!parse_entries(parse, line).empty()) ++rules;
    } catch (const Failure&) {
      // Not in the rule language.
    }
    discarded.str("");
  }
  return rules;
}

std::vector<Rule> parse_rule_file(Common& common, const std::string& path) {
  std::string text = read_text_file(path);
  return parse_rule_text(common, path, text);
}

void load_rule_directory(Common& common, const std::string& directory,
                         const RuleConsumer& consume) {
  // A readable directory lists at least "." and "..".
  std::vector<std::string> names = list_directory(directory);
  if (names.empty()) throw Failure("cannot open directory " + directory);
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    std::string path = directory + "/" + name;
    std::vector<Rule> rules;
    try {
      rules = parse_rule_file(common, path);
    } catch (const Failure& failure) {
      common.out.log_only("WARNING: rule file [%s] skipped: %s\n", path.c_str(), failure.what());
      continue;
    }
    for (const Rule& rule : rules) {
      try {
        consume(rule);
      } catch (const Failure& failure) {
        // The rest of the file is abandoned; what it gave before stays.
        common.out.log_only("WARNING: rule file [%s] abandoned at entry [%s]: %s\n", path.c_str(),
                            rule_key(rule).c_str(), failure.what());
        break;
      }
    }
  }
}

}  // namespace vexmoor
