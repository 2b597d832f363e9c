#include "driver/table_strrefs.h"

#include <cstdint>
#include <optional>

#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/folder_lookup.h"
#include "driver/run_context.h"
#include "gamefiles/game.h"
#include "rules/naming.h"
#include "rules/translate_strings.h"

namespace vexmoor {

namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A field that is an optionally signed decimal integer, as a 64-bit value.
std::optional<int64_t> read_integer_field(std::string_view field) {
  size_t i = 0;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  if (i == field.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t j = i; j < field.size(); ++j) {
    if (field[j] < '0' || field[j] > '9') return std::nullopt;
    // Anything this long is far past every string table; keep it from overflowing.
    if (value < (int64_t{1} << 40)) value = value * 10 + (field[j] - '0');
  }
  return field[0] == '-' ? -value : value;
}

// The expansion's area archive on the Source's hard disk, in whatever case
// the installer wrote it ("Data/ExpAreas.bif").
bool source_has_expansion(RunContext& ctx) {
  std::string data = path_in_game_folder(ctx.config.source_directory, "data");
  return file_size(path_in_game_folder(data, "expareas.bif")) > 0;
}

}  // namespace

std::string translate_table_strrefs(std::string_view text,
                                    const std::function<int32_t(int32_t)>& convert) {
  std::string result;
  result.reserve(4096);
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_line_break(text[pos])) ++pos;
    if (pos == text.size()) break;
    size_t end = pos;
    while (end < text.size() && !is_line_break(text[end])) ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;

    size_t start = 0;
    while (true) {
      size_t stop = start;
      while (stop < line.size() && !is_blank(line[stop])) ++stop;
      std::string_view field = line.substr(start, stop - start);
      std::optional<int64_t> number = read_integer_field(field);
      if (number && *number >= kFirstTableStrref) {
        // A number past the 32-bit range names no entry of any table.
        int32_t target = *number > INT32_MAX ? -1 : convert(static_cast<int32_t>(*number));
        result += std::to_string(target);
      } else {
        result += field;
      }
      result += ' ';
      if (stop == line.size()) break;
      start = stop;
      while (start < line.size() && is_blank(line[start])) ++start;
    }
    result += '\n';
  }
  return result;
}

void convert_table_strrefs(RunContext& ctx, const std::string& table) {
  ctx.common.out.log_and_print("Converting 2DA's with strrefs...\n");
  // These two tables exist only with the expansion.
  std::string upper = to_upper_ascii(table);
  if ((upper == "ISLOFF" || upper == "ISLON") && !source_has_expansion(ctx)) return;
  LoadedResource source = load_resource(ctx.common, ctx.games, ctx.games.source, table, "2DA",
                                        NameOrigin::User);  // named by the configuration
  RulesContext rules = ctx.rules_context();
  std::string text = translate_table_strrefs(
      source.contents, [&rules](int32_t strref) { return convert_strref(rules, strref); });
  save_target_resource(rules, table, "2DA", text);
  ctx.rules.name_record.add(NameRecordRow{upper, "2DA", table});
}

}  // namespace vexmoor
