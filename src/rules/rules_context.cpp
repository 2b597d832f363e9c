/*
 * Passes conversion requests from rule code on to the dispatcher, checking first that the context
 * was given one.
 */
#include "rules/rules_context.h"

#include "common/error.h"

namespace vexmoor {

std::string RulesContext::convert_resource(const std::string& name, const std::string& type) {
  if (converter == nullptr)
    throw Failure("ERROR: PROGRAMMER: no converter to convert " + name + "." + type);
  return converter->convert_resource(name, type);
}

}  // namespace vexmoor
