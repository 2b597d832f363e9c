#include "scripts/baf_printer.h"

#include <optional>
#include <string_view>
#include <type_traits>

#include "common/bytes.h"
#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/lexing.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

namespace {

int string_parameter_count(const IdsEntry& entry) {
  int n = 0;
  for (const IdsParameter& p : entry.parameters)
    if (p.param_type == ArgType::String) ++n;
  return n;
}

// Several entries can share one number, so the strings the call carries choose between them. An
// entry without string parameters needs both strings empty, one with a single string parameter
// needs string1 filled, and one with two or more needs both. With string1 "a" and string2 empty, a
// two-string entry is passed over and a one-string entry is taken.
const IdsEntry& resolve(ScriptGame& game, const char* file, const char* kind, int32_t id,
                        const std::string& string1, const std::string& string2) {
  std::vector<const IdsEntry*> candidates = ids_entries_of_number(game, file, id);
  if (candidates.empty()) {
    game.out().log_and_print("Cannot resolve %s 0x%x\n", kind, static_cast<uint32_t>(id));
    throw NotFound(format("Cannot resolve %s 0x%x", kind, static_cast<uint32_t>(id)));
  }
  for (const IdsEntry* c : candidates) {
    int n = string_parameter_count(*c);
    bool fits = n == 0 ? string1.empty() && string2.empty()
                       : !string1.empty() && (n < 2 || !string2.empty());
    if (fits) return *c;
  }
  // No entry fits, for instance when a string argument is simply empty. The first candidate is
  // used, and it exists because the empty list has already thrown.
  return *candidates.front();
}

bool is_strref_parameter(const IdsParameter& p) {
  return equals_ignoring_case(p.param_name, "STRREF") ||
         equals_ignoring_case(p.param_name, "STRINGREF");
}

// Where a symbol stands in script source: an integer argument, a bracket
// item, or an OBJECT function.
enum class SymbolUse { Integer, Bracket, Function };

// Whether the source reader reads `symbol` as one symbol in that place: a
// word (a letter, then letters, digits, '_', '#' and '-') that is no
// keyword. ANYONE is a symbol only as an argument: in a bracket it is 0, and
// it takes no parentheses.
bool is_source_word(std::string_view symbol, SymbolUse use) {
  if (symbol.empty() || !is_ascii_letter(symbol[0])) return false;
  for (char c : symbol)
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_' && c != '#' && c != '-') return false;
  for (const char* keyword : {"IF", "THEN", "END", "RESPONSE", "ACTIONOVERRIDE"})
    if (equals_ignoring_case(symbol, keyword)) return false;
  return use == SymbolUse::Integer || !equals_ignoring_case(symbol, "ANYONE");
}

// A symbol of the table for `number` that the source reader takes back to
// `number` (a source word whose look-up in the file gives this number, not
// another entry of the same name); nullptr when the file has none, so that
// what is printed always reads back to the same value.
const std::string* symbol_reading_back(const IdsTable& table, int32_t number, SymbolUse use) {
  auto reads_back = [&](const IdsEntry* e) {
    if (!is_source_word(e->symbol, use)) return false;
    const IdsEntry* read = table.find_symbol(e->symbol);
    return read != nullptr && read->number == number;
  };
  const IdsEntry* last = table.find_number(number);
  if (last == nullptr) return nullptr;
  if (reads_back(last)) return &last->symbol;
  for (const IdsEntry* e : table.find_all_number(number))
    if (reads_back(e)) return &e->symbol;
  return nullptr;
}

// The symbol that reads back as the value, else the value in decimal (which
// integer arguments and bracket items take as it is).
std::string value_text(const IdsTable* table, int32_t value, SymbolUse use) {
  if (table != nullptr)
    if (const std::string* symbol = symbol_reading_back(*table, value, use)) return *symbol;
  return format("%d", value);
}

// Whether the reader, taking the parameters `read`, makes of the values
// printed for `printed` the same record: the same kinds, and numbers named
// by the same files.
bool reads_alike(const std::vector<IdsParameter>& read, const std::vector<IdsParameter>& printed) {
  if (read.size() != printed.size()) return false;
  for (size_t i = 0; i < read.size(); ++i)
    if (read[i].param_type != printed[i].param_type ||
        !equals_ignoring_case(read[i].param_ids, printed[i].param_ids))
      return false;
  return true;
}

// The name under which the call of `entry` is written: its own symbol, or
// another of its number, that the reader takes back to an entry like it.
// The reader takes a name to the last entry of that name, so a name given
// to several entries (or one that is no source word) may read as another;
// when every name of the number does, the call cannot be written.
const std::string& call_symbol(ScriptGame& game, const char* file, const char* kind,
                               const IdsEntry& entry) {
  const IdsTable& table = game.ids(file);
  auto reads_back = [&](const IdsEntry& e) {
    if (!is_source_word(e.symbol, SymbolUse::Function)) return false;
    const IdsEntry* read = table.find_symbol(e.symbol);
    return read != nullptr && read->number == entry.number &&
           reads_alike(read->parameters, entry.parameters);
  };
  if (reads_back(entry)) return entry.symbol;
  for (const IdsEntry* e : table.find_all_number(entry.number))
    if (reads_back(*e)) return e->symbol;
  throw Failure(format("%s %s (0x%x) has no name in %s.IDS that reads back as it", kind,
                       entry.symbol.c_str(), static_cast<uint32_t>(entry.number), file));
}

std::string number_text(ScriptGame& game, const IdsParameter& p, int32_t value,
                        const StrrefPrinter* strrefs) {
  if (!p.param_ids.empty())
    return value_text(game.optional_ids(p.param_ids), value, SymbolUse::Integer);
  if (strrefs && is_strref_parameter(p)) return (*strrefs)(value);
  return format("%d", value);
}

// Arguments are matched by type, not by position: each parameter takes the first unused argument
// of its own type. Arguments 5, 7 and "x" for parameters string, integer, integer print as
// "x",5,7. Arguments of one type therefore keep their relative order, and any left over are not
// printed.
std::string arguments_text(ScriptGame& game, const IdsEntry& entry, std::vector<TypedArg> args,
                           const StrrefPrinter* strrefs) {
  std::vector<bool> used(args.size(), false);
  std::string text;
  for (size_t i = 0; i < entry.parameters.size(); ++i) {
    const IdsParameter& p = entry.parameters[i];
    size_t k = 0;
    while (k < args.size() && (used[k] || args[k].type != p.param_type)) ++k;
    if (k == args.size()) throw Failure("cannot find an argument of the right type");
    used[k] = true;
    if (i > 0) text += ',';
    const ArgValue& v = args[k].value;
    switch (p.param_type) {
      case ArgType::Integer: text += number_text(game, p, std::get<int32_t>(v), strrefs); break;
      case ArgType::String: text += '"' + std::get<std::string>(v) + '"'; break;
      case ArgType::Point: {
        const Point& pt = std::get<Point>(v);
        text += format("[%d.%d]", pt.x, pt.y);
        break;
      }
      case ArgType::Object: text += object_source(game, std::get<ObjectSpec>(v)); break;
      case ArgType::Action: break;  // no value has this type: the search above failed
    }
  }
  return text;
}

// The name of the creature, item or spell: the one-line text of the strref
// at `offset` of the resource, or the resource name when it cannot be read.
std::string resource_title(ScriptGame& game, const std::string& name, const char* type,
                           size_t offset) {
  std::optional<Bytes> data = game.quiet_resource(name, type);
  // Four bytes are read at `offset`, so offset 12 needs a resource of at least 16 bytes.
  if (!data || data->size() < offset + 4) return name;
  return game.describe_strref_one_line(read_i32(*data, offset));
}

bool symbol_is(const std::string& symbol, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (equals_ignoring_case(symbol, n)) return true;
  return false;
}

// At most one title is given, and the first match wins: a HasItem trigger that also names an
// object shows only the item.
std::string trigger_comment(ScriptGame& game, const IdsEntry& entry, const Trigger& t) {
  if (symbol_is(entry.symbol, {"Dead"}))
    return "  // " + resource_title(game, t.string1, "CRE", 12);
  if (symbol_is(entry.symbol, {"HasItem", "PartyHasItem"}))
    return "  // " + resource_title(game, t.string1, "ITM", 12);
  if (!t.object.name.empty()) return "  // " + resource_title(game, t.object.name, "CRE", 12);
  return "";
}

// Four decimal digits, as spell numbers are written in a spell list; a
// chunk of anything else names no spell.
std::optional<int32_t> spell_number(std::string_view chunk) {
  int32_t number = 0;
  for (char c : chunk) {
    if (!is_ascii_digit(c)) return std::nullopt;
    // "2305" builds up as 2, 23, 230, 2305. The caller passes exactly four characters, so the
    // number stays at or below 9999 and cannot overflow.
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string action_comment(ScriptGame& game, const IdsEntry& entry, const Action& a) {
  std::string text;
  for (const IdsParameter& p : entry.parameters) {
    if (is_strref_parameter(p)) {
      text += "  // " + game.describe_strref_one_line(a.int1);
      break;
    }
  }
  const std::string& s = entry.symbol;
  if (symbol_is(s, {"AddSpecialAbility", "ApplySpellRES", "ForceSpellRES", "ReallyForceSpellRES",
                    "SpellRES"})) {
    text += "  // " + resource_title(game, a.string1, "SPL", 8);
  } else if (symbol_is(s, {"CreateCreature", "CreateCreatureObject", "CreateCreatureObjectDoor",
                           "CreateCreatureObjectOffScreen", "CreateCreatureOffScreen",
                           "CutSceneId"})) {
    text += "  // " + resource_title(game, a.string1, "CRE", 12);
  } else if (symbol_is(s, {"CreateItem", "DestroyItem", "GiveItem", "GiveItemCreate", "UseItem"})) {
    text += "  // " + resource_title(game, a.string1, "ITM", 12);
  } else if (symbol_is(s, {"MarkSpellAndObject"})) {
    const IdsTable* spells = game.optional_ids("SPELL");
    // The string is cut into chunks of four, each giving a comment line of its own below the
    // action: "21122305" gives 2112 and 2305. A tail shorter than four characters is ignored.
    for (size_t i = 0; i + 4 <= a.string1.size(); i += 4) {
      std::optional<int32_t> number = spell_number(std::string_view(a.string1).substr(i, 4));
      const IdsEntry* e = spells && number ? spells->find_number(*number) : nullptr;
      text += "\n      // " + (e ? e->symbol : std::string("???"));
    }
  }
  return text;
}

// Entries of one number tell apart by the strings their records hold: the
// record read back from the call keeps only the strings the entry's
// parameters take, and those must lead to the same entry, or the text
// printed again would be another call. (A record whose strings fit none of
// its entries can do that, and then cannot be written.)
template <class Record>
void check_reads_as_entry(ScriptGame& game, const Record& record, const IdsEntry& entry,
                          const char* kind, std::vector<TypedArg> args) {
  Record read = record;
  set_values(read, values_by_parameter(entry.parameters, args));
  const IdsEntry* again;
  if constexpr (std::is_same_v<Record, Trigger>)
    again = &resolve_trigger(game, read);
  else
    again = &resolve_action(game, read);
  if (again != &entry)
    throw Failure(format("%s %s (0x%x) holds strings that read back as another %s", kind,
                         entry.symbol.c_str(), static_cast<uint32_t>(entry.number), kind));
}

std::string trigger_line(ScriptGame& game, const Trigger& t, bool comments,
                         const StrrefPrinter* strrefs, const IdsEntry& entry) {
  check_reads_as_entry(game, t, entry, "trigger", trigger_arguments(t));
  std::string line = t.negated ? "!" : "";
  line += call_symbol(game, "TRIGGER", "trigger", entry);
  line += "(" + arguments_text(game, entry, trigger_arguments(t), strrefs) + ")";
  if (comments) line += trigger_comment(game, entry, t);
  line += '\n';
  return line;
}

std::string action_line(ScriptGame& game, const Action& a, bool comments,
                        const StrrefPrinter* strrefs) {
  const IdsEntry& entry = resolve_action(game, a);
  check_reads_as_entry(game, a, entry, "action", action_arguments(a));
  std::string line;
  bool override_actor = object_prints(game, a.actor);
  if (override_actor) line += "ActionOverride(" + object_source(game, a.actor) + ",";
  line += call_symbol(game, "ACTION", "action", entry);
  line += "(" + arguments_text(game, entry, action_arguments(a), strrefs) + ")";
  if (override_actor) line += ')';
  if (comments) line += action_comment(game, entry, a);
  line += '\n';
  return line;
}

// `or_remaining` counts the triggers still belonging to the last OR, which get a deeper indent.
// After OR(2) the next two lines start with four spaces and the third returns to two.
void print_triggers(ScriptGame& game, std::string& out, const std::vector<Trigger>& triggers,
                    bool comments, const StrrefPrinter* strrefs, bool indent) {
  int or_remaining = 0;
  for (const Trigger& t : triggers) {
    const IdsEntry& entry = resolve_trigger(game, t);
    if (indent) out += or_remaining > 0 ? "    " : "  ";
    if (or_remaining > 0) --or_remaining;
    out += trigger_line(game, t, comments, strrefs, entry);
    // Set after the countdown above, so the OR line does not count itself. Another OR replaces
    // whatever count was left.
    if (equals_ignoring_case(entry.symbol, "OR")) or_remaining = t.int1;
  }
}

}  // namespace

const IdsEntry& resolve_trigger(ScriptGame& game, const Trigger& t) {
  return resolve(game, "TRIGGER", "trigger", t.id, t.string1, t.string2);
}

const IdsEntry& resolve_action(ScriptGame& game, const Action& a) {
  return resolve(game, "ACTION", "action", a.id, a.string1, a.string2);
}

bool object_prints(ScriptGame& game, const ObjectSpec& o) {
  if (!object_is_set(o)) return false;
  // Only a game with subraces writes the subrace.
  if (game.has_subrace() || o.subrace == 0) return true;
  ObjectSpec without = o;
  without.subrace = 0;
  return object_is_set(without);
}

std::string object_source(ScriptGame& game, const ObjectSpec& o) {
  bool has_subrace = game.has_subrace();
  int count = specifier_count(has_subrace);
  int last_set = -1;
  for (int i = 0; i < count; ++i)
    if (specifier_at(o, has_subrace, i) != 0) last_set = i;
  std::string text;
  if (last_set >= 0) {
    text = "[";
    for (int i = 0; i <= last_set; ++i) {
      if (i > 0) text += '.';
      int32_t value = specifier_at(o, has_subrace, i);
      text += value == 0 ? std::string("0")
                         : value_text(game.optional_ids(specifier_file_name(has_subrace, i)),
                                      value, SymbolUse::Bracket);
    }
    text += ']';
  } else if (!o.name.empty()) {
    text = '"' + o.name + '"';
  }
  bool wrapped = false;
  const IdsTable* functions = nullptr;
  for (int32_t id : o.identifiers) {
    if (id == 0) continue;
    if (functions == nullptr) functions = &game.ids("OBJECT");
    // A function is written by its name alone: a number there reads as no
    // object at all.
    const std::string* symbol = symbol_reading_back(*functions, id, SymbolUse::Function);
    if (symbol == nullptr)
      throw Failure(
          format("object identifier %d has no symbol in OBJECT.IDS that reads back as it", id));
    text = text.empty() ? *symbol : *symbol + "(" + text + ")";
    wrapped = true;
  }
  if (!wrapped && text.empty()) return "[ANYONE]";
  return text;
}

namespace {

// A print that fails (an unknown code in a damaged script) takes back what it
// appended, so the caller who reports and skips keeps a clean buffer.
class AppendOrNothing {
 public:
  // Remembers the length on entry, so text the caller already had in the buffer survives a
  // rollback. The buffer must outlive this object.
  explicit AppendOrNothing(std::string& out) : out_(out), size_(out.size()) {}
  ~AppendOrNothing() {
    if (!done_) out_.resize(size_);
  }
  void done() { done_ = true; }

 private:
  std::string& out_;
  size_t size_;
  bool done_ = false;
};

}  // namespace

void print_baf(ScriptGame& game, std::string& out, const Script& script, bool comments,
               const StrrefPrinter* strrefs) {
  AppendOrNothing append(out);
  for (size_t i = 0; i < script.blocks.size(); ++i) {
    const ScriptBlock& block = script.blocks[i];
    try {
      out += "IF\n";
      print_triggers(game, out, block.triggers, comments, strrefs, true);
      out += "THEN\n";
      for (const Response& r : block.responses) {
        out += format("  RESPONSE #%d\n", r.weight);
        for (const Action& a : r.actions) {
          out += "    ";
          out += action_line(game, a, comments, strrefs);
        }
      }
      out += "END\n\n";
    } catch (const Failure& failure) {
      throw Failure(format("block %zu: %s", i + 1, failure.what()));
    }
  }
  append.done();
}

void print_baf(ScriptGame& game, std::string& out, const std::vector<Action>& actions,
               bool comments, const StrrefPrinter* strrefs) {
  AppendOrNothing append(out);
  for (const Action& a : actions) out += action_line(game, a, comments, strrefs);
  append.done();
}

void print_baf(ScriptGame& game, std::string& out, const std::vector<Trigger>& triggers,
               bool comments, const StrrefPrinter* strrefs) {
  AppendOrNothing append(out);
  // Without indentation the OR grouping has no visible effect either.
  print_triggers(game, out, triggers, comments, strrefs, false);
  append.done();
}

}  // namespace vexmoor
