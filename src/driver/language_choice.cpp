/*
 * Picks a language folder and loads its strings for the Target's dialog table. The folder listing
 * is reduced to candidates, the user is asked only when there is more than one, and the chosen
 * folder's path is handed to the string loader.
 */
#include "driver/language_choice.h"

#include <charconv>

#include "common/files.h"
#include "common/latin1.h"
#include "driver/config_services.h"
#include "driver/run_context.h"

namespace vexmoor {

namespace {

// "english" and "ENGLISH" are both shown as "English".
std::string display_name(const std::string& entry) {
  std::string name = to_lower_latin1(entry);
  if (!name.empty()) name[0] = to_upper_latin1(name.substr(0, 1))[0];
  return name;
}

// The whole line as a decimal number, when it is one.
bool read_number(const std::string& line, long& number) {
  // Blanks around the number are trimmed here because from_chars does not skip leading ones and
  // would stop before trailing ones.
  size_t first = line.find_first_not_of(" \t");
  size_t last = line.find_last_not_of(" \t");
  if (first == std::string::npos) return false;
  const char* begin = line.data() + first;
  const char* end = line.data() + last + 1;
  // Both conditions matter: "2x" parses as 2 but stops before the end, and a number too large for
  // a long sets an error.
  auto [ptr, ec] = std::from_chars(begin, end, number);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string ask_language(RunContext& ctx, const std::vector<std::string>& languages) {
  if (languages.empty()) return std::string();
  if (languages.size() == 1) return languages.front();
  Output& out = ctx.common.out;
  for (;;) {
    out.log_and_print(
        "\nWe set some strings in the dialog.tlk file in order for a better playing "
        "experience.\nChoose your language:\n");
    // Numbering starts at 0 so that the number typed is the index itself; with three folders, 0 to
    // 2 are accepted.
    for (size_t i = 0; i < languages.size(); ++i)
      out.log_and_print("%2d [%s]\n", static_cast<int>(i), display_name(languages[i]).c_str());
    long choice = -1;
    if (read_number(ctx.common.input.read_line("the language choice"), choice) && choice >= 0 &&
        static_cast<size_t>(choice) < languages.size())
      return languages[static_cast<size_t>(choice)];
  }
}

void choose_language(RunContext& ctx) {
  std::vector<std::string> languages;
  for (const std::string& entry : list_directory(kTranslationRoot))
    if (entry != "." && entry != "..") languages.push_back(entry);
  // The answer is the folder's own spelling, not the display form, so the path matches the name on
  // disk.
  std::string choice = ask_language(ctx, languages);
  // With no language folder this names "vexmoor/tra//vexmoor.tra", which does
  // not open: the failure stops the start-up.
  std::string file = choice.empty() ? std::string(kTranslationRoot) + "//vexmoor.tra"
                                    : join_under(join_under(kTranslationRoot, choice), "vexmoor.tra");
  set_translated_target_strings(ctx, file);
}

}  // namespace vexmoor
