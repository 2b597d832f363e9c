#include "scripts/script.h"

#include "common/error.h"
#include "common/format.h"

namespace vexmoor {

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
  if (packed.size() < 6) return {"", packed};
  return {packed.substr(6), packed.substr(0, 6)};
}

namespace {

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
  args.reserve(6);
  args.push_back({ArgType::Integer, t.int1});
  args.push_back({ArgType::Integer, t.int2});
  add_string(args, t.string1, packed_string_count(t.id) >= 1);
  args.push_back({ArgType::String, t.string2});
  args.push_back({ArgType::Object, t.object});
  return args;
}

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

}  // namespace vexmoor
