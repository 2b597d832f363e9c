// The test binary does not link the vexmoor-inspect sources, so the verbs
// are compiled into it here. Remove once the build gives the verbs a library.
#include "inspect/dispatch.cpp"  // NOLINT(bugprone-suspicious-include)
