// The field-by-field comparison behind `vexmoor-inspect diff`: each side of
// the comparison (a Source resource, its converted form) is read into a list
// of fields, the two lists are lined up by field key, and the result is
// printed in two columns with each field that differs marked.
//
// A key names the field the same way in every version of a format ("header
// tileset", "actors 2 creature", "sounds slot 9"), so a field of one layout
// meets its counterpart in the other wherever the two put it; a field that
// only one side has shows as removed or added.
#pragma once

#include <string>
#include <vector>

namespace vexmoor::inspect {

struct DiffField {
  std::string key;
  std::string value;
  // Shown only when it differs (the bytes between the named fields).
  bool quiet = false;
};

using DiffFields = std::vector<DiffField>;

// How a key's field compares.
enum class FieldChange { Same, Changed, Removed, Added };

struct DiffRow {
  std::string key;
  std::string source;  // "" when Added
  std::string target;  // "" when Removed
  FieldChange change = FieldChange::Same;
};

// The two lists lined up: Source order, each field the Target alone has
// placed after the fields it follows in the Target. Quiet fields, empty ones
// that did not change and empty ones only one side has are left out. A key a
// side repeats is paired in order of appearance.
std::vector<DiffRow> line_up(const DiffFields& source, const DiffFields& target);

// The printed comparison: a heading line "SOURCE -> TARGET", one line per
// row ("<mark> <key>  <Source value>  <Target value>", the mark ' ' for the
// same value, '*' changed, '-' removed, '+' added, keys and Source values
// padded to columns), and a closing count of the changes.
std::string render_diff(const std::string& source_title, const std::string& target_title,
                        const std::vector<DiffRow>& rows);

}  // namespace vexmoor::inspect
