/*
 * Turns translation text into numbered string values and resolves such values to strrefs. The
 * lexer hands the parser one token at a time, the parser returns the entries in text order, and a
 * table built from them serves lookups by number. Resolving follows references through the topmost
 * table until a strref or an inline string is left; an inline string is looked up in the game
 * first and queued as new only when it is not found.
 */
#include "dialogue/translation.h"

#include <set>

#include "common/error.h"
#include "common/format.h"
#include "common/lexing.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

namespace {

enum class Kind { End, Text, Sound, StrRefToken, TranslationToken, Forced, Equals };

struct Token {
  Kind kind = Kind::End;
  std::string text;  // contents of a text or sound; the spelling otherwise
  int32_t number = 0;
};

// Blanks and comments are noted character by character; comments do not nest.
constexpr BlankSyntax kTraBlanks{};

class TraLexer : private LexInput {
 public:
  TraLexer(ParseStack& parse, std::string_view text) : LexInput(parse, text, kTraBlanks) {}

  Token next() {
    Token t;
    if (!skip_to_token()) return t;
    size_t start = pos_;
    char c = text_[pos_];
    if (c == '~' || c == '"' || c == '[') {
      std::optional<std::string_view> inner = read_delimited(c == '[' ? ']' : c);
      if (!inner) invalid_character();
      t.kind = c == '[' ? Kind::Sound : Kind::Text;
      t.text.assign(*inner);
      return t;
    }
    if (c == '#' || c == '@' || c == '!') {
      ++pos_;
      // Only "#" takes a minus sign: "#-1" reads as -1, while "@-1" has no digits where they are
      // expected and is an error.
      bool negative = c == '#' && pos_ < text_.size() && text_[pos_] == '-';
      if (negative) ++pos_;
      size_t digits = pos_;
      while (pos_ < text_.size() && is_ascii_digit(text_[pos_])) ++pos_;
      if (pos_ == digits) {
        // Back to the first character of the token, so that the error is raised there and not
        // after the sign.
        pos_ = start;
        invalid_character();
      }
      std::string_view spelled = text_.substr(start, pos_ - start);
      parse_.note_token(spelled);
      std::optional<int64_t> value = integer_literal(spelled.substr(1));
      // The value arrives in 64 bits, so 3000000000 is reported as out of range instead of
      // wrapping to a negative number.
      if (!value || *value < INT32_MIN || *value > INT32_MAX)
        parse_.lex_error(format("number out of range [%s]", std::string(spelled).c_str()));
      t.kind = c == '#' ? Kind::StrRefToken : c == '@' ? Kind::TranslationToken : Kind::Forced;
      t.number = static_cast<int32_t>(*value);
      t.text.assign(spelled);
      return t;
    }
    if (c == '=') {
      ++pos_;
      t.kind = Kind::Equals;
      t.text.assign(1, '=');
      parse_.note_token(t.text);
      return t;
    }
    invalid_character();
  }
};

// token_ always holds the next token not yet used: the constructor reads the first, and each step
// that uses one advances past it.
class TraParser {
 public:
  TraParser(ParseStack& parse, std::string_view text) : parse_(parse), lexer_(parse, text) {
    token_ = lexer_.next();
  }

  TranslationEntries entries() {
    TranslationEntries list;
    // Files in the wild number their entries "@N" as often as "#N".
    while (token_.kind == Kind::StrRefToken || token_.kind == Kind::TranslationToken) {
      // Saved before advance(), which overwrites token_.
      int32_t number = token_.number;
      advance();
      if (token_.kind != Kind::Equals) unexpected("'='");
      advance();
      // A repeated number is kept as a further entry here; translation_table settles which one
      // counts.
      list.emplace_back(number, value());
    }
    if (token_.kind != Kind::End) unexpected("an entry number");
    return list;
  }

 private:
  void advance() { token_ = lexer_.next(); }

  [[noreturn]] void unexpected(const char* expected) {
    std::string found = token_.kind == Kind::End ? "the end of the text" : token_.text;
    parse_.parse_error(format("expected %s, found [%s]", expected, found.c_str()));
  }

  StringValue value() {
    switch (token_.kind) {
      case Kind::StrRefToken: {
        StrRef r{token_.number};
        advance();
        return r;
      }
      case Kind::TranslationToken: {
        TranslationRef r{token_.number};
        advance();
        return r;
      }
      case Kind::Forced: {
        // The value after the forced strrefs is still read, so a broken one
        // is the syntax error it is; only then does the entry fail. A run of
        // them is walked, not recursed into.
        while (token_.kind == Kind::Forced) advance();
        value();
        throw Failure("cannot set strings at this point: no game loaded");
      }
      case Kind::Text: {
        LocalString s;
        s.spec.text = std::move(token_.text);
        advance();
        if (token_.kind == Kind::Sound) {
          s.spec.sound = std::move(token_.text);
          advance();
        }
        // A second text starts the female version. If it has no sound of its own, the first sound
        // is not carried over; only when there is no second text are both text and sound copied.
        if (token_.kind == Kind::Text) {
          s.spec.female_text = std::move(token_.text);
          advance();
          if (token_.kind == Kind::Sound) {
            s.spec.female_sound = std::move(token_.text);
            advance();
          }
        } else {
          s.spec.female_text = s.spec.text;
          s.spec.female_sound = s.spec.sound;
        }
        return s;
      }
      default:
        unexpected("a string value");
    }
  }

  ParseStack& parse_;
  TraLexer lexer_;
  Token token_;
};

}  // namespace

TranslationEntries parse_translations(ParseStack& parse, std::string_view text) {
  return TraParser(parse, text).entries();
}

TranslationEntries read_translation_file(Common& common, const std::string& path) {
  return common.timers.time_nested("parsing .tra files", [&] {
    return parse_file<TranslationEntries>(
        common.out, common.parse, path,
        [&](const std::string& text) { return parse_translations(common.parse, text); });
  });
}

TranslationTable translation_table(const TranslationEntries& entries) {
  TranslationTable table;
  table.reserve(entries.size());
  // The last entry of a number wins: after "@1 = ~a~ @1 = ~b~" the table holds b.
  for (const auto& [number, value] : entries) table.insert_or_assign(number, value);
  return table;
}

const StringValue& TranslationStack::lookup_translation(Output& out, int32_t number) const {
  if (tables_.empty()) throw NotFound("no translation table loaded");
  // Only the table on top is searched; a number missing there fails even if a lower table has it.
  // The reference returned points into that table and is good only as long as the entry stays.
  const TranslationTable& top = tables_.back();
  auto it = top.find(number);
  if (it == top.end()) {
    out.log_and_print("ERROR: No translation provided for @%d\n", number);
    throw NotFound(format("No translation provided for @%d", number));
  }
  return it->second;
}

// Returns either `value` itself or an entry of the stack's top table, so the result must not
// outlive them.
const StringValue& follow_translations(Output& out, const TranslationStack& stack,
                                       const StringValue& value) {
  const StringValue* current = &value;
  // Translation entries may refer to one another; a loop among them is an
  // error, not an endless resolution.
  std::set<int32_t> followed;
  while (const TranslationRef* ref = std::get_if<TranslationRef>(current)) {
    // With @1 naming @2 and @2 naming @1, the set takes 1 and 2, and the second 1 is refused.
    if (!followed.insert(ref->number).second)
      throw Failure(format("translation @%d refers back to itself", ref->number));
    current = &stack.lookup_translation(out, ref->number);
  }
  return *current;
}

int32_t find_or_queue_string(Common& common, const Game& game, NewStrings& new_strings,
                             const StringSpec& spec) {
  return common.timers.time_nested("find local string", [&] {
    int32_t found = lookup_string(game, spec);
    // Zero is a valid strref; only a negative result means that the game lacks the string.
    if (found >= 0) return found;
    return common.timers.time_nested("strings to add",
                                      [&] { return new_strings.queue_new_string(spec); });
  });
}

int32_t resolve_string_value(Common& common, const Game& game, const TranslationStack& stack,
                             NewStrings& new_strings, const StringValue& value) {
  const StringValue& resolved = follow_translations(common.out, stack, value);
  if (const StrRef* r = std::get_if<StrRef>(&resolved)) return r->strref;
  // The get cannot fail: follow_translations leaves no translation reference, and strrefs have
  // returned above.
  return find_or_queue_string(common, game, new_strings, std::get<LocalString>(resolved).spec);
}

}  // namespace vexmoor
