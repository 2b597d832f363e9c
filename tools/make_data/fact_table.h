// One fact table of data/facts: tab-separated, one header line naming the
// columns, one fact per row, an empty cell for no value.
#pragma once

#include <string>
#include <vector>

namespace vexmoor {

class FactTable {
 public:
  // Reads DIRECTORY/NAME; fails when the file cannot be read.
  FactTable(const std::string& directory, const std::string& name);

  // The index of a column; fails naming the table when it has none.
  size_t column(const std::string& column_name) const;
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }
  // The cell read as a whole decimal number; fails naming the table, the
  // column and the text otherwise.
  int number(const std::vector<std::string>& row, const std::string& column_name) const;

 private:
  std::string name_;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace vexmoor
