// What every fuzz target shares: a quiet run (console, error output and
// error files kept away from the user), a scratch folder, and small fixed
// pairs of games (a BG1-like Source and a BG2-like Target with identifier
// files, tables, archives and strings, and a BG2-like Source with an
// IWD2-like Target) written once per process.
//
// A target is one file in fuzz/targets/ holding
//
//   VEXMOOR_FUZZ_SEEDS { return {seed bytes, ...}; }
//   VEXMOOR_FUZZ_TARGET(data) { ... read `data` ... }
//
// The target body runs for every input. A `Failure` is the readers' answer
// to a damaged input and is accepted; anything else that leaves the body (a
// standard-library exception, which the handlers that report any exception
// as a failure let through in this build, an ExitRequest where none
// belongs) is a finding, and so are the sanitizers' reports and a broken round trip
// (`fuzz_check`). Run with `--write-seeds DIR`, a target writes its seeds
// into DIR and exits: the build does that to lay out the seed corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "common/error.h"
#include "driver/run_context.h"

namespace vexmoor::fuzz {

// A Common whose console and error output are strings, made anew for every
// input, with no input and its error files in the scratch folder.
Common& quiet_common();

// The scratch folder of this process, removed at exit.
const std::string& scratch_folder();
// Writes `bytes` to `name` below the scratch folder; returns the path.
std::string write_scratch_file(const std::string& name, std::string_view bytes);

// The two directions of conversion, each over its fixed pair of games:
// a BG1-like Source and a BG2-like Target, or a BG2-like Source (with the
// identifier files a BG2 creature needs) and an IWD2-like Target (with
// SUBRACE, the item and creature tables and the CHARBASE template). The
// override folders of the fixed games hold nothing but the input: all
// their files are in archives.
enum class FixedPair { Bg1ToBg2, Bg2ToIwd2 };

// A run context over a fixed pair of games, freshly loaded: the Source the
// current game, new strings numbered after the Target's.
struct FreshRun {
  explicit FreshRun(FixedPair pair = FixedPair::Bg1ToBg2);
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx;
};

// One FreshRun for the whole process, its console and error output emptied
// before every input, for targets that only read through the games (script
// reading and printing): the identifier files are parsed once, not once per
// input. Targets that change the run's state make a FreshRun per input.
RunContext& shared_run();

// Converts `data` as Source resource FUZZIN.<type> through the dispatcher
// and the standard converters on a fresh run over the fixed pair; the
// converter is the one the dispatcher picks for the type and the Source
// engine. The input lies in the Source override of the scratch folder and
// whatever the previous input wrote into the Target override is removed
// first. The BG2-to-IWD2 run gets the random draws and spell numbers a
// run's rules would give it, and a premade folder with a creature for
// IMOEN. The converters end the program (ExitRequest 1) on some contents of
// a file, each with its own "ERROR: " line: that is accepted when the last
// such line is one of those, any other end is a finding. So is a converted
// resource that was not saved because it does not read back (its line on
// the console): any resource of the fixed games, and the input itself when
// the same reader took it before the conversion. With VEXMOOR_FUZZ_SHOW set, the console, error output,
// error files and written files of the conversion go to stderr, to see how
// far a seed gets. Converter targets are a line each:
//   VEXMOOR_FUZZ_TARGET(data) { fuzz::convert_in_memory("ARE", data); }
//   VEXMOOR_FUZZ_TARGET(data) {
//     fuzz::convert_in_memory("CRE", data, fuzz::FixedPair::Bg2ToIwd2);
//   }
// With `formats` Native (on the BG2-to-IWD2 pair), areas, stores and saved
// games are written in IWD2's own formats and read back in them.
void convert_in_memory(const std::string& type, std::string_view data,
                       FixedPair pair = FixedPair::Bg1ToBg2,
                       Iwd2Formats formats = Iwd2Formats::Bg2);

// Identifier files of the fixed games, for seeds and for targets that read
// scripts.
std::string fixed_ids_text(const std::string& file);

// Aborts with the message when `condition` is false: a finding.
void fuzz_check(bool condition, const char* what);

// Runs `body`; a Failure is an accepted answer.
template <class Body>
void accept_failures(Body&& body) {
  try {
    body();
  } catch (const Failure&) {
  }
}

// The seeds of the target, defined by VEXMOOR_FUZZ_SEEDS.
std::vector<Bytes> target_seeds();
// The body of the target, defined by VEXMOOR_FUZZ_TARGET.
void target_body(std::string_view data);

}  // namespace vexmoor::fuzz

#define VEXMOOR_FUZZ_SEEDS std::vector<vexmoor::Bytes> vexmoor::fuzz::target_seeds()
#define VEXMOOR_FUZZ_TARGET(data) void vexmoor::fuzz::target_body(std::string_view data)
