// The in-memory model of game scripts, shared by the compiled form (BCS) and
// the source form (BAF): blocks of triggers and weighted responses of
// actions, with the object specifiers they name.
//
// Also here: the typed argument lists that printing matches against the
// identifier-file signatures, with the codes that pack a 6-character scope
// ("GLOBAL", "LOCALS", an area name) in front of a variable name inside one
// string parameter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "scripts/ids_table.h"
#include "scripts/short_string.h"

namespace vexmoor {

using Rect = std::array<int32_t, 4>;
inline constexpr Rect kEmptyRect = {-1, -1, -1, -1};

// The records have constructors of their own, which only give each field
// its default: value-initialising a record without one zeroes all of its
// bytes before setting them, twice the writes for the records a parse makes.

struct ObjectSpec {
  ObjectSpec() {}
  int32_t ea = 0;
  int32_t general = 0;
  int32_t race = 0;
  int32_t subrace = 0;
  int32_t class_ = 0;
  int32_t specific = 0;
  int32_t gender = 0;
  int32_t alignment = 0;
  // OBJECT.IDS functions such as LastAttackerOf; the first is the innermost.
  std::array<int32_t, 5> identifiers{};
  ShortString name;
  Rect rect = kEmptyRect;
  int32_t extra1 = 0;
  int32_t extra2 = 0;
  bool operator==(const ObjectSpec&) const = default;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Trigger {
  Trigger() {}
  int32_t id = 0;
  bool negated = false;
  int32_t int1 = 0;  // for OR: the number of following triggers in the group
  int32_t int2 = 0;
  int32_t int3 = 0;
  ShortString string1;
  ShortString string2;
  ObjectSpec object;
  bool operator==(const Trigger&) const = default;
};

struct Action {
  Action() {}
  int32_t id = 0;
  ObjectSpec actor;  // ActionOverride's performer; empty when the owner acts
  ObjectSpec target;
  ObjectSpec target2;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  Point point;
  ShortString string1;
  ShortString string2;
  bool operator==(const Action&) const = default;
};

struct Response {
  int32_t weight = 0;
  std::vector<Action> actions;
  bool operator==(const Response&) const = default;
};

struct ScriptBlock {
  std::vector<Trigger> triggers;
  std::vector<Response> responses;
  bool operator==(const ScriptBlock&) const = default;
};

struct Script {
  std::vector<ScriptBlock> blocks;
  bool operator==(const Script&) const = default;
};

inline ObjectSpec empty_object() { return ObjectSpec{}; }
inline Trigger empty_trigger() { return Trigger{}; }
inline Action empty_action() { return Action{}; }

// True when any specifier (subrace included), any identifier or the name is
// set (the rect and the extras, which script source cannot write, do not
// count).
bool object_is_set(const ObjectSpec& object);

// The identifier file of bracket position `position` (from 0) in the game's
// object layout; fails with "Don't know what to do with the %dth specifier".
const char* specifier_file_name(bool has_subrace, int position);
// The number of bracket positions: 8 with subrace, else 7.
int specifier_count(bool has_subrace);
// The specifier field at that position of the layout.
int32_t& specifier_at(ObjectSpec& object, bool has_subrace, int position);
int32_t specifier_at(const ObjectSpec& object, bool has_subrace, int position);

using ArgValue = std::variant<int32_t, std::string, ObjectSpec, Point>;

struct TypedArg {
  ArgType type;
  ArgValue value;
};

// How many of the code's string parameters pack a scope: 0, 1 (string1) or
// 2 (string1 and string2).
int packed_string_count(int32_t id);
// (name, scope): the text after the first 6 characters and those 6; a
// shorter text is all scope.
std::pair<std::string, std::string> split_scope(const std::string& packed);

std::vector<TypedArg> trigger_arguments(const Trigger& trigger);
// The actor is not part of the list.
std::vector<TypedArg> action_arguments(const Action& action);

// The value a parameter of the type takes when a call gives none: 0, "",
// `empty_object`, (0, 0); an action parameter, which no value fills, takes
// the integer 0 under its own type.
TypedArg empty_value(ArgType type);
// The call's values in the order of `parameters`: for each parameter the
// first value of its type not yet taken from the typed argument list
// `args`, or the type's empty value.
std::vector<TypedArg> values_by_parameter(const std::vector<IdsParameter>& parameters,
                                          const std::vector<TypedArg>& args);
// Sets the record's typed fields from values in parameter order, as the
// source reader fills them for the record's code: a trigger's integers 1
// and 2, strings and object; an action's two objects, integers 1 to 3,
// point and strings. A code that packs a scope gets scope and name joined.
// Fields no value fills take their defaults; the others (the negation, a
// trigger's integer 3, the performer) stay.
void set_values(Trigger& trigger, const std::vector<TypedArg>& values);
void set_values(Action& action, const std::vector<TypedArg>& values);

}  // namespace vexmoor
