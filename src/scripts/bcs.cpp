#include "scripts/bcs.h"

#include <array>
#include <charconv>

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"

namespace vexmoor {

namespace {

enum class Kind { Keyword, Number, String, Punct, End };

// A keyword's two letters as one number, so that keywords compare at once.
constexpr uint16_t keyword_code(std::string_view k) {
  return static_cast<uint16_t>(static_cast<unsigned char>(k[0]) |
                               (static_cast<unsigned char>(k[1]) << 8));
}

struct Token {
  Kind kind = Kind::End;
  int32_t number = 0;
  uint16_t keyword = 0;   // keyword_code of a keyword
  std::string_view text;  // keyword, string contents or spelling, inside the text
};

// A run of blanks is noted as one token; comments do not nest.
constexpr BlankSyntax kBcsBlanks{.blank_runs = true};

class BcsLexer : private LexInput {
 public:
  BcsLexer(ParseStack& parse, std::string_view text) : LexInput(parse, text, kBcsBlanks) {}

  // Into `t`, which is the parser's current token: a token returned by value
  // would be written field by field and read back whole, a stall per token.
  void next(Token& t) {
    t = Token{};
    if (!skip_to_token()) return;
    size_t start = pos_;
    char c = text_[pos_];
    if (c == '"') {
      std::optional<std::string_view> inner = read_delimited('"');
      if (!inner) invalid_character();
      t.kind = Kind::String;
      t.text = *inner;
      return;
    }
    if (at_signed_number()) {
      bool negative = c == '-';
      if (negative) ++pos_;
      uint32_t value = read_digits();
      t.kind = Kind::Number;
      t.number = static_cast<int32_t>(negative ? 0u - value : value);
    } else if (is_ascii_letter(c)) {
      while (pos_ < text_.size() && is_ascii_letter(text_[pos_])) ++pos_;
      t.kind = Kind::Keyword;
      t.text = text_.substr(start, pos_ - start);
      parse_.note_token(t.text);
      static constexpr uint16_t kKeywords[] = {
          keyword_code("SC"), keyword_code("CR"), keyword_code("CO"), keyword_code("TR"),
          keyword_code("RS"), keyword_code("RE"), keyword_code("AC"), keyword_code("OB")};
      if (t.text.size() == 2) {
        t.keyword = keyword_code(t.text);
        for (uint16_t k : kKeywords)
          if (t.keyword == k) return;
      }
      parse_.lex_error(format("invalid keyword [%s]", std::string(t.text).c_str()));
    } else if (c == '[' || c == ']' || c == '.' || c == '(' || c == ')' || c == '!') {
      ++pos_;
      t.kind = Kind::Punct;
    } else {
      invalid_character();
    }
    t.text = text_.substr(start, pos_ - start);
    parse_.note_token(t.text);
    return;
  }
};

class BcsParser {
 public:
  BcsParser(ParseStack& parse, std::string_view text) : parse_(parse), lexer_(parse, text) {
    lexer_.next(token_);
  }

  Script script() {
    Script s;
    if (token_.kind == Kind::End) return s;
    expect_keyword("SC");
    while (at_keyword("CR")) s.blocks.push_back(block());
    expect_keyword("SC");
    if (token_.kind != Kind::End) unexpected("the end of the script");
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
  std::string string() {
    if (token_.kind != Kind::String) unexpected("a string");
    std::string s(token_.text);
    advance();
    return s;
  }

  ScriptBlock block() {
    ScriptBlock b;
    expect_keyword("CR");
    expect_keyword("CO");
    while (at_keyword("TR")) b.triggers.push_back(trigger());
    expect_keyword("CO");
    expect_keyword("RS");
    while (at_keyword("RE")) b.responses.push_back(response());
    expect_keyword("RS");
    expect_keyword("CR");
    return b;
  }

  Trigger trigger() {
    Trigger t;
    expect_keyword("TR");
    t.id = number();
    t.int1 = number();
    int32_t flags = 0;
    if (token_.kind == Kind::Number) flags = number();
    if (token_.kind == Kind::Number) t.int2 = number();
    if (token_.kind == Kind::Number) t.int3 = number();
    if (token_.kind == Kind::String) t.string1 = string();
    if (token_.kind == Kind::String) t.string2 = string();
    t.negated = flags == 1;
    t.object = object();
    expect_keyword("TR");
    return t;
  }

  Response response() {
    Response r;
    expect_keyword("RE");
    r.weight = number();
    while (at_keyword("AC")) r.actions.push_back(action());
    expect_keyword("RE");
    return r;
  }

  Action action() {
    Action a;
    expect_keyword("AC");
    a.id = number();
    a.actor = object();
    a.target = object();
    a.target2 = object();
    a.int1 = number();
    a.point.x = number();
    a.point.y = number();
    a.int2 = number();
    if (token_.kind == Kind::Number) {
      a.int3 = number();
    } else {
      parse_.report("PARSE", "non-optional ACTION parameter omitted, defaulting to 0");
    }
    a.string1 = token_.kind == Kind::String ? string() : a.target.name;
    a.string2 = token_.kind == Kind::String ? string() : a.target2.name;
    expect_keyword("AC");
    return a;
  }

  ObjectSpec object() {
    ObjectSpec o;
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
    o.name = string();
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
      o.ea = numbers[0];
      o.general = numbers[1];
      o.race = numbers[2];
      o.subrace = numbers[3];
      o.specific = numbers[4];
      o.gender = numbers[5];
      o.alignment = numbers[6];
      o.class_ = numbers[7];
      for (int i = 0; i < 5; ++i) o.identifiers[i] = numbers[8 + i];
      // Each extra keeps its own number, so that a script read and written
      // again in the long layout loses nothing.
      if (after_count >= 1) o.extra1 = o.extra2 = after[0];
      if (after_count >= 2) o.extra2 = after[1];
    } else {
      parse_.parse_error(format("OB list has %d entries", static_cast<int>(count)));
    }
    expect_keyword("OB");
    return o;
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
  put_numbers(out, {o.ea, o.general, o.race, o.subrace, o.specific, o.gender, o.alignment,
                    o.class_, id[0], id[1], id[2], id[3], id[4]});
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
