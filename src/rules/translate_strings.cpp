/*
 * Turns Source texts into Target strrefs. Source strrefs, inline strings and bare texts all become
 * a StringSpec handed to new_target_string, which searches the Target or adds to the queue in
 * ctx.new_strings; the field helpers apply this to binary data.
 */
#include "rules/translate_strings.h"

#include "common/error.h"
#include "dialogue/translation.h"
#include "gamefiles/game.h"

namespace vexmoor {

// With 100 entries in the Source table, strref 99 is still looked up and 100 gives -1.
int32_t convert_strref(RulesContext& ctx, int32_t strref) {
  const TlkTable& source = ctx.source().dialog;
  // 0 is the engines' "no text" as well.
  if (strref <= 0 || static_cast<size_t>(strref) >= source.size()) return kNoStrref;
  const TlkEntry& entry = source[static_cast<size_t>(strref)];
  StringSpec spec;
  spec.text = entry.text;
  if (!entry.sound.empty()) spec.sound = ctx.convert_resource(entry.sound, "WAV");
  // The main text serves as the female text too; no female sound is set.
  spec.female_text = entry.text;
  return new_target_string(ctx, spec);
}

int32_t new_target_string(RulesContext& ctx, const StringSpec& spec) {
  return find_or_queue_string(ctx.common, ctx.target(), ctx.new_strings, spec);
}

int32_t new_target_string_of_text(RulesContext& ctx, const std::string& text) {
  StringSpec spec;
  spec.text = text;
  return new_target_string(ctx, spec);
}

int32_t convert_dialogue_string(RulesContext& ctx, const StringValue& value) {
  if (const StrRef* strref = std::get_if<StrRef>(&value)) return convert_strref(ctx, strref->strref);
  if (const LocalString* local = std::get_if<LocalString>(&value))
    return new_target_string(ctx, local->spec);
  const TranslationRef& reference = std::get<TranslationRef>(value);
  // One report per line, like every other line of the error files.
  ctx.common.out.report_error("CONVERT", "No translation provided for @%d\n", reference.number);
  throw Failure("cannot resolv trans str");
}

int32_t read_strref_field(RulesContext& ctx, std::string_view data, size_t offset) {
  return convert_strref(ctx, read_i32(data, offset));
}

void convert_strref_field(RulesContext& ctx, Bytes& data, size_t offset) {
  // A result of -1 is stored as 0xFFFFFFFF. Convert a field only once: a second pass would take
  // its Target strref for a Source one.
  write_u32(data, offset, static_cast<uint32_t>(read_strref_field(ctx, data, offset)));
}

}  // namespace vexmoor
