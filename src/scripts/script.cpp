/*
 * Handles object specifiers by bracket position and moves the fields of triggers and actions into
 * and out of typed value lists. A record is flattened by type, `values_by_parameter` can then
 * reorder that list to a signature, and `set_values` goes the other way, filling a record from
 * values in parameter order. Both directions ask `packed_string_count` whether a string holds a
 * scope, so splitting and joining stay in step. The record's `id` must therefore be set before
 * either direction runs.
 */
#include "scripts/script.h"

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

// Any nonzero value counts as set, negative ones too.
bool object_is_set(const ObjectSpec& o) {
  if (o.ea || o.general || o.race || o.class_ || o.specific || o.gender || o.alignment ||
      o.subrace)
    return true;
  for (int32_t id : o.identifiers)
    if (id != 0) return true;
  return !o.name.empty();
}

namespace {

// Games with subraces add them after the others, in compiled scripts as in
// source.
constexpr const char* kSubraceFiles[] = {"EA",       "GENERAL", "RACE",     "CLASS",
                                         "SPECIFIC", "GENDER",  "ALIGNMNT", "SUBRACE"};
// Index for index the same fields as the first seven above, but alignment is read from a file of
// another name.
constexpr const char* kPlainFiles[] = {"EA",       "GENERAL", "RACE", "CLASS",
                                       "SPECIFIC", "GENDER",  "ALIGN"};

[[noreturn]] void unknown_position(int position) {
  throw Failure(format("Don't know what to do with the %dth specifier", position));
}

}  // namespace

int specifier_count(bool has_subrace) { return has_subrace ? 8 : 7; }

const char* specifier_file_name(bool has_subrace, int position) {
  if (position < 0 || position >= specifier_count(has_subrace)) unknown_position(position);
  return has_subrace ? kSubraceFiles[position] : kPlainFiles[position];
}

// The order here must match the file name arrays. It is not the declaration order of `ObjectSpec`,
// where `subrace` follows `race`; here it comes last, so positions 0 to 6 mean the same field in
// both layouts.
int32_t& specifier_at(ObjectSpec& o, bool has_subrace, int position) {
  if (position < 0 || position >= specifier_count(has_subrace)) unknown_position(position);
  if (has_subrace) {
    int32_t* fields[] = {&o.ea,       &o.general, &o.race,      &o.class_,
                         &o.specific, &o.gender,  &o.alignment, &o.subrace};
    return *fields[position];
  }
  int32_t* fields[] = {&o.ea, &o.general, &o.race, &o.class_, &o.specific, &o.gender, &o.alignment};
  return *fields[position];
}

int32_t specifier_at(const ObjectSpec& o, bool has_subrace, int position) {
  // The cast only lets both overloads share one layout; the field is read and returned by value.
  return specifier_at(const_cast<ObjectSpec&>(o), has_subrace, position);
}

int packed_string_count(int32_t id) {
  switch (id) {
    case 30: case 109: case 115: case 246: case 256: case 268: case 335:
    case 0x400F: case 0x4034: case 0x4035:
      return 1;
    case 202:
      return 2;
    default:
      return 0;
  }
}

std::pair<std::string, std::string> split_scope(const std::string& packed) {
  // "GLOBALFoo" gives ("Foo", "GLOBAL"), and "AREA" gives ("", "AREA"). Exactly six characters
  // also leave an empty name.
  if (packed.size() < 6) return {"", packed};
  return {packed.substr(6), packed.substr(0, 6)};
}

namespace {

// Appends one value, or two for a packed text: name first, then scope, the order `set_strings`
// expects back.
void add_string(std::vector<TypedArg>& args, const std::string& text, bool packed) {
  if (!packed) {
    args.push_back({ArgType::String, text});
    return;
  }
  auto [name, scope] = split_scope(text);
  args.push_back({ArgType::String, std::move(name)});
  args.push_back({ArgType::String, std::move(scope)});
}

}  // namespace

std::vector<TypedArg> trigger_arguments(const Trigger& t) {
  std::vector<TypedArg> args;
  // Two integers, up to three strings and one object.
  args.reserve(6);
  args.push_back({ArgType::Integer, t.int1});
  args.push_back({ArgType::Integer, t.int2});
  add_string(args, t.string1, packed_string_count(t.id) >= 1);
  args.push_back({ArgType::String, t.string2});
  args.push_back({ArgType::Object, t.object});
  return args;
}

// Matching goes by type, so only the order among values of the same type matters: `target` before
// `target2`, `int1` before `int2` before `int3`.
std::vector<TypedArg> action_arguments(const Action& a) {
  std::vector<TypedArg> args;
  args.reserve(10);
  int packed = packed_string_count(a.id);
  args.push_back({ArgType::Object, a.target});
  args.push_back({ArgType::Object, a.target2});
  args.push_back({ArgType::Integer, a.int1});
  args.push_back({ArgType::Point, a.point});
  args.push_back({ArgType::Integer, a.int2});
  args.push_back({ArgType::Integer, a.int3});
  add_string(args, a.string1, packed >= 1);
  add_string(args, a.string2, packed >= 2);
  return args;
}

TypedArg empty_value(ArgType type) {
  switch (type) {
    case ArgType::Object: return {type, empty_object()};
    case ArgType::Point: return {type, Point{}};
    case ArgType::String: return {type, std::string()};
    case ArgType::Integer:
    case ArgType::Action: break;
  }
  return {type, int32_t{0}};
}

std::vector<TypedArg> values_by_parameter(const std::vector<IdsParameter>& parameters,
                                          const std::vector<TypedArg>& args) {
  std::vector<bool> taken(args.size(), false);
  std::vector<TypedArg> values;
  values.reserve(parameters.size());
  for (const IdsParameter& p : parameters) {
    size_t k = 0;
    while (k < args.size() && (taken[k] || args[k].type != p.param_type)) ++k;
    // An action parameter gets a placeholder, which keeps the later values at their positions.
    if (k < args.size() && p.param_type != ArgType::Action) {
      taken[k] = true;
      values.push_back(args[k]);
    } else {
      values.push_back(empty_value(p.param_type));
    }
  }
  return values;
}

namespace {

// The values of one type, in order.
template <class Value>
std::vector<const Value*> of_type(const std::vector<TypedArg>& values, ArgType type) {
  // The pointers lead into `values`, which must outlive the list. Selection is by the type tag, so
  // an action placeholder, though it holds an integer, does not shift the integers.
  std::vector<const Value*> found;
  for (const TypedArg& v : values)
    if (v.type == type) found.push_back(&std::get<Value>(v.value));
  return found;
}

template <class Value>
Value nth(const std::vector<const Value*>& list, size_t n) {
  return n < list.size() ? *list[n] : Value{};
}

// The two string fields of code `id` from the strings in order: a packing
// code joins scope and name, scope first.
void set_strings(int32_t id, const std::vector<const std::string*>& strings, ShortString& first,
                 ShortString& second) {
  int packed = packed_string_count(id);
  size_t next = 0;
  auto take = [&](ShortString& into, bool joined) {
    if (joined) {
      // With "Foo", "GLOBAL", "Bar" and one packed string, the first field becomes "GLOBALFoo" and
      // the second "Bar".
      into = nth(strings, next + 1) + nth(strings, next);
      next += 2;
    } else {
      into = nth(strings, next++);
    }
  };
  // Both calls advance `next`, so the first field must be taken before the second.
  take(first, packed >= 1);
  take(second, packed >= 2);
}

}  // namespace

void set_values(Trigger& t, const std::vector<TypedArg>& values) {
  auto integers = of_type<int32_t>(values, ArgType::Integer);
  auto objects = of_type<ObjectSpec>(values, ArgType::Object);
  t.int1 = nth(integers, 0);
  t.int2 = nth(integers, 1);
  set_strings(t.id, of_type<std::string>(values, ArgType::String), t.string1, t.string2);
  t.object = nth(objects, 0);
}

void set_values(Action& a, const std::vector<TypedArg>& values) {
  auto integers = of_type<int32_t>(values, ArgType::Integer);
  auto objects = of_type<ObjectSpec>(values, ArgType::Object);
  a.target = nth(objects, 0);
  a.target2 = nth(objects, 1);
  a.int1 = nth(integers, 0);
  a.int2 = nth(integers, 1);
  a.int3 = nth(integers, 2);
  a.point = nth(of_type<Point>(values, ArgType::Point), 0);
  set_strings(a.id, of_type<std::string>(values, ArgType::String), a.string1, a.string2);
}

}  // namespace vexmoor
