/*
 * Reads the run's error files back from disk, counts their lines and rule lines, and reports the
 * figures on the console and in the log. The counts come from the files and not from memory, so
 * the flush has to precede the reading. Sorting the figures by path fixes the order of the file
 * lines and of the folders named in the closing sentence, whose wording depends on the total of
 * rule lines.
 */
#include "driver/closing_report.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/format.h"
#include "driver/run_context.h"
#include "rules/rule_file.h"

namespace vexmoor {

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return std::move(text).str();
}

size_t line_count(const std::string& text) {
  // "a\nb" holds one break and counts as 2 lines, "a\nb\n" also as 2, and empty text as 0.
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  // A last line without its line break is a line all the same.
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

std::string counted(size_t count, const char* one, const char* many) {
  return format("%zu %s", count, count == 1 ? one : many);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::vector<ErrorFileFigures> error_file_figures(const std::vector<std::string>& paths) {
  std::vector<ErrorFileFigures> figures;
  for (const std::string& path : paths) {
    std::string text = read_whole(path);
    figures.push_back({path, line_count(text), count_rule_lines(text)});
  }
  std::sort(figures.begin(), figures.end(),
            [](const ErrorFileFigures& a, const ErrorFileFigures& b) { return a.path < b.path; });
  return figures;
}

void print_closing_report(RunContext& ctx, const std::string& rules_directory) {
  Output& out = ctx.common.out;
  out.flush_error_files();
  std::vector<ErrorFileFigures> figures = error_file_figures(out.error_files_written());
  // Returning before the blank line is printed keeps a run without error files free of stray
  // output.
  if (figures.empty()) return;

  out.log_and_print("\n");
  size_t rule_lines = 0;
  // The folders in the order of the list; error.files.in may have moved
  // the folder during the run.
  std::vector<std::string> folders;
  for (const ErrorFileFigures& file : figures) {
    out.log_and_print("%s: %s, %s to complete\n", file.path.c_str(),
                      counted(file.lines, "line", "lines").c_str(),
                      counted(file.rule_lines, "rule", "rules").c_str());
    rule_lines += file.rule_lines;
    std::string folder = folder_of(file.path);
    // The whole list is searched, not just its last entry, because path order can come back to a
    // folder: "a/b", "a/c/d", "a/e" gives "a", "a/c", then "a" again.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  std::string where;
  // Folders "a" and "b" become "a and b"; a single folder gets no joining word.
  for (const std::string& folder : folders) where += (where.empty() ? "" : " and ") + folder;
  if (rule_lines == 0)
    out.log_and_print("The error files are in %s\n", where.c_str());
  else if (rules_directory.empty())
    out.log_and_print("The error files are in %s: complete the rule lines and copy them into a "
                      "rule file for the next run\n",
                      where.c_str());
  else
    out.log_and_print("The error files are in %s: complete the rule lines and copy them into a "
                      "file of %s for the next run\n",
                      where.c_str(), rules_directory.c_str());
}

}  // namespace vexmoor
