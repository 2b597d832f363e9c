// Printing scripts, trigger lists and action lists as script source (BAF).
//
// Each trigger and action is matched to its identifier-file entry (the entry
// whose string parameters fit the strings the call carries), and its values
// are laid out in the entry's parameter order: numbers as identifier
// symbols where the parameter names a file, objects as nested function calls
// around a name or a bracket of specifiers. With comments on, a line gains
// the names of the creatures, items and spells it mentions and the text of
// its strref.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scripts/script.h"
#include "scripts/script_game.h"

namespace vexmoor {

// Prints a strref argument (a parameter named STRREF or STRINGREF).
using StrrefPrinter = std::function<std::string(int32_t)>;

// The entry of the game's TRIGGER (ACTION) file for the call. With no entry
// for its number, prints "Cannot resolve trigger 0x%lx\n" (action) to log
// and console and fails.
const IdsEntry& resolve_trigger(ScriptGame& game, const Trigger& trigger);
const IdsEntry& resolve_action(ScriptGame& game, const Action& action);

// The object as written in source: "[ANYONE]" at top level when empty.
// Identifier values and OBJECT functions are written by a symbol only where
// the source reader takes that symbol back to the same value; values are
// otherwise written as numbers, and a function that no symbol names fails
// ("object identifier %d has no symbol in OBJECT.IDS that reads back as
// it"), as source has no other way to write it.
std::string object_source(ScriptGame& game, const ObjectSpec& object);
// Whether the object writes as more than "[ANYONE]" in the game (an
// ActionOverride's performer is printed only then): `object_is_set`, except
// that a game without subraces cannot write a subrace.
bool object_prints(ScriptGame& game, const ObjectSpec& object);

// Each appends to `out`; on a failure nothing is appended. A whole script's
// failure names the block, counted from 1 ("block %zu: %s").
void print_baf(ScriptGame& game, std::string& out, const Script& script, bool comments,
               const StrrefPrinter* strrefs = nullptr);
// One line per item, without indentation.
void print_baf(ScriptGame& game, std::string& out, const std::vector<Action>& actions,
               bool comments, const StrrefPrinter* strrefs = nullptr);
void print_baf(ScriptGame& game, std::string& out, const std::vector<Trigger>& triggers,
               bool comments, const StrrefPrinter* strrefs = nullptr);

}  // namespace vexmoor
