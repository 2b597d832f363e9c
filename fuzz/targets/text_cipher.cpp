// Encrypted text files: decode as both text types; text encrypted by the
// writer must decode to itself.
#include "gamefiles/text_cipher.h"
#include "harness.h"

using namespace vexmoor;

VEXMOOR_FUZZ_SEEDS {
  return {encrypt_text_file(fuzz::fixed_ids_text("ACTION")), encrypt_text_file("2DA V1.0\n0\n"),
          "\xFF\xFF", "plain text"};
}

VEXMOOR_FUZZ_TARGET(data) {
  Bytes input(data);
  decode_text_resource("IDS", input);
  decode_text_resource("2DA", input);
  fuzz::fuzz_check(decode_text_resource("BCS", input) == input, "a script was decoded");
  Bytes encrypted = encrypt_text_file(input);
  if (input.size() > 0)
    fuzz::fuzz_check(decode_text_resource("IDS", encrypted) == input,
                     "encrypted text does not decode to itself");
}
