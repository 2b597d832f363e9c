// How a Target entry of the same name takes the calls of a Source entry.
#include "common/latin1.h"
#include "convert/script/script_conversion.h"

namespace vexmoor {

namespace {

// The Target's values for the call, whose values in the Source's order are
// `values`: a string where the Target takes an object names that object,
// and the parameters the Target adds take their empty values.
std::vector<TypedArg> target_values(ConvertContext& ctx, const IdsEntry& target,
                                    std::vector<TypedArg> values) {
  std::vector<TypedArg> out;
  out.reserve(target.parameters.size());
  for (size_t i = 0; i < target.parameters.size(); ++i) {
    ArgType type = target.parameters[i].param_type;
    if (i >= values.size()) {
      out.push_back(empty_value(type));
    } else if (values[i].type == ArgType::String && type == ArgType::Object) {
      ObjectSpec named = empty_object();
      const std::string& name = std::get<std::string>(values[i].value);
      // Named as every object name of a script is.
      if (!name.empty()) named.name = ctx.convert_resource(name, "variable");
      out.push_back({type, std::move(named)});
    } else {
      out.push_back(std::move(values[i]));
    }
  }
  return out;
}

}  // namespace

SignatureFit signature_fit(const IdsEntry& source, const IdsEntry& target) {
  if (!equals_ignoring_case(source.symbol, target.symbol)) return SignatureFit::Other;
  const auto& from = source.parameters;
  const auto& to = target.parameters;
  if (to.size() < from.size()) return SignatureFit::Other;
  bool same = to.size() == from.size();
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i].param_type == to[i].param_type) continue;
    if (from[i].param_type != ArgType::String || to[i].param_type != ArgType::Object)
      return SignatureFit::Other;
    same = false;
  }
  return same ? SignatureFit::Same : SignatureFit::Widened;
}

Trigger widened_call(ConvertContext& ctx, const IdsEntry& source, const IdsEntry& target,
                     Trigger t) {
  std::vector<TypedArg> values = values_by_parameter(source.parameters, trigger_arguments(t));
  t.id = target.number;
  set_values(t, target_values(ctx, target, std::move(values)));
  return t;
}

Action widened_call(ConvertContext& ctx, const IdsEntry& source, const IdsEntry& target,
                    Action a) {
  std::vector<TypedArg> values = values_by_parameter(source.parameters, action_arguments(a));
  a.id = target.number;
  set_values(a, target_values(ctx, target, std::move(values)));
  return a;
}

}  // namespace vexmoor
