// TLK V1 string tables (dialog.tlk, dialogf.tlk).
//
// A table is a vector of entries; an entry's position is its strref. The
// reader checks the header and entry table against the data and replaces a
// text that lies outside it by the empty text with one message. The text
// index lists, for each text, the strrefs holding it, most recently added
// first, so finding an existing string touches only the entries that share
// its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

struct TlkEntry {
  uint16_t flags = 0;  // new entries get 7
  std::string sound;   // at most 8 bytes; empty when none
  uint32_t volume = 0;
  uint32_t pitch = 0;
  std::string text;

  bool operator==(const TlkEntry&) const = default;
};

using TlkTable = std::vector<TlkEntry>;

// A string to find or add.
struct StringSpec {
  std::string text;
  std::string sound;
  std::string female_text;
  std::string female_sound;

  bool operator==(const StringSpec&) const = default;
};

// Text -> strrefs, later strrefs first. Keyed by a hash of the text: the
// candidates of a text may include strrefs of other texts with the same
// hash, so users compare the entry's text (find_string does).
class TextIndex {
 public:
  void clear();
  void reserve(size_t entries);
  // Lists `strref` under `text`; each strref is added at most once.
  void add(std::string_view text, int32_t strref);
  // Calls visit(strref) for the candidates of `text`, most recent first,
  // until it returns true; returns that strref, or -1.
  template <class Visit>
  int32_t find_first(std::string_view text, Visit&& visit) const {
    auto it = heads_.find(hash_of(text));
    if (it == heads_.end()) return -1;
    for (int32_t s = it->second; s >= 0; s = next_[static_cast<size_t>(s)])
      if (visit(s)) return s;
    return -1;
  }
  size_t size() const { return count_; }

 private:
  static uint64_t hash_of(std::string_view text);
  std::unordered_map<uint64_t, int32_t> heads_;
  std::vector<int32_t> next_;  // next_[s]: the candidate added before s, or -1
  size_t count_ = 0;
};

// Parses a table ("unmarshal TLK"). An empty table loads as one entry
// "<NO TEXT>". Failures print "ERROR unmarshaling TLK file [%s]" and pass on.
TlkTable load_tlk(Common& common, const std::string& file_name, std::string_view data);
// The file bytes; the language identifier is written as 0.
Bytes encode_tlk(const TlkTable& table);
// Writes the table through a temporary file renamed over the old one, then
// reports "[%s] created, %d string entries\n".
void save_tlk(Common& common, const std::string& file_name, const TlkTable& table);

// The main and female entries of a new string (flags 7, volume and pitch 0).
std::pair<TlkEntry, TlkEntry> entries_of_string(const StringSpec& spec);

// The strref of an entry equal to the string (text and sound, and the female
// entry when a female table is given), the highest of equal ones; -1 when
// none.
int32_t lookup_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                      const TextIndex& index);
// As lookup_string, failing with NotFound when none.
int32_t find_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                    const TextIndex& index);

// "~text~", plus " [sound]" when the entry has one; "<Invalid Strref %d>"
// outside the table.
std::string describe_strref(const TlkTable& table, int32_t strref);
// describe_strref with every CR and LF removed.
std::string describe_strref_one_line(const TlkTable& table, int32_t strref);
// "" when absent, else describe_strref.
std::string describe_optional_strref(const TlkTable& table, std::optional<int32_t> strref);

}  // namespace vexmoor
