// A BG1-to-BG2 run for the tests of the area, tileset, store, world-map and
// saved-game converters. The converters of the other resource kinds are
// replaced by fakes that write nothing and record each call as
// "TYPE SOURCE>TARGET", so every reference converts to its Target name.
#pragma once

#include <string>
#include <vector>

#include "common/files.h"
#include "convert/convert_context.h"
#include "support/area_fixture.h"
#include "support/two_game_run.h"

namespace vexmoor::testing {

class CampaignTest : public TwoGameRunTest {
 protected:
  // Fakes for the creature, item, spell, script and dialogue converters.
  void fake_other_converters() {
    for (const char* key : {"CRE/BG1", "CRE/BG2", "ITM/BG1", "ITM/BG2", "SPL", "BCS", "DLG"}) {
      std::string type = std::string(key).substr(0, 3);
      ctx.dispatcher.set_converter(key, [this, type](ConvertContext&, const std::string& target,
                                                     const std::string& source) {
        calls.push_back(type + " " + source + ">" + target);
      });
    }
  }

  ConvertContext convert_context() {
    return ConvertContext{ctx.rules_context(), ctx.config.convert, ctx.random};
  }

  std::string override_path(const std::string& file) { return dir / ("bg2/override/" + file); }
  bool written(const std::string& file) { return file_exists(override_path(file)); }
  // The bytes of a file the run wrote into the Target override.
  Bytes output(const std::string& file) { return read_file(override_path(file)); }

  std::vector<std::string> calls;
};

}  // namespace vexmoor::testing
