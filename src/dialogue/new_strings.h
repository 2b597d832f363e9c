// The strings a run adds to the Target string tables.
//
// Each new string is handed the next free strref when first asked for; the
// same string (all four fields equal) asked for again gets the same strref.
// At the end of the run the driver appends the queue, in the order the
// strrefs were handed out, to the Target tables.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/row_index.h"
#include "gamefiles/tlk.h"

namespace vexmoor {

struct StringSpecHash {
  size_t operator()(const StringSpec& s) const;
};

class NewStrings {
 public:
  // The strref of the string, queuing it when it is new.
  int32_t queue_new_string(const StringSpec& spec);
  // The strref the next new string receives (the Target table's size).
  void set_next_new_strref(int32_t strref) { next_new_strref_ = strref; }
  int32_t next_new_strref() const { return next_new_strref_; }
  // The queued string that was handed `strref`, or nullptr.
  const StringSpec* queued_string(int32_t strref) const;
  // Oldest first, as append_strings expects.
  const std::vector<std::pair<StringSpec, int32_t>>& queued_new_strings() const { return queue_; }

 private:
  std::vector<std::pair<StringSpec, int32_t>> queue_;
  RowIndex index_;  // over the queue, which alone holds the strings
  int32_t next_new_strref_ = 0;
};

}  // namespace vexmoor
