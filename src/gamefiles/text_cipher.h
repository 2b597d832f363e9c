// The games' encrypted text files (IDS, 2DA).
//
// An encrypted file starts with the two bytes FF FF; the rest is the text
// XOR-ed with a fixed 64-byte key, byte i (counted from the first byte after
// the marker) with key[i mod 64].
#pragma once

#include <string_view>

#include "common/bytes.h"

namespace vexmoor {

// For "IDS" and "2DA" contents longer than 2 bytes that start with FF FF,
// the decoded text; anything else unchanged.
Bytes decode_text_resource(std::string_view extension, Bytes contents);
// The marker followed by the encoded text (the inverse of decoding).
Bytes encrypt_text_file(std::string_view text);

}  // namespace vexmoor
