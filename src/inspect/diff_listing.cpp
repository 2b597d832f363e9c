#include "inspect/diff_listing.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/format.h"

namespace vexmoor::inspect {

namespace {

// Columns wider than this are not padded further: a long text pushes its
// line out rather than every line of the listing.
constexpr size_t kMaxKeyColumn = 36;
constexpr size_t kMaxValueColumn = 40;

// The position of each field in `fields` among those sharing its key:
// "sounds slot 9" twice gives occurrences 0 and 1.
std::vector<std::string> occurrence_keys(const DiffFields& fields) {
  std::unordered_map<std::string, int> seen;
  std::vector<std::string> keys;
  keys.reserve(fields.size());
  for (const DiffField& field : fields)
    keys.push_back(field.key + '\0' + std::to_string(seen[field.key]++));
  return keys;
}

char mark_of(FieldChange change) {
  switch (change) {
    case FieldChange::Same: return ' ';
    case FieldChange::Changed: return '*';
    case FieldChange::Removed: return '-';
    case FieldChange::Added: return '+';
  }
  return ' ';
}

// Control bytes (a name field of a damaged file) shown as \xNN.
std::string printable(const std::string& text) {
  std::string shown;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      shown += format("\\x%02X", byte);
    else
      shown += c;
  }
  return shown;
}

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::vector<DiffRow> line_up(const DiffFields& source, const DiffFields& target) {
  std::vector<std::string> source_keys = occurrence_keys(source);
  std::vector<std::string> target_keys = occurrence_keys(target);
  std::unordered_map<std::string, size_t> target_at;
  for (size_t j = 0; j < target.size(); ++j) target_at.emplace(target_keys[j], j);
  std::unordered_set<std::string> in_source(source_keys.begin(), source_keys.end());

  std::vector<DiffRow> rows;
  std::vector<bool> placed(target.size(), false);
  // An empty field that one side alone has (a slot the other version lacks)
  // says no more than an unchanged empty one.
  auto place_added = [&](size_t j) {
    placed[j] = true;
    if (!target[j].quiet && !target[j].value.empty())
      rows.push_back({target[j].key, "", target[j].value, FieldChange::Added});
  };
  size_t next_target = 0;  // the Target's fields before this one are placed
  for (size_t i = 0; i < source.size(); ++i) {
    auto found = target_at.find(source_keys[i]);
    if (found == target_at.end()) {
      if (!source[i].quiet && !source[i].value.empty())
        rows.push_back({source[i].key, source[i].value, "", FieldChange::Removed});
      continue;
    }
    const size_t j = found->second;
    // What the Target alone has before this field comes first.
    for (; next_target < j; ++next_target)
      if (!placed[next_target] && !in_source.count(target_keys[next_target]))
        place_added(next_target);
    next_target = std::max(next_target, j + 1);
    placed[j] = true;
    const bool same = source[i].value == target[j].value;
    // Unchanged empty slots (most of a ten-slot table) say nothing.
    if (same && (source[i].quiet || target[j].quiet || source[i].value.empty())) continue;
    rows.push_back({source[i].key, source[i].value, target[j].value,
                    same ? FieldChange::Same : FieldChange::Changed});
  }
  for (size_t j = 0; j < target.size(); ++j)
    if (!placed[j]) place_added(j);
  return rows;
}

std::string render_diff(const std::string& source_title, const std::string& target_title,
                        const std::vector<DiffRow>& rows) {
  size_t key_width = 0, value_width = 0;
  int changed = 0, removed = 0, added = 0;
  for (const DiffRow& row : rows) {
    key_width = std::max(key_width, std::min(row.key.size(), kMaxKeyColumn));
    value_width = std::max(value_width, std::min(row.source.size(), kMaxValueColumn));
    changed += row.change == FieldChange::Changed;
    removed += row.change == FieldChange::Removed;
    added += row.change == FieldChange::Added;
  }
  std::string text = source_title + " -> " + target_title + "\n";
  const size_t target_column = 2 + key_width + 2 + value_width + 2;
  for (const DiffRow& row : rows) {
    const std::string source = printable(row.source), target = printable(row.target);
    std::string line = std::string(1, mark_of(row.change)) + " " + padded(row.key, key_width) +
                       "  " + source;
    // A Source value too long for its column puts the Target value on the
    // next line, in the Target's column.
    if (line.size() + 2 > target_column && !target.empty())
      line += "\n" + std::string(target_column, ' ');
    else
      line = padded(line, target_column);
    line += target;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  text += format("%zu fields: %d changed, %d removed, %d added\n", rows.size(), changed, removed,
                 added);
  return text;
}

}  // namespace vexmoor::inspect
