// Items of the kinds real BG2 installations hold and the sample campaign
// does not, added to a written BG2-to-IWD2 sample pair: creature weapons of
// kinds without a feat (Misc, Hand-to-hand_weapon), effects whose opcodes
// IWD2 lacks (one with a BG2 symbol, one without any), an ability of type 0,
// a damage type the descriptions do not name and an immunity to an opcode
// IWD2 lacks. A creature carries the weapons; a rule file asks for the
// creature and the other items, so a whole run converts them all.
#pragma once

#include <string>
#include <vector>

#include "support/sample_installation.h"

namespace vexmoor::testing {

struct RealWorldItems {
  std::vector<std::string> items;  // Source names
  std::string creature;            // carries the creature weapons
};

// Adds the items, their creature, the identifier lines they need and the
// rule file to `sample` (written by write_iwd2_sample_installation).
RealWorldItems add_real_world_items(const SampleInstallation& sample);

}  // namespace vexmoor::testing
