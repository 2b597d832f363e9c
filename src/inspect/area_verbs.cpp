// The area and saved-game verbs of vexmoor-inspect: a listing of every
// reference field that the converters follow, one line per field
// (section, entry, field offset, type, name or strref with its text), for
// checking a conversion by hand.
//
//   area GAMEDIR NAME.ARE|NAME.WED
//   game GAMEDIR FILE.GAM|FILE.WMP|NAME.STO
//
// The first line names the resource, its signature and its size. A word
// with a path separator is read as a file; any other is a resource of the
// game. The listing comes from the converters' own layout tables, so it
// shows exactly what a conversion follows; a damaged resource fails like
// its conversion, naming the section that does not fit.
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "common/latin1.h"
#include "convert/area.h"
#include "convert/reference_layout.h"
#include "convert/saved_game.h"
#include "convert/store.h"
#include "convert/tileset.h"
#include "convert/world_map.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

struct QuietCommon {
  std::ostringstream console;
  std::ostringstream errors;
  std::istringstream input;
  Common common{console, errors, input};
};

struct ListedFormat {
  const char* extension;
  const std::vector<ReferenceSection>& (*sections)();
};

// The saved game's familiar block exists only in the BG2 format.
std::vector<ReferenceSection> sections_of(const ListedFormat& format, const Bytes& bytes) {
  std::vector<ReferenceSection> sections = format.sections();
  if (equals_ignoring_case(format.extension, "GAM") && bytes.compare(0, 8, "GAMEV2.0") == 0)
    sections.push_back(familiar_reference_section());
  return sections;
}

Verb listing_verb(const char* name, std::string usage, std::vector<ListedFormat> formats) {
  Verb verb{name, std::move(usage), {}};
  verb.run = [usage = verb.usage, formats](const std::vector<std::string>& args, std::ostream& out,
                                           std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    auto [resource, extension] = split_resource_name(base_name(args[1]));
    const ListedFormat* format = nullptr;
    for (const ListedFormat& f : formats)
      if (equals_ignoring_case(extension, f.extension)) format = &f;
    if (resource.empty() || format == nullptr)
      return fail(err, "expected " + usage.substr(usage.rfind(' ') + 1) + ", got [" + args[1] +
                           "]");
    return guarded(err, [&] {
      QuietCommon quiet;
      Game game = load_game(quiet.common, {args[0]});
      bool is_path = args[1].find_first_of("/\\") != std::string::npos;
      Bytes bytes = is_path ? load_file(quiet.common.out, args[1])
                            : load_resource(quiet.common, game, resource, extension, Lookup::Quiet)
                                  .contents;
      std::string what = to_upper_latin1(resource) + "." + to_upper_latin1(extension);
      BytePatcher file(bytes, what);
      std::string text = what + ": " + std::string(file.bytes(0, std::min<size_t>(8, bytes.size()))) +
                         ", " + std::to_string(bytes.size()) + " bytes\n";
      text += list_references(file, sections_of(*format, bytes), &game.dialog);
      out << text;
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> area_verbs() {
  return {
      listing_verb("area", "area GAMEDIR NAME.ARE|NAME.WED",
                   {{"ARE", area_reference_sections}, {"WED", tileset_reference_sections}}),
      listing_verb("game", "game GAMEDIR FILE.GAM|FILE.WMP|NAME.STO",
                   {{"GAM", saved_game_reference_sections},
                    {"WMP", world_map_reference_sections},
                    {"STO", store_reference_sections}}),
  };
}

}  // namespace vexmoor::inspect
