// Helpers the batch steps share.
#pragma once

#include <cstddef>
#include <string>

#include "rules/game_tables.h"

namespace vexmoor {

struct RunContext;

namespace batch {

// Writes a generated table into the override folder of the current
// directory (created when missing), through a temporary file and a rename.
void write_override_table(RunContext& ctx, const std::string& file_name, const std::string& text);

// Whether the Source has the expansion installed on the hard disk.
bool source_has_expansion(RunContext& ctx);

// Runs the converter of `key` on `name` under the Target name of (name, type).
void convert_directly(RunContext& ctx, const char* key, const char* type, const std::string& name);

// True when the row holds `count` values; otherwise logs one line naming
// the table and the row, and the step skips it.
bool row_has_values(RunContext& ctx, const char* table, const GameTableRow& row, size_t count);

// Rows that are data: not the signature row or the header row that follows
// it, and not named `skip_a` or `skip_b`.
bool is_data_row(const GameTable& table, size_t index, const char* skip_a, const char* skip_b);

// At most the first `length` characters.
std::string cut(const std::string& text, size_t length);

// 12 spaces, then the labels first..last, each left-aligned in `width`
// characters except the last.
std::string column_labels(int first, int last, int width, int indent);

}  // namespace batch
}  // namespace vexmoor
