// The closing report: what the error files of the run hold, after the
// summary, so that the next step of a user's work (completing the rule lines
// and running again) is in front of them.
#pragma once

#include <string>
#include <vector>

namespace vexmoor {

struct RunContext;

// What one error file holds.
struct ErrorFileFigures {
  std::string path;
  size_t lines = 0;
  size_t rule_lines = 0;  // lines in the rule language, to complete
};

// The figures of the error files the run wrote, by path. A file that cannot
// be read back counts nothing.
std::vector<ErrorFileFigures> error_file_figures(const std::vector<std::string>& paths);

// On the console and in the log, for every error file the run wrote, by
// path: "PATH: N lines, R rules to complete", then one line saying which
// folder holds them (and, when they hold rule lines, where those go). Nothing
// when the run wrote no error file. `rules_directory` is the folder the rule
// files are read from, "" when none was named.
void print_closing_report(RunContext& ctx, const std::string& rules_directory);

}  // namespace vexmoor
