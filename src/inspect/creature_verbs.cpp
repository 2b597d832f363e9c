// The creature verb of vexmoor-inspect: the creature reader's listing of a
// creature in either format the converters meet, CRE V1.0 (BG1, BG2) and
// CRE V2.2 (IWD2), with identifier values shown by the game's own symbols
// where it has them and strrefs with their text. The converters check each
// creature they write with the same reader.
#include <string>
#include <tuple>

#include "common/common.h"
#include "common/files.h"
#include "common/latin1.h"
#include "convert/creature/creature_reader.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

Verb creature_verb() {
  Verb verb;
  verb.name = "creature";
  verb.usage = "creature GAMEDIR NAME.CRE";
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::string name, ext;
    std::tie(name, ext) = split_resource_name(args[1]);
    if (name.empty() || to_upper_ascii(ext) != "CRE")
      return fail(err, "expected NAME.CRE, got [" + args[1] + "]");
    return guarded(err, [&] {
      LibraryCommon library(err);
      Game game = load_game(library.common, {args[0]});
      LoadedResource resource =
          load_resource(library.common, game, name, "CRE", Lookup::Quiet, NameOrigin::User);
      ReaderNames names{library.common, game, {}};
      out << describe_creature(resource.contents, name + ".CRE", &names);
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> creature_verbs() { return {creature_verb()}; }

}  // namespace vexmoor::inspect
