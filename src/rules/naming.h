// Target names for Source resources, linking of carried-over resources into
// the Target index, and the load, save and copy services of the converters.
//
// Every Source resource that is converted gets a Target name once, chosen so
// that it fits the 8-character limit and clashes neither with another
// converted resource nor with the Target's own: short names gain a leading
// "_", 8-character names lose their first character to it, spells and a few
// items keep their names, areas follow the variant rule. Resources taken over
// byte for byte are not copied: the Source archives that hold them are
// listed in the Target index under relative paths that reach the Source
// installation from the Target's (both must be on one drive).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/bytes.h"
#include "common/common.h"
#include "gamefiles/game_variant.h"
#include "gamefiles/key_index.h"
#include "rules/rule_state.h"
#include "rules/rules_context.h"

namespace vexmoor {

// Whether a game could hold `name` as a resource name: no path separator,
// drive colon or double quote, and printable ASCII only.
bool can_be_resource_name(std::string_view name);

// The Target name of Source resource (name, type), chosen on the first call
// and remembered ("WED" shares the names of "ARE"). A collision that cannot
// be resolved fails with "collide!". A new area name writes
// "Source %s becomes %s\n" to the "ARE" error file.
std::string target_name(RulesContext& ctx, std::string_view name, std::string_view type);
std::string target_name(NamingState& naming, Output& out, GameVariant source_variant,
                        GameVariant target_variant, std::string_view name, std::string_view type);

// Queues the Source resource for the Target index under `target_name`,
// unless the Target index already has that name and type.
void link_source_resource(RulesContext& ctx, const std::string& target_name,
                          const std::string& source_name, const std::string& type);

// The Target index with every queued link appended: new archive entries
// (relative paths with backslashes) after the Target's own, new resource
// entries after the Target's own. A link that cannot be made is reported in
// the "KEY" error file and skipped.
KeyIndex build_target_index(RulesContext& ctx);

// The path from a game directory up to its root, as "..\.." for
// C:\Games\BG2 or for /games/bg2. Fails for any other form of directory.
std::string path_up_to_root(std::string_view directory);
// The archive path as the Target finds it from its own directory: `up`,
// then `path` without its drive or root, separators as single backslashes.
// Fails unless `path` has the same form (and drive) as `target_directory`.
std::string relative_archive_path(std::string_view target_directory, std::string_view up,
                                  std::string_view path);

// The resource of the Source or Target game, without the loader's own
// not-found lines, timed under "LOAD". A failure writes
// "%8s: resource not found in source: %s\n" (or "... in target: ...") to the
// error file of the type and is passed on.
Bytes load_source_resource(RulesContext& ctx, const std::string& name, const std::string& type);
Bytes load_target_resource(RulesContext& ctx, const std::string& name, const std::string& type);

// The path <Target directory>/override/<name>.<type>; a name that would
// leave the override folder fails.
std::string target_override_path(RulesContext& ctx, const std::string& name,
                                 const std::string& type);
// Writes the bytes to the Target override through the run's write layer (on
// disk, a temporary file renamed over an existing file of that name) and logs
// "[%s] saved, %d bytes\n".
void save_target_resource(RulesContext& ctx, const std::string& name, const std::string& type,
                          std::string_view bytes);
// The same with the contents made by `writer`; logs "[%s] saved\n".
void save_target_resource_with(RulesContext& ctx, const std::string& name,
                               const std::string& type,
                               const std::function<void(Bytes&)>& writer);

// The upper-cased names a record of additions lists; none when it is missing.
std::unordered_set<std::string> recorded_target_additions(const std::string& record);

// Copies the whole file (timed loader: "ERROR: error loading [%s]\n" when it
// cannot be read, and the failure is passed on). The copy is written to a
// temporary file and renamed, so the destination is either the old file or
// the whole copy: later runs take copies for the user's originals.
void copy_file(Common& common, const std::string& source_path,
               const std::string& destination_path);
// The same through the run's write layer, for a copy into a game (kept in
// memory on a dry run). True when the destination existed before; a new one
// is named in `new_file_record` when that is given.
bool copy_into_game(Common& common, const std::string& source_path,
                    const std::string& destination_path,
                    const std::string& new_file_record = std::string());

}  // namespace vexmoor
