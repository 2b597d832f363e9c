/*
 * Carries identifier values from one game to the other by way of their symbols.
 * translate_ids_value does the work: number to Source symbol, symbol through the dispatcher,
 * answer to Target number. The projectile and icon converters call it with reporting off, catch
 * the failure, write their own rule line and keep the old number. symbol_or_number supplies the
 * names for those lines and does not fail merely because a file or entry is absent.
 */
#include "rules/translate_ids.h"

#include <charconv>
#include <optional>
#include <utility>

#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/not_found.h"
#include "scripts/ids_cache.h"

namespace vexmoor {

namespace {

// The whole text as a signed 32-bit decimal number.
std::optional<int32_t> read_int32(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  // All of the text must be used: "-7" gives -7, while "7a", " 7" and an empty text give nothing,
  // as does a number beyond 32 bits.
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// The Source and Target symbols of the rule line a user copies into a rule
// file to name the Target symbol.
std::pair<std::string, std::string> rule_line_symbols(RulesContext& ctx,
                                                      const std::string& source_file,
                                                      const std::string& target_file,
                                                      int32_t value) {
  // Both sides start from the same number. The right-hand symbol is merely what the Target calls
  // that number, a starting point for the user and not a translation.
  return {symbol_or_number(ctx, ctx.source(), source_file, value),
          symbol_or_number(ctx, ctx.target(), target_file, value)};
}

}  // namespace

std::string symbol_or_number(RulesContext& ctx, Game& game, const std::string& file,
                             int32_t number) {
  const IdsTable* table = ctx.ids.find_ids(ctx.common, game, file);
  if (table != nullptr) {
    if (const IdsEntry* entry = table->find_number(number)) return entry->symbol;
  }
  return std::to_string(number);
}

int32_t translate_ids_value(RulesContext& ctx, int32_t value, const std::string& source_file,
                            const std::string& target_file, IdsReport report) {
  // Returns before any lookup, so no rule can redirect 0.
  if (value == 0) return 0;
  std::string category = to_lower_latin1(source_file);
  std::string source_symbol =
      ids_symbol_of_number(ctx.common, ctx.ids, ctx.source(), source_file, value);
  // Outside the try block, so a failure of the dispatcher reaches the caller whatever the report
  // setting; only a symbol missing from the Target file is handled below.
  std::string target_symbol = ctx.convert_resource(source_symbol, category);
  try {
    return ids_number_of_symbol(ctx.common, ctx.ids, ctx.target(), target_file, target_symbol);
  } catch (const NotFound&) {
    // Upper-casing makes the two special file names match in any spelling.
    std::string upper_source = to_upper_ascii(source_file);
    if (upper_source == "TIME" || upper_source == "SPECIFIC") {
      // A value without a Source symbol passes through; a real symbol the
      // Target lacks cannot, and the caller hears of it.
      if (std::optional<int32_t> number = read_int32(source_symbol)) return *number;
      throw;
    }
    // Lets the caller write its own message in place of the general one.
    if (report == IdsReport::Off) throw NotFound("not found");
    ctx.common.out.report_error("IDS", "[%s.IDS] cannot find Source's [%s] in Target (from Source %ld)\n",
                                target_file.c_str(), source_symbol.c_str(),
                                static_cast<long>(value));
    return 0;
  }
}

int32_t convert_projectile(RulesContext& ctx, int32_t number) {
  // The stored number counts from 1; the identifier file from 0.
  int32_t ids_value = static_cast<int32_t>(static_cast<int64_t>(number) - 1);
  // A stored 1 becomes 0, which is returned untranslated, and comes back as 1. The sums are done
  // in 64 bits so that the extreme values cause no signed overflow.
  try {
    int32_t target = translate_ids_value(ctx, ids_value, "PROJECTL", "PROJECTL", IdsReport::Off);
    return static_cast<int32_t>(static_cast<int64_t>(target) + 1);
  } catch (const Failure&) {
    // The line shows the symbols of the lowered value, since that is what a rule must name, but
    // the number returned is the stored one.
    auto [source, target] = rule_line_symbols(ctx, "PROJECTL", "PROJECTL", ids_value);
    ctx.common.out.report_error("PROJECTL", "~%s.projectl~ [ ~%s.projectl~ ]\n", source.c_str(),
                                target.c_str());
    return number;
  }
}

// Unlike projectiles, icon numbers are looked up as stored, without a shift.
int32_t convert_icon(RulesContext& ctx, int32_t number) {
  try {
    return translate_ids_value(ctx, number, "SRCICON", "TARGICON", IdsReport::Off);
  } catch (const Failure&) {
    auto [source, target] = rule_line_symbols(ctx, "SRCICON", "TARGICON", number);
    ctx.common.out.report_error("ICON", "~%s.srcicon~ [ ~%s.targicon~ ]\n", source.c_str(),
                                target.c_str());
    return number;
  }
}

std::string ids_type_file(int64_t number) {
  switch (number) {
    case 2: return "OBJECT";
    case 3: return "GENERAL";
    case 4: return "RACE";
    case 5: return "CLASS";
    case 6: return "SPECIFIC";
    case 7: return "GENDER";
    case 8: return "ALIGNMNT";
    // Callers must test for the empty name before using it as a file.
    default: return "";
  }
}

}  // namespace vexmoor
