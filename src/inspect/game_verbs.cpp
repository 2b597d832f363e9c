// The verbs over a game installation: list the index, extract a resource,
// show a string.
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "common/format.h"
#include "common/parse_context.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

// The library's progress lines are not the verbs' output: they go nowhere.
struct QuietCommon {
  std::ostringstream console;
  std::ostringstream errors;
  std::istringstream input;
  Common common{console, errors, input};
};

Verb list_verb() {
  Verb verb;
  verb.name = "list";
  verb.usage = "list GAMEDIR";
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 1) return fail(err, "usage: vexmoor-inspect " + usage);
    return guarded(err, [&] {
      QuietCommon quiet;
      Game game = load_game(quiet.common, {args[0]});
      std::string text;
      for (const KeyResourceEntry& entry : game.key.resources) {
        std::string archive = archive_path_of(game.key, entry);
        std::string size = "?";
        try {
          Biff& biff = open_archive(quiet.common, game, archive);
          bool tileset = entry.type_code == 1003;
          if (tileset && entry.tileset_index >= 1 && entry.tileset_index <= biff.tilesets.size()) {
            const BiffTilesetEntry& t = biff.tilesets[entry.tileset_index - 1u];
            size = std::to_string(uint64_t{t.tile_count} * t.tile_size);
          } else if (!tileset && entry.file_index < biff.files.size()) {
            size = std::to_string(biff.files[entry.file_index].size);
          }
        } catch (const Failure&) {
          // An archive that cannot be opened leaves its entries' sizes unknown.
        }
        text += entry.name + "." + extension_of_type(entry.type_code) + "\t" + archive + "\t" +
                size + "\n";
      }
      out << text;
      return 0;
    });
  };
  return verb;
}

Verb extract_verb() {
  Verb verb;
  verb.name = "extract";
  verb.usage = "extract GAMEDIR NAME.EXT [OUTFILE]";
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2 && args.size() != 3) return fail(err, "usage: vexmoor-inspect " + usage);
    auto [name, ext] = split_resource_name(args[1]);
    if (name.empty() || ext.empty())
      return fail(err, "expected NAME.EXT, got [" + args[1] + "]");
    return guarded(err, [&] {
      QuietCommon quiet;
      Game game = load_game(quiet.common, {args[0]});
      LoadedResource resource =
          load_resource(quiet.common, game, name, ext, Lookup::Quiet, NameOrigin::User);
      if (args.size() == 3)
        write_file(args[2], resource.contents);
      else
        out.write(resource.contents.data(), static_cast<std::streamsize>(resource.contents.size()));
      return 0;
    });
  };
  return verb;
}

Verb string_verb() {
  Verb verb;
  verb.name = "string";
  verb.usage = "string GAMEDIR STRREF";
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<int64_t> strref = integer_literal(args[1]);
    if (!strref || *strref < INT32_MIN || *strref > INT32_MAX)
      return fail(err, "not a strref: [" + args[1] + "]");
    return guarded(err, [&] {
      QuietCommon quiet;
      Game game = load_game(quiet.common, {args[0]});
      out << describe_strref(game.dialog, static_cast<int32_t>(*strref)) << "\n";
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> game_verbs() { return {list_verb(), extract_verb(), string_verb()}; }

}  // namespace vexmoor::inspect
