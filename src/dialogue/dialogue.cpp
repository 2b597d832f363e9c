/*
 * Reads DLG V1.0 bytes into dialogue values and writes such values back. A reader object takes the
 * table offsets from the header and then decodes state by state, each state pulling in its
 * transitions and trigger or action texts under two budgets shared by the whole file. The writer
 * goes the other way in two passes: it counts the records to fix where each table starts, then
 * fills the tables and the text area side by side and checks the counts. Strings must already be
 * strrefs when they are written.
 */
#include "dialogue/dialogue.h"

#include <algorithm>
#include <numeric>

#include "common/error.h"
#include "common/format.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

constexpr std::string_view kSignature = "DLG V1.0";
constexpr size_t kStateSize = 16;
constexpr size_t kTransitionSize = 32;
constexpr size_t kTextEntrySize = 8;

constexpr uint32_t kHasText = 0x1;
constexpr uint32_t kHasTrigger = 0x2;
constexpr uint32_t kHasAction = 0x4;
constexpr uint32_t kEnds = 0x8;
constexpr uint32_t kHasJournal = 0x10;
constexpr uint32_t kUnsolved = 0x40;
constexpr uint32_t kSolved = 0x100;
// The five low bits follow from which fields are present, so the reader strips them and the writer
// sets them again.
constexpr uint32_t kFieldBits = 0x1F;
// Text bytes a reader may decode beyond eight times the file's size.
constexpr uint64_t kTextBudgetFloor = 1 << 20;

// Serves for one call of states(): that call sets the table offsets and budgets which the private
// methods rely on.
class DlgReader {
 public:
  DlgReader(Common& common, std::string upper_name, std::string_view data, bool strict = false)
      : common_(common), name_(std::move(upper_name)), data_(data), strict_(strict) {}

  std::vector<DialogueState> states() {
    // Counts are signed: a negative one, as a damaged file may hold, counts
    // nothing.
    int32_t count = read_i32(data_, 8);
    uint32_t state_offset = read_u32(data_, 12);
    transition_offset_ = read_u32(data_, 20);
    state_trigger_offset_ = read_u32(data_, 24);
    transition_trigger_offset_ = read_u32(data_, 32);
    action_offset_ = read_u32(data_, 40);
    // Sharing transitions between states could otherwise make a small file
    // decode into an enormous dialogue.
    transition_budget_ = data_.size() / 8;
    // Texts can be shared the same way: many entries naming one long text.
    text_budget_ = 8 * uint64_t{data_.size()} + kTextBudgetFloor;
    std::vector<DialogueState> states;
    for (int32_t i = 0; i < count; ++i) {
      try {
        // The product is formed in 64 bits, so a large offset in the file cannot wrap round to a
        // position that looks valid.
        states.push_back(state(state_offset + uint64_t{kStateSize} * i));
      } catch (const Failure& f) {
        // One bad state loses the whole dialogue: the strict reader fails with the state's number,
        // the other drops the states already read as well and returns none.
        if (strict_) throw Failure(format("state %d: %s", static_cast<int>(i), f.what()));
        common_.out.log_and_print("ERROR: problem loading state %d: %s\n", static_cast<int>(i),
                                  f.what());
        return {};
      }
    }
    return states;
  }

 private:
  // Narrows a 64-bit position only after comparing it with the data size. Only the start of a
  // record is checked here, and the position just past the last byte passes.
  size_t offset(uint64_t at) const {
    if (at > data_.size()) throw Failure(format("%s.DLG: offset %llu past the end of %zu bytes",
                                                name_.c_str(),
                                                static_cast<unsigned long long>(at),
                                                data_.size()));
    return static_cast<size_t>(at);
  }

  DialogueState state(uint64_t at) {
    size_t base = offset(at);
    DialogueState s;
    s.text = StrRef{read_i32(data_, base)};
    uint32_t first = read_u32(data_, base + 4);
    int32_t transitions = read_i32(data_, base + 8);
    int32_t trigger_index = read_i32(data_, base + 12);
    s.trigger = text_entry(state_trigger_offset_, trigger_index);
    // The table index becomes the weight only when there is a text. A negative index or an entry
    // that reads as "" leaves the state without a weight, and the writer then gives it no trigger
    // entry.
    if (!s.trigger.empty()) s.trigger_weight = trigger_index;
    for (int32_t j = 0; j < transitions; ++j) {
      // The budget is spent across all states. A 3200-byte file may decode 400 transitions, though
      // at 32 bytes each it has room for fewer than 100 separate ones, so moderate sharing still
      // loads.
      if (transition_budget_ == 0) throw Failure("too many transitions for the size of the file");
      --transition_budget_;
      s.transitions.push_back(
          transition(offset(transition_offset_ +
                            uint64_t{kTransitionSize} * (uint64_t{first} + uint64_t(j)))));
    }
    return s;
  }

  // Reads all the fields of the record first, then keeps only those the flags announce; the reply
  // strref of a transition without the text bit, for example, is dropped.
  DialogueTransition transition(size_t base) {
    uint32_t flags = read_u32(data_, base);
    int32_t reply = read_i32(data_, base + 4);
    int32_t journal = read_i32(data_, base + 8);
    int32_t trigger_index = read_i32(data_, base + 12);
    int32_t action_index = read_i32(data_, base + 16);
    std::string next_name = read_text_field(data_, base + 20, 8);
    int32_t next_state = read_i32(data_, base + 28);

    DialogueTransition t;
    // The solved and unsolved bits name the journal kind only with a
    // journal entry; without one they are kept as they are, like every
    // other bit the fields do not express.
    JournalKind kind = JournalKind::Plain;
    // Flags 0x51 (text, journal, unsolved) give kind Unsolved and no leftover bits, and the writer
    // builds 0x51 again. With both kind bits set, as in 0x150, Unsolved wins and 0x100 stays in
    // the flags, so that both are written back.
    if ((flags & kHasJournal) && (flags & kUnsolved)) {
      kind = JournalKind::Unsolved;
      flags &= ~kUnsolved;
    } else if ((flags & kHasJournal) && (flags & kSolved)) {
      kind = JournalKind::Solved;
      flags &= ~kSolved;
    }
    if (!(flags & kEnds)) t.next = DialogueLink{to_upper_latin1(next_name), next_state};
    if (flags & kHasAction) t.action = text_entry(action_offset_, action_index);
    // An entry that reads as "" still makes the optional present, so the flag survives a round
    // trip.
    if (flags & kHasTrigger) t.trigger = text_entry(transition_trigger_offset_, trigger_index);
    if (flags & kHasJournal) t.journal = std::make_pair(kind, StringValue{StrRef{journal}});
    if (flags & kHasText) t.text = StrRef{reply};
    t.flags = flags & ~kFieldBits;
    return t;
  }

  // Entry k of the text table at `table`; "" for a negative index. The
  // entry itself must lie inside the data; text bytes outside it give ""
  // with a warning.
  std::string text_entry(uint32_t table, int32_t k) {
    if (k < 0) return "";
    // With the table at 0x100, entry 3 lies at 0x118. The cast is sound because negative indexes
    // have returned above.
    size_t at = offset(table + uint64_t{kTextEntrySize} * static_cast<uint32_t>(k));
    uint32_t text_offset = read_u32(data_, at);
    uint32_t length = read_u32(data_, at + 4);
    // Testing the offset first keeps the subtraction from going below zero. Adding offset and
    // length instead could wrap in 32 bits: 100 plus 0xFFFFFFFF would come out as 99.
    if (text_offset > data_.size() || length > data_.size() - text_offset) {
      common_.out.log_or_print("WARNING: %s has an invalid trigger/action (%d), defaulting to \"\"\n",
                               name_.c_str(), k);
      return "";
    }
    // The length is charged before the copy is made, so a text over the budget is never allocated.
    if (length > text_budget_) throw Failure("too much text for the size of the file");
    text_budget_ -= length;
    return std::string(data_.substr(text_offset, length));
  }

  Common& common_;
  std::string name_;
  std::string_view data_;
  bool strict_;
  uint32_t transition_offset_ = 0;
  uint32_t state_trigger_offset_ = 0;
  uint32_t transition_trigger_offset_ = 0;
  uint32_t action_offset_ = 0;
  size_t transition_budget_ = 0;
  uint64_t text_budget_ = 0;
};

// Gives the number to store for a string. Only a strref has one; inline strings and translation
// references must be resolved before the dialogue is written.
int32_t tlk_ify(const StringValue& value) {
  if (const StrRef* r = std::get_if<StrRef>(&value)) return r->strref;
  if (std::holds_alternative<LocalString>(value)) throw Failure("tlk_ify: ls");
  throw Failure("tlk_ify: ts");
}

// The order in which states get their state-trigger entries: weighted
// states by weight, then the other triggered states, then the rest; stable.
std::vector<size_t> state_trigger_order(const std::vector<DialogueState>& states) {
  std::vector<size_t> order(states.size());
  std::iota(order.begin(), order.end(), 0);
  auto rank = [&](size_t i) {
    if (states[i].trigger_weight) return 0;
    return states[i].trigger.empty() ? 2 : 1;
  };
  // States with weight 5, a trigger but no weight, weight 2, and no trigger come out in the order
  // third, first, second, fourth. Equal weights keep their state order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int ra = rank(a);
    int rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 0) return *states[a].trigger_weight < *states[b].trigger_weight;
    return false;
  });
  return order;
}

// Collects the texts of the three text tables in one run. `start` is the file offset where the run
// will lie, so it must be final before the first add: with start 500 and 20 bytes collected, the
// next entry points at 520.
struct TextArea {
  uint32_t start = 0;
  Bytes bytes;
  // Appends the normalised text and its table entry.
  void add(Bytes& table, std::string_view text) {
    // The entry must hold the length after normalising, since blanks turned into CR LF change the
    // size.
    std::string normalised = normalise_dialogue_text(text);
    table += le32(start + static_cast<uint32_t>(bytes.size()));
    table += le32(static_cast<uint32_t>(normalised.size()));
    bytes += normalised;
  }
};

}  // namespace

// Copies the text byte by byte and looks ahead after each ")". "A()  B()" becomes "A()" CR LF
// "B()"; a ")" with nothing blank after it stays as it is, and blanks at the end of the text also
// become CR LF. Normalised text passes through unchanged, so repeated saving does not alter it.
std::string normalise_dialogue_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] != ')') continue;
    size_t j = i + 1;
    while (j < text.size() &&
           (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n'))
      ++j;
    if (j > i + 1) {
      out += "\r\n";
      // The loop's own increment then lands on the first character after the blanks.
      i = j - 1;
    }
  }
  return out;
}

Dialogue load_dlg(Common& common, const std::string& name, std::string_view data) {
  Dialogue d = common.timers.time_nested("unmarshal DLG", [&] {
    Dialogue result;
    result.name = to_upper_latin1(name);
    // The signature is tested before the size, so data of another kind returns empty without a
    // message, however short; only a short file with the right signature gets the warning.
    if (data.size() < kSignature.size() || data.substr(0, kSignature.size()) != kSignature)
      return result;
    if (data.size() < kDlgHeaderSize) {
      common.out.print(format("WARNING: %s is not a valid DLG file (too small)",
                              result.name.c_str()));
      return result;
    }
    result.states = DlgReader(common, result.name, data).states();
    return result;
  });
  common.out.log_or_print("[%s.DLG] loaded\n", name.c_str());
  return d;
}

Dialogue read_dlg_strictly(Common& common, const std::string& name, std::string_view data) {
  Dialogue result;
  result.name = to_upper_latin1(name);
  if (data.size() < kDlgHeaderSize || data.substr(0, kSignature.size()) != kSignature)
    throw Failure(result.name + ".DLG: not a DLG V1.0 file");
  result.states = DlgReader(common, result.name, data, true).states();
  return result;
}

// The tables refer to one another by index and the header by offset, so the counts must be known
// before anything is written. Both passes must use the same conditions for what counts as a
// trigger or an action.
Bytes marshal_dlg(Common& common, const Dialogue& d) {
  return common.timers.time_nested("marshal DLG", [&] {
    uint32_t S = static_cast<uint32_t>(d.states.size());
    uint32_t T = 0, ST = 0, TT = 0, A = 0;
    for (const DialogueState& s : d.states) {
      if (!s.trigger.empty()) ++ST;
      for (const DialogueTransition& t : s.transitions) {
        ++T;
        if (t.trigger) ++TT;
        if (t.action) ++A;
      }
    }
    // One state, two transitions and one state trigger put the transitions at 68, the state
    // triggers at 132, and the transition triggers, the actions and the texts all at 140, the two
    // empty tables taking no room.
    uint32_t transitions_at = kDlgHeaderSize + kStateSize * S;
    uint32_t state_triggers_at = transitions_at + kTransitionSize * T;
    uint32_t transition_triggers_at = state_triggers_at + kTextEntrySize * ST;
    uint32_t actions_at = transition_triggers_at + kTextEntrySize * TT;
    TextArea texts{actions_at + static_cast<uint32_t>(kTextEntrySize) * A, {}};

    Bytes state_table, transition_table, state_trigger_table, transition_trigger_table,
        action_table;
    state_table.reserve(kStateSize * S);
    transition_table.reserve(kTransitionSize * T);

    // Trigger entries are numbered in trigger order but states are written in their own order, so
    // each state's number is kept here. -1 stands for no trigger, which the reader takes as "".
    std::vector<int32_t> trigger_index(S, -1);
    int32_t written_st = 0;
    for (size_t i : state_trigger_order(d.states)) {
      if (d.states[i].trigger.empty()) continue;
      trigger_index[i] = written_st++;
      texts.add(state_trigger_table, d.states[i].trigger);
    }

    uint32_t written_t = 0, written_tt = 0, written_a = 0;
    for (size_t i = 0; i < d.states.size(); ++i) {
      const DialogueState& s = d.states[i];
      state_table += le32(static_cast<uint32_t>(tlk_ify(s.text)));
      // The running count is the index of this state's first transition, so it must be written
      // before the inner loop moves it: after a first state with three transitions, the second
      // starts at 3.
      state_table += le32(written_t);
      state_table += le32(static_cast<uint32_t>(s.transitions.size()));
      state_table += le32(static_cast<uint32_t>(trigger_index[i]));
      for (const DialogueTransition& t : s.transitions) {
        uint32_t flags = t.flags;
        if (t.text) flags |= kHasText;
        if (t.trigger) flags |= kHasTrigger;
        if (t.action) flags |= kHasAction;
        if (!t.next) flags |= kEnds;
        if (t.journal) {
          flags |= kHasJournal;
          if (t.journal->first == JournalKind::Solved) flags |= kSolved;
          if (t.journal->first == JournalKind::Unsolved) flags |= kUnsolved;
        }
        transition_table += le32(flags);
        transition_table += le32(static_cast<uint32_t>(t.text ? tlk_ify(*t.text) : 0));
        transition_table += le32(static_cast<uint32_t>(t.journal ? tlk_ify(t.journal->second) : 0));
        if (t.trigger) {
          // The index written is that of the entry added next, so the counter and the add must
          // stay paired.
          transition_table += le32(written_tt++);
          texts.add(transition_trigger_table, *t.trigger);
        } else {
          transition_table += le32(0);
        }
        if (t.action) {
          transition_table += le32(written_a++);
          texts.add(action_table, *t.action);
        } else {
          transition_table += le32(0);
        }
        if (t.next) {
          transition_table += fit_text(t.next->dialogue, 8);
          transition_table += le32(static_cast<uint32_t>(t.next->state));
        } else {
          // Eight bytes of name and four of state number, keeping the record at 32 bytes when
          // there is no link.
          transition_table += std::string(12, '\0');
        }
        ++written_t;
      }
    }
    // The offsets were worked out from the first pass; a difference here would mean that they no
    // longer match the tables.
    if (written_t != T) throw Failure("trans count mismatch");
    if (static_cast<uint32_t>(written_st) != ST) throw Failure("strig count mismatch");
    if (written_tt != TT) throw Failure("ttrig count mismatch");
    if (written_a != A) throw Failure("action count mismatch");

    Bytes out;
    out.reserve(texts.start + texts.bytes.size());
    out += kSignature;
    // Eleven fields of four bytes after the eight-byte signature make up the 52 bytes of
    // kDlgHeaderSize. The order matters: DlgReader looks for the offsets at 12, 20, 24, 32 and 40.
    for (uint32_t v : {S, static_cast<uint32_t>(kDlgHeaderSize), T, transitions_at,
                       state_triggers_at, ST, transition_triggers_at, TT, actions_at, A, d.flags})
      out += le32(v);
    out += state_table;
    out += transition_table;
    out += state_trigger_table;
    out += transition_trigger_table;
    out += action_table;
    out += texts.bytes;
    return out;
  });
}

void save_dlg(Common& common, const Dialogue& d,
              const std::function<void(std::string_view bytes)>& output) {
  Bytes bytes = marshal_dlg(common, d);
  common.timers.time_nested("saving files", [&] { output(bytes); });
  // Counted again for the log line, as marshal_dlg returns only the bytes.
  uint32_t T = 0, ST = 0, TT = 0, A = 0;
  for (const DialogueState& s : d.states) {
    if (!s.trigger.empty()) ++ST;
    for (const DialogueTransition& t : s.transitions) {
      ++T;
      TT += t.trigger ? 1 : 0;
      A += t.action ? 1 : 0;
    }
  }
  common.out.log_or_print("[%s.DLG] saved\t%d states, %d trans, %d strig, %d ttrig, %d actions\n",
                          d.name.c_str(), static_cast<int>(d.states.size()), static_cast<int>(T),
                          static_cast<int>(ST), static_cast<int>(TT), static_cast<int>(A));
}

}  // namespace vexmoor
