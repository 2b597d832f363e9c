// The converter's data folders for real installations, made from the fact
// tables of data/facts.
//
// A data set is what `vexmoor --init` copies into a Target game's `vexmoor/`
// folder for one direction (BG1 into BG2, BG2 into IWD2): the pseudo
// identifier files the translation reads besides each game's own files
// (effect opcodes, portrait icons, item slots and, for IWD2, item kinds and
// their display names), the rule files for what the facts map but those files
// cannot say, a configuration template and the folders a run expects. The
// generator is a pure function of the fact tables, so a test can check that
// the committed folders are exactly what it writes.
#pragma once

#include <map>
#include <string>

namespace vexmoor {

// Path below data/ ("bg2-iwd2/target-override/TARGOP.IDS") -> contents.
using DataFiles = std::map<std::string, std::string>;

// The data sets' folders under data/ (the generator owns them whole).
inline constexpr const char* kDataSetFolders[] = {"bg1-bg2", "bg2-iwd2"};

// Every file of both data sets. Fails with a message naming the table and
// the row when a fact table is missing or malformed.
DataFiles make_data_files(const std::string& facts_directory);

}  // namespace vexmoor
