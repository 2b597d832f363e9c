/*
 * Turns a line of dialogue trigger or action text into converted calls, and prints calls back as
 * script text. A line has its quotes balanced, is parsed with the Source's identifier files, and
 * then has each call passed to convert_trigger or convert_action. One template does this for both
 * kinds, with LineKind supplying the parser, the converter and the report formats. A Failure while
 * parsing or converting is reported under "DLG" and gives an empty list for the whole line.
 * Printing converted lists uses the Target's symbols, while a call quoted in a message is printed
 * with the Source's.
 */
#include "convert/script/script_text.h"

#include <algorithm>

#include "common/error.h"
#include "common/format.h"
#include "common/parse_context.h"
#include "common/regex.h"
#include "convert/script/script_conversion.h"
#include "scripts/baf_parser.h"
#include "scripts/baf_printer.h"
#include "scripts/game_scripts.h"

namespace vexmoor {

namespace {

GameScripts source_scripts(ConvertContext& ctx) {
  return GameScripts(ctx.common(), ctx.rules.ids, ctx.source());
}

GameScripts target_scripts(ConvertContext& ctx) {
  return GameScripts(ctx.common(), ctx.rules.ids, ctx.target());
}

// What differs between a line of triggers and a line of actions.
template <class Item>
struct LineKind;

// Both report formats take the context, the line's text and the failure's text, in that order;
// convert_line passes these three to either kind, so a changed format must keep the order.
template <>
struct LineKind<Trigger> {
  static constexpr const char* kParseReport = "[%s] PARSE TRIGGER ~%s~ : %s\n";
  static constexpr const char* kConvertReport = "[%s] CONVERT TRIGGER ~%s~ : %s\n";
  static std::vector<Trigger> parse(ScriptGame& game, ParseStack& parse, std::string_view text) {
    return parse_baf_triggers(game, parse, text);
  }
  static std::vector<Trigger> convert(ConvertContext& ctx, const Trigger& t,
                                      const std::string& path, const std::string& place) {
    return convert_trigger(ctx, t, path, place);
  }
};

template <>
struct LineKind<Action> {
  static constexpr const char* kParseReport = "[%s] PARSE ACTION ~%s~ : %s\n";
  static constexpr const char* kConvertReport = "[%s] CONVERT ACTION ~%s~ : %s\n";
  static std::vector<Action> parse(ScriptGame& game, ParseStack& parse, std::string_view text) {
    return parse_baf_actions(game, parse, text);
  }
  static std::vector<Action> convert(ConvertContext& ctx, const Action& a,
                                      const std::string& path, const std::string& place) {
    return convert_action(ctx, a, path, place);
  }
};

// Joins the conversions of a line's calls in order: triggers through the
// joiner of their text when there is one.
void join(std::vector<Trigger>& out, const Trigger& source, std::vector<Trigger> converted,
          TriggerListJoiner* joiner) {
  // The joiner needs the trigger as read beside its conversions: it recognises an OR by the
  // Source's number and puts a False in place of a group member that converted to nothing.
  if (joiner != nullptr) {
    joiner->add(source, std::move(converted), out);
    return;
  }
  out.insert(out.end(), converted.begin(), converted.end());
}

// Actions have no OR groups, so the joiner is ignored; the parameter is there so that convert_line
// can call either overload in the same way.
void join(std::vector<Action>& out, const Action&, std::vector<Action> converted,
          TriggerListJoiner*) {
  out.insert(out.end(), std::make_move_iterator(converted.begin()),
             std::make_move_iterator(converted.end()));
}

template <class Item>
std::vector<Item> convert_line(ConvertContext& ctx, const std::string& line,
                               const std::string& context, const std::string& path,
                               TriggerListJoiner* joiner) {
  using Kind = LineKind<Item>;
  // Both reports below quote this balanced text, not the line as it was given.
  std::string text = balance_quotes(ctx, context, line);
  std::vector<Item> parsed;
  try {
    parsed = ctx.common().timers.time_section("parsing .BAF", [&] {
      // The guard lives as long as the lambda, so it covers the parsing and not the conversion
      // after it.
      FileContextGuard guard(ctx.common().parse, context);
      GameScripts source = source_scripts(ctx);
      return Kind::parse(source, ctx.common().parse, text);
    });
  } catch (const Failure& failure) {
    ctx.out().report_error("DLG", Kind::kParseReport, context.c_str(), text.c_str(),
                           failure.what());
    return {};
  }
  // Conversions wait here until the whole line has succeeded. Joining changes the joiner's count,
  // which other lines of the same text rely on, so if the third of four calls fails, the first two
  // must not have reached it.
  std::vector<std::vector<Item>> each;
  each.reserve(parsed.size());
  try {
    for (const Item& item : parsed) each.push_back(Kind::convert(ctx, item, path, context));
  } catch (const Failure& failure) {
    // The calls of the line converted before the failure go with it.
    ctx.out().report_error("DLG", Kind::kConvertReport, context.c_str(), text.c_str(),
                           failure.what());
    return {};
  }
  std::vector<Item> converted;
  converted.reserve(parsed.size());
  // each[i] belongs to parsed[i] even when it is empty, so the joiner also sees the calls that
  // gave nothing and can count them.
  for (size_t i = 0; i < parsed.size(); ++i) join(converted, parsed[i], std::move(each[i]), joiner);
  return converted;
}

template <class Item>
std::string printed_source(ConvertContext& ctx, const Item& item) {
  // convert_trigger calls this while it is reporting another failure. A Failure thrown from here
  // would take the place of that one, so it becomes the returned text instead.
  try {
    GameScripts source = source_scripts(ctx);
    std::string text;
    print_baf(source, text, std::vector<Item>{item}, false);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::replace(text.begin(), text.end(), '[', ' ');
    std::replace(text.begin(), text.end(), ']', ' ');
    return text;
  } catch (const Failure& failure) {
    return format("cannot print source: %s", failure.what());
  }
}

// Has no catch, unlike printed_source: a Failure reaches the caller instead of ending up inside
// the script text.
template <class Item>
std::string printed_target(ConvertContext& ctx, const std::vector<Item>& items) {
  GameScripts target = target_scripts(ctx);
  std::string text;
  print_baf(target, text, items, false);
  return text;
}

}  // namespace

std::string balance_quotes(ConvertContext& ctx, const std::string& context,
                           const std::string& text) {
  std::string quoted = text;
  std::replace(quoted.begin(), quoted.end(), '\'', '"');
  int quotes = static_cast<int>(std::count(quoted.begin(), quoted.end(), '"'));
  // Only the parity counts: an even number of quotes returns here with nothing changed but the
  // apostrophes.
  if (quotes % 2 == 0) return quoted;
  ctx.out().report_error("DLG", "[%s] has %d quotes in ~%s~: balancing.\n", context.c_str(), quotes,
                         quoted.c_str());
  // A quoted word without its closing quote gets one, then a word with only
  // its closing quote gets the opening one.
  static const Regex kUnclosed =
      Regex::compile("\"\\([A-Z0-9_]+\\)\\([^\"A-Z0-9_]\\)", {.ignore_case = true});
  // In both patterns the character outside the word may be neither a quote nor a word character.
  // The match therefore takes the whole word, and a word quoted on both sides is left alone.
  static const Regex kUnopened =
      Regex::compile("\\([^\"A-Z0-9_]\\)\\([A-Z0-9_]+\\)\"", {.ignore_case = true});
  // See("Bob) becomes See("Bob") in this first pass. See(Bob") passes through it unchanged, as no
  // word follows its quote, and gets its opening quote in the second.
  std::string closed = kUnclosed.replace_all(quoted, "\"\\1\"\\2");
  return kUnopened.replace_all(closed, "\\1\"\\2\"");
}

std::vector<Trigger> convert_trigger_line(ConvertContext& ctx, const std::string& line,
                                          const std::string& context, const std::string& path,
                                          TriggerListJoiner* joiner) {
  return convert_line<Trigger>(ctx, line, context, path, joiner);
}

std::vector<Action> convert_action_line(ConvertContext& ctx, const std::string& line,
                                        const std::string& context, const std::string& path) {
  return convert_line<Action>(ctx, line, context, path, nullptr);
}

std::string print_triggers_as_text(ConvertContext& ctx, const std::vector<Trigger>& triggers) {
  return printed_target(ctx, triggers);
}

std::string print_actions_as_text(ConvertContext& ctx, const std::vector<Action>& actions) {
  return printed_target(ctx, actions);
}

std::string source_text(ConvertContext& ctx, const Trigger& trigger) {
  return printed_source(ctx, trigger);
}

std::string source_text(ConvertContext& ctx, const Action& action) {
  return printed_source(ctx, action);
}

}  // namespace vexmoor
