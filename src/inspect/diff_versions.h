// Fields that tell two versions of a fixed-layout format apart in
// `vexmoor-inspect diff`.
//
// The reference layouts hold the fields a conversion follows, which both
// versions of a format share. What only one version has (the party levels
// of an IWD2 area, the projectile traps of a BG2 one) or what a version
// keeps somewhere else (a store's capacity) is listed here, per pair of
// signatures, as data: each side of such a pair gains its fields, keyed so
// that a field both versions have meets its counterpart and one that only
// one has shows as removed or added.
#pragma once

#include <string>

#include "common/bytes.h"
#include "inspect/diff_listing.h"

namespace vexmoor::inspect {

// Adds the fields the table lists for the pair of the two sides' versions
// (by their first eight bytes) to each side's fields; nothing for another
// pair. `type` is the resource type, upper case; `source_fields` and
// `target_fields` are what reference_fields read from the two sides.
void add_version_fields(const std::string& type, const Bytes& source, DiffFields& source_fields,
                        const Bytes& target, DiffFields& target_fields);

}  // namespace vexmoor::inspect
