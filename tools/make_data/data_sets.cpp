#include "tools/make_data/data_sets.h"

#include "tools/make_data/fact_table.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "common/error.h"
#include "driver/init_command.h"

namespace vexmoor {

namespace {

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The symbols of one identifier file. Look-ups fall back to a comparison
// without regard to case, so two symbols that differ only in case count as
// the same symbol.
class SymbolFile {
 public:
  bool taken(const std::string& symbol) const { return used_.count(upper(symbol)) != 0; }
  bool has_number(int number) const { return symbols_.count(number) != 0; }
  const std::string& symbol(int number) const {
    auto at = symbols_.find(number);
    if (at == symbols_.end())
      throw Failure("no symbol for number " + std::to_string(number));
    return at->second;
  }
  void add(int number, const std::string& symbol) {
    if (taken(symbol) || has_number(number))
      throw Failure("symbol " + symbol + " or number " + std::to_string(number) +
                               " given twice");
    symbols_[number] = symbol;
    used_.insert(upper(symbol));
  }
  std::string text() const {
    std::string out = "IDS V1.0\n";
    for (const auto& [number, symbol] : symbols_) out += std::to_string(number) + " " + symbol + "\n";
    return out;
  }

 private:
  std::map<int, std::string> symbols_;
  std::set<std::string> used_;
};

using Taken = std::function<bool(const std::string&)>;

// `base`, or the first of base_SUFFIX (for each suffix in order) that is free.
std::string unique_symbol(const std::string& base, const std::vector<std::string>& suffixes,
                          const Taken& taken) {
  if (!taken(base)) return base;
  std::string candidate = base;
  for (const std::string& suffix : suffixes) {
    candidate += "_" + suffix;
    if (!taken(candidate)) return candidate;
  }
  throw Failure("no free symbol for " + base);
}

// (number, name) of every entry a game has in a table with one flag column
// and one name column per game.
std::vector<std::pair<int, std::string>> game_entries(const FactTable& table,
                                                      const std::string& number_column,
                                                      const std::string& flag_column,
                                                      const std::string& yes,
                                                      const std::string& name_column) {
  std::vector<std::pair<int, std::string>> entries;
  for (const auto& row : table.rows())
    if (row[table.column(flag_column)] == yes)
      entries.emplace_back(table.number(row, number_column), row[table.column(name_column)]);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Source number -> Target number, for the rows a map calls the same effect
// (at the same or at another number).
using NumberMap = std::map<int, int>;

NumberMap matched_numbers(const FactTable& map, const std::string& source_column,
                          const std::string& target_column, const std::string& offhand_column = "") {
  NumberMap numbers;
  for (const auto& row : map.rows()) {
    const std::string& match = row[map.column("match")];
    if (match != "same" && match != "renumbered") continue;
    int to = map.number(row, target_column);
    // A shield goes to the off-hand of the first weapon set: the Target's own
    // shield position is a legacy slot that holds nothing the engine uses.
    if (!offhand_column.empty() && !row[map.column(offhand_column)].empty())
      to = map.number(row, offhand_column);
    numbers[map.number(row, source_column)] = to;
  }
  return numbers;
}

struct SourceFile {
  SymbolFile symbols;
  std::string rules;  // one rule line per entry whose symbol differs from its counterpart's
};

// The opcodes of a Target game: the effect names the converters key on
// (data/facts/effect_symbols.tsv) where one is given, else the documented
// title; a title met twice gets its number appended.
SymbolFile target_opcodes(const FactTable& opcodes, const FactTable& names, const std::string& game) {
  SymbolFile file;
  auto entries = game_entries(opcodes, "number", game, "1", game + "_name");
  std::set<int> numbers;
  for (const auto& entry : entries) numbers.insert(entry.first);
  for (const auto& row : names.rows()) {
    std::string games = "," + row[names.column("games")] + ",";
    int number = names.number(row, "number");
    if (games.find("," + game + ",") == std::string::npos) continue;
    if (!numbers.count(number))
      throw Failure("effect_symbols.tsv names " + game + " opcode " +
                               std::to_string(number) + ", which the game does not have");
    file.add(number, row[names.column("symbol")]);
  }
  for (const auto& [number, title] : entries) {
    if (file.has_number(number)) continue;
    file.add(number, unique_symbol(title, {std::to_string(number)},
                                   [&](const std::string& s) { return file.taken(s); }));
  }
  return file;
}

// The opcodes of a Source game. An effect the Target has gets the Target's
// symbol, so no rule is needed; when two Source opcodes share one Target
// effect, the second keeps a symbol of its own and a rule names the
// Target's. An effect the Target lacks keeps its own symbol, made distinct
// from every Target symbol so that it can never be taken for one.
SourceFile source_opcodes(const std::vector<std::pair<int, std::string>>& own_symbols,
                          const std::string& game_label, const NumberMap& matches,
                          const SymbolFile& target) {
  SourceFile file;
  Taken taken = [&](const std::string& s) { return file.symbols.taken(s) || target.taken(s); };
  for (const auto& [number, own] : own_symbols) {
    auto match = matches.find(number);
    if (match != matches.end() && !file.symbols.taken(target.symbol(match->second))) {
      file.symbols.add(number, target.symbol(match->second));
      continue;
    }
    std::string symbol = unique_symbol(own, {game_label, std::to_string(number)}, taken);
    file.symbols.add(number, symbol);
    if (match != matches.end())
      file.rules += "~" + symbol + ".srcop~ [ ~" + target.symbol(match->second) + "~ ]\n";
  }
  return file;
}

SymbolFile own_names_file(const std::vector<std::pair<int, std::string>>& entries) {
  SymbolFile file;
  for (const auto& [number, name] : entries)
    file.add(number, unique_symbol(name, {std::to_string(number)},
                                   [&](const std::string& s) { return file.taken(s); }));
  return file;
}

// Icons and slots keep each game's own names. Where the map pairs two
// entries whose names differ, a rule of `category` names the Target symbol;
// an entry without a counterpart whose name the Target uses elsewhere is
// renamed, so that the look-up cannot find the wrong one.
SourceFile source_names(const std::vector<std::pair<int, std::string>>& entries,
                        const std::string& game_label, const NumberMap& matches,
                        const SymbolFile& target, const std::string& category) {
  SourceFile file;
  for (const auto& [number, name] : entries) {
    auto match = matches.find(number);
    Taken taken = [&](const std::string& s) {
      return file.symbols.taken(s) || (match == matches.end() && target.taken(s));
    };
    std::string symbol = unique_symbol(name, {std::to_string(number), game_label}, taken);
    file.symbols.add(number, symbol);
    if (match == matches.end()) continue;
    const std::string& counterpart = target.symbol(match->second);
    if (upper(symbol) != upper(counterpart))
      file.rules += "~" + symbol + "." + category + "~ [ ~" + counterpart + "~ ]\n";
  }
  return file;
}

std::string display_name(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

struct Direction {
  std::string folder;    // under data/
  std::string source;    // fact-table game names
  std::string target;
  std::string source_variant;  // configuration values
  std::string target_variant;
};

std::string configuration(const Direction& d, const std::string& title) {
  std::string text =
      "// Vexmoor configuration: " + title + ".\n"
      "// Written by `vexmoor --init`; the entries act one after the other, in\n"
      "// this order (see the README). Keep backup.files.in before every entry\n"
      "// that writes into the Target.\n"
      "~source.variant~ [ ~" + d.source_variant + "~ ]\n"
      "~target.variant~ [ ~" + d.target_variant + "~ ]\n";
  if (d.target == "iwd2")
    text +=
        "// Areas, stores and the saved game in IWD2's own forms (AREAV9.1,\n"
        "// STORV9.0, GAMEV2.2), the only ones the game reads; `bg2` keeps BG2's.\n"
        "~iwd2.formats~ [ ~native~ ]\n";
  text +=
      std::string("~error.files.in~ [ ~vexmoor/errors~ ]\n") +
      "~source~ [ ~" + kSourceFolderMark + "~ ]\n"
      "// The Source's pseudo identifier files, in its override for the run only.\n"
      "~copy.to.source.override~ [ ~vexmoor/source-override~ ]\n"
      "~target~ [ ~" + kTargetFolderMark + "~ ]\n"
      "~backup.files.in~ [ ~vexmoor/backup~ ]\n"
      "// The Target's pseudo identifier files.\n"
      "~copy.to.target.override~ [ ~vexmoor/target-override~ ]\n";
  if (d.target == "iwd2") text += "~premade.npc.directory~ [ ~vexmoor/premade~ ]\n";
  text += "~parse.rules.in~ [ ~vexmoor/rules~ ]\n";
  return text;
}

std::string rule_file(const std::string& comment, const std::string& rules) {
  return comment + (rules.empty() ? "// (none)\n" : rules);
}

}  // namespace

DataFiles make_data_files(const std::string& facts) {
  const FactTable opcodes(facts, "opcodes.tsv");
  const FactTable effect_names(facts, "effect_symbols.tsv");
  const FactTable icons(facts, "portrait_icons.tsv");
  const FactTable slots(facts, "item_slots.tsv");
  const FactTable categories(facts, "item_categories.tsv");
  const FactTable opcode_maps[] = {FactTable(facts, "opcode_map_bg1_bg2.tsv"),
                                   FactTable(facts, "opcode_map_bg2_iwd2.tsv")};
  const FactTable icon_maps[] = {FactTable(facts, "portrait_icon_map_bg1_bg2.tsv"),
                                 FactTable(facts, "portrait_icon_map_bg2_iwd2.tsv")};
  const FactTable slot_map_iwd2(facts, "item_slot_map_bg2_iwd2.tsv");
  const Direction directions[] = {{"bg1-bg2", "bg1", "bg2", "BG1", "BG2"},
                                  {"bg2-iwd2", "bg2", "iwd2", "BG2", "IWD2"}};
  const char* titles[] = {"Baldur's Gate into Baldur's Gate II",
                          "Baldur's Gate II into Icewind Dale II"};

  // BG2 is a Target in one direction and a Source in the other: its own
  // symbols are the same in both.
  const SymbolFile bg2_opcodes = target_opcodes(opcodes, effect_names, "bg2");
  DataFiles files;
  for (size_t i = 0; i < std::size(directions); ++i) {
    const Direction& d = directions[i];
    const std::string root = d.folder + "/";
    const std::string label = upper(d.source);
    files[root + "configuration"] = configuration(d, titles[i]);

    SymbolFile target_ops = target_opcodes(opcodes, effect_names, d.target);
    std::vector<std::pair<int, std::string>> own_ops;
    for (const auto& [number, title] : game_entries(opcodes, "number", d.source, "1", d.source + "_name"))
      own_ops.emplace_back(number, d.source == "bg2" ? bg2_opcodes.symbol(number) : title);
    SourceFile source_ops = source_opcodes(own_ops, label, matched_numbers(opcode_maps[i], d.source + "_number", d.target + "_number"),
                                           target_ops);
    files[root + "source-override/SRCOP.IDS"] = source_ops.symbols.text();
    files[root + "target-override/TARGOP.IDS"] = target_ops.text();

    SymbolFile target_icons =
        own_names_file(game_entries(icons, "number", d.target, "1", d.target + "_name"));
    SourceFile source_icons =
        source_names(game_entries(icons, "number", d.source, "1", d.source + "_name"), label,
                     matched_numbers(icon_maps[i], d.source + "_number", d.target + "_number"), target_icons, "srcicon");
    files[root + "source-override/SRCICON.IDS"] = source_icons.symbols.text();
    files[root + "target-override/TARGICON.IDS"] = target_icons.text();

    auto slot_entries = [&](const std::string& game) {
      std::vector<std::pair<int, std::string>> entries;
      for (const auto& row : slots.rows())
        if (row[slots.column(game)] == "1" && row[slots.column("kind")] == "slot")
          entries.emplace_back(slots.number(row, "position"), row[slots.column("name")]);
      std::sort(entries.begin(), entries.end());
      return entries;
    };
    SymbolFile target_slots = own_names_file(slot_entries(d.target));
    NumberMap slot_matches;
    if (d.target == "iwd2") {
      slot_matches = matched_numbers(slot_map_iwd2, "bg2_position", "iwd2_position",
                                     "iwd2_offhand_position");
    } else {
      // Both BG games lay their slot tables out alike: equal names match.
      for (const auto& [number, name] : slot_entries(d.source))
        for (const auto& [target_number, target_name] : slot_entries(d.target))
          if (name == target_name) slot_matches[number] = target_number;
    }
    SourceFile source_slots =
        source_names(slot_entries(d.source), label, slot_matches, target_slots, "srcslot");
    files[root + "source-override/SRCSLOT.IDS"] = source_slots.symbols.text();
    files[root + "target-override/TARGSLOT.IDS"] = target_slots.text();

    files[root + "rules/opcodes.rules"] = rule_file(
        "// Source effects that share one Target effect with another Source effect.\n",
        source_ops.rules);
    files[root + "rules/icons.rules"] =
        rule_file("// Portrait icons the two games name differently.\n", source_icons.rules);
    files[root + "rules/slots.rules"] =
        rule_file("// Item slots the two games name differently.\n", source_slots.rules);

    if (d.target == "iwd2") {
      // The item kind of each category is its symbol; the display name is
      // the kind (or the category) in words.
      SymbolFile kinds, names;
      for (const auto& row : categories.rows()) {
        if (row[categories.column("iwd2")] != "yes") continue;
        int number = categories.number(row, "number");
        std::string kind = row[categories.column("suggested_kind")];
        if (kind.empty()) kind = row[categories.column("itm_v2_name")];
        std::string digits = std::to_string(number);
        kinds.add(number, unique_symbol(kind, {digits}, [&](const std::string& s) { return kinds.taken(s); }));
        std::string shown = display_name(kind);
        if (names.taken(shown)) shown += " " + digits;
        names.add(number, shown);
      }
      files[root + "target-override/TARGCAT.IDS"] = kinds.text();
      files[root + "target-override/TARGNAME.IDS"] = names.text();
    }

    files[root + "tra/english/vexmoor.tra"] =
        "// Strings set in the Target's dialog.tlk at start-up (@N = ~text~); none yet.\n";
    // Folders a run lists: prepared creatures (installed into the Source
    // override when the kits are declined), for IWD2 the prepared joinable
    // characters.
    files[root + "cres/.keep"] = "";
    if (d.target == "iwd2") files[root + "premade/.keep"] = "";
    // The tileset fix-ups of a BG1 Source walk this folder.
    if (d.source == "bg1") files[root + "weds/.keep"] = "";
  }
  return files;
}

}  // namespace vexmoor
