// The item and spell verbs of vexmoor-inspect: the item and spell readers'
// listings (header fields by name, abilities, every effect with its opcode's
// symbol), so that a converted item or spell can be checked by eye. The
// converters check each item and spell they write with the same readers.
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "common/latin1.h"
#include "convert/item/item_reader.h"
#include "gamefiles/game.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"

namespace vexmoor::inspect {

namespace {

using VerbCommon = LibraryCommon;

template <class Describe>
Verb listing_verb(const char* verb_name, const char* ext, Describe describe) {
  Verb verb{verb_name, std::string(verb_name) + " GAMEDIR NAME." + ext, {}};
  verb.run = [usage = verb.usage, ext, describe](const std::vector<std::string>& args,
                                             std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<std::string> name = resource_name(args[1], ext);
    if (!name) return fail(err, "expected NAME." + std::string(ext) + ", got [" + args[1] + "]");
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      LoadedResource resource = load_resource(v.common, game, *name, ext, Lookup::Report, NameOrigin::User);
      ReaderNames names{v.common, game, {}};
      out << describe(resource.contents, to_upper_latin1(*name), &names);
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> item_verbs() {
  return {listing_verb("item", "ITM", describe_item), listing_verb("spell", "SPL", describe_spell)};
}

}  // namespace vexmoor::inspect
