// Script and dialogue conversion at campaign scale: about 5 MB of compiled
// Source scripts and 300 dialogues, converted to the Target and saved in its
// override. The floors are reading the same files alone (the compiled-script
// and dialogue readers), and reading them, writing them back unchanged and
// saving them, a dialogue's script lines read and printed again on the way;
// conversion should cost little beyond the second. Each is run for
// both kinds (argument 3), scripts alone (1) and dialogues alone (2).
//
// The games are written once into a temporary folder (identifier files of
// support/script_games.h). Every script and dialogue is converted through
// the dispatcher once before timing, so the references they name (items,
// areas, strings, linked dialogues) are answered from the memo, as they are
// for most references of a real campaign; the timed loop then calls the two
// converters directly for every resource.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/format.h"
#include "common/parse_context.h"
#include "convert/script/dialogue_converter.h"
#include "convert/script/script_converter.h"
#include "dialogue/dialogue.h"
#include "driver/run_context.h"
#include "rules/game_tables.h"
#include "rules/naming.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"
#include "support/fixture_game.h"
#include "support/script_games.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

constexpr int kScripts = 400;
constexpr int kBlocksPerScript = 12;
constexpr int kDialogues = 300;
constexpr int kStatesPerDialogue = 12;
constexpr int kDialoguesPerChain = 10;

std::string script_source(int s) {
  std::string baf = format(
      "IF\n  GlobalTimerExpired(\"T%d\",\"GLOBAL\")\nTHEN\n  RESPONSE #100\n"
      "    SetGlobal(\"T%d\",\"GLOBAL\",0)\nEND\n",
      s, s);
  for (int i = 0; i < kBlocksPerScript; ++i) {
    baf += format(
        "IF\n"
        "  Global(\"Var%d\",\"GLOBAL\",%d)\n"
        "  See(NearestEnemyOf(Myself))\n"
        "  !HasItem(\"ITEM%d\",Myself)\n"
        "  Allegiance(Myself,ENEMY)\n"
        "THEN\n"
        "  RESPONSE #70\n"
        "    SetGlobal(\"Var%d\",\"ar01%d0\",1)\n"
        "    CreateItem(\"ITEM%d\",1,0,0)\n"
        "    Attack([ENEMY.HUMANOID])\n"
        "    DisplayString(Myself,%d)\n"
        "  RESPONSE #30\n"
        "    ActionOverride(\"Guard%d\",Deactivate(Myself))\n"
        "    Wait(3)\n"
        "END\n",
        i % 50, i % 3, i % 40, i % 50, s % 10, (i + s) % 40, 1 + i % 3, s);
  }
  return baf;
}

Dialogue source_dialogue(int d) {
  Dialogue dialogue;
  dialogue.name = format("DLG%03d", d);
  std::string next_dialogue =
      format("DLG%03d", d / kDialoguesPerChain * kDialoguesPerChain + (d + 1) % kDialoguesPerChain);
  for (int k = 0; k < kStatesPerDialogue; ++k) {
    DialogueState state;
    state.text = StrRef{1 + k % 3};
    if (k % 3 == 0) state.trigger = format("Global(\"Talked\",\"GLOBAL\",%d)", k);
    for (int j = 0; j < 3; ++j) {
      DialogueTransition t;
      t.text = StrRef{1 + (k + j) % 3};
      if (j == 1) t.trigger = format("HasItem(\"ITEM%d\",Player1)", k % 40);
      if (j != 2)
        t.action = format("SetGlobal(\"Talked\",\"GLOBAL\",1)\r\nCreateItem(\"ITEM%d\",1,0,0)",
                          (d + k) % 40);
      if (j == 0) t.journal = std::make_pair(JournalKind::Unsolved, StringValue(StrRef{3}));
      if (j == 0) t.next = DialogueLink{dialogue.name, (k + 1) % kStatesPerDialogue};
      if (j == 1) t.next = DialogueLink{next_dialogue, 0};
      state.transitions.push_back(std::move(t));
    }
    dialogue.states.push_back(std::move(state));
  }
  return dialogue;
}

struct Campaign {
  Campaign() {
    FixtureGame source, target;
    describe_script_games(source, target, false);
    CapturedCommon quiet;
    for (int s = 0; s < kScripts; ++s) {
      scripts.push_back(format("SCR%04d", s));
      script_texts.push_back(compiled_source(script_source(s)));
      script_bytes += script_texts.back().size();
      source.add_override(scripts.back() + ".BCS", script_texts.back());
    }
    for (int d = 0; d < kDialogues; ++d) {
      dialogues.push_back(format("DLG%03d", d));
      dialogue_texts.push_back(marshal_dlg(quiet.common, source_dialogue(d)));
      dialogue_bytes += dialogue_texts.back().size();
      source.add_override(dialogues.back() + ".DLG", dialogue_texts.back());
    }
    ctx.common.out.set_error_directory(dir / "errors");
    ctx.games.source = load_game(ctx.common, {source.write(dir / "bg1")});
    ctx.games.target = load_game(ctx.common, {target.write(dir / "bg2")});
    ctx.config.source_directory = dir / "bg1";
    ctx.config.target_directory = dir / "bg2";
    ctx.new_strings.set_next_new_strref(static_cast<int32_t>(ctx.games.target.dialog.size()));
    for (const char* type : {"ITM/BG1", "CRE/BG1", "ARE"})
      ctx.dispatcher.set_converter(type, accept_all_but_bad);
    for (const std::string& name : scripts)
      script_targets.push_back(ctx.convert_resource(name, "BCS"));
    for (const std::string& name : dialogues)
      dialogue_targets.push_back(ctx.convert_resource(name, "DLG"));
    console.str("");
  }

  TempDir dir;
  std::ostringstream console, errors;
  std::istringstream input;
  RunContext ctx{console, errors, input};
  std::vector<std::string> scripts, script_texts, script_targets;
  std::vector<std::string> dialogues, dialogue_texts, dialogue_targets;
  size_t script_bytes = 0, dialogue_bytes = 0;
};

Campaign& campaign() {
  static Campaign* c = new Campaign;  // built once, for every benchmark
  return *c;
}

enum Kinds { kScriptsOnly = 1, kDialoguesOnly = 2, kBoth = 3 };

// Every benchmark runs for both kinds and for each alone.
void each_kind(benchmark::internal::Benchmark* b) {
  b->Arg(kBoth)->Arg(kScriptsOnly)->Arg(kDialoguesOnly)->Unit(benchmark::kMillisecond);
}

void report_sizes(benchmark::State& state, const Campaign& c, int kinds) {
  size_t bytes =
      (kinds & kScriptsOnly ? c.script_bytes : 0) + (kinds & kDialoguesOnly ? c.dialogue_bytes : 0);
  state.SetBytesProcessed(state.iterations() * bytes);
}

// Floor 1: the readers alone.
void BM_FloorParse(benchmark::State& state) {
  Campaign& c = campaign();
  Common& common = c.ctx.common;
  int kinds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (kinds & kScriptsOnly) {
      for (size_t i = 0; i < c.scripts.size(); ++i) {
        FileContextGuard context(common.parse, c.scripts[i]);
        benchmark::DoNotOptimize(parse_bcs(common.parse, c.script_texts[i]));
      }
    }
    if (kinds & kDialoguesOnly) {
      for (size_t i = 0; i < c.dialogues.size(); ++i)
        benchmark::DoNotOptimize(load_dlg(common, c.dialogues[i], c.dialogue_texts[i]));
    }
    c.console.str("");
  }
  report_sizes(state, c, kinds);
}
BENCHMARK(BM_FloorParse)->Apply(each_kind);

// A dialogue's script lines read with the Source's files and printed again,
// without conversion, as the converter reads and prints them.
std::string reprinted(Common& common, GameScripts& game, const std::string& text, bool triggers) {
  std::string out;
  for (std::string_view line : split_table_lines(text)) {
    FileContextGuard context(common.parse, "FLOOR.DLG");
    if (triggers)
      print_baf(game, out, parse_baf_triggers(game, common.parse, line), false);
    else
      print_baf(game, out, parse_baf_actions(game, common.parse, line), false);
  }
  return out;
}

Dialogue reprinted(Common& common, GameScripts& game, Dialogue d) {
  for (DialogueState& s : d.states) {
    if (!s.trigger.empty()) s.trigger = reprinted(common, game, s.trigger, true);
    for (DialogueTransition& t : s.transitions) {
      if (t.trigger) t.trigger = reprinted(common, game, *t.trigger, true);
      if (t.action) t.action = reprinted(common, game, *t.action, false);
    }
  }
  return d;
}

// Floor 2: read, written back unchanged and saved as files of the same
// names in a folder of their own; dialogues have their script lines read
// and printed again too.
void BM_FloorReadWriteBackAndSave(benchmark::State& state) {
  Campaign& c = campaign();
  Common& common = c.ctx.common;
  GameScripts source(common, c.ctx.ids, c.ctx.games.source);
  int kinds = static_cast<int>(state.range(0));
  std::string folder = c.dir / "floor";
  make_directories(folder);
  for (auto _ : state) {
    if (kinds & kScriptsOnly) {
      for (size_t i = 0; i < c.scripts.size(); ++i) {
        Script script;
        {
          FileContextGuard context(common.parse, c.scripts[i]);
          script = parse_bcs(common.parse, c.script_texts[i]);
        }
        write_file(folder + "/" + c.script_targets[i] + ".BCS", print_bcs(false, script));
      }
    }
    if (kinds & kDialoguesOnly) {
      for (size_t i = 0; i < c.dialogues.size(); ++i) {
        Dialogue d =
            reprinted(common, source, load_dlg(common, c.dialogues[i], c.dialogue_texts[i]));
        write_file(folder + "/" + c.dialogue_targets[i] + ".DLG", marshal_dlg(common, d));
      }
    }
    c.console.str("");
  }
  report_sizes(state, c, kinds);
}
BENCHMARK(BM_FloorReadWriteBackAndSave)->Apply(each_kind);

void BM_Convert(benchmark::State& state) {
  Campaign& c = campaign();
  int kinds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ConvertContext run{c.ctx.rules_context(), c.ctx.config.convert, c.ctx.random};
    if (kinds & kScriptsOnly) {
      for (size_t i = 0; i < c.scripts.size(); ++i)
        convert_script(run, c.script_targets[i], c.scripts[i]);
    }
    if (kinds & kDialoguesOnly) {
      for (size_t i = 0; i < c.dialogues.size(); ++i)
        convert_dialogue(run, c.dialogue_targets[i], c.dialogues[i]);
    }
    c.console.str("");
  }
  report_sizes(state, c, kinds);
}
BENCHMARK(BM_Convert)->Apply(each_kind);

}  // namespace
}  // namespace vexmoor
