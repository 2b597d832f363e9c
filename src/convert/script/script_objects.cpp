// Object specifiers and variable names of scripts, converted to the Target.
#include <algorithm>

#include "common/latin1.h"
#include "convert/script/script_conversion.h"
#include "rules/naming.h"
#include "rules/translate_ids.h"

namespace vexmoor {

namespace {

constexpr int32_t kObjectMyself = 1;
constexpr int32_t kObjectPlayer1 = 21;
constexpr size_t kScopeLength = 6;

int32_t translate(ConvertContext& ctx, int32_t value, const char* source_file,
                  const char* target_file) {
  return translate_ids_value(ctx.rules, value, source_file, target_ids_file(ctx, target_file),
                             IdsReport::On);
}

// Every occurrence of `word` (ASCII letters in any case) replaced.
std::string replace_ignoring_case(const std::string& text, std::string_view word,
                                  std::string_view replacement) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= word.size() &&
        equals_ignoring_case(std::string_view(text).substr(i, word.size()), word)) {
      out += replacement;
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

const char* target_ids_file(ConvertContext& ctx, const char* file) {
  if (std::string_view(file) == "ALIGNMNT" && ctx.target_variant() != GameVariant::IWD2)
    return "ALIGN";
  return file;
}

ObjectSpec myself_object() {
  ObjectSpec o = empty_object();
  o.identifiers[0] = kObjectMyself;
  return o;
}

ObjectSpec first_player_object() {
  ObjectSpec o = empty_object();
  o.identifiers[0] = kObjectPlayer1;
  return o;
}

ObjectSpec convert_object(ConvertContext& ctx, const ObjectSpec& o) {
  ObjectSpec c = o;
  c.ea = translate(ctx, o.ea, "EA", "EA");
  c.general = translate(ctx, o.general, "GENERAL", "GENERAL");
  c.race = translate(ctx, o.race, "RACE", "RACE");
  c.subrace = translate(ctx, o.subrace, "SUBRACE", "SUBRACE");
  c.class_ = translate(ctx, o.class_, "CLASS", "CLASS");
  c.alignment = translate(ctx, o.alignment, "ALIGN", "ALIGNMNT");
  // The functions keep their order, closed up over the empty places.
  c.identifiers = {};
  size_t next = 0;
  for (int32_t id : o.identifiers)
    if (id != 0) c.identifiers[next++] = translate(ctx, id, "OBJECT", "OBJECT");
  // Most objects have no name, which the dispatcher answers with itself;
  // asking it anyway would cost a timed section per object.
  if (!o.name.empty()) c.name = ctx.convert_resource(o.name, "variable");
  return c;
}

std::string convert_variable(ConvertContext& ctx, const std::string& variable) {
  std::string scope = to_upper_ascii(std::string_view(variable).substr(0, kScopeLength));
  if (scope == "GLOBAL") return replace_ignoring_case(variable, "Sprite_Is_Dead", "_DEAD");
  if (scope == "LOCALS") return variable;
  // An area's variables follow the area's new name.
  if (scope.size() == kScopeLength && scope.compare(0, 2, "AR") == 0)
    return target_name(ctx.rules, scope, "ARE") + variable.substr(kScopeLength);
  return variable;
}

}  // namespace vexmoor
