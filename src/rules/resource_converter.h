// The one door through which rule code asks for a conversion.
//
// Translation and naming code needs `convert_resource` but must not depend
// on the driver that routes requests to the converters; the driver's
// dispatcher implements this interface and hands it to the rules context.
#pragma once

#include <string>

namespace vexmoor {

class ResourceConverter {
 public:
  virtual ~ResourceConverter() = default;
  // The Target name (or the answer of a rule category) for the Source name
  // and type; failures are passed on.
  virtual std::string convert_resource(const std::string& name, const std::string& type) = 0;
};

}  // namespace vexmoor
