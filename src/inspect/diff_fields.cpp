/*
 * Turns one resource into an ordered list of keyed text values, so that two resources can be
 * compared field by field. fields_of picks a reader by type: fixed-layout formats are walked
 * section by section, scripts and dialogues are parsed and written out as text, and creatures,
 * items and spells go through a text listing that is then cut back into labels and values. Values
 * are paired by key, so a key's wording has to come out alike on both sides. Where a conversion
 * moves things, match_script_blocks and match_sound_slots rewrite the keys of a finished Target
 * list, before the two lists are lined up.
 */
#include "inspect/diff_fields.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/byte_patcher.h"
#include "common/format.h"
#include "common/parse_context.h"
#include "convert/creature/creature_iwd2_writer.h"
#include "convert/creature/creature_reader.h"
#include "convert/item/item_reader.h"
#include "convert/reference_layout.h"
#include "convert/reference_reader.h"
#include "dialogue/dialogue.h"
#include "gamefiles/tlk.h"
#include "inspect/dialogue_text.h"
#include "scripts/baf_printer.h"
#include "scripts/bcs.h"
#include "scripts/game_scripts.h"
#include "scripts/ids_cache.h"

namespace vexmoor::inspect {

namespace {

// The lines of a listing, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, so the caller has to keep that text alive as long as it uses the
  // lines.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a line end stops the loop here. After a final "\n" the text is empty
    // instead, so "a\n" gives one line and "a\n\nb" gives three, the middle one empty.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Strips spaces and tabs only, and returns a view into the same text. Text that is all blanks
// gives an empty view, which callers test for to skip a line or word.
std::string_view trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Text over several lines as one value: the lines joined by " / ".
std::string one_line(std::string_view text) {
  std::string value;
  for (std::string_view line : lines_of(text)) {
    line = trimmed(line);
    if (line.empty()) continue;
    if (!value.empty()) value += " / ";
    value += line;
  }
  return value;
}

// Two separators in a row give an empty part, and empty text gives one empty part, so the result
// has at least one element. The separator must not be empty: the search would then find it at
// `start` for ever.
std::vector<std::string_view> split_on(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos;
       start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// ---- fixed-layout resources ----------------------------------------------

bool is_strref(const ReferenceField& field) { return std::strcmp(field.type, kStrrefField) == 0; }

// A field that is not a strref is read as an eight-byte resource name. add_bytes_between relies on
// these sizes to know which bytes a named field has already shown.
uint32_t field_size(const ReferenceField& field) { return is_strref(field) ? 4 : 8; }

// An unnamed field is told apart by its type and its offset within the entry, for example "<type>
// +0x1C", so its key matches only where both layouts put it at the same offset.
std::string field_label(const ReferenceField& field) {
  if (field.name != nullptr) return field.name;
  return format("%s +0x%02X", field.type, field.offset);
}

// The number is kept in front of the text so that a changed strref shows even when both tables
// hold the same words. A negative strref, or a call without a table, gives the number alone.
std::string strref_value(int32_t strref, const TlkTable* strings) {
  std::string value = std::to_string(strref);
  if (strings != nullptr && strref >= 0) value += " " + describe_strref_one_line(*strings, strref);
  return value;
}

// The header bytes that hold the sections' offsets and counts, which have
// fields of their own.
std::vector<std::pair<uint32_t, uint32_t>> placement_fields(
    const std::vector<ReferenceSection>& sections) {
  std::vector<std::pair<uint32_t, uint32_t>> fields;
  for (const ReferenceSection& section : sections) {
    // A header section has no offset or count field to leave out. The other placements have an
    // offset, and a table has a count as well, two or four bytes wide.
    if (section.placement == SectionPlacement::Header) continue;
    fields.push_back({section.offset_field, 4});
    if (section.placement == SectionPlacement::Table)
      fields.push_back({section.count_field, section.count_size});
  }
  return fields;
}

// The bytes of `bytes` that `covered` leaves out, as quiet fields of four
// bytes each (a little-endian number, in hex and in decimal).
void add_words(DiffFields& fields, const std::string& prefix, const BytePatcher& bytes,
               const std::vector<bool>& covered) {
  for (size_t offset = 0; offset < bytes.size(); offset += 4) {
    size_t length = std::min<size_t>(4, bytes.size() - offset);
    bool named = false;
    // Words start at multiples of four from the start of `bytes`, and one covered byte is enough
    // to leave the whole word to the field that names it.
    for (size_t k = offset; k < offset + length; ++k) named = named || covered[k];
    if (named) continue;
    uint32_t number = 0;
    // Reads from the highest byte down, which makes the lowest address the least significant: 01
    // 02 00 00 becomes 0x00000201 (513). The hex width follows `length`, so a tail of three bytes
    // prints six digits.
    for (size_t k = length; k-- > 0;) number = number << 8 | bytes.u8(offset + k);
    fields.push_back({prefix + format("+0x%02zX", offset),
                      format("0x%0*X (%u)", static_cast<int>(2 * length), number, number), true});
  }
}

// The entry's bytes outside its named fields.
void add_bytes_between(DiffFields& fields, const std::string& prefix, const BytePatcher& entry,
                       const ReferenceSection& section,
                       const std::vector<std::pair<uint32_t, uint32_t>>& also_covered) {
  std::vector<bool> covered(entry.size(), false);
  auto cover = [&](uint32_t offset, uint32_t size) {
    // The bound on covered.size() cuts off a field that would run past the end of the entry, so
    // the vector is not written out of range.
    for (uint32_t k = offset; k < offset + size && k < covered.size(); ++k) covered[k] = true;
  };
  for (const ReferenceField& field : section.fields) cover(field.offset, field_size(field));
  for (const auto& [offset, size] : also_covered) cover(offset, size);
  add_words(fields, prefix + " ", entry, covered);
}

// ---- listings of the creature reader -------------------------------------

// "label: value" split at its first ": "; no label when there is none.
std::pair<std::string_view, std::string_view> labelled(std::string_view text) {
  size_t colon = text.find(": ");
  if (colon == std::string_view::npos) {
    // A heading such as "sounds:" has no ": " in it. It comes back as a label with an empty value,
    // which the listing readers take to mean that the content follows on later lines.
    if (!text.empty() && text.back() == ':') return {text.substr(0, text.size() - 1), {}};
    return {{}, text};
  }
  return {text.substr(0, colon), text.substr(colon + 2)};
}

// "override [A] class [] race [B]" as its (label, value) pairs; none unless
// the whole text has that form.
std::vector<std::pair<std::string, std::string>> bracketed_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!text.empty()) {
    size_t open = text.find(" [");
    size_t close = open == std::string_view::npos ? open : text.find(']', open);
    if (close == std::string_view::npos || open == 0) return {};
    // The label stops before the blank and the value keeps its brackets: in "override [A]" the
    // blank is at 8 and "]" at 11, giving "override" and "[A]". Keeping them lets an empty "[]"
    // still show as a value.
    pairs.emplace_back(std::string(text.substr(0, open)),
                       std::string(text.substr(open + 1, close - open)));
    text.remove_prefix(close + 1);
    if (!text.empty()) {
      // Text straight after a "]" breaks the form, and the whole value is then given up rather
      // than split in part.
      if (text[0] != ' ') return {};
      text.remove_prefix(1);
    }
  }
  return pairs;
}

// Takes an optional minus sign and at least one digit; "-" alone and "+5" are not numbers.
bool is_number(std::string_view word) {
  if (!word.empty() && word[0] == '-') word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

// "STR 18 INT 10 WIS 9" as its (name, number) pairs; none unless the whole
// text has that form (a name of two words, "magic fire 0", does not).
std::vector<std::pair<std::string, std::string>> numbered_pairs(std::string_view text) {
  std::vector<std::string_view> words = split_on(text, " ");
  // Fewer than two pairs are not worth splitting: "level 3" stays one value. An odd count cannot
  // be pairs at all.
  if (words.size() < 4 || words.size() % 2 != 0) return {};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t w = 0; w < words.size(); w += 2) {
    if (words[w].empty() || is_number(words[w]) || !is_number(words[w + 1])) return {};
    pairs.emplace_back(std::string(words[w]), std::string(words[w + 1]));
  }
  return pairs;
}

void add_labelled(DiffFields& fields, const std::string& key, std::string_view value) {
  std::vector<std::pair<std::string, std::string>> pairs = bracketed_pairs(value);
  // A lone bracketed pair is thrown away here as well, since numbered_pairs replaces the result,
  // and its text then normally stays whole under `key`. Two or more pairs become fields of their
  // own: "STR 18 INT 10" under "abilities" gives "abilities STR" and "abilities INT".
  if (pairs.size() < 2) pairs = numbered_pairs(value);
  if (pairs.empty()) {
    fields.push_back({key, std::string(value)});
    return;
  }
  for (const auto& [label, inner] : pairs) fields.push_back({key + " " + label, inner});
}

// ---- scripts and dialogues ------------------------------------------------

StrrefPrinter strref_printer(const TlkTable& strings) {
  // The printer holds a reference to the table and not a copy, so the table must outlive it.
  return [&strings](int32_t strref) { return strref_value(strref, &strings); };
}

// Prints a list of triggers or actions as script source and returns it line by line. The lines are
// copied into strings because the views from lines_of point into the local `text`, which ends with
// this call.
template <class Items>
std::vector<std::string> printed_lines(GameScripts& scripts, const Items& items,
                                       const StrrefPrinter& strrefs) {
  std::string text;
  print_baf(scripts, text, items, false, &strrefs);
  std::vector<std::string> lines;
  for (std::string_view line : lines_of(text)) lines.emplace_back(trimmed(line));
  return lines;
}

// Writes keys of the form "block 2 trigger 0" and "block 2 response 1 action 0". block_of and
// block_signatures parse these keys again, so the words "block " and " trigger " must change in
// all of these places together.
DiffFields script_fields(DiffSide& side) {
  Script script;
  {
    // The inner braces limit the guard to the parsing; printing the script further down runs
    // without this file context.
    FileContextGuard context(side.common.parse, side.name + ".BCS");
    script = parse_bcs(side.common.parse, side.bytes);
  }
  IdsCache cache;
  GameScripts scripts(side.common, cache, side.game);
  StrrefPrinter strrefs = strref_printer(side.game.dialog);
  DiffFields fields{{"blocks", std::to_string(script.blocks.size())}};
  for (size_t b = 0; b < script.blocks.size(); ++b) {
    const ScriptBlock& block = script.blocks[b];
    const std::string prefix = format("block %zu", b);
    std::vector<std::string> triggers = printed_lines(scripts, block.triggers, strrefs);
    for (size_t t = 0; t < triggers.size(); ++t)
      fields.push_back({prefix + format(" trigger %zu", t), triggers[t]});
    for (size_t r = 0; r < block.responses.size(); ++r) {
      const Response& response = block.responses[r];
      const std::string response_key = prefix + format(" response %zu", r);
      fields.push_back({response_key, format("RESPONSE #%d", response.weight)});
      std::vector<std::string> actions = printed_lines(scripts, response.actions, strrefs);
      for (size_t a = 0; a < actions.size(); ++a)
        fields.push_back({response_key + format(" action %zu", a), actions[a]});
    }
  }
  return fields;
}

// Gives each kind of text its own look: a strref as its number and text, a local string between
// tildes, a translation reference as "@12". A value that changes kind between the sides therefore
// shows as changed.
std::string string_value_text(const Game& game, const StringValue& value) {
  if (const StrRef* r = std::get_if<StrRef>(&value)) return strref_value(r->strref, &game.dialog);
  if (const LocalString* s = std::get_if<LocalString>(&value)) return "~" + s->spec.text + "~";
  return format("@%d", std::get<TranslationRef>(value).number);
}

// Optional parts get a field only when present, so a trigger that one side lacks appears as added
// or removed and not as a change to an empty value. Texts, triggers and actions are folded by
// one_line, which also hides differences in indentation and blank lines.
DiffFields dialogue_fields(DiffSide& side) {
  const Dialogue dialogue = load_dlg(side.common, side.name, side.bytes);
  const Game& game = side.game;
  DiffFields fields{{"states", std::to_string(dialogue.states.size())}};
  for (size_t i = 0; i < dialogue.states.size(); ++i) {
    const DialogueState& state = dialogue.states[i];
    const std::string key = format("state %zu", i);
    fields.push_back({key, one_line(string_value_text(game, state.text))});
    if (!state.trigger.empty()) fields.push_back({key + " trigger", one_line(state.trigger)});
    if (state.trigger_weight)
      fields.push_back({key + " trigger weight", std::to_string(*state.trigger_weight)});
    fields.push_back({key + " replies", std::to_string(state.transitions.size())});
    for (size_t j = 0; j < state.transitions.size(); ++j) {
      const DialogueTransition& reply = state.transitions[j];
      const std::string reply_key = key + format(" reply %zu", j);
      fields.push_back({reply_key, reply.text ? one_line(string_value_text(game, *reply.text))
                                               : std::string("(no text)")});
      if (reply.trigger) fields.push_back({reply_key + " trigger", one_line(*reply.trigger)});
      if (reply.action) fields.push_back({reply_key + " action", one_line(*reply.action)});
      if (reply.journal)
        fields.push_back({reply_key + " " + journal_kind_name(reply.journal->first),
                          one_line(string_value_text(game, reply.journal->second))});
      if (reply.flags) fields.push_back({reply_key + " flags", format("0x%x", reply.flags)});
      // The link field is written for every reply. One without a following state says "end", so
      // gaining or losing a link shows as a change of value.
      fields.push_back({reply_key + " next",
                        reply.next ? format("%s state %d", reply.next->dialogue.c_str(),
                                            reply.next->state)
                                   : std::string("end")});
    }
  }
  return fields;
}

// The block number of a script field's key ("block 12 trigger 0"), and
// where the rest of the key begins.
std::optional<std::pair<size_t, size_t>> block_of(const std::string& key) {
  constexpr std::string_view kBlock = "block ";
  // The blank in the prefix matters: it keeps the "blocks" count field from being taken for a
  // block.
  if (key.compare(0, kBlock.size(), kBlock) != 0) return std::nullopt;
  size_t end = kBlock.size();
  size_t number = 0;
  while (end < key.size() && key[end] >= '0' && key[end] <= '9')
    number = number * 10 + static_cast<size_t>(key[end++] - '0');
  if (end == kBlock.size()) return std::nullopt;
  // For "block 12 trigger 0" this is 12 and 8; the rest of the key, from position 8, is " trigger
  // 0" with its leading blank.
  return std::make_pair(number, end);
}

// Each block's triggers by name alone ("Global,See"): what stays when the
// conversion renames what the triggers name.
std::vector<std::string> block_signatures(const DiffFields& fields) {
  std::vector<std::string> signatures;
  for (const DiffField& field : fields) {
    auto block = block_of(field.key);
    if (!block) continue;
    // Blocks are counted by their number in the key, so a number that was passed over gets an
    // empty signature and the indexes stay equal to the block numbers.
    if (signatures.size() <= block->first) signatures.resize(block->first + 1);
    // Only triggers add to the signature; a block with responses alone has an empty one, and such
    // blocks match each other. "Global("X","LOCALS",1)" followed by "See(Player1)" gives
    // "Global,See,".
    if (field.key.compare(block->second, 9, " trigger ") == 0)
      signatures[block->first] += field.value.substr(0, field.value.find('(')) + ",";
  }
  return signatures;
}

// Text tables, compared row by row.
bool is_table(const std::string& type) { return type == "2DA" || type == "IDS"; }

}  // namespace

DiffFields reference_fields(std::string_view bytes, const std::string& what,
                            const std::vector<ReferenceSection>& sections,
                            const TlkTable* strings, bool with_bytes) {
  Bytes data(bytes);  // the patcher walks a mutable buffer
  BytePatcher file(data, what);
  check_sections(file, sections);
  DiffFields fields{{"signature", std::string(file.bytes(0, std::min<size_t>(8, data.size())))},
                    {"size", std::to_string(data.size())}};
  const std::vector<std::pair<uint32_t, uint32_t>> placements = placement_fields(sections);
  // Has one flag per byte of the file, but only when with_bytes is set. The filling and the
  // reading of it below stand behind the same switch, so the empty vector is not indexed.
  std::vector<bool> in_sections(with_bytes ? data.size() : 0, false);
  for (const ReferenceSection& section : sections) {
    const std::string name = section.name;
    if (section.placement == SectionPlacement::Table) {
      uint32_t count = section.count_size == 2 ? file.u16(section.count_field)
                                               : file.u32(section.count_field);
      fields.push_back({name + " count", std::to_string(count)});
      // An empty table's offset means nothing.
      if (count != 0)
        fields.push_back({name + " offset", format("0x%X", file.u32(section.offset_field))});
    } else if (section.placement == SectionPlacement::Single) {
      fields.push_back({name + " offset", format("0x%X", file.u32(section.offset_field))});
    }
    const bool table = section.placement == SectionPlacement::Table;
    const bool header = section.placement == SectionPlacement::Header;
    // Only a table's entries carry their index in the key, as in "name 3 field"; a header or
    // single section uses the bare section name.
    for_each_entry(file, section, [&](BytePatcher& entry, size_t index) {
      const std::string prefix = table ? name + " " + std::to_string(index) : name;
      for (const ReferenceField& field : section.fields) {
        std::string value = is_strref(field) ? strref_value(entry.i32(field.offset), strings)
                                             : entry.resref_at(field.offset);
        fields.push_back({prefix + " " + field_label(field), value});
      }
      if (with_bytes) {
        // The placement offsets are positions in the header, so they are handed over for the
        // header section alone; in another section the same numbers would cover unrelated bytes.
        add_bytes_between(fields, prefix, entry, section,
                          header ? placements : std::vector<std::pair<uint32_t, uint32_t>>{});
        // Marks the whole entry, named fields or not, because add_bytes_between has dealt with its
        // remaining bytes. The last pass then lists only what lies outside the entries.
        std::fill_n(in_sections.begin() + static_cast<std::ptrdiff_t>(entry.base()), entry.size(),
                    true);
      }
    });
  }
  // What lies outside the layout's sections (the tile map of a tileset, the
  // sections the conversion does not follow).
  if (with_bytes) add_words(fields, "bytes ", file, in_sections);
  return fields;
}

// The creature reader's lines: "label: value" lines (several on one line
// when two spaces part them), "label value" parts, and indented lines that
// belong to the last heading ("sounds:", "items: 3").
DiffFields listing_fields(std::string_view listing) {
  std::vector<std::string_view> lines = lines_of(listing);
  DiffFields fields;
  if (lines.empty()) return fields;
  fields.push_back({"format", std::string(lines[0])});
  std::string group;  // the heading the indented lines belong to
  int group_entries = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    if (line[0] == ' ') {
      auto [label, value] = labelled(trimmed(line));
      // An indented line without a label is keyed by its position below the heading, so the first
      // line under "items: 3" becomes "items 0". Labelled lines count too, which keeps the number
      // equal to the line's place in the group.
      std::string entry = label.empty() ? std::to_string(group_entries) : std::string(label);
      ++group_entries;
      add_labelled(fields, group + " " + entry, value);
      continue;
    }
    group_entries = 0;
    std::vector<std::string_view> parts = split_on(line, "  ");
    if (line.find(": ") == std::string_view::npos && line.back() != ':') {
      // "ea 2 (PC)  general 1 (HUMANOID)": words and their values.
      for (std::string_view part : parts) {
        size_t space = part.find(' ');
        fields.push_back({std::string(part.substr(0, space)),
                          space == std::string_view::npos ? std::string()
                                                          : std::string(part.substr(space + 1))});
      }
      continue;
    }
    // "hit points: 0 / 0  armour class: 0" is two fields; a value that holds
    // two spaces of its own is one.
    bool several = parts.size() > 1;
    // Every part has to hold a ": " of its own. In "name: two  words" the second part has none, so
    // the line is put back together below.
    for (std::string_view part : parts)
      several = several && part.find(": ") != std::string_view::npos;
    if (!several) parts = {line};
    for (size_t p = 0; p < parts.size(); ++p) {
      auto [label, value] = labelled(parts[p]);
      // On a line with several labels, the first one heads the indented lines that follow.
      if (p == 0) group = std::string(label);
      // A heading without a value ("sounds:") only heads the lines below.
      if (!value.empty()) add_labelled(fields, std::string(label), value);
    }
  }
  return fields;
}

// "target 2 power 0 p1 -1 resource [SPWI101]" as fields of their own, each
// under `key` and its word ("(melee)" belongs to the value before it); the
// text as one field unless it is all such pairs.
void add_word_pairs(DiffFields& fields, const std::string& key, std::string_view text) {
  std::vector<std::string> words;
  for (std::string_view word : split_on(text, " ")) {
    if (word.empty()) continue;
    if (word[0] == '(' && !words.empty())
      words.back() += " " + std::string(word);
    else
      words.emplace_back(word);
  }
  // An odd number of words, or fewer than four, cannot be read as pairs, so the text is kept whole
  // under `key` and nothing is lost.
  if (words.size() < 4 || words.size() % 2 != 0) {
    fields.push_back({key, std::string(text)});
    return;
  }
  std::vector<std::string> seen;
  for (size_t w = 0; w < words.size(); w += 2) {
    // "type" twice in an ability: the second is the damage's.
    std::string name = words[w];
    // `seen` holds the names as they stood in the text, so the count goes on past two: "type"
    // three times gives "type", "type 2" and "type 3".
    int repeats = static_cast<int>(std::count(seen.begin(), seen.end(), name));
    seen.push_back(name);
    if (repeats > 0) name += " " + std::to_string(repeats + 1);
    fields.push_back({key + " " + name, words[w + 1]});
  }
}

// An effect line, "12 DAMAGE: target 2 power 0 ...": its opcode (with the
// game's symbol for it) and its values.
void add_effect(DiffFields& fields, const std::string& key, std::string_view text) {
  auto [opcode, values] = labelled(text);
  if (opcode.empty()) return fields.push_back({key, std::string(text)});
  // "12 DAMAGE: target 2 power 0" gives an opcode field "12 DAMAGE", then "target" 2 and "power"
  // 0, each under the effect's key.
  fields.push_back({key + " opcode", std::string(opcode)});
  add_word_pairs(fields, key, values);
}

// An ability line, "type 1 (melee) use_icon [X] ..., 2 effects".
void add_ability(DiffFields& fields, const std::string& key, std::string_view text) {
  // Searches from the end because the effect count closes the line. It is cut off first, as its
  // words would upset the pairing: "type 1 range 5, 2 effects" leaves four words to pair and "2
  // effects" as a field.
  size_t comma = text.rfind(", ");
  if (comma != std::string_view::npos &&
      text.substr(comma).find(" effects") != std::string_view::npos) {
    fields.push_back({key + " effects", std::string(text.substr(comma + 2))});
    text = text.substr(0, comma);
  }
  add_word_pairs(fields, key, text);
}

// The item and spell readers' lines: a name padded to 26 columns before its
// value, "name: value" lines that head the effects indented below them, and
// the closing description, which runs to the end.
DiffFields item_listing_fields(std::string_view listing) {
  constexpr size_t kNameColumn = 26;
  std::vector<std::string_view> lines = lines_of(listing);
  DiffFields fields;
  std::string group;
  int effects = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    if (line.substr(0, 9) == "  effect ") {
      add_effect(fields, group + " effect " + std::to_string(effects++), line.substr(9));
      continue;
    }
    size_t space = line.find(' ');
    // A padded line has nothing but blanks from its first space up to column 26. A name that holds
    // a space, or that fills the whole column, fails this test and is read as a heading or label
    // below.
    if (space != std::string_view::npos && space < kNameColumn && line.size() >= kNameColumn &&
        line.substr(space, kNameColumn - space).find_first_not_of(' ') == std::string_view::npos) {
      fields.push_back(
          {std::string(line.substr(0, space)), std::string(trimmed(line.substr(kNameColumn)))});
      continue;
    }
    auto [label, value] = labelled(line);
    if (!label.empty() && value.empty()) {
      // The description, to the end of the listing.
      std::string text;
      for (size_t k = i + 1; k < lines.size(); ++k) text += std::string(lines[k]) + "\n";
      fields.push_back({std::string(label), one_line(text)});
      // Stops the outer loop, since the inner one has taken all remaining lines; a description
      // line that looks like a field is thus not read as one.
      break;
    }
    group = label.empty() ? std::string(line) : std::string(label);
    // Effects are numbered from 0 again under each heading, so an effect added to one ability does
    // not shift the keys of the next ability's effects.
    effects = 0;
    if (group.rfind("ability ", 0) == 0)
      add_ability(fields, group, value);
    else
      fields.push_back({group, std::string(value)});
  }
  return fields;
}

// Runs of spaces between words are reduced to one, so two tables that differ only in column
// alignment compare as equal.
DiffFields table_fields(std::string_view text) {
  DiffFields fields;
  size_t row = 0;
  for (std::string_view line : lines_of(text)) {
    std::string_view content = trimmed(line);
    if (content.empty()) continue;
    std::string words;
    for (std::string_view word : split_on(content, " ")) {
      word = trimmed(word);
      if (word.empty()) continue;
      if (!words.empty()) words += ' ';
      words += word;
    }
    // A 2DA's three header lines: signature, default value, column names.
    if (row < 3 && (row == 0 ? words.rfind("2DA", 0) == 0
                             : !fields.empty() && fields[0].key == "signature")) {
      // `row` counts lines with content, so blank lines do not use up a header place. The second
      // and third lines are headers only if the first began with "2DA"; otherwise every line
      // becomes a row field.
      static const char* const kHeader[] = {"signature", "default", "columns"};
      fields.push_back({kHeader[row++], words});
      continue;
    }
    ++row;
    size_t space = words.find(' ');
    // The first word becomes the key and the rest the value: "1 HUMAN" gives "row 1" with "HUMAN".
    // Rows sharing a first word share a key, and line_up then pairs them in order of appearance.
    fields.push_back({"row " + words.substr(0, space),
                      space == std::string::npos ? std::string() : words.substr(space + 1)});
  }
  return fields;
}

DiffFields opaque_fields(std::string_view bytes) {
  // FNV-1a: enough to tell two files apart by eye.
  uint64_t digest = 0xcbf29ce484222325ull;
  // The loop variable is unsigned so that bytes from 0x80 up are not sign-extended into the high
  // bits of the digest. The product wraps at 64 bits, as the hash intends.
  for (unsigned char byte : bytes) digest = (digest ^ byte) * 0x100000001b3ull;
  return {{"size", std::to_string(bytes.size())},
          {"digest", format("%016llx", static_cast<unsigned long long>(digest))}};
}

void match_script_blocks(const DiffFields& source, DiffFields& target) {
  // How far ahead a Target block looks for its Source block; a converted
  // script adds or drops a few blocks, not hundreds in a row.
  constexpr size_t kLookAhead = 64;
  std::vector<std::string> source_blocks = block_signatures(source);
  std::vector<std::string> target_blocks = block_signatures(target);
  std::vector<std::optional<size_t>> match(target_blocks.size());
  size_t next_source = 0;
  for (size_t t = 0; t < target_blocks.size(); ++t)
    for (size_t s = next_source; s < source_blocks.size() && s < next_source + kLookAhead; ++s)
      if (source_blocks[s] == target_blocks[t]) {
        match[t] = s;
        // Moving past the match lets each Source block be used once and keeps the pairs in order.
        // With Source blocks A, B, C and Target blocks A, X, B, C, the Target's 0, 2 and 3 match
        // 0, 1 and 2. X finds nothing, leaves next_source alone and is keyed "Target block 1".
        next_source = s + 1;
        break;
      }
  for (DiffField& field : target) {
    auto block = block_of(field.key);
    if (!block) continue;
    std::string rest = field.key.substr(block->second);
    // The index is in range because target_blocks was sized from these same fields, before a key
    // was rewritten.
    field.key = match[block->first]
                    ? format("block %zu", *match[block->first]) + rest
                    : format("Target block %zu", block->first) + rest;
  }
}

void match_sound_slots(DiffFields& target) {
  constexpr std::string_view kSlot = "sounds slot ";
  for (DiffField& field : target) {
    // The prefix comes from listing_fields, which joins the heading "sounds" to the label "slot
    // N"; other fields pass through unchanged.
    if (field.key.compare(0, kSlot.size(), kSlot) != 0) continue;
    std::optional<size_t> source_slot =
        source_sound_slot(std::stoul(field.key.substr(kSlot.size())));
    // Takes the Target's own slot numbers, so it must run once per list: a second pass would map
    // the Source numbers written here yet again.
    field.key = source_slot ? std::string(kSlot) + std::to_string(*source_slot)
                            : "sounds Target slot " + field.key.substr(kSlot.size());
  }
}

DiffFields fields_of(DiffSide& side, bool with_bytes) {
  const std::string what = side.name + "." + side.type;
  // Formats with a reference layout are taken first, and this is the only branch that uses
  // with_bytes.
  if (has_reference_layout(side.type))
    return reference_fields(side.bytes, what, reference_sections_of(side.bytes, what, side.type),
                            &side.game.dialog, with_bytes);
  ReaderNames names{side.common, side.game, {}};
  if (side.type == "CRE") return listing_fields(describe_creature(side.bytes, what, &names));
  if (side.type == "ITM") return item_listing_fields(describe_item(side.bytes, side.name, &names));
  if (side.type == "SPL") return item_listing_fields(describe_spell(side.bytes, side.name, &names));
  if (side.type == "BCS") return script_fields(side);
  if (side.type == "DLG") return dialogue_fields(side);
  if (is_table(side.type)) return table_fields(side.bytes);
  // A type without a reader still gets its size and digest, so a difference in its content can
  // show.
  return opaque_fields(side.bytes);
}

}  // namespace vexmoor::inspect
