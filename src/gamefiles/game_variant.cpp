/*
 * Maps engine variants to and from text; both functions must spell each name alike for a round
 * trip.
 */
#include "gamefiles/game_variant.h"

#include "common/error.h"
#include "common/latin1.h"

namespace vexmoor {

GameVariant variant_of_text(std::string_view text) {
  std::string upper = to_upper_ascii(text);
  if (upper == "BG1") return GameVariant::BG1;
  if (upper == "BG2") return GameVariant::BG2;
  if (upper == "IWD2") return GameVariant::IWD2;
  throw Failure("unsupported infinity engine variant");
}

const char* text_of_variant(GameVariant variant) {
  switch (variant) {
    case GameVariant::BG1: return "BG1";
    case GameVariant::BG2: return "BG2";
    case GameVariant::IWD2: return "IWD2";
  }
  // Reached only by a value outside the enumerators; variant_of_text rejects this text.
  return "?";
}

}  // namespace vexmoor
