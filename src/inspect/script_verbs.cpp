// The verbs over a game's scripts and dialogues, all with the game's own
// identifier files: list an identifier file, decompile a compiled script,
// compile script source, and list a dialogue.
//
// The library's progress lines go to a discarded log; its reports (parse
// errors with their positions, missing resources) go to the error stream
// with the verb's one-line message after them.
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"
#include "common/parse_context.h"
#include "dialogue/dialogue.h"
#include "gamefiles/game.h"
#include "inspect/dialogue_text.h"
#include "inspect/verb_support.h"
#include "inspect/verbs.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"
#include "scripts/ids_cache.h"

namespace vexmoor::inspect {

namespace {

using VerbCommon = LibraryCommon;

// The one-letter code that the ids listing puts before each parameter.
char type_letter(ArgType type) {
  switch (type) {
    case ArgType::Action: return 'A';
    case ArgType::Integer: return 'I';
    case ArgType::Object: return 'O';
    case ArgType::Point: return 'P';
    case ArgType::String: return 'S';
  }
  // Reached only by a value outside the cases above, which then prints like an object.
  return 'O';
}

// Lists one entry per line as number, tab, symbol, then any parameters in parentheses as
// letter:name*ids. An entry 7 "Foo" with an object "a" without ids and an integer "b" with ids
// "Bar" prints "7", a tab and "Foo(O:a*,I:b*Bar)".
Verb ids_verb() {
  Verb verb{"ids", "ids GAMEDIR FILE", {}};
  // The usage text is copied into the closure because the local verb no longer exists when the
  // verb is run.
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<std::string> file = resource_name(args[1], "IDS");
    if (!file) return fail(err, "expected FILE or FILE.IDS, got [" + args[1] + "]");
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      IdsCache cache;
      // Gathered in full before anything is written, so a failure on the way leaves standard
      // output empty.
      std::string text;
      for (const IdsEntry& e : cache.get_ids(v.common, game, *file).entries()) {
        text += std::to_string(e.number) + "\t" + e.symbol;
        if (!e.parameters.empty()) {
          text += '(';
          for (size_t i = 0; i < e.parameters.size(); ++i) {
            const IdsParameter& p = e.parameters[i];
            if (i > 0) text += ',';
            text += type_letter(p.param_type);
            text += ':' + p.param_name + '*' + p.param_ids;
          }
          text += ')';
        }
        text += '\n';
      }
      out << text;
      return 0;
    });
  };
  return verb;
}

// Parses the compiled script into a Script, then prints that as source using the game's own
// identifiers.
Verb decompile_verb() {
  Verb verb{"decompile", "decompile GAMEDIR NAME.BCS", {}};
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<std::string> name = resource_name(args[1], "BCS");
    if (!name) return fail(err, "expected NAME.BCS, got [" + args[1] + "]");
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      LoadedResource bcs =
          load_resource(v.common, game, *name, "BCS", Lookup::Report, NameOrigin::User);
      Script script;
      {
        // The inner block limits the guard to the parse, so the file name is attached to parse
        // errors and not to what follows.
        FileContextGuard context(v.common.parse, to_upper_latin1(*name) + ".BCS");
        script = parse_bcs(v.common.parse, bcs.contents);
      }
      IdsCache cache;
      GameScripts scripts(v.common, cache, game);
      std::string text;
      // Printing runs after the guard has gone, so the script's name is put in front of the
      // failure's message here before guarded prints it.
      try {
        print_baf(scripts, text, script, false);
      } catch (const Failure& failure) {
        throw Failure(format("%s.BCS: %s", to_upper_latin1(*name).c_str(), failure.what()));
      }
      out << text;
      return 0;
    });
  };
  return verb;
}

// FILE.BAF is opened as a path, not looked up in the game; the game supplies what the parser and
// the printer need. Its extension is not checked.
Verb compile_verb() {
  Verb verb{"compile", "compile GAMEDIR FILE.BAF [OUTFILE]", {}};
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2 && args.size() != 3) return fail(err, "usage: vexmoor-inspect " + usage);
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      std::string source = load_file(v.common.out, args[1]);
      IdsCache cache;
      GameScripts scripts(v.common, cache, game);
      Script script;
      {
        FileContextGuard context(v.common.parse, args[1]);
        script = parse_baf_script(scripts, v.common.parse, source);
      }
      std::string text;
      print_bcs(game, text, script);
      // The output file is touched last, so an exception while reading, parsing or printing leaves
      // an existing OUTFILE as it was. With OUTFILE given, nothing goes to standard output.
      if (args.size() == 3)
        write_file(args[2], text);
      else
        out << text;
      return 0;
    });
  };
  return verb;
}

// The text with every line after the first indented by `indent`.
std::string indented(std::string_view text, const std::string& indent) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped, while a lone CR inside the text stays. With a two-space
    // indent, "a\r\nb\r\n" becomes "a\n  b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
    // No indent follows a newline that ends the text; otherwise the trimming loop below would stop
    // at the spaces and keep that newline.
    if (text[i] == '\n' && i + 1 < text.size()) out += indent;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Shows which kind of string it is: a reference is described through the game's dialog, a local
// text stands between tildes, and translation number 12 becomes "@12".
std::string value_text(const Game& game, const StringValue& value) {
  if (const StrRef* r = std::get_if<StrRef>(&value)) return describe_strref(game.dialog, r->strref);
  if (const LocalString* s = std::get_if<LocalString>(&value)) return "~" + s->spec.text + "~";
  return format("@%d", std::get<TranslationRef>(value).number);
}

// States and replies are numbered from 0 by their position in the lists. Each continuation line is
// indented deeper than the label it belongs to, so a multi-line text cannot be taken for a new
// entry.
std::string dialogue_listing(const Game& game, const Dialogue& d) {
  std::string text = format("%s: %d states\n", d.name.c_str(), static_cast<int>(d.states.size()));
  for (size_t i = 0; i < d.states.size(); ++i) {
    const DialogueState& s = d.states[i];
    text += format("\nstate %d: %s\n", static_cast<int>(i),
                   indented(value_text(game, s.text), "  ").c_str());
    if (!s.trigger.empty()) {
      text += "  trigger";
      // Tests whether a weight is present, not its value, so a weight of 0 still prints as "(#0)".
      if (s.trigger_weight) text += format(" (#%d)", *s.trigger_weight);
      text += ": " + indented(s.trigger, "    ") + "\n";
    }
    for (size_t j = 0; j < s.transitions.size(); ++j) {
      const DialogueTransition& t = s.transitions[j];
      // The temporary string behind c_str() lives until the whole statement ends, so the pointer
      // stays valid during the format call.
      text += format("  reply %d: %s\n", static_cast<int>(j),
                     t.text ? indented(value_text(game, *t.text), "    ").c_str() : "(no text)");
      // Unlike the state's trigger, which is skipped when empty, this one is tested for presence:
      // a trigger that is present but empty still prints its label.
      if (t.trigger) text += "    trigger: " + indented(*t.trigger, "      ") + "\n";
      if (t.action) text += "    action: " + indented(*t.action, "      ") + "\n";
      if (t.journal)
        text += format("    %s: %s\n", journal_kind_name(t.journal->first),
                       indented(value_text(game, t.journal->second), "      ").c_str());
      // Left out when zero; otherwise in hexadecimal, so 18 prints as 0x12.
      if (t.flags) text += format("    flags: 0x%x\n", t.flags);
      text += t.next ? format("    next: %s state %d\n", t.next->dialogue.c_str(), t.next->state)
                     : std::string("    next: end\n");
    }
  }
  return text;
}

// Loads the dialogue and lists it against the same game, whose dialog resolves the string
// references while the listing is built.
Verb dialogue_verb() {
  Verb verb{"dialogue", "dialogue GAMEDIR NAME.DLG", {}};
  verb.run = [usage = verb.usage](const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
    if (args.size() != 2) return fail(err, "usage: vexmoor-inspect " + usage);
    std::optional<std::string> name = resource_name(args[1], "DLG");
    if (!name) return fail(err, "expected NAME.DLG, got [" + args[1] + "]");
    return guarded(err, [&] {
      VerbCommon v(err);
      Game game = load_game(v.common, {args[0]});
      LoadedResource dlg =
          load_resource(v.common, game, *name, "DLG", Lookup::Report, NameOrigin::User);
      out << dialogue_listing(game, load_dlg(v.common, *name, dlg.contents));
      return 0;
    });
  };
  return verb;
}

}  // namespace

// The order here is the order of these names in the usage line, where they follow the game verbs.
std::vector<Verb> script_verbs() {
  return {ids_verb(), decompile_verb(), compile_verb(), dialogue_verb()};
}

}  // namespace vexmoor::inspect
