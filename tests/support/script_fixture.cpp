/*
 * Prepares both games and reads back what a conversion reported, queued or wrote; description must
 * come before load() writes the games out, so a test adds its own files between the two.
 */
#include "support/script_fixture.h"

#include "common/files.h"
#include "support/test_env.h"

namespace vexmoor::testing {

void ScriptRunTest::describe_games(TargetKind kind) {
  described_ = true;
  describe_script_games(source, target, kind == kIwd2);
}

void ScriptRunTest::load_games(TargetKind kind) {
  if (!described_) describe_games(kind);
  if (kind == kIwd2) {
    ctx.config.source_variant = GameVariant::BG2;
    ctx.config.target_variant = GameVariant::IWD2;
  }
  load();
  for (const char* type : {"ITM/BG1", "ITM/BG2", "CRE/BG1", "CRE/BG2", "ARE", "STO", "SPL"})
    ctx.dispatcher.set_converter(type, accept_all_but_bad);
}

std::string ScriptRunTest::new_reports(const std::string& category) {
  std::string all = error_file(category);
  size_t& seen = seen_reports_[category];
  // The clamp keeps substr in range if the file shrank: with 40 bytes seen and 65 present, the
  // last 25 are returned.
  std::string added = all.substr(std::min(seen, all.size()));
  seen = all.size();
  return added;
}

std::string ScriptRunTest::new_string_text(int32_t strref) {
  for (const auto& [spec, number] : ctx.new_strings.queued_new_strings())
    if (number == strref) return spec.text;
  return "";
}

std::string ScriptRunTest::target_override(const std::string& file_name) {
  // load() writes either kind of Target to bg2.
  std::string path = dir / ("bg2/override/" + file_name);
  return file_exists(path) ? read_file(path) : "";
}

}  // namespace vexmoor::testing
