// The failure of a look-up that found nothing.
//
// Callers that treat a resource, type or string as optional catch this type
// and nothing broader, so a damaged file is never mistaken for a missing one.
#pragma once

#include "common/error.h"

namespace vexmoor {

class NotFound : public Failure {
 public:
  explicit NotFound(const std::string& text) : Failure(text) {}
};

}  // namespace vexmoor
