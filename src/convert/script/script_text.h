// Script source text on the way through a conversion: the one-line lines of
// trigger and action text that dialogues carry, read with the Source's
// identifier files and converted call by call, and converted lists printed
// back with the Target's symbols. Also the printed form of a call as read,
// for messages.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_context.h"
#include "convert/script/script_conversion.h"
#include "scripts/script.h"

namespace vexmoor {

// The line with every apostrophe turned into a double quote; an odd number
// of double quotes is reported ("DLG", naming `context`) and repaired by
// closing a quoted word after it and opening one before it.
std::string balance_quotes(ConvertContext& ctx, const std::string& context,
                           const std::string& text);

// One dialogue line converted: quotes balanced, read under a parse context
// named `context`, each call converted for the script `path`. Never fails: a
// line that does not read or convert is reported ("DLG") and gives nothing.
// A trigger line joins its conversions through `joiner` when one is given
// (the lines of one trigger text share one, so that OR groups may span them).
std::vector<Trigger> convert_trigger_line(ConvertContext& ctx, const std::string& line,
                                          const std::string& context, const std::string& path,
                                          TriggerListJoiner* joiner = nullptr);
std::vector<Action> convert_action_line(ConvertContext& ctx, const std::string& line,
                                        const std::string& context, const std::string& path);

// The script source of converted calls, one per line, with the Target's
// symbols; fails when a call cannot be printed.
std::string print_triggers_as_text(ConvertContext& ctx, const std::vector<Trigger>& triggers);
std::string print_actions_as_text(ConvertContext& ctx, const std::vector<Action>& actions);

// The call as read, printed alone with the Source's symbols, without its
// line break and with every bracket turned into a space; a print that fails
// gives "cannot print source: %s".
std::string source_text(ConvertContext& ctx, const Trigger& trigger);
std::string source_text(ConvertContext& ctx, const Action& action);

}  // namespace vexmoor
