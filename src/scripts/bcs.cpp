#include "scripts/bcs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"

namespace vexmoor {

namespace {

using Kind = BcsToken::Kind;
using Token = BcsToken;

// A keyword's two letters as one number, so that keywords compare at once.
constexpr uint16_t keyword_code(std::string_view k) {
  return static_cast<uint16_t>(static_cast<unsigned char>(k[0]) |
                               (static_cast<unsigned char>(k[1]) << 8));
}

// A run of blanks is noted as one token; comments do not nest.
constexpr BlankSyntax kBcsBlanks{.blank_runs = true};

}  // namespace

BcsLexer::BcsLexer(ParseStack& parse, std::string_view text) : LazyLexInput(parse, text, kBcsBlanks) {}

size_t BcsLexer::past_comment(size_t at) {
  if (text_[at + 1] == '/') {
    size_t end = text_.find('\n', at);
    return end == std::string_view::npos ? text_.size() : end;
  }
  size_t close = text_.find("*/", at + 2);
  if (close == std::string_view::npos) {
    // Noting the text up to the end reaches the comment and reports it as
    // it always was: where it opens. Nothing may be noted between a line
    // break and the comment, so the noting starts where the context stands
    // for the report to show the last token noted.
    failed_ = true;
    note_up_to(text_.size(), false);
    parse_.lex_error("unterminated comment");  // not reached: noting fails first
  }
  newlines_ += static_cast<size_t>(
      std::count(text_.begin() + static_cast<std::ptrdiff_t>(at),
                 text_.begin() + static_cast<std::ptrdiff_t>(close), '\n'));
  return close + 2;
}

void BcsLexer::invalid() {
  failed_ = true;
  note_up_to(pos_);
  invalid_character();
}

void BcsLexer::invalid_keyword(const Token& t) {
  failed_ = true;
  note_up_to(pos_);
  parse_.lex_error(format("invalid keyword [%s]", std::string(t.text).c_str()));
}

bool BcsLexer::read_token(Token& t) { return read_common_token(t) || read_other_token(t); }

bool BcsLexer::read_other_token(Token& t) {
  const size_t start = pos_;
  char c = text_[start];
  if (c == '"') {
    // Most strings are a few bytes long: scanned at once rather than by a
    // call.
    const size_t size = text_.size();
    size_t end = start + 1;
    while (end < size && text_[end] != '"') ++end;
    if (end == size) return false;
    t.kind = Kind::String;
    t.text = text_.substr(start + 1, end - start - 1);
    pos_ = end + 1;
    return true;
  }
  if (at_signed_number()) {  // a negative one: a digit is read as a common token
    ++pos_;
    uint32_t value = read_digits();
    t.kind = Kind::Number;
    t.number = static_cast<int32_t>(0u - value);
  } else if (c == '[' || c == ']' || c == '.' || c == '(' || c == ')' || c == '!') {
    pos_ = start + 1;
    t.kind = Kind::Punct;
  } else {
    return false;
  }
  t.text = text_.substr(start, pos_ - start);
  return true;
}

void BcsLexer::settle() {
  settle_by([this] { return replay_token(); });
}

bool BcsLexer::replay_token() {
  Token t;
  read_token(t);
  return t.kind == Kind::String;
}

namespace {

class BcsParser {
 public:
  BcsParser(ParseStack& parse, std::string_view text) : parse_(parse), lexer_(parse, text) {
    lexer_.next(token_);
  }

  // The script; the top context is then where noting every token as it
  // was read would have left it.
  Script script() {
    Script s;
    if (token_.kind != Kind::End) {
      expect_keyword("SC");
      while (at_keyword("CR")) block(s.blocks.emplace_back());
      expect_keyword("SC");
      if (token_.kind != Kind::End) unexpected("the end of the script");
    }
    lexer_.settle();
    return s;
  }

 private:
  void advance() { lexer_.next(token_); }
  bool at_keyword(std::string_view k) const {
    return token_.kind == Kind::Keyword && token_.keyword == keyword_code(k);
  }
  bool at_punct(char c) const { return token_.kind == Kind::Punct && token_.text[0] == c; }

  [[noreturn]] void unexpected(const std::string& expected) {
    std::string found;
    if (token_.kind == Kind::End) {
      found = "the end of the text";
    } else {
      found.assign(token_.text);
      if (token_.kind == Kind::String) found = format("\"%s\"", found.c_str());
    }
    lexer_.settle();
    parse_.parse_error(format("expected %s, found [%s]", expected.c_str(), found.c_str()));
  }

  void expect_keyword(std::string_view k) {
    if (!at_keyword(k)) unexpected(std::string(k));
    advance();
  }
  void expect_punct(char c) {
    if (!at_punct(c)) unexpected(std::string(1, c));
    advance();
  }
  int32_t number() {
    if (token_.kind != Kind::Number) unexpected("a number");
    int32_t n = token_.number;
    advance();
    return n;
  }
  // The string token's contents into `into`.
  void string(ShortString& into) {
    if (token_.kind != Kind::String) unexpected("a string");
    into.assign(token_.text);
    advance();
  }

  // Each part is read into its place in its list: a script's records are
  // large, and moving them costs as much as reading them.
  void block(ScriptBlock& b) {
    expect_keyword("CR");
    expect_keyword("CO");
    while (at_keyword("TR")) trigger(b.triggers.emplace_back());
    expect_keyword("CO");
    expect_keyword("RS");
    while (at_keyword("RE")) response(b.responses.emplace_back());
    expect_keyword("RS");
    expect_keyword("CR");
  }

  void trigger(Trigger& t) {
    expect_keyword("TR");
    t.id = number();
    t.int1 = number();
    int32_t flags = 0;
    if (token_.kind == Kind::Number) flags = number();
    if (token_.kind == Kind::Number) t.int2 = number();
    if (token_.kind == Kind::Number) t.int3 = number();
    if (token_.kind == Kind::String) string(t.string1);
    if (token_.kind == Kind::String) string(t.string2);
    t.negated = flags == 1;
    object(t.object);
    expect_keyword("TR");
  }

  void response(Response& r) {
    expect_keyword("RE");
    r.weight = number();
    while (at_keyword("AC")) action(r.actions.emplace_back());
    expect_keyword("RE");
  }

  void action(Action& a) {
    expect_keyword("AC");
    a.id = number();
    object(a.actor);
    object(a.target);
    object(a.target2);
    a.int1 = number();
    a.point.x = number();
    a.point.y = number();
    a.int2 = number();
    if (token_.kind == Kind::Number) {
      a.int3 = number();
    } else {
      lexer_.settle();
      parse_.report("PARSE", "non-optional ACTION parameter omitted, defaulting to 0");
    }
    if (token_.kind == Kind::String)
      string(a.string1);
    else
      a.string1 = a.target.name;
    if (token_.kind == Kind::String)
      string(a.string2);
    else
      a.string2 = a.target2.name;
    expect_keyword("AC");
  }

  // Fills `o`, a new specifier.
  void object(ObjectSpec& o) {
    expect_keyword("OB");
    // Only the counts 12 and 13 are valid; more are counted, not kept.
    std::array<int32_t, 13> numbers{};
    size_t count = 0;
    while (token_.kind == Kind::Number) {
      int32_t n = number();
      if (count < numbers.size()) numbers[count] = n;
      ++count;
    }
    if (at_punct('[')) {
      advance();
      for (int i = 0; i < 4; ++i) {
        if (i > 0) expect_punct('.');
        o.rect[i] = number();
      }
      expect_punct(']');
    }
    string(o.name);
    std::array<int32_t, 2> after{};
    size_t after_count = 0;
    while (token_.kind == Kind::Number) {
      int32_t n = number();
      if (after_count < after.size()) after[after_count] = n;
      ++after_count;
    }
    if (count == 12) {
      o.ea = numbers[0];
      o.general = numbers[1];
      o.race = numbers[2];
      o.class_ = numbers[3];
      o.specific = numbers[4];
      o.gender = numbers[5];
      o.alignment = numbers[6];
      for (int i = 0; i < 5; ++i) o.identifiers[i] = numbers[7 + i];
    } else if (count == 13) {
      // The short layout with the subrace after the alignment.
      o.ea = numbers[0];
      o.general = numbers[1];
      o.race = numbers[2];
      o.class_ = numbers[3];
      o.specific = numbers[4];
      o.gender = numbers[5];
      o.alignment = numbers[6];
      o.subrace = numbers[7];
      for (int i = 0; i < 5; ++i) o.identifiers[i] = numbers[8 + i];
      // Each extra keeps its own number, so that a script read and written
      // again in the long layout loses nothing.
      if (after_count >= 1) o.extra1 = o.extra2 = after[0];
      if (after_count >= 2) o.extra2 = after[1];
    } else {
      lexer_.settle();
      parse_.parse_error(format("OB list has %d entries", static_cast<int>(count)));
    }
    expect_keyword("OB");
  }

  ParseStack& parse_;
  BcsLexer lexer_;
  Token token_;
};

void put(std::string& out, int32_t v) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

// Each number followed by a space.
void put_numbers(std::string& out, std::initializer_list<int32_t> numbers) {
  for (int32_t v : numbers) {
    put(out, v);
    out += ' ';
  }
}

void put_quoted(std::string& out, const std::string& text) {
  out += '"';
  out += text;
  out += '"';
}

void print_object(bool has_subrace, std::string& out, const ObjectSpec& o) {
  const auto& id = o.identifiers;
  out += "OB\n";
  if (!has_subrace) {
    put_numbers(out, {o.ea, o.general, o.race, o.class_, o.specific, o.gender, o.alignment, id[0],
                      id[1], id[2], id[3], id[4]});
    put_quoted(out, o.name);
    out += "OB\n";
    return;
  }
  put_numbers(out, {o.ea, o.general, o.race, o.class_, o.specific, o.gender, o.alignment,
                    o.subrace, id[0], id[1], id[2], id[3], id[4]});
  out += '[';
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += '.';
    put(out, o.rect[i]);
  }
  out += "] ";
  put_quoted(out, o.name);
  out += ' ';
  put_numbers(out, {o.extra1, o.extra2});
  out += "OB\n";
}

}  // namespace

Script parse_bcs(ParseStack& parse, std::string_view text) {
  BcsParser parser(parse, text);
  return parser.script();
}

void print_bcs(bool has_subrace, std::string& out, const Script& script) {
  out += "SC\n";
  for (const ScriptBlock& block : script.blocks) {
    out += "CR\nCO\n";
    for (const Trigger& t : block.triggers) {
      out += "TR\n";
      put_numbers(out, {t.id, t.int1, t.negated ? 1 : 0, t.int2, t.int3});
      put_quoted(out, t.string1);
      out += ' ';
      put_quoted(out, t.string2);
      out += ' ';
      print_object(has_subrace, out, t.object);
      out += "TR\n";
    }
    out += "CO\nRS\n";
    for (const Response& r : block.responses) {
      out += "RE\n";
      put(out, r.weight);
      for (const Action& a : r.actions) {
        out += "AC\n";
        put(out, a.id);
        print_object(has_subrace, out, a.actor);
        print_object(has_subrace, out, a.target);
        print_object(has_subrace, out, a.target2);
        put_numbers(out, {a.int1, a.point.x, a.point.y, a.int2});
        put(out, a.int3);
        put_quoted(out, a.string1);
        out += ' ';
        put_quoted(out, a.string2);
        out += " AC\n";
      }
      out += "RE\n";
    }
    out += "RS\nCR\n";
  }
  out += "SC\n";
}

std::string print_bcs(bool has_subrace, const Script& script) {
  std::string out;
  out.reserve(256 + script.blocks.size() * 600);
  print_bcs(has_subrace, out, script);
  return out;
}

}  // namespace vexmoor
