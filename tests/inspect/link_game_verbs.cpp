// The test binary does not link the vexmoor-inspect sources, so the verbs
// are compiled into it here. Remove once the build gives the verbs a library.
#include "inspect/game_verbs.cpp"  // NOLINT(bugprone-suspicious-include)
