// The diff verb of vexmoor-inspect: a Source resource beside its converted
// form, field by field.
//
//   diff SOURCE_GAME TARGET_GAME NAME.EXT [TARGET_NAME.EXT]
//
// Without a Target name the verb looks the resource up in the record of
// Target names that each run writes into the Target's data folder
// (vexmoor/names.tsv: Source name, type, Target name). Both resources are
// read with the readers of the other verbs (diff_fields.h); the fields are
// lined up by key and printed in two columns (diff_listing.h).
#include "common/common.h"
#include "common/files.h"
#include "common/latin1.h"
#include "gamefiles/game.h"
#include "inspect/diff_fields.h"
#include "inspect/diff_listing.h"
#include "inspect/diff_versions.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"
#include "rules/rule_state.h"

namespace vexmoor::inspect {

namespace {

struct ResourceWord {
  std::string name;  // upper case
  std::string type;  // upper case
};

std::optional<ResourceWord> resource_word(const std::string& word) {
  auto [name, type] = split_resource_name(word);
  if (name.empty() || type.empty()) return std::nullopt;
  return ResourceWord{to_upper_latin1(name), to_upper_latin1(type)};
}

// The Target name the record gives the Source resource.
std::string recorded_target_name(Output& out, const std::string& target_game,
                                 const ResourceWord& source) {
  const std::string record = target_game + "/" + kNameRecordPath;
  if (!file_exists(record))
    throw Failure("no record of Target names in " + target_game + " (" + kNameRecordPath +
                  "): name the Target resource after the Source one");
  const std::string text = load_file(out, record);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) continue;
    if (equals_ignoring_case(line.substr(0, tab1), source.name) &&
        equals_ignoring_case(line.substr(tab1 + 1, tab2 - tab1 - 1), source.type))
      return std::string(line.substr(tab2 + 1));
  }
  throw Failure(source.name + "." + source.type + " is not in the record of Target names " +
                record);
}

Verb diff_verb() {
  Verb verb{"diff", "diff SOURCE_GAME TARGET_GAME NAME.EXT [TARGET_NAME.EXT]", {}};
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 3 && args.size() != 4) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<ResourceWord> source = resource_word(args[2]);
    if (!source) return fail(err, "expected NAME.EXT, got [" + args[2] + "]");
    std::optional<ResourceWord> target;
    if (args.size() == 4) {
      target = resource_word(args[3]);
      if (!target) return fail(err, "expected TARGET_NAME.EXT, got [" + args[3] + "]");
      if (target->type != source->type)
        return fail(err, "expected a Target resource of type " + source->type + ", got [" +
                             args[3] + "]");
    }
    return guarded(err, [&] {
      LibraryCommon library(err);
      Common& common = library.common;
      if (!target)
        target = ResourceWord{recorded_target_name(common.out, args[1], *source), source->type};
      Game source_game = load_game(common, {args[0]});
      Game target_game = load_game(common, {args[1]});
      auto side = [&](Game& game, const ResourceWord& word) {
        LoadedResource resource =
            load_resource(common, game, word.name, word.type, Lookup::Quiet, NameOrigin::User);
        return DiffSide{common, game, word.name, word.type, std::move(resource.contents)};
      };
      DiffSide source_side = side(source_game, *source);
      DiffSide target_side = side(target_game, *target);
      // Offsets mean the same fields only in two files of one version.
      const bool same_layout = source_side.bytes.substr(0, 8) == target_side.bytes.substr(0, 8);
      DiffFields source_fields = fields_of(source_side, same_layout);
      DiffFields target_fields = fields_of(target_side, same_layout);
      if (!same_layout)
        add_version_fields(source->type, source_side.bytes, source_fields, target_side.bytes,
                           target_fields);
      if (source->type == "BCS") match_script_blocks(source_fields, target_fields);
      if (source->type == "CRE" && source_side.bytes.substr(0, 8) == "CRE V1.0" &&
          target_side.bytes.substr(0, 8) == "CRE V2.2")
        match_sound_slots(target_fields);
      out << render_diff(source->name + "." + source->type + " (Source)",
                         target->name + "." + target->type + " (Target)",
                         line_up(source_fields, target_fields));
      return 0;
    });
  };
  return verb;
}

}  // namespace

std::vector<Verb> diff_verbs() { return {diff_verb()}; }

}  // namespace vexmoor::inspect
