// The creature verbs of vexmoor-inspect.
#include "inspect/verbs.h"

namespace vexmoor::inspect {

std::vector<Verb> creature_verbs() { return {}; }

}  // namespace vexmoor::inspect
