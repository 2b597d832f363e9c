// Script and dialogue formats at campaign scale: a 5 000-block script read
// and written in both forms, a 2 000-state dialogue read and written.
// Parsing runs against a floor in the same run (see floor_ratio.h): a
// tokeniser that splits the same text into the tokens the format has
// (words, numbers, strings, punctuation; blanks, line breaks and comments
// skipped) and counts them, with no position keeping, look-ups or building.
// The parse reports the median ratio as "x_floor". The dialogue benchmarks
// still compare with a plain copy of the file's bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <sstream>

#include "floor_ratio.h"

#include "common/common.h"
#include "dialogue/dialogue.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/fake_script_game.h"

namespace vexmoor {
namespace {

struct Quiet {
  std::ostringstream console, errors;
  std::istringstream in;
  Common common{console, errors, in};
};

Script big_script(int blocks) {
  Script s;
  s.blocks.reserve(blocks);
  for (int i = 0; i < blocks; ++i) {
    ScriptBlock b;
    Trigger global;
    global.id = 0x400F;
    global.string1 = "GLOBALVar" + std::to_string(i % 97);
    global.int1 = i % 5;
    Trigger see;
    see.id = 0x401E;
    see.negated = i % 2;
    see.object.ea = 255;
    see.object.identifiers = {1, 14, 0, 0, 0};
    b.triggers = {global, see};
    Action attack;
    attack.id = 3;
    attack.target.identifiers = {1, 14, 0, 0, 0};
    attack.actor.name = i % 3 ? "" : "Player2";
    Action set;
    set.id = 30;
    set.string1 = "LOCALSCount" + std::to_string(i);
    set.int1 = i;
    Action create;
    create.id = 7;
    create.string1 = "OGRE";
    create.point = {i, -i};
    b.responses = {{100, {attack, set, create}}};
    s.blocks.push_back(std::move(b));
  }
  return s;
}

// The bytes of words, by a table: the test is inlined into the tokeniser's
// loops (a call per byte would make the floor twice as slow as it need be).
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '#' || c == '-';
  return table;
}();

inline bool is_word_byte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// The tokens of a script text, counted.
size_t tokenise(std::string_view text) {
  size_t tokens = 0;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
    } else if (c == '"' || c == '~') {
      size_t end = text.find(c, i + 1);
      i = end == std::string_view::npos ? n : end + 1;
      ++tokens;
    } else if (is_word_byte(c)) {
      while (i < n && is_word_byte(text[i])) ++i;
      ++tokens;
    } else {
      ++i;
      ++tokens;
    }
  }
  return tokens;
}


void BM_ParseBcs5000(benchmark::State& state) {
  Quiet q;
  std::string text = print_bcs(false, big_script(5000));
  q.common.parse.push_file_context("BIG.BCS");
  bench::against_floor(
      state, [&] { benchmark::DoNotOptimize(parse_bcs(q.common.parse, text)); },
      [&] { benchmark::DoNotOptimize(tokenise(text)); });
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseBcs5000)->Unit(benchmark::kMillisecond);

void BM_PrintBcs5000(benchmark::State& state) {
  Script s = big_script(5000);
  size_t bytes = print_bcs(false, s).size();
  for (auto _ : state) benchmark::DoNotOptimize(print_bcs(false, s));
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PrintBcs5000)->Unit(benchmark::kMillisecond);

void BM_PrintBaf5000(benchmark::State& state) {
  Quiet q;
  testing::FakeScriptGame game(q.common.out, q.common.parse);
  Script s = big_script(5000);
  std::string sample;
  print_baf(game, sample, s, false);
  for (auto _ : state) {
    std::string out;
    print_baf(game, out, s, false);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * sample.size());
}
BENCHMARK(BM_PrintBaf5000)->Unit(benchmark::kMillisecond);

void BM_ParseBaf5000(benchmark::State& state) {
  Quiet q;
  testing::FakeScriptGame game(q.common.out, q.common.parse);
  std::string text;
  print_baf(game, text, big_script(5000), false);
  q.common.parse.push_file_context("BIG.BAF");
  bench::against_floor(
      state, [&] { benchmark::DoNotOptimize(parse_baf_script(game, q.common.parse, text)); },
      [&] { benchmark::DoNotOptimize(tokenise(text)); });
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseBaf5000)->Unit(benchmark::kMillisecond);

Dialogue big_dialogue(int states) {
  Dialogue d;
  d.name = "BIG";
  d.states.reserve(states);
  for (int i = 0; i < states; ++i) {
    DialogueState s;
    s.text = StrRef{i};
    if (i % 4 == 0) {
      s.trigger = "Global(\"Talked\",\"GLOBAL\"," + std::to_string(i) + ")";
      s.trigger_weight = i;
    }
    for (int j = 0; j < 3; ++j) {
      DialogueTransition t;
      t.text = StrRef{i * 3 + j};
      if (j == 1) t.trigger = "PartyHasItem(\"MISC01\")";
      if (j != 2) t.action = "SetGlobal(\"Talked\",\"GLOBAL\",1) GiveItem(\"MISC01\",Myself)";
      if (j == 0) t.journal = std::make_pair(JournalKind::Unsolved, StringValue(StrRef{7}));
      if (j != 2) t.next = DialogueLink{"BIG", (i + 1) % states};
      s.transitions.push_back(std::move(t));
    }
    d.states.push_back(std::move(s));
  }
  return d;
}

void BM_FloorCopyDialogue(benchmark::State& state) {
  Quiet q;
  Bytes bytes = marshal_dlg(q.common, big_dialogue(2000));
  for (auto _ : state) {
    Bytes copy = bytes;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FloorCopyDialogue);

void BM_LoadDlg2000(benchmark::State& state) {
  Quiet q;
  Bytes bytes = marshal_dlg(q.common, big_dialogue(2000));
  for (auto _ : state) benchmark::DoNotOptimize(load_dlg(q.common, "BIG", bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadDlg2000)->Unit(benchmark::kMillisecond);

void BM_MarshalDlg2000(benchmark::State& state) {
  Quiet q;
  Dialogue d = big_dialogue(2000);
  size_t size = marshal_dlg(q.common, d).size();
  for (auto _ : state) benchmark::DoNotOptimize(marshal_dlg(q.common, d));
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_MarshalDlg2000)->Unit(benchmark::kMillisecond);

// The symbol look-ups of one script block as the source parse makes them
// (trigger and action names, object functions, an allegiance), in the
// tables the parse benchmark reads.
struct BlockLookups {
  struct Query {
    const IdsTable* table;
    std::string_view symbol;
  };
  explicit BlockLookups(testing::FakeScriptGame& game) {
    const IdsTable* triggers = &game.ids("TRIGGER");
    const IdsTable* actions = &game.ids("ACTION");
    const IdsTable* objects = &game.ids("OBJECT");
    const IdsTable* allegiances = &game.ids("EA");
    queries = {{{triggers, "Global"},
                {triggers, "See"},
                {allegiances, "ENEMY"},
                {objects, "NearestEnemyOf"},
                {actions, "Attack"},
                {objects, "NearestEnemyOf"},
                {objects, "Player2"},
                {actions, "SetGlobal"},
                {objects, "Myself"},
                {actions, "CreateCreature"}}};
  }
  void run() const {
    for (const Query& query : queries)
      benchmark::DoNotOptimize(query.table->find_symbol(query.symbol));
  }
  std::array<Query, 10> queries;
};

void BM_FindSymbol(benchmark::State& state) {
  Quiet q;
  testing::FakeScriptGame game(q.common.out, q.common.parse);
  BlockLookups lookups(game);
  for (auto _ : state) lookups.run();
  state.SetItemsProcessed(state.iterations() * lookups.queries.size());
}
BENCHMARK(BM_FindSymbol);

// The same after `state.range(0)` KiB of records are written, as a parse
// writes its blocks, so the tables are found where a parse finds them
// rather than in the nearest cache. Only the look-ups are timed, the
// clock's own cost included.
void BM_FindSymbolAfterWrites(benchmark::State& state) {
  Quiet q;
  testing::FakeScriptGame game(q.common.out, q.common.parse);
  BlockLookups lookups(game);
  std::vector<uint64_t> records(static_cast<size_t>(state.range(0)) * 1024 / sizeof(uint64_t));
  uint64_t round = 0;
  for (auto _ : state) {
    for (uint64_t& r : records) r = round;
    benchmark::DoNotOptimize(records.data());
    benchmark::ClobberMemory();
    auto start = std::chrono::steady_clock::now();
    lookups.run();
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ++round;
  }
  state.SetItemsProcessed(state.iterations() * lookups.queries.size());
}
BENCHMARK(BM_FindSymbolAfterWrites)->Arg(0)->Arg(64)->UseManualTime()->Iterations(200000);

}  // namespace
}  // namespace vexmoor
