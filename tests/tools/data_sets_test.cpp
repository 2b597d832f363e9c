// The shipped data sets: data/ holds exactly what the generator writes from
// data/facts, and the pseudo identifier files with their rules take every
// entry the fact maps pair to its counterpart's number, and no other entry
// to any.
#include "tools/make_data/data_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <variant>

#include "common/error.h"
#include "common/latin1.h"
#include "rules/rule_file.h"
#include "scripts/ids_table.h"
#include "support/test_env.h"
#include "tools/make_data/fact_table.h"

namespace vexmoor::testing {
namespace {

const std::string kData = std::string(VEXMOOR_SOURCE_DIR) + "/data";

TEST(DataSets, CommittedFilesAreWhatTheGeneratorWrites) {
  DataFiles expected = make_data_files(kData + "/facts");
  DataFiles committed;
  // Only the generated folders are walked, so data/facts never counts as committed output. Keys
  // are cut relative to data/ to match the generator's, such as
  // bg2-iwd2/target-override/TARGOP.IDS.
  for (const char* folder : kDataSetFolders)
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData + "/" + folder))
      if (entry.is_regular_file())
        committed[std::filesystem::relative(entry.path(), kData).string()] =
            read_file(entry.path().string());
  // Two passes are needed: this one finds files that are missing or stale, the second finds
  // leftovers the generator no longer makes.
  for (const auto& [path, contents] : expected) {
    auto found = committed.find(path);
    // ASSERT rather than EXPECT, because the next line dereferences the iterator.
    ASSERT_NE(found, committed.end()) << path << " is missing: run build/make_data data/facts data";
    EXPECT_EQ(found->second, contents) << path << " differs: run build/make_data data/facts data";
  }
  for (const auto& [path, contents] : committed)
    EXPECT_TRUE(expected.count(path)) << path << " is not written by the generator";
}

// One direction's identifier files and rules, read as a run reads them.
class DataSet {
 public:
  explicit DataSet(const std::string& folder) : root_(kData + "/" + folder) {
    // All three rule files go into one map. Their keys end in a category, so an icon rule cannot
    // answer for an opcode with the same symbol.
    for (const char* rules : {"opcodes", "icons", "slots"}) {
      std::string path = root_ + "/rules/" + rules + ".rules";
      for (const Rule& rule : parse_rule_text(common_.common, path, read_file(path))) {
        // std::get throws on any other kind of rule, so these files may hold list rules only.
        const auto& list = std::get<ListRule>(rule);
        EXPECT_EQ(list.values.size(), 1u) << path;
        // Keys are stored in upper case and translate() folds its key the same way, so both must
        // change together. An empty list throws here; of several values, the first is kept after
        // the failed check above.
        rules_[to_upper_latin1(list.key)] = list.values.at(0);
      }
    }
  }

  IdsTable ids(const std::string& relative) {
    std::string path = root_ + "/" + relative;
    IdsTable table = parse_ids_file(common_.common.parse, path, read_file(path), true);
    // One symbol per entry: every symbol finds its own number.
    for (const IdsEntry& entry : table.entries())
      EXPECT_EQ(entry_of_symbol(table, relative, entry.symbol).number, entry.number)
          << relative << ": " << entry.symbol;
    return table;
  }

  // The Target number a Source number reaches: its symbol, a rule of the
  // category, the Target's number of the symbol; nullopt when none.
  std::optional<int32_t> translate(const IdsTable& source, const IdsTable& target,
                                   const std::string& category, int32_t number) const {
    // This look-up stays outside the try: a number the Source table lacks is a mistake in the
    // caller, not an entry without a counterpart.
    std::string symbol = entry_of_number(source, "source", number).symbol;
    auto rule = rules_.find(to_upper_latin1(symbol + "." + category));
    // Without a rule the Source symbol itself is sought in the Target, which is how entries with
    // equal names match.
    if (rule != rules_.end()) symbol = rule->second;
    try {
      return entry_of_symbol(target, "target", symbol).number;
    } catch (const Failure&) {
      return std::nullopt;
    }
  }

 private:
  std::string root_;
  CapturedCommon common_;
  std::map<std::string, std::string> rules_;
};

struct MapCase {
  const char* folder;
  const char* map;  // fact table
  const char* source_column;
  const char* target_column;
  const char* offhand_column;  // "" for none
  const char* file;            // SRC<file> and TARG<file>
  const char* category;
};

// Walks each fact map row by row and sends the Source number through the shipped files, so the
// expected number comes from the facts and not from the generator's own matching.
TEST(DataSets, EveryPairedEntryReachesItsCounterpartAndNoOtherEntryReachesAny) {
  // BG1 into BG2 has no slot case here, as its slots are matched by equal names and not by a map;
  // the next test covers them.
  const MapCase cases[] = {
      {"bg1-bg2", "opcode_map_bg1_bg2.tsv", "bg1_number", "bg2_number", "", "OP", "srcop"},
      {"bg2-iwd2", "opcode_map_bg2_iwd2.tsv", "bg2_number", "iwd2_number", "", "OP", "srcop"},
      {"bg1-bg2", "portrait_icon_map_bg1_bg2.tsv", "bg1_number", "bg2_number", "", "ICON", "srcicon"},
      {"bg2-iwd2", "portrait_icon_map_bg2_iwd2.tsv", "bg2_number", "iwd2_number", "", "ICON",
       "srcicon"},
      {"bg2-iwd2", "item_slot_map_bg2_iwd2.tsv", "bg2_position", "iwd2_position",
       "iwd2_offhand_position", "SLOT", "srcslot"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.map);
    DataSet set(c.folder);
    IdsTable source = set.ids(std::string("source-override/SRC") + c.file + ".IDS");
    IdsTable target = set.ids(std::string("target-override/TARG") + c.file + ".IDS");
    FactTable map(kData + "/facts", c.map);
    int paired = 0;
    for (const auto& row : map.rows()) {
      int number = map.number(row, c.source_column);
      const std::string& match = row[map.column("match")];
      // Selections are no item slots and have no entry.
      if (source.find_number(number) == nullptr && std::string(c.file) == "SLOT") continue;
      std::optional<int32_t> reached = set.translate(source, target, c.category, number);
      if (match == "same" || match == "renumbered") {
        int expected = map.number(row, c.target_column);
        // The off-hand position, where given, wins over the Target column, as in the generator.
        // The first character is tested beforehand because column() fails on a name the table
        // lacks, including "".
        if (*c.offhand_column && !row[map.column(c.offhand_column)].empty())
          expected = map.number(row, c.offhand_column);
        EXPECT_EQ(reached, std::optional<int32_t>(expected)) << "number " << number;
        ++paired;
      } else {
        // A number reached here would mean that an unpaired Source symbol collides with a Target
        // symbol.
        EXPECT_EQ(reached, std::nullopt) << "number " << number << " has no counterpart";
      }
    }
    // Keeps a map without paired rows from passing with nothing checked.
    EXPECT_GT(paired, 0);
  }
}

TEST(DataSets, BothBaldursGateSlotTablesMapOntoThemselves) {
  DataSet set("bg1-bg2");
  IdsTable source = set.ids("source-override/SRCSLOT.IDS");
  IdsTable target = set.ids("target-override/TARGSLOT.IDS");
  // Both ends count, so 38 positions are checked, and each must exist in the Source table.
  for (int32_t slot = 0; slot <= 37; ++slot)
    EXPECT_EQ(set.translate(source, target, "srcslot", slot), std::optional<int32_t>(slot)) << slot;
}

TEST(DataSets, ItemKindsCoverTheConvertersVocabulary) {
  DataSet set("bg2-iwd2");
  IdsTable kinds = set.ids("target-override/TARGCAT.IDS");
  IdsTable names = set.ids("target-override/TARGNAME.IDS");
  FactTable categories(kData + "/facts", "item_categories.tsv");
  for (const auto& row : categories.rows()) {
    int number = categories.number(row, "number");
    const std::string& kind = row[categories.column("suggested_kind")];
    // Where no kind is suggested, the generator takes the symbol from itm_v2_name, so only the
    // display name is checked for such a row.
    if (!kind.empty()) {
      EXPECT_EQ(entry_of_number(kinds, "TARGCAT", number).symbol, kind);
    }
    // Asked of every row, while the generator writes names only for rows whose iwd2 cell is "yes";
    // a row with another value would fail here.
    EXPECT_NE(names.find_number(number), nullptr) << number;
  }
  // The kinds armour and shields are told apart into by their appearance.
  for (const char* kind : {"Armor", "Shield", "Leather", "Chainmail", "Full_plate", "Robe", "Buckler",
                           "Small_Shield", "Medium_Shield", "Large_Shield"}) {
    EXPECT_NO_THROW(entry_of_symbol(kinds, "TARGCAT", kind)) << kind;
  }
}

}  // namespace
}  // namespace vexmoor::testing
