// A generated BG1-to-BG2 campaign whose game files are full of hostile
// names: every reference field of its saved game, world map, areas,
// tileset, creature, item, spell, script and dialogue, its index entries
// and archive paths, its rule values and its prepared-creature and kit file
// names hold one of `hostile_names()` ("..", separators of both kinds,
// drive letters, NUL and control characters, absolute paths).
//
// The games lie three folders deep below the output folder, so that every
// climb a name can spell stays inside it; a sentinel file "S.<type>" (and
// "s.<type>") waits at each place an escaping name would reach: the folders
// above the games, the game folders themselves, their data folders and a
// folder named by absolute paths. `SentinelWatch` reports every access to a
// sentinel and every file that appears in, or leaves, a folder outside the
// games.
#pragma once

#include <string>
#include <vector>

namespace vexmoor::testing {

struct HostileCampaign {
  std::string source;  // .../l1/l2/l3/bg1
  std::string target;  // .../l1/l2/l3/bg2, where the program runs
  // Folders outside both games: nothing may appear there or be taken away.
  std::vector<std::string> outside;
  // Every folder holding sentinels (the outside ones and the game folders).
  std::vector<std::string> sentinel_folders;
  // Resources a run of the whole campaign converts (its hostile ones
  // follow from their references).
  std::vector<std::string> converted;
  // The answers to the run's questions.
  std::string answers;
};

// The names planted in the campaign; those of eight characters or fewer
// fill the 8-byte fields, the longer ones (absolute paths below `out`) the
// script strings and rule values.
std::vector<std::string> hostile_names(const std::string& out);

// Writes the campaign below `out` (made absolute).
HostileCampaign write_hostile_campaign(const std::string& out);

// Watches the sentinel folders from construction on (inotify).
class SentinelWatch {
 public:
  explicit SentinelWatch(const HostileCampaign& campaign);
  ~SentinelWatch();
  SentinelWatch(const SentinelWatch&) = delete;
  SentinelWatch& operator=(const SentinelWatch&) = delete;

  // One line per offending event so far ("read S.ITM in /x/l1"), in order.
  std::vector<std::string> offences();

 private:
  int fd_ = -1;
  std::vector<std::pair<int, std::string>> watches_;  // descriptor, folder
  std::vector<std::string> outside_;
  std::vector<std::string> seen_;
};

}  // namespace vexmoor::testing
