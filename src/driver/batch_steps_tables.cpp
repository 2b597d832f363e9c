// The table steps: joinable characters, random treasure and the
// experience bonus.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "common/backups.h"
#include "common/error.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "driver/batch_steps.h"
#include "driver/batch_steps_support.h"
#include "driver/run_context.h"
#include "driver/settings_files.h"
#include "gamefiles/folder_lookup.h"
#include "gamefiles/game.h"
#include "rules/naming.h"

namespace vexmoor {

namespace {

using batch::convert_directly;
using batch::cut;
using batch::is_data_row;
using batch::row_has_values;

// RNDMAGIC and RNDEQUIP label these columns 2 to 20, so the label range there changes with this
// count. A shorter row is skipped whole, and values beyond the count are ignored.
constexpr size_t kTreasureColumns = 19;
constexpr size_t kExperienceColumns = 40;
constexpr const char* kExperienceBackup = "vexmoor/backup/xpbonus.2da";

std::string target_of(RunContext& ctx, const std::string& name, const char* type) {
  RulesContext rules = ctx.rules_context();
  return target_name(rules, name, type);
}

bool starts_with_rnd(const std::string& value) {
  // Case is ignored, so "rndtre01" counts as well as "RNDTRE01".
  return value.size() >= 3 && equals_ignoring_case(value.substr(0, 3), "RND");
}

bool is_three_digits(const std::string& value) {
  // The length is exact: "050" passes, "50" and "1000" do not.
  return value.size() == 3 && value.find_first_not_of("0123456789") == std::string::npos;
}

// Entries written as they stand: a chance ("POTN08*5"), another random
// table ("RND...") or no entry ("*").
bool is_kept_treasure_entry(const std::string& value) {
  return value.find('*') != std::string::npos || starts_with_rnd(value);
}

// `message` is a format string with one %s, filled with the Source item name. The failure ends
// here, so the caller's loop goes on with its next entry.
void convert_item_or_skip(RunContext& ctx, const std::string& item, const char* message) {
  try {
    convert_directly(ctx, "ITM/BG1", "ITM", item);
  } catch (const std::exception&) {
    ctx.common.out.log_and_print(message, item.c_str());
  }
}

// A dialogue a joinable-character table names; one that cannot be
// converted (most often one the Source lacks) costs its line, not the table.
void convert_dialogue_or_skip(RunContext& ctx, const std::string& dialogue) {
  try {
    convert_directly(ctx, "DLG", "DLG", dialogue);
  } catch (const std::exception&) {
    ctx.common.out.log_and_print("Could not convert %s.dlg.  Skipping\n", dialogue.c_str());
  }
}

Game& source_game(RunContext& ctx) { return ctx.games.source; }

// Builds a table row by row with `fill` and writes it, also the rows done
// so far when a conversion on the way fails.
template <class Fill>
void write_table_while(RunContext& ctx, const char* file_name, std::string text, Fill&& fill) {
  // `text` starts as the header and is the string `fill` appends to, so the handler sees whatever
  // was built before the exception. The fills append a row before converting what it names, so the
  // row that failed is in the written table too. The rethrow still makes the step fail.
  try {
    fill(text);
  } catch (const std::exception&) {
    batch::write_override_table(ctx, file_name, text);
    throw;
  }
  batch::write_override_table(ctx, file_name, text);
}

}  // namespace

void convert_post_dialogue_table(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Converting PDIALOG.2DA\n");
  GameTable table = read_game_table(ctx.common, source_game(ctx), "PDIALOG");
  std::string header = " 2DA V1.0\n 0\n\t\tPOST_DIALOG_FILE\tJOIN_DIALOG_FILE\n";
  write_table_while(ctx, "pdialog.2da", header, [&](std::string& text) {
    for (size_t i = 0; i < table.rows().size(); ++i) {
      const GameTableRow& row = table.rows()[i];
      // The heading test comes first, so heading rows never cause the log line about missing
      // values.
      if (!is_data_row(table, i, nullptr, nullptr) || !row_has_values(ctx, "PDIALOG", row, 2))
        continue;
      const std::string& post = row.values[0];
      const std::string& join = row.values[1];
      out.log_and_print("%s name, %s dialogue, %s dialogue.\n", row.name.c_str(), post.c_str(),
                        join.c_str());
      if (row.name.empty()) continue;
      out.log_and_print("Adding %s and %s.\n", post.c_str(), join.c_str());
      // The row name is cut to 8 characters and padded to 12, which leaves at least 4 blanks after
      // it. The Target names are right-aligned in 20 characters, so an 8-character name gets 12
      // blanks before it.
      text += format("%-12s%20s%20s\n", cut(row.name, 8).c_str(),
                     target_of(ctx, post, "DLG").c_str(), target_of(ctx, join, "DLG").c_str());
      convert_dialogue_or_skip(ctx, post);
      convert_dialogue_or_skip(ctx, join);
    }
  });
}

void convert_interaction_dialogue_table(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Converting INTERDIA.2DA\n");
  GameTable table = read_game_table(ctx.common, source_game(ctx), "INTERDIA");
  write_table_while(ctx, "interdia.2da", " 2DA V1.0\n 0\n\t\tFILE\n", [&](std::string& text) {
    for (size_t i = 0; i < table.rows().size(); ++i) {
      const GameTableRow& row = table.rows()[i];
      // The empty name is tested before the value count, so an unnamed row is dropped without a
      // log line, whatever it holds.
      if (!is_data_row(table, i, nullptr, nullptr) || row.name.empty() ||
          !row_has_values(ctx, "INTERDIA", row, 1))
        continue;
      const std::string& file = row.values[0];
      out.log_and_print("Adding %s.\n", file.c_str());
      text += format("%-12s%20s\n", cut(row.name, 8).c_str(), target_of(ctx, file, "DLG").c_str());
      convert_dialogue_or_skip(ctx, file);
    }
  });
}

void convert_npc_level_table(RunContext& ctx) {
  ctx.common.out.log_and_print("Converting NPCLEVEL.2DA\n");
  bool expansion = batch::source_has_expansion(ctx);
  // With the expansion a row gives 19 values, labelled 2 to 20; without it 6 values, labelled 2 to
  // 7. The same count limits what is written and what is converted, and a row with fewer values is
  // skipped.
  size_t columns = expansion ? 19 : 6;
  GameTable table = read_game_table(ctx.common, source_game(ctx), "NPCLEVEL");
  std::string header =
      "2DA V1.0\n****\n" + batch::column_labels(2, static_cast<int>(columns) + 1, 12, 12);
  write_table_while(ctx, "npclevel.2da", header, [&](std::string& text) {
    for (size_t i = 0; i < table.rows().size(); ++i) {
      const GameTableRow& row = table.rows()[i];
      if (!is_data_row(table, i, "****", "2DA") || !row_has_values(ctx, "NPCLEVEL", row, columns))
        continue;
      text += format("%-12s", cut(row.name, 8).c_str());
      for (size_t c = 0; c < columns; ++c) {
        const std::string& value = row.values[c];
        bool kept = c < 3 && value == "****";
        text += format("%-12s", kept ? value.c_str() : target_of(ctx, value, "CRE").c_str());
      }
      text += "\n";
      // Only the joinable characters (those with a death variable) are
      // converted here; the others follow from the references to them.
      for (size_t c = 0; c < columns; ++c) {
        const std::string& creature = row.values[c];
        // The rule lookup uses the upper-cased name, the conversion the name as the table spells
        // it. Unlike a dialogue or an item, a creature that fails to convert is not skipped: the
        // exception leaves the fill, the table is written up to and including this row, and the
        // step fails.
        if (creature != "****" &&
            ctx.rules.rule_table.find_rule(to_upper_latin1(creature), "variable_of_cre"))
          convert_directly(ctx, "CRE/BG1", "CRE", creature);
      }
    }
  });
}

namespace {

// Writes no table, only converts the items the rows name. With `keep_random_entries` false every
// value is tried as an item name, and one that does not convert costs a log line.
void convert_treasure_items(RunContext& ctx, const char* name, bool keep_random_entries,
                            const char* message) {
  Output& out = ctx.common.out;
  out.log_and_print("Converting %s.2DA\n", name);
  GameTable table = read_game_table(ctx.common, source_game(ctx), name);
  for (size_t i = 0; i < table.rows().size(); ++i) {
    const GameTableRow& row = table.rows()[i];
    if (!is_data_row(table, i, "*", "2DA") || !row_has_values(ctx, name, row, kTreasureColumns))
      continue;
    for (size_t c = 0; c < kTreasureColumns; ++c) {
      const std::string& value = row.values[c];
      // Gold amounts and nested random tables are no items.
      if (keep_random_entries && (is_three_digits(value) || starts_with_rnd(value) || value == "*"))
        continue;
      convert_item_or_skip(ctx, value, message);
    }
  }
}

}  // namespace

// RNDMAGIC and RNDEQUIP: written with Target item names, the items converted.
void convert_random_item_table(RunContext& ctx, const char* name, const char* file_name) {
  Output& out = ctx.common.out;
  out.log_and_print("Converting %s.2DA\n", name);
  GameTable table = read_game_table(ctx.common, source_game(ctx), name);
  // The indent of 12 equals the width of the row name below, and each label is as wide as a value,
  // so label 2 stands over the first value.
  std::string header = "2DA V1.0\n*\n" + batch::column_labels(2, 20, 12, 12);
  write_table_while(ctx, file_name, header, [&](std::string& text) {
    for (size_t i = 0; i < table.rows().size(); ++i) {
      const GameTableRow& row = table.rows()[i];
      if (!is_data_row(table, i, "*", "2DA") || !row_has_values(ctx, name, row, kTreasureColumns))
        continue;
      // The whole row is appended before its items are converted, and a failing item is only
      // logged, so the written row does not depend on how the conversions end.
      text += format("%-12s", cut(row.name, 8).c_str());
      for (size_t c = 0; c < kTreasureColumns; ++c) {
        const std::string& value = row.values[c];
        bool kept = is_kept_treasure_entry(value);
        // The width of 12 is a minimum: a longer value is not cut but pushes the rest of its row
        // to the right.
        text += format("%-12s", kept ? value.c_str() : target_of(ctx, value, "ITM").c_str());
      }
      text += "\n";
      for (size_t c = 0; c < kTreasureColumns; ++c) {
        const std::string& value = row.values[c];
        // A chance entry names its item in its first six characters; an
        // entry that is only "*" names none.
        if (!is_kept_treasure_entry(value))
          convert_item_or_skip(ctx, value, "Could not convert %s.ITM.  Skipping\n");
        else if (!starts_with_rnd(value) && value != "*")
          convert_item_or_skip(ctx, value.substr(0, 6), "Could not convert %s.ITM.  Skipping\n");
      }
    }
  });
}

namespace {

// An optionally signed decimal integer, or a failure naming the table.
int64_t table_integer(const std::string& value, const char* table) {
  // Counts the sign, so that an empty value and a lone "-" or "+" are both refused below as having
  // no digits. The limit of 18 characters includes the sign and keeps the number within 64 bits,
  // so the conversion at the end cannot overflow.
  size_t digits = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
  if (value.size() == digits || value.size() > 18 ||
      value.find_first_not_of("0123456789", digits) != std::string::npos)
    throw Failure(format("%s: [%s] is not a number", table, value.c_str()));
  return std::stoll(value);
}

}  // namespace

void convert_random_treasure(RunContext& ctx) {
  convert_treasure_items(ctx, "RNDTREAS", true, "Could not convert %s.ITM.  Skipping.\n");
}

void convert_random_scrolls(RunContext& ctx) {
  convert_treasure_items(ctx, "RNDSCROL", false, "Could not convert %s.itm.  Skipping\n");
}

// An exception that leaves one part, such as a missing table or an NPCLEVEL creature that does not
// convert, ends the step, and the parts after it do not run.
void convert_character_and_treasure_tables(RunContext& ctx) {
  convert_post_dialogue_table(ctx);
  convert_interaction_dialogue_table(ctx);
  convert_npc_level_table(ctx);
  convert_random_treasure(ctx);
  convert_random_scrolls(ctx);
  convert_random_item_table(ctx, "RNDMAGIC", "rndmagic.2da");
  convert_random_item_table(ctx, "RNDEQUIP", "rndequip.2da");
}

std::string balanced_experience_table(RunContext& ctx, const GameTable& table) {
  // The indent of 14 matches the padded row name below and the width of 5 each value, so the
  // labels line up with their columns.
  std::string text = "2DA V1.0\n0\n" + batch::column_labels(1, 40, 5, 14);
  for (size_t i = 0; i < table.rows().size(); ++i) {
    const GameTableRow& row = table.rows()[i];
    if (!is_data_row(table, i, "0", "2DA") ||
        !row_has_values(ctx, "XPBONUS", row, kExperienceColumns))
      continue;
    for (size_t c = 0; c < kExperienceColumns; ++c) {
      int64_t value = table_integer(row.values[c], "XPBONUS");
      // Integer division drops the remainder towards zero: 1550 gives 15, 950 gives 95 and 7 gives
      // 0.
      int written = static_cast<int>(value >= 1000 ? value / 100 : value / 10);
      // The first column also writes the row name, here not cut to 8 characters as in the other
      // tables, and the last one ends the line.
      if (c == 0)
        text += format("%-14s%-5d", row.name.c_str(), written);
      else
        text += format(c + 1 == kExperienceColumns ? "%-5d\n" : "%-5d", written);
    }
  }
  return text;
}

void balance_experience_bonus(RunContext& ctx) {
  Output& out = ctx.common.out;
  out.log_and_print("Balancing XPBONUS.2DA\n");
  // After a first run the Target's XPBONUS is this step's own output: the
  // table as it was before that run is kept and read instead.
  Bytes original;
  // An empty backup counts as none. An existing one is read on a dry run too.
  if (file_size(kExperienceBackup) > 0) {
    original = load_file(out, kExperienceBackup);
  } else {
    original = load_resource(ctx.common, ctx.games.target, "XPBONUS", "2DA").contents;
    if (!ctx.dry_run()) {
      make_directories(kBackupDirectory);
      // The backup must exist before the new table is written. Otherwise a second run would divide
      // its own output again: 2000 would become 20, then 2.
      write_first_backup(out, kExperienceBackup, original);
    }
  }
  // The text is finished before anything is written, so a value that is not an integer fails the
  // step and leaves the override folder as it was.
  std::string text = balanced_experience_table(ctx, parse_game_table(original));
  batch::write_override_table(ctx, "xpbonus.2da", text);
}

}  // namespace vexmoor
