// The dialogue converter: a Source dialogue (DLG) is read into the dialogue
// model, every text, trigger, action and link to another dialogue is
// converted in place, and the model is written as the Target dialogue.
//
// Triggers and actions are script source text, converted line by line; a
// line that cannot be read or converted is reported and left out, and the
// rest of the dialogue goes on. A link to a dialogue that cannot be
// converted ends the dialogue at that reply.
#pragma once

#include <string>

#include "convert/convert_context.h"

namespace vexmoor {

// Converts Source dialogue `source_name` into Target dialogue `target_name`
// in the Target override.
void convert_dialogue(ConvertContext& ctx, const std::string& target_name,
                      const std::string& source_name);

}  // namespace vexmoor
