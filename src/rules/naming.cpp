#include "rules/naming.h"

#include "gamefiles/folder_lookup.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/game.h"

namespace vexmoor {

namespace {

// Items the Target's own scripts and tables name: converting them under a
// new name would break those references.
constexpr std::string_view kKeptItemNames[] = {"MISC07",   "MISC84",   "MISC88",   "MISC89",
                                               "RNDTRE01", "RNDTRE02", "RNDTRE03", "RNDTRE04",
                                               "RNDTRE05", "SCRL75"};

// The comparison is exact, so the name must already be in upper case, as target_name passes it.
bool is_kept_item_name(std::string_view name) {
  for (std::string_view kept : kKeptItemNames)
    if (name == kept) return true;
  return false;
}

// RNDTRE followed by two decimal digits: the random-treasure items, whose
// 8-character names are never cut.
bool is_random_treasure(std::string_view name) {
  return name.size() == 8 && name.substr(0, 6) == "RNDTRE" &&
         std::isdigit(static_cast<unsigned char>(name[6])) &&
         std::isdigit(static_cast<unsigned char>(name[7]));
}

// Replacing the first character instead of adding one keeps the length, so "MYSWORD1" becomes
// "_YSWORD1" and still has 8 characters.
std::string with_first_replaced(std::string_view name) {
  std::string result(name);
  if (result.empty()) return "_";
  result[0] = '_';
  return result;
}

// The order of the tests matters: images come first, then 8-character names of every other kind,
// so an area with such a name gets neither an "FW" nor an "AR" name. The result is only a
// proposal; target_name checks it for clashes.
std::string candidate_name(NamingState& naming, Output& out, GameVariant source_variant,
                           GameVariant target_variant, const std::string& upper,
                           std::string_view kind) {
  if (kind == "BMP" || kind == "MOS") return with_first_replaced(upper);
  if (upper.size() == 8 && !is_random_treasure(upper)) return with_first_replaced(upper);
  if (kind == "ARE") {
    std::string name;
    // From BG1 to BG2 only the first two characters change, so "AR2600" becomes "FW2600". Other
    // pairs of games get the next free-running number, such as "AR0042" for 42.
    if (source_variant == GameVariant::BG1 && target_variant == GameVariant::BG2)
      name = "FW" + (upper.size() > 2 ? upper.substr(2) : std::string());
    else
      name = format("AR%04d", naming.next_area_number);
    out.report_error("ARE", "Source %s becomes %s\n", upper.c_str(), name.c_str());
    // The counter also moves on after an "FW" name, though that name does not use it.
    ++naming.next_area_number;
    return name;
  }
  if (kind == "ITM") {
    // This test must precede the prefix: "MISC07" stays as it is, while "SCRL1B" becomes
    // "_SCRL1B".
    if (is_kept_item_name(upper)) return upper;
    return upper.size() == 8 ? with_first_replaced(upper) : "_" + upper;
  }
  // Shorter spell names are kept; those of 8 characters were already changed above.
  if (kind == "SPL") return upper;
  // Only the random-treasure names reach here with 8 characters; a leading
  // "_" would make a ninth, which no resource-name field can hold.
  return upper.size() == 8 ? with_first_replaced(upper) : "_" + upper;
}

// A directory split into its drive ("C:" or "" for a POSIX root) and its
// components below the root, "." and ".." resolved.
struct RootedPath {
  bool drive_style = false;
  char drive = 0;  // upper case
  std::vector<std::string> components;
};

// The separator after the colon is required, so "C:" and "C:games" do not count as drive paths.
bool is_drive_style(std::string_view path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The path is resolved as text alone, without asking the file system, and both slashes separate
// components in either style. A ".." at the root is ignored, so "/a/../../b" leaves just "b".
RootedPath rooted_path(std::string_view path) {
  RootedPath result;
  std::string_view rest;
  if (is_drive_style(path)) {
    result.drive_style = true;
    result.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    rest = path.substr(3);
  } else if (!path.empty() && path[0] == '/') {
    rest = path.substr(1);
  } else {
    throw Failure(format("[%.*s] is neither a drive path such as C:\\Games\\BG2 nor an "
                         "absolute path such as /games/bg2",
                         static_cast<int>(path.size()), path.data()));
  }
  size_t start = 0;
  // With `<=` the loop also runs once at the very end, where the empty part is skipped; an empty
  // rest therefore ends with no components.
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (!result.components.empty()) result.components.pop_back();
    } else if (!part.empty() && part != ".") {
      result.components.emplace_back(part);
    }
    start = end + 1;
  }
  return result;
}

// Every run of ':', '/' and '\' as one '\'.
std::string collapse_separators(std::string_view path) {
  std::string result;
  result.reserve(path.size());
  bool in_run = false;
  for (char c : path) {
    // A colon followed by a slash is a single run, so "a:/b" becomes "a\b".
    if (c == ':' || c == '/' || c == '\\') {
      if (!in_run) result += '\\';
      in_run = true;
    } else {
      result += c;
      in_run = false;
    }
  }
  return result;
}

// `report` is a format string that takes the name and then the failure's text. The failure is
// reported here and thrown on, so a caller that catches it need not report it again.
Bytes load_game_resource(RulesContext& ctx, Game& game, const std::string& name,
                         const std::string& type, const char* report) {
  try {
    return ctx.common.timers.time_section("LOAD", [&] {
      // Converters pass on names read from game files; only a resource the
      // user named on the command line may be read from a path of its own.
      NameOrigin origin = ctx.games.user_named.count(user_resource_key(name, type))
                              ? NameOrigin::User
                              : NameOrigin::GameFile;
      return load_resource(ctx.common, game, name, type, Lookup::Quiet, origin).contents;
    });
  } catch (const Failure& failure) {
    ctx.common.out.report_error(type, report, name.c_str(), failure.what());
    throw;
  }
}

std::string override_folder(Game& game) {
  return path_in_game_folder(game.folders, game.directory, "override");
}

}  // namespace

bool can_be_resource_name(std::string_view name) {
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126 || c == '"' || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

std::string target_name(NamingState& naming, Output& out, GameVariant source_variant,
                        GameVariant target_variant, std::string_view name, std::string_view type) {
  std::string upper = to_upper_latin1(name);
  // An area and its tileset description share one name.
  std::string_view kind = type == "WED" ? std::string_view("ARE") : type;
  if (std::optional<std::string_view> found = naming.assigned(upper, kind))
    return std::string(*found);

  std::string chosen =
      candidate_name(naming, out, source_variant, target_variant, upper, kind);
  if (naming.taken_by(chosen, kind)) {
    std::string alternative =
        format("_%X_%s", static_cast<unsigned>(naming.next_collision_number), upper.c_str())
            .substr(0, 8);
    ++naming.next_collision_number;
    if (naming.taken_by(alternative, kind))
      throw Failure("collide!");
    chosen = std::move(alternative);
  }
  naming.assign(upper, kind, chosen);
  return chosen;
}

std::string target_name(RulesContext& ctx, std::string_view name, std::string_view type) {
  return target_name(ctx.rules.naming, ctx.common.out, ctx.source_variant, ctx.target_variant,
                     name, type);
}

void link_source_resource(RulesContext& ctx, const std::string& target_name,
                          const std::string& source_name, const std::string& type) {
  // The Target's own resource of that name is used as it is.
  if (lookup_resource(ctx.target().key, target_name, type) != nullptr) return;
  if (ctx.rules.link_queue.add(LinkRequest{target_name, source_name, type}))
    ctx.rules.name_record.add(NameRecordRow{to_upper_latin1(source_name), type, target_name});
}

// One ".." for each component: "/games/bg2" gives "..\..", and a root directory gives an empty
// string.
std::string path_up_to_root(std::string_view directory) {
  RootedPath rooted = rooted_path(directory);
  std::string up;
  for (size_t i = 0; i < rooted.components.size(); ++i) up += i == 0 ? ".." : "\\..";
  return up;
}

// For the Target "/games/bg2", `up` is "..\.." and "/games/bg1/data/x.bif" becomes
// "..\..\games\bg1\data\x.bif". `up` must come from path_up_to_root for the same directory, or the
// climb stops short of the root or goes past it.
std::string relative_archive_path(std::string_view target_directory, std::string_view up,
                                  std::string_view path) {
  RootedPath target = rooted_path(target_directory);
  std::string_view rest;
  if (target.drive_style) {
    if (!is_drive_style(path))
      throw Failure(format("[%.*s] is not a drive path like the Target directory [%.*s]",
                           static_cast<int>(path.size()), path.data(),
                           static_cast<int>(target_directory.size()), target_directory.data()));
    // Climbing with ".." cannot leave a drive, so no relative path exists between two drives.
    if (std::toupper(static_cast<unsigned char>(path[0])) != target.drive)
      throw Failure(format("[%.*s] is not on the drive of the Target directory [%.*s]",
                           static_cast<int>(path.size()), path.data(),
                           static_cast<int>(target_directory.size()), target_directory.data()));
    rest = path.substr(3);
  } else {
    if (path.empty() || path[0] != '/')
      throw Failure(format("[%.*s] is not an absolute path like the Target directory [%.*s]",
                           static_cast<int>(path.size()), path.data(),
                           static_cast<int>(target_directory.size()), target_directory.data()));
    rest = path.substr(1);
  }
  std::string joined(up);
  joined += '\\';
  joined += rest;
  // Joining can put several separators next to each other, and the path may use forward slashes;
  // both end up as single backslashes.
  return collapse_separators(joined);
}

// Works on a copy of the Target's index, to which new archives and resources are added at the end.
// Each link is handled on its own: a Failure is reported and the loop goes on, so one bad link
// does not cost the others.
KeyIndex build_target_index(RulesContext& ctx) {
  Game& source = ctx.source();
  Game& target = ctx.target();
  Output& out = ctx.common.out;
  KeyIndex result = target.key;  // its lookup map stays the Target's own

  // A Target directory that cannot be climbed from does not fail the call at once. The reason is
  // kept and reported for each queued link, and with no links it goes unmentioned.
  std::optional<std::string> up;
  std::string up_failure;
  try {
    up = path_up_to_root(target.directory);
  } catch (const Failure& failure) {
    up_failure = failure.what();
  }

  std::unordered_map<std::string, uint16_t> archive_indices;  // Source file name -> new index
  // New archives are numbered after the Target's own: if it lists 60, with indices 0 to 59, the
  // first new one gets 60.
  size_t next_archive = result.biffs.size();
  std::vector<KeyBiffEntry> new_archives;
  std::vector<KeyResourceEntry> new_resources;
  std::unordered_set<std::string> linked;                   // lookup_key(TN, T)
  // Keyed by the address of the Source entry, so the Source's resource list must not change during
  // the loop.
  std::unordered_map<const KeyResourceEntry*, std::string> linked_as;  // Source entry -> TN

  for (const LinkRequest& link : ctx.rules.link_queue.requests()) {
    try {
      if (!up) throw Failure(up_failure);
      const KeyResourceEntry& entry = find_resource(source.key, link.source_name, link.type);
      // The index comes from the game's file, so it is checked before it is used to reach into the
      // archive list.
      if (entry.biff_index() >= source.key.biffs.size())
        throw Failure(format("archive %d is not in the Source's KEY", entry.biff_index()));
      const KeyBiffEntry& archive = source.key.biffs[entry.biff_index()];
      out.log_only("%s.%s is in %s\\%s\n", link.source_name.c_str(), link.type.c_str(),
                   source.directory.c_str(), archive.file_name.c_str());

      uint16_t archive_index = 0;
      if (auto known = archive_indices.find(archive.file_name); known != archive_indices.end()) {
        archive_index = known->second;
      } else {
        // Indices count from 0, so 4095 is the last one allowed. Links into archives that already
        // have an index are still accepted after that.
        if (next_archive > 4095)
          throw Failure("the KEY cannot list more than 4096 archives");
        std::optional<std::string> located;
        for (const std::string& cd : source.cd_paths) {
          std::string candidate = cd + "/" + archive.file_name;
          out.log_only("BIFF may be in hard-drive CD-path [%s]\n", candidate.c_str());
          // The CD paths are tried in order and the first hit wins; the Source directory is used
          // only when none of them has the file.
          located = source.folders.resolve_nonempty_file(cd, archive.file_name);
          if (located) break;
        }
        if (!located) {
          located = source.folders.resolve(source.directory, archive.file_name);
          // Even if the file is not found there, the link goes ahead with the path the KEY
          // implies.
          if (!located) located = source.directory + "/" + archive.file_name;
        }
        // This may throw, so it comes before the counter moves: a rejected archive uses up no
        // index, and the numbering stays in step with new_archives.
        std::string relative = relative_archive_path(target.directory, *up, *located);
        archive_index = static_cast<uint16_t>(next_archive++);
        archive_indices.emplace(archive.file_name, archive_index);
        new_archives.push_back(KeyBiffEntry{archive.length, relative, 1});
      }

      if (link.target_name.size() > 8)
        throw Failure(format("Target name [%s] is longer than 8 characters",
                             link.target_name.c_str()));
      // Never shadow the Target's own resource of the same name.
      if (lookup_resource(target.key, link.target_name, link.type) != nullptr) continue;
      // When two links ask for the same Target name and type, the first one queued is kept and the
      // later one is dropped silently.
      if (!linked.insert(lookup_key(link.target_name, link.type)).second) continue;

      // Linking one Source resource under two names is reported, but both entries are still added.
      auto [earlier, first_link] = linked_as.emplace(&entry, link.target_name);
      if (!first_link)
        out.report_error("KEY", "Double-linking Source's %8s.%s (links to %8s, %8s)\n",
                         link.source_name.c_str(), link.type.c_str(), link.target_name.c_str(),
                         earlier->second.c_str());
      // The type and the positions inside the archive stay those of the Source; only the archive
      // index is new, since the archive has another place in the Target's list.
      new_resources.push_back(KeyResourceEntry{link.target_name, entry.type_code,
                                               entry.file_index(), entry.tileset_index(),
                                               archive_index});
    } catch (const Failure& failure) {
      out.report_error("KEY", "Cannot add %8s.%s to KEY: %s (in Source)\n",
                       link.source_name.c_str(), link.type.c_str(), failure.what());
    }
  }

  // The archives are appended in the order in which they were numbered, which is what makes the
  // indices stored in the new resources correct.
  for (KeyBiffEntry& archive : new_archives) result.biffs.push_back(std::move(archive));
  for (KeyResourceEntry& entry : new_resources) result.resources.push_back(std::move(entry));
  return result;
}

Bytes load_source_resource(RulesContext& ctx, const std::string& name, const std::string& type) {
  return load_game_resource(ctx, ctx.source(), name, type,
                            "%8s: resource not found in source: %s\n");
}

Bytes load_target_resource(RulesContext& ctx, const std::string& name, const std::string& type) {
  return load_game_resource(ctx, ctx.target(), name, type,
                            "%8s: resource not found in target: %s\n");
}

std::string target_override_path(RulesContext& ctx, const std::string& name,
                                 const std::string& type) {
  return join_under(override_folder(ctx.target()), name + "." + type);
}

namespace {

// The override folder is found (or made) by the first save and remembered,
// so a save touches nothing in the file system but its own file. A dry run
// makes no folder: its files are kept in memory.
std::string prepared_override_path(RulesContext& ctx, const std::string& name,
                                   const std::string& type) {
  Game& target = ctx.target();
  if (ctx.common.writes.in_memory()) return target_override_path(ctx, name, type);
  return join_under(target.folders.made_folder(target.directory, "override"), name + "." + type);
}

// Keeps the Target's cached listing of its override folder true, so that
// look-ups after thousands of saves do not list the folder again each time,
// and counts the save: a run stopped later must still write the string
// tables and the index that the saved file refers to.
void note_saved(RulesContext& ctx, const std::string& path, const std::string& name,
                const std::string& type) {
  ctx.rules.name_record.note_saved(name, type);
  size_t slash = path.rfind('/');
  // The listing is of the disk, which a dry run leaves alone.
  if (!ctx.common.writes.in_memory())
    ctx.target().folders.note_written(path.substr(0, slash), path.substr(slash + 1));
  ++ctx.target().saved_override_files;
}

// Whether the Target's cached listing has the file already (saved earlier in
// the run, or there before it), so that its write goes straight to replacing.
bool listed_already(RulesContext& ctx, const std::string& path) {
  size_t slash = path.rfind('/');
  return ctx.target().folders.lists(path.substr(0, slash), std::string_view(path).substr(slash + 1));
}

// Whether the file as the run sees it (waiting to be written, or on the
// disk) holds exactly these bytes.
bool holds_already(const WriteLayer& writes, const std::string& path, std::string_view bytes) {
  if (std::optional<Bytes> held = writes.held_bytes(path)) return *held == bytes;
  return file_holds(path, bytes);
}

// Writes the file, unless it holds these bytes already: a resource saved a
// second time in a run (the batch steps convert some again) is mostly the
// same, and reading it back costs far less than replacing it. A file the
// run adds to the override is named in the Target's record of additions.
void write_unless_held(RulesContext& ctx, const std::string& path, std::string_view bytes) {
  WriteLayer& writes = ctx.common.writes;
  const bool listed = listed_already(ctx, path);
  if (listed && !writes.in_memory() && holds_already(writes, path, bytes)) return;
  writes.write(path, bytes, Durability::Unsynced, listed, ctx.target().additions_record);
}

}  // namespace

void save_target_resource(RulesContext& ctx, const std::string& name, const std::string& type,
                          std::string_view bytes) {
  std::string path = prepared_override_path(ctx, name, type);
  // A converted resource is written again by the next run, so it is not
  // synced; the replacing write alone keeps a stopped run from leaving half
  // a file.
  ctx.common.timers.time_nested("saving files", [&] { write_unless_held(ctx, path, bytes); });
  note_saved(ctx, path, name, type);
  ctx.common.out.log_and_print("[%s] saved, %d bytes\n", path.c_str(),
                               static_cast<int>(bytes.size()));
}

void save_target_resource_with(RulesContext& ctx, const std::string& name,
                               const std::string& type,
                               const std::function<void(Bytes&)>& writer) {
  std::string path = prepared_override_path(ctx, name, type);
  Bytes contents;
  writer(contents);
  ctx.common.timers.time_nested("saving files", [&] { write_unless_held(ctx, path, contents); });
  note_saved(ctx, path, name, type);
  ctx.common.out.log_and_print("[%s] saved\n", path.c_str());
}

// The names come back in upper case, so a caller must look them up in upper case too. An absent or
// empty record gives an empty set.
std::unordered_set<std::string> recorded_target_additions(const std::string& record) {
  std::unordered_set<std::string> names;
  if (file_size(record) <= 0) return names;
  std::ifstream in(record, std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) names.insert(to_upper_ascii(line));
  return names;
}

// The whole file is held in memory, and loading ends before writing begins, so the destination is
// not touched until the contents are complete.
void copy_file(Common& common, const std::string& source_path,
               const std::string& destination_path) {
  Bytes contents =
      common.timers.time_nested("loading files", [&] { return load_file(common.out, source_path); });
  common.timers.time_nested("saving files",
                             [&] { write_file_replacing(destination_path, contents); });
}

bool copy_into_game(Common& common, const std::string& source_path,
                    const std::string& destination_path, const std::string& new_file_record) {
  Bytes contents =
      common.timers.time_nested("loading files", [&] { return load_file(common.out, source_path); });
  return common.timers.time_nested("saving files", [&] {
    return common.writes.write(destination_path, contents, Durability::Synced, false,
                               new_file_record);
  });
}

}  // namespace vexmoor
