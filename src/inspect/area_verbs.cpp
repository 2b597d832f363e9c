// The area and saved-game verbs of vexmoor-inspect: a listing of every
// reference field that the converters follow, one line per field
// (section, entry, field offset, type, name or strref with its text), for
// checking a conversion by hand.
//
//   area GAMEDIR NAME.ARE|NAME.WED
//   game GAMEDIR FILE.GAM|FILE.WMP|NAME.STO
//
// Areas, stores and saved games are read in BG2's forms and in IWD2's own
// ("AREAV9.1", "STORV9.0", "GAMEV2.2"), told apart by their signature.
// The first line names the resource, its signature and its size. A word
// with a path separator is read as a file; any other is a resource of the
// game. The listing is the reference reader's, built on the converters' own
// layout tables, so it shows exactly what a conversion follows; a damaged
// resource fails like its conversion, naming the section that does not fit.
// The converters check each such resource they write with the same reader.
#include <string>
#include <tuple>

#include "common/common.h"
#include "common/files.h"
#include "common/latin1.h"
#include "convert/reference_reader.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

Verb listing_verb(const char* name, std::string usage, std::vector<std::string> formats) {
  Verb verb{name, std::move(usage), {}};
  verb.run = [usage = verb.usage, formats](const std::vector<std::string>& args, std::ostream& out,
                                           std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::string resource, extension;
    std::tie(resource, extension) = split_resource_name(base_name(args[1]));
    const std::string* format = nullptr;
    for (const std::string& f : formats)
      if (equals_ignoring_case(extension, f)) format = &f;
    if (resource.empty() || format == nullptr)
      return fail(err,
                  "expected " + usage.substr(usage.rfind(' ') + 1) + ", got [" + args[1] + "]");
    return guarded(err, [&] {
      LibraryCommon library(err);
      Game game = load_game(library.common, {args[0]});
      bool is_path = args[1].find_first_of("/\\") != std::string::npos;
      Bytes bytes = is_path ? load_file(library.common.out, args[1])
                            : load_resource(library.common, game, resource, extension,
                                            Lookup::Quiet, NameOrigin::User)
                                  .contents;
      std::string what = to_upper_latin1(resource) + "." + to_upper_latin1(extension);
      std::string text = describe_references(bytes, what, *format, &game.dialog);
      out << text;
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> area_verbs() {
  return {
      listing_verb("area", "area GAMEDIR NAME.ARE|NAME.WED", {"ARE", "WED"}),
      listing_verb("game", "game GAMEDIR FILE.GAM|FILE.WMP|NAME.STO", {"GAM", "WMP", "STO"}),
  };
}

}  // namespace vexmoor::inspect
