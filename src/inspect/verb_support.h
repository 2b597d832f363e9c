// What every verb shares: its error handling (a one-line message after the
// program's name on the error stream, and status 1) and the one way the
// library's own output reaches the user.
#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "common/common.h"
#include "common/error.h"
#include "common/files.h"
#include "common/latin1.h"

namespace vexmoor::inspect {

inline int fail(std::ostream& err, const std::string& message) {
  err << "vexmoor-inspect: " << message << "\n";
  return 1;
}

// Runs `body`, turning a failure into the one-line message and status 1. A
// library call that ends the program (a programmer error, a fatal check)
// ends the verb with that status; its message is already on the error
// stream.
template <class Body>
int guarded(std::ostream& err, Body&& body) {
  try {
    return body();
  } catch (const ExitRequest& request) {
    return request.status();
  } catch (const Failure& failure) {
    return fail(err, failure.what());
  } catch (const std::exception& failure) {
    return fail(err, failure.what());
  }
}

// NAME from NAME or NAME.EXT, where EXT must be `ext` in any case.
inline std::optional<std::string> resource_name(const std::string& word, const char* ext) {
  auto [name, given] = split_resource_name(word);
  if (given.empty()) return word.empty() ? std::nullopt : std::optional<std::string>(word);
  if (name.empty() || !equals_ignoring_case(given, ext)) return std::nullopt;
  return name;
}

// The services a verb hands to the library. Every line the library prints
// (warnings such as a padded string table or a damaged archive block, the
// report before a failure) goes to the verb's error stream, so standard
// output carries only the verb's result; the lines meant for a log go to a
// discarded one. The library never reads input here: it is empty.
struct LibraryCommon {
  explicit LibraryCommon(std::ostream& err) : common(err, err, input) {
    common.out.open_log("/dev/null", {});
  }
  LibraryCommon(const LibraryCommon&) = delete;
  LibraryCommon& operator=(const LibraryCommon&) = delete;

  std::istringstream input;
  Common common;
};

}  // namespace vexmoor::inspect
