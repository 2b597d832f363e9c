// A BG2 Source and an IWD2 Target for the creature tests: the identifier
// files and tables of creature_fixture.h, and fake converters for the
// references a creature holds, so converted names are predictable (items
// keep their names with "_" in front, spells keep theirs).
#pragma once

#include <string>

#include "convert/convert_context.h"
#include "support/creature_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {

class CreatureRunTest : public TwoGameRunTest {
 protected:
  void SetUp() override {
    add_bg2_creature_tables(source);
    add_iwd2_creature_tables(target);
  }

  // Loads the games as BG2 and IWD2 with converters that write nothing.
  void load_bg2_to_iwd2() {
    load();
    ctx.config.source_variant = GameVariant::BG2;
    ctx.config.target_variant = GameVariant::IWD2;
    auto nothing = [](ConvertContext&, const std::string&, const std::string&) {};
    for (const char* key : {"ITM/BG2", "SPL", "BCS", "DLG"})
      ctx.dispatcher.set_converter(key, nothing);
  }

  ConvertContext convert_context() {
    return ConvertContext{ctx.rules_context(), ctx.config.convert, ctx.random};
  }

  std::string override_file(const std::string& name) { return dir / ("bg2/override/" + name); }
};

}  // namespace vexmoor::testing
