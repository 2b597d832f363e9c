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
  std::string name;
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
  std::string string1;
  std::string string2;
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
  std::string string1;
  std::string string2;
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

}  // namespace vexmoor
