#include "rules/translate_names.h"

#include <exception>

#include "common/error.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

constexpr size_t kResrefSize = 8;

// What a failed reference becomes: a harmless creature for creatures, the
// engines' "no resource" for everything else.
const char* placeholder_for(const std::string& type) { return type == "CRE" ? "10KEG" : "None"; }

}  // namespace

void convert_resref_field(RulesContext& ctx, Bytes& data, size_t offset, const std::string& type) {
  std::string name = read_resref(data, offset);
  std::string answer;
  try {
    answer = ctx.convert_resource(name, type);
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    answer = placeholder_for(type);
  }
  write_bytes(data, offset, fit_text(answer, kResrefSize));
}

std::string read_resref_field(RulesContext& ctx, std::string_view data, size_t offset,
                              const std::string& type) {
  return ctx.convert_resource(read_resref(data, offset), type);
}

void variable_of_cre(RulesContext& ctx, const std::string& variable, const std::string& creature) {
  std::string upper = to_upper_latin1(creature);
  std::string lower = to_lower_latin1(variable);
  if (const std::string* stored = ctx.rule_table().peek_rule(upper, "variable_of_cre")) {
    // Joinable characters are converted again by later passes; the same
    // variable is the same fact.
    if (*stored == lower) return;
    ctx.common.out.log_and_print(
        "ERROR: VARIABLE_OF_CRE: trying to associate two variables with %s.CRE: [%s] [%s]\n",
        creature.c_str(), variable.c_str(), stored->c_str());
    throw ExitRequest(1);
  }
  ctx.rule_table().add_rule(upper, "variable_of_cre", lower);
}

}  // namespace vexmoor
