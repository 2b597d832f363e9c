// The engines the program knows.
#pragma once

#include <string>
#include <string_view>

namespace vexmoor {

enum class GameVariant { BG1, BG2, IWD2 };

// "BG1", "BG2" or "IWD2" after upper-casing; anything else fails with
// "unsupported infinity engine variant".
GameVariant variant_of_text(std::string_view text);
const char* text_of_variant(GameVariant variant);

}  // namespace vexmoor
