/*
 * Loads a tab-separated table into memory and answers look-ups by column name. The constructor
 * takes the first non-empty line as the header and pads shorter rows to its width, so an index
 * from column() is valid in every stored row. number() finds its cell through column() and
 * converts it strictly.
 */
#include "tools/make_data/fact_table.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/error.h"

namespace vexmoor {

FactTable::FactTable(const std::string& directory, const std::string& name) : name_(name) {
  std::ifstream in(directory + "/" + name, std::ios::binary);
  if (!in) throw Failure("cannot read fact table " + directory + "/" + name);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::stringstream cells_in(line);
    std::string cell;
    while (std::getline(cells_in, cell, '\t')) cells.push_back(cell);
    // getline yields no cell after a final tab: "a\tb\t" gives two cells, and this adds the empty
    // third.
    if (line.back() == '\t') cells.emplace_back();
    if (header) {
      columns_ = cells;
      header = false;
      continue;
    }
    if (cells.size() > columns_.size())
      throw Failure("fact table " + name_ + ": a row has more cells than the header: " + line);
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
  }
}

size_t FactTable::column(const std::string& column_name) const {
  auto at = std::find(columns_.begin(), columns_.end(), column_name);
  if (at == columns_.end()) throw Failure("fact table " + name_ + " has no column " + column_name);
  return static_cast<size_t>(at - columns_.begin());
}

int FactTable::number(const std::vector<std::string>& row, const std::string& column_name) const {
  const std::string& text = row[column(column_name)];
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    // stoi stops at the first non-digit: "12x" gives 12 with used 2 of 3, so it falls through to
    // the failure.
    if (used == text.size()) return value;
  } catch (const std::logic_error&) {
    // not a number: reported below
  }
  throw Failure("fact table " + name_ + ": " + column_name + " is not a number: [" + text + "]");
}

}  // namespace vexmoor
