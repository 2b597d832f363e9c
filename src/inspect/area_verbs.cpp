// The area and saved-game verbs of vexmoor-inspect.
#include "inspect/verbs.h"

namespace vexmoor::inspect {

std::vector<Verb> area_verbs() { return {}; }

}  // namespace vexmoor::inspect
