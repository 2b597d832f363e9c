// A run over a small BG1-like Source and BG2-like Target for the reference
// translation tests (see TwoGameRunTest), with the rules context of the run.
#pragma once

#include "support/two_game_run.h"

namespace vexmoor::testing {

class TranslateTest : public TwoGameRunTest {
 protected:
  RulesContext rules() { return ctx.rules_context(); }
};

}  // namespace vexmoor::testing
