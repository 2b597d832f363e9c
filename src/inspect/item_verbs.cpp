// The item and spell verbs of vexmoor-inspect.
#include "inspect/verbs.h"

namespace vexmoor::inspect {

std::vector<Verb> item_verbs() { return {}; }

}  // namespace vexmoor::inspect
