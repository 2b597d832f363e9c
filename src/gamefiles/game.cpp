#include "gamefiles/game.h"

#include <algorithm>
#include <cctype>

#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "gamefiles/text_cipher.h"

namespace vexmoor {

namespace {

constexpr int kDefaultCdFolders = 6;
constexpr uint16_t kTilesetType = 1003;

bool is_explicit_path(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return true;
  auto starts = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
  return starts("./") || starts(".\\") || starts("../") || starts("..\\");
}

std::string sv(std::string_view text) { return std::string(text); }

// The paths listed after the last '=' of every line holding "CD" and digits
// before that '=', in the order found.
std::vector<std::string> cd_paths_of_ini(std::string_view text) {
  std::vector<std::string> found;
  size_t line_start = 0;
  while (line_start < text.size()) {
    size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line = text.substr(line_start, line_end - line_start);
    line_start = line_end + 1;

    // The leftmost "CD<digits>" that has an '=' somewhere after it.
    size_t at = 0;
    bool matched = false;
    while ((at = line.find("CD", at)) != std::string_view::npos) {
      size_t digits = at + 2;
      size_t digits_end = digits;
      while (digits_end < line.size() && std::isdigit(static_cast<unsigned char>(line[digits_end])))
        ++digits_end;
      if (digits_end > digits && line.find('=', digits_end) != std::string_view::npos) {
        matched = true;
        break;
      }
      ++at;
    }
    if (!matched) continue;
    std::string_view value = line.substr(line.rfind('=') + 1);
    value = value.substr(0, value.find('\r'));
    size_t start = 0;
    while (start <= value.size()) {
      size_t end = value.find(';', start);
      if (end == std::string_view::npos) end = value.size();
      // An empty piece would make the archive path absolute; it is dropped.
      if (end > start) found.emplace_back(value.substr(start, end - start));
      start = end + 1;
    }
  }
  return found;
}

std::vector<std::string> find_cd_paths(Common& common, const std::string& directory) {
  std::vector<std::string> names = list_directory(directory);
  std::vector<std::string> paths;
  if (names.empty()) {
    for (int i = 1; i <= kDefaultCdFolders; ++i) paths.push_back(format("%s/CD%d", directory.c_str(), i));
    return paths;
  }
  // Sorted, so that the order does not depend on the file system.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (to_upper_ascii(split_resource_name(name).second) != "INI") continue;
    Bytes text;
    try {
      // A dry run keeps the settings file it rewrote in memory.
      text = common.writes.load(common.out, join_under(directory, name));
    } catch (const Failure&) {
      break;
    }
    for (std::string& path : cd_paths_of_ini(text)) {
      common.out.log_only("Possible CD Path: [%s]\n", path.c_str());
      paths.insert(paths.begin(), std::move(path));
    }
  }
  return paths;
}

// Pads the shorter table with the longer one's surplus entries.
void pad_tables(Output& out, Game& game) {
  TlkTable& female = *game.dialogf;
  if (female.size() == game.dialog.size()) return;
  bool main_shorter = game.dialog.size() < female.size();
  TlkTable& shorter = main_shorter ? game.dialog : female;
  const TlkTable& longer = main_shorter ? female : game.dialog;
  const std::string& path = main_shorter ? game.dialog_path : game.dialogf_path;
  out.log_and_print("*** %s has %d too few entries, padding.\n", path.c_str(),
                    static_cast<int>(longer.size() - shorter.size()));
  shorter.insert(shorter.end(), longer.begin() + static_cast<std::ptrdiff_t>(shorter.size()),
                 longer.end());
  (main_shorter ? game.dialog_modified : game.dialogf_modified) = true;
}

// Whether `path` lies in `folder`; the rest of the path in `rest`.
bool split_under(const std::string& path, const std::string& folder, std::string& rest) {
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/')
    return false;
  rest = path.substr(folder.size() + 1);
  return true;
}

std::optional<std::string> find_on_disk(Game& game, const std::string& folder,
                                        const std::string& file) {
  std::string rest;
  // The folder's own name is matched without regard to case too ("Override").
  if (split_under(folder, game.directory, rest))
    return game.folders.resolve_nonempty_file(game.directory, rest + "/" + file);
  return game.folders.resolve_nonempty_file(folder, file);
}

// A file of a folder the run writes into: what the write layer holds (a dry
// run's files and the marks of the files it removed, or files waiting to be
// written), else the disk.
struct FoundFile {
  std::string path;
  std::optional<Bytes> held;  // the bytes the layer holds, or nothing: on disk
};

std::optional<FoundFile> find_in_folder(const WriteLayer& writes, Game& game,
                                        const std::string& folder, const std::string& file) {
  if (writes.may_hold_files()) {
    std::string path = folder + "/" + file;
    if (std::optional<Bytes> bytes = writes.held_bytes(path)) {
      // An empty file is not taken, as on the disk.
      if (bytes->empty()) return std::nullopt;
      return FoundFile{path, std::move(bytes)};
    }
    // Only a dry run marks files removed.
    if (writes.in_memory() && writes.held(path) == WriteLayer::Held::Removed) return std::nullopt;
  }
  std::optional<std::string> path = find_on_disk(game, folder, file);
  if (!path) return std::nullopt;
  return FoundFile{*path, std::nullopt};
}

}  // namespace

std::optional<std::string> find_archive_file(Output* log, Game& game,
                                             const std::string& archive_path) {
  for (const std::string& cd : game.cd_paths) {
    if (log) log->log_only("BIFF may be in hard-drive CD-path [%s]\n", (cd + "/" + archive_path).c_str());
    if (auto path = game.folders.resolve_nonempty_file(cd, archive_path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> first_missing_archive(Game& game) {
  for (size_t i = 0; i < game.key.biffs.size(); ++i) {
    std::string archive = game.key.biffs[i].file_name;
    for (char& ch : archive)
      if (ch == ':' || ch == '\\') ch = '/';
    if (find_archive_file(nullptr, game, archive)) continue;
    if (game.folders.resolve_nonempty_file(game.directory, archive)) continue;
    return archive;
  }
  return std::nullopt;
}

Biff& open_archive(Common& common, Game& game, const std::string& archive_path) {
  auto cached = game.biff_cache.find(archive_path);
  if (cached != game.biff_cache.end()) return *cached->second;
  // An archive that could not be opened stays unopened for the rest of the
  // run: every later request fails the same way without trying again.
  auto failed = game.failed_archives.find(archive_path);
  if (failed != game.failed_archives.end()) throw Failure(failed->second);
  // Archive paths may climb out of the game folder: an index extended by a
  // conversion names the other installation's archives relative to this
  // one. They are only ever read.

  std::optional<std::string> path = find_archive_file(&common.out, game, archive_path);
  if (!path) path = game.folders.resolve(game.directory, archive_path);
  if (!path) path = game.directory + "/" + archive_path;
  std::unique_ptr<Biff> biff;
  try {
    biff = load_biff(common, *path);
  } catch (const Failure& failure) {
    game.failed_archives.emplace(archive_path, failure.what());
    throw;
  }
  Biff& result = *biff;
  game.biff_cache.emplace(archive_path, std::move(biff));
  return result;
}

namespace {

void keep_window(Game& game, Biff& biff) {
  std::vector<Biff*>& kept = game.windowed_archives;
  if (!kept.empty() && kept.back() == &biff) return;
  kept.erase(std::remove(kept.begin(), kept.end(), &biff), kept.end());
  kept.push_back(&biff);
  if (kept.size() > Game::kWindowedArchives) {
    release_window(*kept.front());
    kept.erase(kept.begin());
  }
}

LoadedResource find_raw(Common& common, Game& game, std::string_view name,
                        std::string_view extension, Lookup lookup, NameOrigin origin) {
  std::string file = sv(name) + "." + sv(extension);
  if (origin == NameOrigin::User && is_explicit_path(name))
    return {load_file(common.out, file), file};

  // Names that are not plain file names are never looked for in folders.
  bool plain = is_plain_file_name(file);
  if (plain) {
    for (const std::string& folder : game.override_paths)
      if (std::optional<FoundFile> found = find_in_folder(common.writes, game, folder, file))
        return {found->held ? std::move(*found->held) : load_file(common.out, found->path),
                found->path};
  }

  const KeyResourceEntry* entry = lookup_resource(game.key, name, extension);
  if (entry) {
    const std::string& archive_path = archive_path_of(game.key, *entry);
    Biff& biff = open_archive(common, game, archive_path);
    // The entry's own type decides, so that a query in lower case still gets
    // the raw tiles of a tileset.
    Bytes contents = entry->type_code == kTilesetType
                         ? extract_tileset(common.out, biff, entry->tileset_index() - 1)
                         : extract_file(common.out, biff, entry->file_index());
    keep_window(game, biff);
    return {std::move(contents), game.directory + "/" + archive_path};
  }

  if (plain) {
    if (file_size(file) > 0) return {load_file(common.out, file), file};
    if (std::optional<std::string> path = game.folders.resolve_nonempty_file(".", file)) {
      std::string shown = path->substr(0, 2) == "./" ? path->substr(2) : *path;
      return {load_file(common.out, *path), shown};
    }
  }
  if (lookup == Lookup::Report) {
    std::string key_path = game.directory + "/chitin.key";
    common.out.log_and_print("\nERROR locating resource:\n");
    common.out.log_and_print("Resource [%s.%s] not found in KEY file:\n\t[%s]\n", sv(name).c_str(),
                             sv(extension).c_str(), key_path.c_str());
  }
  throw NotFound("resource [" + file + "] not found");
}

}  // namespace

GameSet::GameSet() : source(no_game()), target(no_game()) {}

Game load_game(Common& common, const std::vector<std::string>& game_paths) {
  Game game;
  std::string key_path;
  for (const std::string& directory : game_paths) {
    if (std::optional<std::string> path = game.folders.resolve_nonempty_file(directory, "chitin.key")) {
      Bytes data = load_file(common.out, *path);
      game.key = load_key(common, *path, data);
      game.directory = directory;
      key_path = *path;
      break;
    }
  }
  if (key_path.empty()) {
    common.out.log_and_print("\nERROR: Unable to find CHITIN.KEY in:\n");
    for (const std::string& directory : game_paths)
      common.out.log_and_print("\t%s\n", directory.c_str());
    throw Failure("Unable to find CHITIN.KEY: run me in an Infinity Engine game directory");
  }
  const std::string& directory = game.directory;

  std::optional<std::string> dialog = game.folders.resolve_nonempty_file(directory, "dialog.tlk");
  if (!dialog) {
    std::string expected = directory + "/dialog.tlk";
    common.out.log_and_print("\nERROR: Unable to find DIALOG.TLK in:\n\t%s\n", expected.c_str());
    common.out.log_and_print("\nPlease run this program in your Infinity Engine game directory.\n");
    throw Failure("Unable to find DIALOG.TLK");
  }
  game.dialog_path = *dialog;
  game.dialog = load_tlk(common, *dialog, load_file(common.out, *dialog));

  game.cd_paths = find_cd_paths(common, directory);
  game.override_paths = {directory + "/override"};

  if (std::optional<std::string> female =
          game.folders.resolve_nonempty_file(directory, "dialogf.tlk")) {
    game.dialogf_path = *female;
    game.dialogf = load_tlk(common, *female, load_file(common.out, *female));
  }
  game.has_subrace = lookup_resource(game.key, "SUBRACE", "IDS") != nullptr;
  if (game.dialogf) pad_tables(common.out, game);
  rebuild_dialog_index(game);
  return game;
}

Game load_game(Common& common, const GameSet& games) { return load_game(common, games.game_paths); }

Game no_game() {
  Game game;
  game.key = empty_key();
  game.directory = " -- NO GAME -- ";
  game.dialog_path = " -- NO DIALOG.TLK -- ";
  game.dialogf_path = " -- NO DIALOGF.TLK -- ";
  return game;
}

Game& current_game(GameSet& games, ParseStack& parse) {
  if (!games.the_game) {
    // Outside any parse the report itself would fail with "no current
    // parsing context" and hide the cause, so the failure is thrown bare.
    if (parse.depth() > 0) parse.parse_error("no game loaded");
    throw SyntaxFailure("no game loaded");
  }
  return *games.the_game;
}

std::string user_resource_key(std::string_view name, std::string_view type) {
  return to_upper_latin1(name) + "." + to_upper_latin1(type);
}

LoadedResource load_resource(Common& common, Game& game, std::string_view name,
                             std::string_view extension, Lookup lookup, NameOrigin origin) {
  LoadedResource resource = find_raw(common, game, name, extension, lookup, origin);
  // The extension's case does not matter: the look-ups above ignore it, so
  // the same file must not come back encrypted for "ids" and plain for "IDS".
  resource.contents =
      decode_text_resource(to_upper_ascii(extension), std::move(resource.contents));
  return resource;
}

LoadedResource load_resource(Common& common, GameSet& games, Game& game, std::string_view name,
                             std::string_view extension, NameOrigin origin) {
  Lookup lookup = games.quiet_next_lookup ? Lookup::Quiet : Lookup::Report;
  games.quiet_next_lookup = false;
  return load_resource(common, game, name, extension, lookup, origin);
}

bool has_resource(const Common& common, Game& game, std::string_view name,
                  std::string_view extension) {
  if (lookup_resource(game.key, name, extension)) return true;
  std::string file = sv(name) + "." + sv(extension);
  if (!is_plain_file_name(file)) return false;
  for (const std::string& folder : game.override_paths)
    if (find_in_folder(common.writes, game, folder, file)) return true;
  return false;
}

void set_string(Output& out, Game& game, int32_t strref, const TlkEntry& main,
                const TlkEntry& female) {
  // A strref equal to the table length has no entry to replace either.
  if (strref < 0 || static_cast<size_t>(strref) >= game.dialog.size()) {
    out.log_and_print("SET_STRING %d out of range 0 -- %d\n", strref,
                      static_cast<int>(game.dialog.size()));
    return;
  }
  size_t s = static_cast<size_t>(strref);
  game.dialog[s] = main;
  game.dialog_modified = true;
  if (game.dialogf) {
    if (s < game.dialogf->size()) {
      (*game.dialogf)[s] = female;
      game.dialogf_modified = true;
    }
  }
}

void append_strings(Common& common, Game& game,
                    const std::vector<std::pair<StringSpec, int32_t>>& strings) {
  common.timers.time_nested("add strings to TLK", [&] {
    size_t characters = 0;
    std::vector<TlkEntry> main_entries;
    std::vector<TlkEntry> female_entries;
    main_entries.reserve(strings.size());
    female_entries.reserve(strings.size());
    // Every saved resource already holds the strref the queue handed out, so
    // each string must land on exactly that number.
    for (size_t i = 0; i < strings.size(); ++i) {
      int64_t lands_on = static_cast<int64_t>(game.dialog.size() + i);
      if (strings[i].second != lands_on)
        throw Failure(format("new string %d would be appended as strref %lld: the Target string "
                             "table changed size after its strrefs were handed out",
                             static_cast<int>(strings[i].second),
                             static_cast<long long>(lands_on)));
    }
    if (game.dialogf && game.dialogf->size() != game.dialog.size())
      throw Failure(format("the female string table has %d entries and the main one %d: new "
                           "strings would land on different strrefs",
                           static_cast<int>(game.dialogf->size()),
                           static_cast<int>(game.dialog.size())));
    for (const auto& [spec, strref] : strings) {
      auto [main, female] = entries_of_string(spec);
      characters += main.text.size();
      main_entries.push_back(std::move(main));
      female_entries.push_back(std::move(female));
    }
    common.out.log_or_print("%d characters, %d entries added to DIALOG.TLK\n",
                            static_cast<int>(characters), static_cast<int>(strings.size()));
    game.dialog.insert(game.dialog.end(), std::make_move_iterator(main_entries.begin()),
                       std::make_move_iterator(main_entries.end()));
    rebuild_dialog_index(game);
    if (game.dialogf) {
      game.dialogf->insert(game.dialogf->end(), std::make_move_iterator(female_entries.begin()),
                           std::make_move_iterator(female_entries.end()));
      game.dialogf_modified = true;
    }
    game.dialog_modified = true;
  });
}

void rebuild_dialog_index(Game& game) {
  game.dialog_index.clear();
  game.dialog_index.reserve(game.dialog.size());
  for (size_t i = 0; i < game.dialog.size(); ++i)
    game.dialog_index.add(game.dialog[i].text, static_cast<int32_t>(i));
}

int32_t find_string(const Game& game, const StringSpec& spec) {
  return find_string(spec, game.dialog, game.female_table(), game.dialog_index);
}

int32_t lookup_string(const Game& game, const StringSpec& spec) {
  return lookup_string(spec, game.dialog, game.female_table(), game.dialog_index);
}

}  // namespace vexmoor
