#include "convert/game/saved_game.h"

#include <exception>
#include <optional>

#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"
#include "convert/creature/creature_mutation.h"
#include "convert/creature/creature_record.h"
#include "convert/creature/npc_creature.h"
#include "convert/readback.h"
#include "convert/game/saved_game_v22.h"
#include "convert/resource_patcher.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

constexpr const char* kBg1Signature = "GAMEV1.1";
constexpr const char* kBg2Signature = "GAMEV2.0";
constexpr const char* kSavedGameName = "BALDUR";
constexpr size_t kHeaderExtent = 0x6C;  // up to the familiar offset
constexpr uint32_t kNpcOffset = 0x30, kNpcCount = 0x34, kNpcSize = 352;
constexpr size_t kCurrentArea = 0x40;
constexpr size_t kFormatByte = 0x64;
constexpr uint8_t kFormatValue = 3;
constexpr size_t kFamiliarOffset = 0x68;

constexpr size_t kNpcCreature = 0x0C, kNpcArea = 0x18;

constexpr const char* kCreatureSignature = "CRE V1.0";
constexpr size_t kOverrideScript = 0x248;
constexpr size_t kDeathVariable = 0x280, kDeathVariableLength = 16;

// BG2's familiars by alignment, then two bytes the engine expects after them.
constexpr size_t kFamiliarBlockSize = 400;
constexpr const char* kFamiliars[] = {"FAMPSD",  "FAMFER",  "FAMIMP", "FAMPSD", "FAMRAB",
                                      "FAMDUST", "FAMFAIR", "FAMCAT", "FAMQUAS"};
constexpr size_t kFamiliarByte72 = 72, kFamiliarByte73 = 73;
constexpr uint8_t kFamiliarValue72 = 84, kFamiliarValue73 = 40;

// The EA an IWD2 joinable character gets, and the letter that marks the
// scripts it is written without (an INFO rule line lets the user name a
// replacement). Only the upper-case letter counts.
constexpr int32_t kJoinableEa = 128;
constexpr char kDroppedScriptMark = 'X';

enum SectionIndex { kHeader, kNonPartyCharacters };

// The failure of a step that has written its own report line already.
class ReportedFailure : public Failure {
 public:
  ReportedFailure() : Failure("reported") {}
};

void check_variants(const BytePatcher& game, GameVariant source, GameVariant target) {
  switch (source) {
    case GameVariant::BG1:
      check_signature(game, kBg1Signature, "not a valid GAME V1.1 file (wrong sig)");
      break;
    case GameVariant::BG2:
      check_signature(game, kBg2Signature, "not a valid GAME V2.0 file (wrong sig)");
      break;
    default:
      throw Failure("unsupported variant");
  }
  if (target == GameVariant::BG1) throw Failure("unsupported target variant");
}

void report_entry(ConvertContext& ctx, const std::string& creature, const std::string& error) {
  ctx.out().report_error("GAM", "[%s.CRE] %s\n", creature.c_str(), error.c_str());
}

// Tells the script converter which override script belongs to a joinable
// character, and the death variable the character sets.
void record_npc_script(ConvertContext& ctx, const std::string& creature) {
  Bytes data = load_source_resource(ctx.rules, creature, "CRE");
  BytePatcher cre(data, to_upper_latin1(creature) + ".CRE");
  std::string variable = ctx.convert_resource(cre.text(kDeathVariable, kDeathVariableLength),
                                              "variable");
  ctx.rules.rule_table().add_rule(to_upper_latin1(cre.resref_at(kOverrideScript)),
                                  "is_npc_script", variable);
}

// The first pass over one entry: its area, the script rule, its creature
// (the stand-alone conversion) and the creature's Target name in the rule
// table. The rule goes in before the creature is converted, so that the
// character's scripts are converted knowing it; a character whose Source
// creature cannot be read still has its fields converted.
void first_pass_entry(ConvertContext& ctx, ResourcePatcher& entry, const std::string& creature) {
  entry.resref(kNpcArea, "ARE");
  std::optional<std::string> failure;
  try {
    record_npc_script(ctx, creature);
  } catch (const std::exception& error) {
    pass_on_unexpected_exception();
    failure = error.what();
  }
  entry.resref(kNpcCreature, "CRE");
  std::string target = target_name(ctx.rules, creature, "CRE");
  ctx.rules.rule_table().replace_rule(to_upper_latin1(creature), "CRE", target);
  if (failure) throw Failure(*failure);
}

// Scripts of the record whose names hold the mark are emptied (their slot
// stays where it is), each with a rule line for the user in "INFO".
void drop_marked_scripts(ConvertContext& ctx, CreatureRecord& record) {
  for (std::string& script : record.scripts) {
    if (script.find(kDroppedScriptMark) == std::string::npos) continue;
    ctx.out().report_error("INFO", "GAM: ~%s.BCS~ [ ~None.bcs~ ]\n", script.c_str());
    script.clear();
  }
}

// A BG2 joinable character as an IWD2 creature: the record read, mutated as
// a party member and written into the creature prepared for the character.
// This replaces the stand-alone conversion of the first pass.
void rebuild_for_iwd2(ConvertContext& ctx, const std::string& creature, const std::string& target,
                      Bytes& data) {
  CreatureRecord record;
  try {
    record = read_creature(ctx, creature, data);
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    ctx.out().report_error("GAM", "[%s.CRE] error reading BG2 CRE\n", creature.c_str());
    throw ReportedFailure();
  }
  try {
    mutate_creature(ctx, target, creature, record, true);
  } catch (const std::exception&) {
    pass_on_unexpected_exception();
    ctx.out().report_error("GAM", "[%s.CRE] error mutating CRE\n", creature.c_str());
    throw ReportedFailure();
  }
  record.ea = kJoinableEa;
  drop_marked_scripts(ctx, record);
  Bytes prepared =
      load_file(ctx.out(), join_under(ctx.settings.premade_npc_directory, creature + ".cre"));
  save_converted_resource(ctx, target, "CRE",
                       write_npc_creature(ctx, creature, record, prepared));
}

// The second pass over one character: converted again as a joinable
// character of the Target.
void second_pass_entry(ConvertContext& ctx, const std::string& creature,
                       const ConverterTable& converters) {
  std::optional<std::string> target =
      ctx.rules.rule_table().find_rule(to_upper_latin1(creature), "CRE");
  if (!target) throw Failure("no Target name for the creature");
  Bytes data = load_source_resource(ctx.rules, creature, "CRE");
  check_signature(BytePatcher(data, to_upper_latin1(creature) + ".CRE"), kCreatureSignature,
                  "not a valid CRE 1.0 file (wrong sig)");
  GameVariant source = ctx.source_variant(), destination = ctx.target_variant();
  if (source == GameVariant::BG1 && destination == GameVariant::BG2) {
    auto converter = converters.find(converter_key("CRE", GameVariant::BG1));
    if (converter == converters.end()) throw Failure("cannot convert CRE: not yet supported");
    converter->second(ctx, *target, creature);
  } else if (source == GameVariant::BG2 && destination == GameVariant::IWD2) {
    rebuild_for_iwd2(ctx, creature, *target, data);
  }
}

// Every entry in table order; a failing entry is reported and given up.
void each_character(ConvertContext& ctx, ResourcePatcher& game,
                    const std::function<void(ResourcePatcher&, size_t)>& visit,
                    const std::vector<std::string>& creatures) {
  for_each_entry(game, saved_game_reference_sections()[kNonPartyCharacters],
                 [&](ResourcePatcher& entry, size_t index) {
                   try {
                     visit(entry, index);
                   } catch (const ReportedFailure&) {
                     // Its line is in the "GAM" file already.
                   } catch (const std::exception& error) {
                     pass_on_unexpected_exception();
                     report_entry(ctx, creatures[index], error.what());
                   }
                 });
}

Bytes familiar_block() {
  Bytes block(kFamiliarBlockSize, '\0');
  BytePatcher familiars(block, "familiar block");
  for (size_t i = 0; i < std::size(kFamiliars); ++i) familiars.set_resref(8 * i, kFamiliars[i]);
  familiars.set_u8(kFamiliarByte72, kFamiliarValue72);
  familiars.set_u8(kFamiliarByte73, kFamiliarValue73);
  return block;
}

}  // namespace

const std::vector<ReferenceSection>& saved_game_reference_sections() {
  using P = SectionPlacement;
  static const std::vector<ReferenceSection> sections = {
      {"header", P::Header, 0, 0, 0, kHeaderExtent, {{kCurrentArea, "ARE", "current area"}}},
      {"non-party characters", P::Table, kNpcOffset, kNpcCount, 4, kNpcSize,
       {{kNpcCreature, "CRE", "creature"}, {kNpcArea, "ARE", "area"}}},
  };
  return sections;
}

const ReferenceSection& familiar_reference_section() {
  static const ReferenceSection section = {
      "familiars", SectionPlacement::Single, kFamiliarOffset, 0, 0, kFamiliarBlockSize,
      repeated_fields(0, 8, static_cast<int>(std::size(kFamiliars)), "CRE")};
  return section;
}

void convert_saved_game(ConvertContext& ctx, const std::string& target_name,
                        const std::string& source_name) {
  convert_saved_game(ctx, target_name, source_name, standard_converters());
}

void convert_saved_game(ConvertContext& ctx, const std::string&, const std::string& source_name,
                        const ConverterTable& converters) {
  Bytes data = load_source_resource(ctx.rules, source_name, "GAM");
  const size_t source_size = data.size();
  {
    ResourcePatcher game(ctx, data, to_upper_latin1(source_name) + ".GAM");
    check_variants(game, ctx.source_variant(), ctx.target_variant());
    check_sections(game, saved_game_reference_sections());
    if (ctx.writes_iwd2_formats()) check_saved_game_v22_sections(game);
    game.set_text(0, 8, kBg2Signature);
    game.resref(kCurrentArea, "ARE");

    // The first pass converts the creature fields in place: the second
    // takes the Source names the first one read.
    std::vector<std::string> creatures;
    for_each_entry(game, saved_game_reference_sections()[kNonPartyCharacters],
                   [&](ResourcePatcher& entry, size_t) {
                     creatures.push_back(entry.resref_at(kNpcCreature));
                   });
    each_character(ctx, game, [&](ResourcePatcher& entry, size_t index) {
      first_pass_entry(ctx, entry, creatures[index]);
    }, creatures);
    each_character(ctx, game, [&](ResourcePatcher&, size_t index) {
      second_pass_entry(ctx, creatures[index], converters);
    }, creatures);

    ctx.out().log_and_print("Filesize is %d", static_cast<int>(source_size));
    if (!ctx.writes_iwd2_formats()) {
      game.set_u8(kFormatByte, kFormatValue);
      game.set_u32(kFamiliarOffset, source_size);
    }
  }
  // The patcher over the buffer is gone before the buffer grows.
  if (ctx.writes_iwd2_formats())
    data = write_saved_game_v22(ctx, to_upper_latin1(source_name) + ".GAM", data, familiar_block());
  else
    data += familiar_block();
  save_converted_resource(ctx, kSavedGameName, "GAM", data);
}

}  // namespace vexmoor
