// What a converter sees of the run.
//
// Converters turn one Source resource into one Target resource. They work
// through the rules context (both games, the rule table, the identifier
// caches, the new-string queue and `convert_resource` for every reference
// they meet), the settings the configuration gave them, the run's seeded
// random generator and the error files of the common output. They never see
// the driver: the dispatcher builds a `ConvertContext` for each call.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "common/bytes.h"
#include "common/random.h"
#include "gamefiles/game_variant.h"
#include "rules/rules_context.h"

namespace vexmoor {

// The formats of the areas, stores and saved game written for an IWD2
// Target: IWD2's own ("AREAV9.1", "STORV9.0", "GAMEV2.2") or the BG2 ones
// the Source has ("AREAV1.0", "STORV1.0", "GAMEV2.0").
enum class Iwd2Formats { Bg2, Native };

// What the configuration fixes for the converters.
struct ConvertSettings {
  std::string premade_npc_directory;  // "premade.npc.directory"
  Bytes random_spawn_creature;        // "random.spawn.creature"
  Bytes bringer_creature;             // "bringer.creature"
  std::string blank_script;           // "blank.script"
  bool keep_rare_sounds = false;      // the user's answer at start-up
  Iwd2Formats iwd2_formats = Iwd2Formats::Bg2;  // "iwd2.formats"
};

struct ConvertContext {
  RulesContext rules;
  const ConvertSettings& settings;
  RandomSource& random;

  Common& common() { return rules.common; }
  Output& out() { return rules.common.out; }
  Game& source() { return rules.source(); }
  Game& target() { return rules.target(); }
  GameVariant source_variant() const { return rules.source_variant; }
  GameVariant target_variant() const { return rules.target_variant; }
  // Whether areas, stores and the saved game are written in IWD2's formats.
  bool writes_iwd2_formats() const {
    return rules.target_variant == GameVariant::IWD2 &&
           settings.iwd2_formats == Iwd2Formats::Native;
  }
  std::string convert_resource(const std::string& name, const std::string& type) {
    return rules.convert_resource(name, type);
  }
};

// A converter: reads Source resource `source_name` (as the caller wrote it),
// writes the Target resource `target_name` into the Target override; fails
// with a Failure.
using TypeConverter = std::function<void(ConvertContext& ctx, const std::string& target_name,
                                         const std::string& source_name)>;

// Converters by type ("GAM", "WED", ...). Creatures and items have one per
// Source engine, keyed "CRE/BG1", "CRE/BG2", "ITM/BG1", "ITM/BG2".
using ConverterTable = std::map<std::string, TypeConverter>;

// The key of the converter for the type and Source engine.
std::string converter_key(const std::string& type, GameVariant source_variant);

// The converters that exist.
ConverterTable standard_converters();

}  // namespace vexmoor
