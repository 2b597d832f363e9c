#include "scripts/baf_parser.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/not_found.h"
#include "scripts/baf_lexer.h"

namespace vexmoor {

namespace {

// Texts are views into the script text being parsed.
struct BracketItem {
  bool is_number = false;
  int32_t number = 0;
  std::string_view symbol;
};

// One argument as written, before it is matched to its parameter. A call's
// argument and a bracket's items are kept by the parser for the statement
// being read (see `StatementRoom`), so an argument owns nothing.
struct SourceArg {
  enum class Kind { Symbol, Call, Number, Quoted, Bracket } kind = Kind::Symbol;
  std::string_view text;  // symbol, call name or quoted text
  int32_t number = 0;
  uint32_t inner = 0;        // the call's argument, in the parser's `inner_args_`
  uint32_t items_begin = 0;  // the bracket's items, in the parser's `bracket_items_`
  uint32_t items_count = 0;
};

// A growing list of plain records whose additions are inlined: a vector's
// are a call each, a good part of what reading an argument costs. Like a
// vector's, references into it last until an addition past its room.
template <class T>
class PlainList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  operator std::span<const T>() const { return {data_.get(), size_}; }

  void reserve(size_t n) {
    if (n > capacity_) grow(n);
  }
  // Back to `n` entries, no more than it has.
  void shrink(size_t n) { size_ = std::min(size_, n); }
  void clear() { size_ = 0; }
  T& emplace_back() {
    if (size_ == capacity_) grow(std::max<size_t>(8, 2 * capacity_));
    T& added = data_[size_++];
    added = T{};
    return added;
  }

 private:
  void grow(size_t n) {
    std::unique_ptr<T[]> bigger(new T[n]);
    std::copy(data_.get(), data_.get() + size_, bigger.get());
    data_ = std::move(bigger);
    capacity_ = n;
  }

  std::unique_ptr<T[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

const char* token_name(BafToken kind) {
  switch (kind) {
    case BafToken::End: return "the end of the text";
    case BafToken::Symbol: return "a symbol";
    case BafToken::If: return "IF";
    case BafToken::Then: return "THEN";
    case BafToken::EndKeyword: return "END";
    case BafToken::Response: return "RESPONSE";
    case BafToken::Anyone: return "ANYONE";
    case BafToken::ActionOverride: return "ActionOverride";
    case BafToken::Number: return "a number";
    case BafToken::Quoted: return "a quoted string";
    case BafToken::Tilde: return "a tilde string";
    case BafToken::Translation: return "a translation reference";
    case BafToken::LParen: return "'('";
    case BafToken::RParen: return "')'";
    case BafToken::LBracket: return "'['";
    case BafToken::RBracket: return "']'";
    case BafToken::Dot: return "'.'";
    case BafToken::Comma: return "','";
    case BafToken::Bang: return "'!'";
    case BafToken::Hash: return "'#'";
  }
  return "a token";
}

// The typed values of one call, in order by type. A record takes only its
// first few values of each type, so only those are kept: numbers, points
// and texts (views into the script text) in fixed room, and objects built
// straight into the record's fields, which are new (empty); values past
// those are read, checked and dropped.
class TypedValues {
 public:
  // The record's object fields, in the order objects fill them.
  // `dropped` is room for the objects past them.
  TypedValues(std::initializer_list<ObjectSpec*> objects, ObjectSpec& dropped)
      : dropped_(dropped) {
    for (ObjectSpec* o : objects) objects_[object_fields_++] = o;
  }

  void add_integer(int32_t value) {
    if (integer_count_ < integers_.size()) integers_[integer_count_] = value;
    ++integer_count_;
  }
  void add_string(std::string_view value) {
    if (string_count_ < strings_.size()) strings_[string_count_] = value;
    ++string_count_;
  }
  void add_point(Point value) {
    if (point_count_ == 0) point_ = value;
    ++point_count_;
  }
  // Where the next object is built: the next object field, else room that
  // is dropped.
  ObjectSpec& new_object() {
    if (object_count_ < object_fields_) return *objects_[object_count_++];
    dropped_ = ObjectSpec{};
    return dropped_;
  }

  // The nth value of its type; the type's default when there are fewer.
  int32_t integer(size_t n) const { return n < integer_count_ ? integers_[n] : 0; }
  Point point() const { return point_count_ > 0 ? point_ : Point{}; }

  // The two string fields of a record with code `id`. Codes that keep
  // scope and name in one string get them joined, scope first, from the
  // strings in front; the strings left fill the fields after them.
  void strings_into(int32_t id, ShortString& first, ShortString& second) const {
    if (string_count_ == 0) return;  // the fields stay empty
    int packed = std::min(packed_string_count(id), 2);  // no code packs more than two
    size_t next = 0;
    auto take = [&](ShortString& into, bool joined) {
      if (joined) {
        std::string_view name = string(next), scope = string(next + 1);
        next += 2;
        into.assign_joined(scope, name);
      } else if (std::string_view text = string(next++); !text.empty()) {
        into.assign(text);
      }
    };
    take(first, packed >= 1);
    take(second, packed >= 2);
  }

 private:
  std::string_view string(size_t n) const {
    return n < string_count_ ? strings_[n] : std::string_view();
  }

  std::array<int32_t, 3> integers_{};
  std::array<std::string_view, 4> strings_{};
  Point point_;
  std::array<ObjectSpec*, 2> objects_{};
  ObjectSpec& dropped_;
  size_t integer_count_ = 0;
  size_t string_count_ = 0;
  size_t point_count_ = 0;
  size_t object_count_ = 0;
  size_t object_fields_ = 0;
};

class BafParser {
 public:
  BafParser(ScriptGame& game, ParseStack& parse, std::string_view text)
      : game_(game), parse_(parse), lexer_(parse, text) {
    lexer_.next(token_);
  }

  Script script() {
    return settled([&] {
      Script s;
      while (token_.kind == BafToken::If) block(s.blocks.emplace_back());
      expect_end();
      return s;
    });
  }

  std::vector<Trigger> triggers() {
    return settled([&] {
      std::vector<Trigger> list;
      trigger_list(list);
      expect_end();
      return list;
    });
  }

  std::vector<Action> actions() {
    return settled([&] {
      std::vector<Action> list;
      action_list(list);
      expect_end();
      return list;
    });
  }

 private:
  // Depth of the calls and overrides being read.
  struct Nesting {
    explicit Nesting(int& depth) : depth_(depth) {
      if (++depth_ > kMaxBafNesting) {
        --depth_;
        throw SyntaxFailure(format("calls nested more than %d deep", kMaxBafNesting));
      }
    }
    ~Nesting() { --depth_; }
    int& depth_;
  };

  // Runs `read` and leaves the parse context where the lexer stopped, on
  // every path out: a caller that catches the failure reports it there.
  template <class Read>
  std::invoke_result_t<Read> settled(Read read) {
    try {
      std::invoke_result_t<Read> result = read();
      lexer_.settle();
      return result;
    } catch (...) {
      lexer_.settle();
      throw;
    }
  }

  // The parse stack with its context at the current token, for a report.
  ParseStack& positioned() {
    lexer_.settle();
    return parse_;
  }

  void advance() { lexer_.next(token_); }
  bool at(BafToken kind) const { return token_.kind == kind; }

  [[noreturn]] void syntax_error(const char* expected) {
    const ParseContext* c = positioned().top_context();
    std::string found = at(BafToken::End) ? std::string(token_name(BafToken::End))
                                          : std::string("[").append(token_.text).append("]");
    throw SyntaxFailure(format("syntax error at line %d: expected %s, found %s", c ? c->line : 0,
                               expected, found.c_str()));
  }

  void expect(BafToken kind) {
    if (!at(kind)) syntax_error(token_name(kind));
    advance();
  }
  void expect_end() {
    if (!at(BafToken::End)) syntax_error(token_name(BafToken::End));
  }

  void recoverable(const std::string& message) { positioned().report("PARSE", message); }

  // Each part is read into its place in its list: a script's records are
  // large, and moving them costs as much as reading them.
  void block(ScriptBlock& b) {
    expect(BafToken::If);
    trigger_list(b.triggers);
    expect(BafToken::Then);
    while (at(BafToken::Response)) {
      advance();
      expect(BafToken::Hash);
      if (!at(BafToken::Number)) syntax_error("the response weight");
      Response& r = b.responses.emplace_back();
      r.weight = token_.number;
      advance();
      action_list(r.actions);
    }
    expect(BafToken::EndKeyword);
  }

  // Room for a list's entries at once, as many as the longest list of its
  // kind read so far in this text, up to four: growing a list one entry at a
  // time would move its large records again and again, while room left over
  // in every list spreads a script over much more memory than it fills.
  static constexpr size_t kMostListRoom = 4;

  void trigger_list(std::vector<Trigger>& list) {
    read_list(list, trigger_room_, [&] { return at(BafToken::Bang) || at(BafToken::Symbol); },
              [&](Trigger& t) { trigger(t); });
  }

  void action_list(std::vector<Action>& list) {
    read_list(list, action_room_,
              [&] { return at(BafToken::Symbol) || at(BafToken::ActionOverride); },
              [&](Action& a) { action(a); });
  }

  // Asks for the cache lines of `count` records at `first` ahead of their
  // use (`kWrite` when they are to be written). A list's new room is seldom
  // in a near cache, and the misses of a record's writes then overlap the
  // reading of the records before it; a call's parameters are read only
  // once its arguments have been, and are at hand by then.
  template <int kWrite, class Record>
  static void prefetch(const Record* first, size_t count) {
    constexpr size_t kLine = 64;
    const char* end = reinterpret_cast<const char*>(first + count);
    for (const char* at = reinterpret_cast<const char*>(first); at < end; at += kLine)
      __builtin_prefetch(at, kWrite);
  }

  template <class Record, class Starts, class Read>
  void read_list(std::vector<Record>& list, size_t& room, Starts starts, Read read) {
    if (!starts()) return;
    list.reserve(room);
    prefetch<1>(list.data(), list.capacity());
    do {
      read(list.emplace_back());
    } while (starts());
    room = std::max(room, std::min(list.size(), kMostListRoom));
  }

  // Fills `t`, a new trigger.
  void trigger(Trigger& t) {
    StatementRoom room(*this);
    bool negated = false;
    if (at(BafToken::Bang)) {
      negated = true;
      advance();
    }
    if (!at(BafToken::Symbol)) syntax_error("a trigger name");
    std::string_view name = token_.text;
    const IdsEntry* entry = table(triggers_, "TRIGGER").find_symbol(name);
    if (!entry)
      positioned().parse_error(format("[%s] not found in TRIGGER.IDS", std::string(name).c_str()));
    prefetch<0>(entry->parameters.data(), entry->parameters.size());
    advance();
    PlainList<SourceArg>& written = written_at(depth_);
    call_arguments(written);
    TypedValues values({&t.object}, dropped_object_);
    match(name, written, entry->parameters, values);
    expect(BafToken::RParen);
    t.id = entry->number;
    t.negated = negated;
    t.int1 = values.integer(0);
    t.int2 = values.integer(1);
    values.strings_into(entry->number, t.string1, t.string2);
  }

  // Fills `a`, a new action.
  void action(Action& a) {
    Nesting nesting(depth_);
    StatementRoom room(*this);
    if (at(BafToken::ActionOverride)) {
      advance();
      expect(BafToken::LParen);
      SourceArg actor;
      outer_argument(actor);
      expect(BafToken::Comma);
      action(a);
      if (at(BafToken::RParen)) advance();
      static const std::vector<IdsParameter> kActorSignature = {
          {ArgType::Object, "Actor", ""}};
      // The list of this depth: the action inside used the next ones.
      PlainList<SourceArg>& written = written_at(depth_);
      written.clear();
      written.emplace_back() = actor;
      a.actor = ObjectSpec{};  // an inner override's performer gives way
      TypedValues values({&a.actor}, dropped_object_);
      match("ActionOverride", written, kActorSignature, values);
      return;
    }
    if (!at(BafToken::Symbol)) syntax_error("an action name");
    std::string_view name = token_.text;
    const IdsEntry* entry = table(actions_, "ACTION").find_symbol(name);
    if (!entry)
      positioned().parse_error(format("[%s] not found in ACTION.IDS", std::string(name).c_str()));
    prefetch<0>(entry->parameters.data(), entry->parameters.size());
    advance();
    PlainList<SourceArg>& written = written_at(depth_);
    call_arguments(written);
    TypedValues values({&a.target, &a.target2}, dropped_object_);
    match(name, written, entry->parameters, values);
    expect(BafToken::RParen);
    a.id = entry->number;
    a.int1 = values.integer(0);
    a.point = values.point();
    a.int2 = values.integer(1);
    a.int3 = values.integer(2);
    values.strings_into(entry->number, a.string1, a.string2);
  }

  // "(" arguments, up to the closing parenthesis, which the caller takes
  // after matching so that reports point at it.
  void call_arguments(PlainList<SourceArg>& args) {
    expect(BafToken::LParen);
    args.clear();
    if (!at(BafToken::RParen)) {
      outer_argument(args.emplace_back());
      while (at(BafToken::Comma)) {
        advance();
        outer_argument(args.emplace_back());
      }
    }
    if (!at(BafToken::RParen)) syntax_error(token_name(BafToken::RParen));
  }

  // An argument of a statement's call. The calls nested in it are bounded,
  // and so are the inner arguments it adds: with room for them all made
  // first, an inner argument being read stays in place while deeper ones
  // are added.
  void outer_argument(SourceArg& a) {
    size_t room = inner_args_.size() + kMaxBafNesting + 1;
    if (room > inner_args_.capacity())
      inner_args_.reserve(std::max(room, 2 * inner_args_.capacity()));
    argument(a);
  }

  // Reads the argument at the token into `a`, a new one. Written in place:
  // a copy of a record just written would wait on the writes.
  void argument(SourceArg& a) {
    Nesting nesting(depth_);
    switch (token_.kind) {
      case BafToken::Symbol:
        a.text = token_.text;
        advance();
        if (at(BafToken::LParen)) {
          advance();
          a.kind = SourceArg::Kind::Call;
          a.inner = static_cast<uint32_t>(inner_args_.size());
          SourceArg& inner = inner_args_.emplace_back();  // within the room made
          if (at(BafToken::RParen)) {
            inner.text = "Myself";
          } else {
            argument(inner);
          }
          expect(BafToken::RParen);
        }
        return;
      case BafToken::Anyone:
        // Also a symbol of EA.IDS: the printer writes an EA value 0 that way
        // (Allegiance(Myself,ANYONE)), so it reads back as that symbol.
        a.text = token_.text;
        advance();
        return;
      case BafToken::Number:
        a.kind = SourceArg::Kind::Number;
        a.number = token_.number;
        advance();
        return;
      case BafToken::Quoted:
        a.kind = SourceArg::Kind::Quoted;
        a.text = token_.text;
        advance();
        return;
      case BafToken::Tilde:
        positioned().parse_error(
            format("unable to resolve TLK string ~%s~", std::string(token_.text).c_str()));
      case BafToken::Translation:
        positioned().parse_error(format("unable to resolve translation string @%d", token_.number));
      case BafToken::LBracket:
        a.kind = SourceArg::Kind::Bracket;
        advance();
        a.items_begin = static_cast<uint32_t>(bracket_items_.size());
        if (!at(BafToken::RBracket)) {
          bracket_item(bracket_items_.emplace_back());
          while (at(BafToken::Dot)) {
            advance();
            bracket_item(bracket_items_.emplace_back());
          }
        }
        a.items_count = static_cast<uint32_t>(bracket_items_.size()) - a.items_begin;
        expect(BafToken::RBracket);
        return;
      default:
        syntax_error("an argument");
    }
  }

  // Into `item`, a new one.
  void bracket_item(BracketItem& item) {
    if (at(BafToken::Number)) {
      item.is_number = true;
      item.number = token_.number;
    } else if (at(BafToken::Anyone)) {
      item.is_number = true;
    } else if (at(BafToken::Symbol)) {
      item.symbol = token_.text;
    } else {
      syntax_error("a number or a symbol");
    }
    advance();
  }

  void match(std::string_view name, std::span<const SourceArg> written,
             const std::vector<IdsParameter>& parameters, TypedValues& list) {
    size_t n = std::min(written.size(), parameters.size());
    for (size_t i = 0; i < n; ++i) convert(name, written[i], parameters[i], list);
    if (written.size() < parameters.size())
      recoverable(format("Not enough arguments to [%s]. Recovering.", std::string(name).c_str()));
    else if (written.size() > parameters.size())
      recoverable(format("Too many arguments to [%s]. Recovering.", std::string(name).c_str()));
  }

  [[noreturn]] void mismatch(std::string_view name, const IdsParameter& p) {
    positioned().parse_error(
        format("Type mismatch in \"%s\" argument of [%s].\n\tExpecting type \"%s\".",
               p.param_name.c_str(), std::string(name).c_str(), arg_type_name(p.param_type)));
  }

  // The value of the parameter, added to the list.
  void convert(std::string_view name, const SourceArg& a, const IdsParameter& p,
               TypedValues& list) {
    using K = SourceArg::Kind;
    std::span<const BracketItem> items = this->items(a);
    switch (p.param_type) {
      case ArgType::Object:
        if (a.kind == K::Symbol || a.kind == K::Call) return compound_object(a, list.new_object());
        if (a.kind == K::Quoted) {
          list.new_object().name = a.text;
          return;
        }
        if (a.kind == K::Bracket) return set_specifiers(list.new_object(), items);
        mismatch(name, p);
      case ArgType::String:
        if (a.kind == K::Quoted) return list.add_string(a.text);
        if (a.kind == K::Symbol) {
          recoverable(format("Type mismatch in \"%s\" argument of [%s].\n\tExpecting type \"%s\". "
                             "Recovering.",
                             p.param_name.c_str(), std::string(name).c_str(),
                             arg_type_name(p.param_type)));
          return list.add_string(a.text);
        }
        mismatch(name, p);
      case ArgType::Integer:
        if (a.kind == K::Number) return list.add_integer(a.number);
        if (a.kind == K::Symbol && !p.param_ids.empty())
          return list.add_integer(integer_by_ids(name, a.text, p.param_ids));
        if (a.kind == K::Quoted) {
          if (!p.param_ids.empty())
            return list.add_integer(integer_by_ids(name, a.text, p.param_ids));
          std::optional<int64_t> v = integer_literal(a.text);
          return list.add_integer(v ? static_cast<int32_t>(static_cast<uint32_t>(*v)) : 0);
        }
        if (a.kind == K::Bracket && items.size() == 1 && !items[0].is_number &&
            !p.param_ids.empty())
          return list.add_integer(integer_by_ids(name, items[0].symbol, p.param_ids));
        mismatch(name, p);
      case ArgType::Point:
        if (a.kind == K::Bracket && items.size() == 2 && items[0].is_number &&
            items[1].is_number)
          return list.add_point(Point{items[0].number, items[1].number});
        mismatch(name, p);
      case ArgType::Action:
        mismatch(name, p);
    }
    mismatch(name, p);
  }

  int32_t integer_by_ids(std::string_view name, std::string_view text, const std::string& file) {
    if (const IdsTable* table = optional_table(file))
      if (const IdsEntry* e = table->find_symbol(text)) return e->number;
    if (std::optional<int64_t> v = integer_literal(text))
      return static_cast<int32_t>(static_cast<uint32_t>(*v));
    recoverable(format("[%s] argument [%s] not found in [%s.IDS]", std::string(name).c_str(),
                       std::string(text).c_str(), file.c_str()));
    return 0;
  }

  // Into `o`, a new object.
  void compound_object(const SourceArg& a, ObjectSpec& o) {
    int counter = 4;
    fill_compound(o, a, counter);
  }

  void fill_compound(ObjectSpec& o, const SourceArg& a, int& counter) {
    using K = SourceArg::Kind;
    switch (a.kind) {
      case K::Symbol:
        o.identifiers[0] = object_function(a.text);
        --counter;
        return;
      case K::Quoted:
        o.name = a.text;
        return;
      case K::Bracket:
        set_specifiers(o, items(a));
        return;
      case K::Number:
        positioned().parse_error(format(
            "expecting compound object specifier or [bracket.object.specifier], got integer %d",
            a.number));
      case K::Call: {
        fill_compound(o, inner_args_[a.inner], counter);
        if (counter < 0) throw Failure("assign to unknown compound position");
        o.identifiers[4 - counter] = object_function(a.text);
        --counter;
        return;
      }
    }
  }

  // The OBJECT.IDS number of a function name; fails with NotFound.
  int32_t object_function(std::string_view symbol) {
    const IdsEntry* e = table(objects_, "OBJECT").find_symbol(symbol);
    if (!e)
      throw NotFound(format("[%s] not found in OBJECT.IDS", std::string(symbol).c_str()));
    return e->number;
  }

  void set_specifiers(ObjectSpec& o, std::span<const BracketItem> items) {
    bool has_subrace = game_.has_subrace();
    int count = specifier_count(has_subrace);
    for (size_t i = 0; i < items.size(); ++i) {
      const BracketItem& item = items[i];
      int position = static_cast<int>(i);
      if (item.is_number) {
        if (position >= count) throw Failure("assign to unknown bracket position");
        specifier_at(o, has_subrace, position) = item.number;
        continue;
      }
      const char* file = specifier_file_name(has_subrace, position);
      const IdsEntry* e = specifier_table(position, file).find_symbol(item.symbol);
      if (!e)
        positioned().parse_error(
            format("unknown object %s specifier [%s]", file, std::string(item.symbol).c_str()));
      specifier_at(o, has_subrace, position) = e->number;
    }
  }

  // The room a statement takes for the arguments of its calls and their
  // bracket items, given back when the statement is read; an override's
  // actor stays while the statement inside it is read.
  struct StatementRoom {
    explicit StatementRoom(BafParser& parser)
        : parser_(parser),
          inner_args_(parser.inner_args_.size()),
          bracket_items_(parser.bracket_items_.size()) {}
    ~StatementRoom() {
      parser_.inner_args_.shrink(inner_args_);
      parser_.bracket_items_.shrink(bracket_items_);
    }
    BafParser& parser_;
    size_t inner_args_;
    size_t bracket_items_;
  };

  std::span<const BracketItem> items(const SourceArg& a) const {
    return std::span<const BracketItem>(bracket_items_).subspan(a.items_begin, a.items_count);
  }

  // Argument lists by call depth, kept from call to call so that their room
  // is reused.
  PlainList<SourceArg>& written_at(int depth) {
    return written_pool_[static_cast<size_t>(depth)];
  }

  // The identifier tables, each asked of the game once per parse, when the
  // text first needs it.
  const IdsTable& table(const IdsTable*& cached, const char* file) {
    if (!cached) cached = &game_.ids(file);
    return *cached;
  }
  const IdsTable& specifier_table(int position, const char* file) {
    return table(specifiers_[static_cast<size_t>(position)], file);
  }
  // nullptr when the game has no such file; remembered either way.
  const IdsTable* optional_table(const std::string& file) {
    for (const auto& [name, found] : optional_tables_)
      if (name == file) return found;
    const IdsTable* found = game_.optional_ids(to_upper_latin1(file));
    optional_tables_.emplace_back(file, found);
    return found;
  }

  ScriptGame& game_;
  ParseStack& parse_;
  BafLexer lexer_;
  BafLexeme token_;
  int depth_ = 0;
  const IdsTable* triggers_ = nullptr;
  const IdsTable* actions_ = nullptr;
  const IdsTable* objects_ = nullptr;
  std::array<const IdsTable*, 16> specifiers_{};
  std::vector<std::pair<std::string, const IdsTable*>> optional_tables_;
  // One argument list per depth a call can have (nesting is bounded), so a
  // reference to one stays valid while deeper ones are used.
  std::array<PlainList<SourceArg>, kMaxBafNesting + 1> written_pool_;
  ObjectSpec dropped_object_;  // room for the objects a record has no field for
  // The room the next trigger and action lists are given (see `read_list`).
  size_t trigger_room_ = 1;
  size_t action_room_ = 1;
  PlainList<SourceArg> inner_args_;
  PlainList<BracketItem> bracket_items_;
};

}  // namespace

Script parse_baf_script(ScriptGame& game, ParseStack& parse, std::string_view text) {
  return BafParser(game, parse, text).script();
}

std::vector<Trigger> parse_baf_triggers(ScriptGame& game, ParseStack& parse, std::string_view text) {
  return BafParser(game, parse, text).triggers();
}

std::vector<Action> parse_baf_actions(ScriptGame& game, ParseStack& parse, std::string_view text) {
  return BafParser(game, parse, text).actions();
}

}  // namespace vexmoor
