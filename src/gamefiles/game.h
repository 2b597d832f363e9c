// A loaded game installation and resource look-up.
//
// A `Game` holds an installation's resource index, string tables (with the
// text index used to find existing strings), the folders its archives may
// live in and the archives opened so far. `load_resource` answers every
// request for a resource: an explicit path (only for a name the user gave),
// the override folder (what the run's write layer holds of it first, so a
// dry run reads back what it wrote), the archives named by the index, then
// the working directory. File names inside the game folder are matched
// without regard to letter case.
//
// The run's games and the look-up state that the program shares between
// them live in a `GameSet`, owned by the run context.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "gamefiles/biff_archive.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/key_index.h"
#include "gamefiles/not_found.h"
#include "gamefiles/tlk.h"

namespace vexmoor {

struct Game {
  KeyIndex key;
  std::string directory;
  std::vector<std::string> cd_paths;
  std::vector<std::string> override_paths;  // directory + "/override"
  // archive path as locate_in_biff gives it -> the open archive
  std::unordered_map<std::string, std::unique_ptr<Biff>> biff_cache;
  // The archives read from last, most recent at the back: only these keep
  // their read-ahead windows, so that a run with many open archives does not
  // hold a window for each.
  static constexpr size_t kWindowedArchives = 8;
  std::vector<Biff*> windowed_archives;
  // archive path -> why it could not be opened; never tried again
  std::unordered_map<std::string, std::string> failed_archives;
  TlkTable dialog;
  TextIndex dialog_index;
  std::optional<TlkTable> dialogf;
  std::string dialog_path;
  std::string dialogf_path = "(none)";
  bool dialog_modified = false;
  bool dialogf_modified = false;
  bool has_subrace = false;
  // Files this run saved into the override folder.
  size_t saved_override_files = 0;
  // Where the names of files that runs added to the override folder are
  // recorded (one per line), so that they can be removed again; "" for none.
  std::string additions_record;
  // Cached folder listings for the case-insensitive file look-ups.
  FolderLookup folders;

  const TlkTable* female_table() const { return dialogf ? &*dialogf : nullptr; }
};

// The run's games and shared look-up state.
struct GameSet {
  GameSet();
  // `the_game` points into the set, so the set stays where it was made.
  GameSet(const GameSet&) = delete;
  GameSet& operator=(const GameSet&) = delete;
  Game source;
  Game target;
  // Where load_game looks for the index.
  std::vector<std::string> game_paths;
  // The current game (the Source once loaded), or nullptr.
  Game* the_game = nullptr;
  // One-shot: the next load_resource through this set that fails prints
  // nothing. Every such call clears it.
  bool quiet_next_lookup = false;
  // The resources the user named on the command line, as user_resource_key
  // gives them: only their names may be paths of their own.
  std::unordered_set<std::string> user_named;
};

// The key of a (name, type) pair in `GameSet::user_named`.
std::string user_resource_key(std::string_view name, std::string_view type);

// Where a resource name comes from. A name the user gave (on the command
// line, in the configuration) may be an explicit path: absolute, with a
// drive letter, or starting with "./" or "../" (either separator), and is
// then read from that path. A name read from a game file never opens a
// path: it is looked for in the game and, when plain, in the working
// directory, and is otherwise not found.
enum class NameOrigin { GameFile, User };

struct LoadedResource {
  Bytes contents;
  std::string path;  // where the contents came from
};

enum class Lookup { Report, Quiet };

// Loads the installation from the first of `game_paths` holding a non-empty
// chitin.key. Fails with "Unable to find CHITIN.KEY: run me in an Infinity
// Engine game directory" or "Unable to find DIALOG.TLK" after printing the
// folders tried.
Game load_game(Common& common, const std::vector<std::string>& game_paths);
Game load_game(Common& common, const GameSet& games);
// The placeholder used until the real games are loaded.
Game no_game();
// `the_game`; with none set, reports the parse error "no game loaded" and
// fails.
Game& current_game(GameSet& games, ParseStack& parse);

// The contents of resource `name`.`extension` and where they came from
// (IDS and 2DA decoded). A missing resource prints the two error lines
// unless `lookup` is Quiet and fails with NotFound
// "resource [NAME.EXT] not found"; archive failures are passed on.
LoadedResource load_resource(Common& common, Game& game, std::string_view name,
                             std::string_view extension, Lookup lookup = Lookup::Report,
                             NameOrigin origin = NameOrigin::GameFile);
// The same, honouring and clearing `games.quiet_next_lookup`.
LoadedResource load_resource(Common& common, GameSet& games, Game& game, std::string_view name,
                             std::string_view extension,
                             NameOrigin origin = NameOrigin::GameFile);
// The open archive of an index path (as locate_in_biff gives it): from the
// cache, else opened through the CD folders and then the game folder and
// cached. A failure to open is passed on and remembered with its message:
// later requests for the archive fail with the same message at once, without
// trying again or printing anything.
Biff& open_archive(Common& common, Game& game, const std::string& archive_path);
// The archive file of an index path in the first CD folder that holds it
// (not empty), logging each folder tried when `log` is given; nullopt when
// no CD folder does.
std::optional<std::string> find_archive_file(Output* log, Game& game,
                                             const std::string& archive_path);
// The first archive the index names (as an index path, "data/AREA000A.bif")
// that is neither in a CD folder nor in the game folder, or nullopt when
// every one is there and not empty.
std::optional<std::string> first_missing_archive(Game& game);

// Whether the index or the override folder (as the run's write layer shows
// it) has the resource, without reading it or printing anything.
bool has_resource(const Common& common, Game& game, std::string_view name,
                  std::string_view extension);

// Replaces entry `strref` of the main table (and of the female table when
// there is one). A strref outside 0 .. size-1 prints
// "SET_STRING %d out of range 0 -- %d\n" and changes nothing.
void set_string(Output& out, Game& game, int32_t strref, const TlkEntry& main,
                const TlkEntry& female);
// Appends the strings in list order ("add strings to TLK") and rebuilds the
// text index. Each string must land on the strref the list gives it (the
// main table's size, counting on); otherwise nothing is appended and the
// call fails, as it does when the female table's size differs from the main
// one's.
void append_strings(Common& common, Game& game,
                    const std::vector<std::pair<StringSpec, int32_t>>& strings);
void rebuild_dialog_index(Game& game);

// find_string / lookup_string over the game's tables and text index.
int32_t find_string(const Game& game, const StringSpec& spec);
int32_t lookup_string(const Game& game, const StringSpec& spec);

}  // namespace vexmoor
