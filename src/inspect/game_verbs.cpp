// The verbs over a game installation: list the index, extract a resource,
// show a string. Standard output carries the result only; the library's
// warnings go to the error stream (LibraryCommon).

#include "common/common.h"
#include "common/files.h"
#include "common/format.h"
#include "common/parse_context.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

// Prints one tab-separated line per key entry: name with extension, archive path, and the size
// taken from the archive's own tables, or "?" when it is not found there.
Verb list_verb() {
  Verb verb;
  verb.name = "list";
  verb.usage = "list GAMEDIR";
  // The lambda holds its own copy of the usage text, since it outlives the local verb it is stored
  // in.
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 1) return fail(err, "usage: vexmoor-inspect " + usage);
    return guarded(err, [&] {
      LibraryCommon library(err);
      Common& common = library.common;
      Game game = load_game(common, {args[0]});
      const uint16_t tileset_type = type_of_extension(common.out, "TIS");
      std::string text;
      for (const KeyResourceEntry& entry : game.key.resources) {
        std::string archive = archive_path_of(game.key, entry);
        std::string size = "?";
        // The try sits inside the loop so that a failing archive costs only its own entries their
        // sizes and the listing goes on.
        try {
          Biff& biff = open_archive(common, game, archive);
          bool tileset = entry.type_code == tileset_type;
          // Tileset indexes count from 1: index 1 reads tilesets[0], and with 3 tilesets both 0
          // and 4 leave the size at "?". The file indexes in the other branch count from 0.
          if (tileset && entry.tileset_index() >= 1 && entry.tileset_index() <= biff.tilesets.size()) {
            const BiffTilesetEntry& t = biff.tilesets[entry.tileset_index() - 1u];
            // Widened to 64 bits before the multiplication, so that a product beyond 32 bits keeps
            // its full value.
            size = std::to_string(uint64_t{t.tile_count} * t.tile_size);
          } else if (!tileset && entry.file_index() < biff.files.size()) {
            size = std::to_string(biff.files[entry.file_index()].size);
          }
        } catch (const Failure&) {
          // An archive that cannot be opened leaves its entries' sizes unknown.
        }
        text += entry.name + "." + extension_of_type(entry.type_code) + "\t" + archive + "\t" +
                size + "\n";
      }
      // Written only after the loop, so a failure that escapes it leaves no partial listing on
      // out.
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
    // Named variables, not a structured binding: the lambda below captures them.
    const std::pair<std::string, std::string> parts = split_resource_name(args[1]);
    const std::string& name = parts.first;
    const std::string& ext = parts.second;
    if (name.empty() || ext.empty())
      return fail(err, "expected NAME.EXT, got [" + args[1] + "]");
    return guarded(err, [&] {
      LibraryCommon library(err);
      Game game = load_game(library.common, {args[0]});
      LoadedResource resource =
          load_resource(library.common, game, name, ext, Lookup::Quiet, NameOrigin::User);
      // With OUTFILE the bytes go to that file and nothing to out. Otherwise write() gets an
      // explicit length, because the contents may hold zero bytes that would end a C string early.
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
    // Checked while still 64 bits wide: 4294967297 would otherwise narrow to 1 and show an
    // unrelated string. Negative values in range pass and are left to describe_strref, which gives
    // "<Invalid Strref -1>" for -1.
    if (!strref || *strref < INT32_MIN || *strref > INT32_MAX)
      return fail(err, "not a strref: [" + args[1] + "]");
    return guarded(err, [&] {
      LibraryCommon library(err);
      Game game = load_game(library.common, {args[0]});
      out << describe_strref(game.dialog, static_cast<int32_t>(*strref)) << "\n";
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> game_verbs() { return {list_verb(), extract_verb(), string_verb()}; }

}  // namespace vexmoor::inspect
