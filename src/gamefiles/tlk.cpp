/*
 * Turns the bytes of a string table into entries, finds strings in it by text, and turns a table
 * back into bytes. Loading builds entries whose texts point into the file bytes, which the table
 * shares ownership of, so those views stay good while the table lives. Searching goes through a
 * text index that the caller fills; it keeps hashes only, so each candidate is compared with the
 * table itself. Saving first plans where each text goes, then fills one buffer from that plan, and
 * the table must not change between the two.
 */
#include "gamefiles/tlk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

#include "common/files.h"
#include "common/format.h"

namespace vexmoor {

namespace {

constexpr std::string_view kTlkSignature("TLK V1  ", 8);
// 8 bytes of signature, 2 of language identifier, 4 of entry count and 4 of string data offset.
constexpr size_t kHeaderSize = 18;
// 2 bytes of flags, 8 of sound, 4 each of volume, pitch, text offset and text length.
constexpr size_t kEntrySize = 26;
constexpr uint16_t kNewEntryFlags = 7;
// Longer texts than a view can hold; no real table comes near.
constexpr uint32_t kMaxText = 0x7FFFFFFFu;
static_assert(sizeof(TlkEntry) == 32, "an entry is its fixed fields and a 12-byte text");



// memcpy because p is often unaligned: the count sits at byte 10 of the file. The bytes go out in
// the host's order, so this relies on a little-endian host.
void store_le32(char* p, uint32_t v) { std::memcpy(p, &v, 4); }
void store_le16(char* p, uint16_t v) { std::memcpy(p, &v, 2); }

TlkTable parse_tlk(Output& out, const std::string& file_name,
                   std::shared_ptr<const Bytes> bytes) {
  std::string_view data = *bytes;
  if (data.size() < 8 || data.substr(0, 8) != kTlkSignature)
    throw Failure("not a valid TLK file (wrong sig)");
  ByteReader reader(data, file_name);
  // Skips the language identifier at bytes 8 and 9; the table does not keep it.
  reader.seek(10);
  uint32_t count = reader.u32();
  uint32_t strings_offset = reader.u32();
  // Has to precede both the reserve and the loop, which walks the records through a raw pointer
  // without a bounds test of its own.
  reader.check_count(kHeaderSize, count, kEntrySize);

  // The entry table was checked to lie inside the data: the records are
  // decoded straight from it, and each text is a view of the data.
  std::vector<TlkEntry> entries;
  entries.reserve(count);
  const char* record = data.data() + kHeaderSize;
  for (uint32_t i = 0; i < count; ++i, record += kEntrySize) {
    TlkEntry& entry = entries.emplace_back();
    entry.flags = load_le16(record);
    entry.sound = TlkSound::from_field(record + 2);
    entry.volume = load_le32(record + 10);
    entry.pitch = load_le32(record + 14);
    uint32_t text_offset = load_le32(record + 18);
    uint32_t text_length = load_le32(record + 22);
    // A zero length skips the range test, so the offset of an empty text may hold anything without
    // a message.
    if (text_length != 0) {
      // Added in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and look valid.
      uint64_t begin = uint64_t{strings_offset} + text_offset;
      // begin is tested first so that the subtraction cannot wrap. With 1000 bytes of data, begin
      // 990 and length 20, only 10 bytes remain: the entry keeps its fixed fields and an empty
      // text, and loading goes on.
      if (begin > data.size() || text_length > data.size() - begin || text_length > kMaxText)
        out.log_or_print("[%s] error with string entry %d: %d + %d %d %d\n", file_name.c_str(),
                         static_cast<int>(i), static_cast<int>(strings_offset),
                         static_cast<int>(text_offset), static_cast<int>(text_length),
                         static_cast<int>(data.size()));
      else
        entry.text = TlkText::view_of(data.substr(static_cast<size_t>(begin), text_length));
    }
  }
  out.log_or_print("[%s] %d string entries\n", file_name.c_str(), static_cast<int>(count));
  if (count == 0) {
    out.log_or_print("[%s] creating default entry #0\n", file_name.c_str());
    TlkEntry entry;
    entry.text = "<NO TEXT>";
    entries.push_back(std::move(entry));
  }
  // Moving the shared pointer leaves the bytes where they are, so the views made above stay valid.
  return TlkTable(std::move(entries), std::move(bytes));
}

}  // namespace

// Expects a fresh object, as in the constructors that call it: a buffer already held would not be
// freed. Empty text allocates nothing and stays unowned.
void TlkText::own(std::string_view text) {
  // The top bit of bits_ is the ownership flag, so the size must fit in the other 31: an owned
  // text of 5 bytes is stored as 0x80000005.
  if (text.size() > kSizeMask) throw std::length_error("string table text too long");
  if (text.empty()) return;
  char* copy = new char[text.size()];
  std::memcpy(copy, text.data(), text.size());
  data_ = copy;
  bits_ = static_cast<uint32_t>(text.size()) | kOwned;
}

std::ostream& operator<<(std::ostream& out, const TlkText& text) { return out << text.view(); }
std::ostream& operator<<(std::ostream& out, const TlkSound& sound) { return out << sound.view(); }

void TextIndex::clear() {
  heads_.clear();
  head_count_ = 0;
  next_.clear();
  count_ = 0;
}

// Doubles from 16 until half the slots cover the entries: 1000 entries give 2048 slots. The count
// stays a power of two, which the masks elsewhere depend on, and the index never shrinks here.
void TextIndex::reserve(size_t entries) {
  size_t slots = 16;
  while (slots / 2 < entries) slots *= 2;
  if (slots > heads_.size()) grow(slots);
  next_.reserve(entries);
}

uint64_t TextIndex::hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Re-places the heads by their stored hashes, so no text is needed. slots must be a power of two
// and exceed the number of heads, or the probe would not end. The chains in next_ are keyed by
// strref and stay as they are.
void TextIndex::grow(size_t slots) {
  std::vector<Head> old = std::move(heads_);
  heads_.assign(slots, Head{});
  size_t mask = slots - 1;
  for (const Head& head : old) {
    if (head.strref < 0) continue;
    size_t i = head.hash & mask;
    while (heads_[i].strref >= 0) i = (i + 1) & mask;
    heads_[i] = head;
  }
}

int32_t TextIndex::head_of(uint64_t hash) const {
  if (heads_.empty()) return -1;
  size_t mask = heads_.size() - 1;
  // Ends because at least half the slots are empty. Heads are never removed one by one, so
  // reaching an empty slot proves the hash absent.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    if (heads_[i].strref < 0) return -1;
    if (heads_[i].hash == hash) return heads_[i].strref;
  }
}

// Puts the strref at the front of its hash's chain. Adding 3 and then 8 for one text leaves 8 as
// the head, next_[8] = 3 and next_[3] = -1. Adding 8 again would set next_[8] = 8, and a search
// could then loop forever.
void TextIndex::add(std::string_view text, int32_t strref) {
  // Negative values mark empty slots and chain ends, so they cannot be listed.
  if (strref < 0) return;
  size_t slot = static_cast<size_t>(strref);
  if (next_.size() <= slot) next_.resize(slot + 1, -1);
  // Grows before the slot is computed, since the mask depends on the slot count. With 16 slots,
  // the ninth head doubles them to 32.
  if (heads_.empty() || head_count_ + 1 > heads_.size() / 2)
    grow(heads_.empty() ? 16 : heads_.size() * 2);
  uint64_t hash = hash_of(text);
  size_t mask = heads_.size() - 1;
  size_t i = hash & mask;
  while (heads_[i].strref >= 0 && heads_[i].hash != hash) i = (i + 1) & mask;
  if (heads_[i].strref < 0) {
    heads_[i] = Head{hash, strref};
    ++head_count_;
  } else {
    // The old head must be saved here before the next line overwrites it.
    next_[slot] = heads_[i].strref;
    heads_[i].strref = strref;
  }
  ++count_;
}

TlkTable load_tlk(Common& common, const std::string& file_name, Bytes&& data) {
  try {
    auto bytes = std::make_shared<const Bytes>(std::move(data));
    return common.timers.time_nested("unmarshal TLK", [&] {
      return parse_tlk(common.out, file_name, std::move(bytes));
    });
  } catch (const Failure&) {
    // Adds the file name to the log, then rethrows the same exception, so callers can still catch
    // it by its own type.
    common.out.log_and_print("ERROR unmarshaling TLK file [%s]", file_name.c_str());
    throw;
  }
}

TlkTable load_tlk(Common& common, const std::string& file_name, std::string_view data) {
  return load_tlk(common, file_name, Bytes(data));
}

namespace {

// Where each entry's text goes in the string data, and how long the data
// is. Texts are laid out in entry order, each once: texts that view the
// loaded file's bytes are grouped into the runs of bytes they cover
// together (overlapping views make one run, laid out whole when its first
// entry comes), so entries that shared bytes in the file share them again;
// texts of their own (set, appended or copied entries) are laid out once
// per distinct text. The data is therefore never longer than the loaded
// file's texts plus the distinct texts added since.
struct TextLayout {
  // Points into the table's file bytes or an entry's own text and owns nothing, so it is valid
  // only while the table is unchanged.
  struct Piece {
    const char* bytes;
    size_t size;
  };
  std::vector<uint32_t> offsets;  // per entry
  std::vector<Piece> pieces;      // the string data, in order
  uint64_t size = 0;

  uint64_t append(const char* bytes, size_t size_of) {
    uint64_t at = size;
    pieces.push_back({bytes, size_of});
    size += size_of;
    return at;
  }
};

TextLayout lay_out_texts(const TlkTable& table) {
  const size_t n = table.size();
  TextLayout layout;
  layout.offsets.resize(n);

  // The views into the file, ordered by where they begin, then merged into
  // runs. A view's run is remembered through its entry.
  const Bytes* file = table.file_bytes();
  const char* file_begin = file ? file->data() : nullptr;
  const size_t file_size = file ? file->size() : 0;
  // Addresses are compared as integers because ordering pointers into unrelated buffers is not
  // defined. A view of some other buffer fails the test and is laid out like a text of its own.
  auto in_file = [&](const TlkText& text) {
    if (file_begin == nullptr || text.owned() || text.empty()) return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(text.data());
    uintptr_t begin = reinterpret_cast<uintptr_t>(file_begin);
    return at >= begin && text.size() <= file_size && at - begin <= file_size - text.size();
  };
  struct View {
    size_t begin;
    uint32_t entry;
  };
  std::vector<View> views;
  for (size_t i = 0; i < n; ++i)
    if (in_file(table[i].text))
      views.push_back({static_cast<size_t>(table[i].text.data() - file_begin),
                       static_cast<uint32_t>(i)});
  // Views with equal starts may come in either order: none is empty, so they overlap and join the
  // same run.
  std::sort(views.begin(), views.end(),
            [](const View& a, const View& b) { return a.begin < b.begin; });
  struct Run {
    size_t begin;
    size_t end;
    uint64_t placed = UINT64_MAX;  // its offset in the string data once laid out
  };
  std::vector<Run> runs;
  std::vector<uint32_t> run_of(n, UINT32_MAX);
  for (const View& view : views) {
    size_t end = view.begin + table[view.entry].text.size();
    // Views [0,10), [5,15) and [20,25) give runs [0,15) and [20,25). Views that only touch stay
    // separate, and one lying inside a run leaves its end alone.
    if (runs.empty() || view.begin >= runs.back().end)
      runs.push_back({view.begin, end});
    else if (end > runs.back().end)
      runs.back().end = end;
    run_of[view.entry] = static_cast<uint32_t>(runs.size() - 1);
  }

  std::unordered_map<std::string_view, uint64_t> own_texts;
  for (size_t i = 0; i < n; ++i) {
    const TlkText& text = table[i].text;
    // An empty text keeps this offset; with length 0 it takes no bytes.
    uint64_t offset = layout.size;
    if (run_of[i] != UINT32_MAX) {
      Run& run = runs[run_of[i]];
      if (run.placed == UINT64_MAX)
        run.placed = layout.append(file_begin + run.begin, run.end - run.begin);
      // The run's place plus the text's distance from the run's start: if run [0,15) was placed at
      // 5, the view starting at 5 gets 5 + 5 - 0 = 10.
      offset = run.placed + static_cast<size_t>(text.data() - file_begin) - run.begin;
    } else if (!text.empty()) {
      // layout.size is read before the append, so the stored value is where the new text will
      // start; a repeated text gets the earlier offset.
      auto [at, added] = own_texts.try_emplace(text.view(), layout.size);
      if (added) layout.append(text.data(), text.size());
      offset = at->second;
    }
    if (offset > 0xFFFFFFFFu) throw Failure("string table too large for a TLK file");
    layout.offsets[i] = static_cast<uint32_t>(offset);
  }
  return layout;
}

}  // namespace

Bytes encode_tlk(const TlkTable& table) {
  TextLayout layout = lay_out_texts(table);
  // Two entries put the string data at 18 + 2 * 26 = 70. Text offsets in the records count from
  // here, not from the start of the file.
  uint64_t strings_offset = kHeaderSize + uint64_t{kEntrySize} * table.size();
  if (strings_offset + layout.size > 0xFFFFFFFFu)
    throw Failure("string table too large for a TLK file");

  // Built in one buffer sized exactly, then written once.
  Bytes out(static_cast<size_t>(strings_offset + layout.size), '\0');
  char* p = out.data();
  std::memcpy(p, kTlkSignature.data(), 8);
  store_le16(p + 8, 0);  // language identifier
  store_le32(p + 10, static_cast<uint32_t>(table.size()));
  store_le32(p + 14, static_cast<uint32_t>(strings_offset));
  char* record = p + kHeaderSize;
  for (size_t i = 0; i < table.size(); ++i, record += kEntrySize) {
    const TlkEntry& entry = table[i];
    std::string_view sound = entry.sound.view();
    store_le16(record, entry.flags);
    // Copies only the name's own length; the buffer's zero fill pads the rest of the 8-byte field
    // and ends a short name on reading.
    std::memcpy(record + 2, sound.data(), sound.size());
    store_le32(record + 10, entry.volume);
    store_le32(record + 14, entry.pitch);
    store_le32(record + 18, layout.offsets[i]);
    store_le32(record + 22, static_cast<uint32_t>(entry.text.size()));
  }
  char* text = p + strings_offset;
  // Pieces must be written in this order and without gaps, because the offsets are running sums of
  // their sizes.
  for (const TextLayout::Piece& piece : layout.pieces) {
    std::memcpy(text, piece.bytes, piece.size);
    text += piece.size;
  }
  return out;
}

void save_tlk(Common& common, const std::string& file_name, const TlkTable& table) {
  // The whole file is encoded before writing starts, so a table too large to encode fails without
  // touching the old file.
  Bytes bytes = common.timers.time_nested("marshal TLK", [&] { return encode_tlk(table); });
  common.timers.time_nested("saving files", [&] { common.writes.write(file_name, bytes); });
  common.out.log_and_print("[%s] created, %d string entries\n", file_name.c_str(),
                           static_cast<int>(table.size()));
}

// Both entries are built even if the female text is empty; sounds longer than 8 bytes are cut
// here.
std::pair<TlkEntry, TlkEntry> entries_of_string(const StringSpec& spec) {
  TlkEntry main{kNewEntryFlags, spec.sound, 0, 0, spec.text};
  TlkEntry female{kNewEntryFlags, spec.female_sound, 0, 0, spec.female_text};
  return {std::move(main), std::move(female)};
}

int32_t lookup_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                      const TextIndex& index) {
  // The first match wins, and candidates come latest added first, so this is the highest strref
  // only when strrefs were indexed in ascending order.
  return index.find_first(spec.text, [&](int32_t strref) {
    size_t s = static_cast<size_t>(strref);
    // The index is separate from the table, so a strref past its end is passed over, not read.
    if (s >= main.size()) return false;
    const TlkEntry& entry = main[s];
    // Sounds compare as the table stores them (8 bytes at most).
    if (entry.text != spec.text || entry.sound.view() != TlkSound(spec.sound).view()) return false;
    if (!female) return true;
    // A female table shorter than the main one cannot match here, even if the main entry does.
    if (s >= female->size()) return false;
    const TlkEntry& f = (*female)[s];
    return f.text == spec.female_text && f.sound.view() == TlkSound(spec.female_sound).view();
  });
}

int32_t find_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                    const TextIndex& index) {
  int32_t strref = lookup_string(spec, main, female, index);
  if (strref < 0) throw NotFound("string ~" + spec.text + "~ not found");
  return strref;
}

std::string describe_strref(const TlkTable& table, int32_t strref) {
  if (strref < 0 || static_cast<size_t>(strref) >= table.size())
    return format("<Invalid Strref %d>", strref);
  const TlkEntry& entry = table[static_cast<size_t>(strref)];
  std::string text;
  // Tildes, space, brackets and a sound of up to 8 bytes add at most 13, so the appends fit the
  // reserved space.
  text.reserve(entry.text.size() + 14);
  text.append("~").append(entry.text.view()).append("~");
  if (!entry.sound.empty()) text.append(" [").append(entry.sound.view()).append("]");
  return text;
}

std::string describe_strref_one_line(const TlkTable& table, int32_t strref) {
  std::string text = describe_strref(table, strref);
  std::string out;
  out.reserve(text.size());
  // Line breaks are dropped, not replaced by spaces: "a\r\nb" becomes "ab".
  for (char ch : text)
    if (ch != '\r' && ch != '\n') out.push_back(ch);
  return out;
}

// An absent strref gives an empty string, but a present one outside the table still gives the
// invalid marker.
std::string describe_optional_strref(const TlkTable& table, std::optional<int32_t> strref) {
  return strref ? describe_strref(table, *strref) : std::string();
}

}  // namespace vexmoor
