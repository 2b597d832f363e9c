// TLK V1 string tables (dialog.tlk, dialogf.tlk).
//
// A table is a vector of entries; an entry's position is its strref. A
// loaded table keeps the file's bytes, and each entry holds its fixed fields
// and a view of its text in them: loading copies no text, and entries that
// name the same bytes share them. Only entries that are set or appended own
// their text. The reader checks the header and entry table against the data
// and replaces a text that lies outside it by the empty text with one
// message. The text index lists, for each text, the strrefs holding it, most
// recently added first, so finding an existing string touches only the
// entries that share its text.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "common/common.h"
#include "gamefiles/not_found.h"

namespace vexmoor {

// An entry's text: a view of a loaded table's bytes, or text of its own.
// A copy always owns its text, so no copy can outlive the bytes it views;
// a move keeps what it was. Reads like a std::string where the program uses
// texts. Packed to 12 bytes, so that an entry takes 32.
#pragma pack(push, 4)
class TlkText {
 public:
  TlkText() = default;
  TlkText(std::string_view text) { own(text); }
  TlkText(const std::string& text) : TlkText(std::string_view(text)) {}
  TlkText(const char* text) : TlkText(std::string_view(text)) {}
  // A view of bytes that outlive the text (a loaded table's).
  static TlkText view_of(std::string_view bytes) {
    TlkText text;
    text.data_ = bytes.data();
    text.bits_ = static_cast<uint32_t>(bytes.size());
    return text;
  }
  TlkText(const TlkText& other) { own(other.view()); }
  TlkText(TlkText&& other) noexcept : data_(other.data_), bits_(other.bits_) {
    other.data_ = nullptr;
    other.bits_ = 0;
  }
  TlkText& operator=(const TlkText& other) {
    if (this != &other) {
      TlkText copy(other);
      swap(copy);
    }
    return *this;
  }
  TlkText& operator=(TlkText&& other) noexcept {
    TlkText moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~TlkText() {
    if (owned()) delete[] data_;
  }

  size_t size() const { return bits_ & kSizeMask; }
  bool empty() const { return size() == 0; }
  const char* data() const { return data_; }
  std::string_view view() const { return {data_, size()}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  // Whether the text is its own (set or appended) rather than a view.
  bool owned() const { return (bits_ & kOwned) != 0; }

  friend bool operator==(const TlkText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TlkText& text);

 private:
  static constexpr uint32_t kOwned = 0x80000000u;
  static constexpr uint32_t kSizeMask = 0x7FFFFFFFu;

  void own(std::string_view text);
  // By value: the packed members may not be bound to references.
  void swap(TlkText& other) noexcept {
    const char* data = data_;
    uint32_t bits = bits_;
    data_ = other.data_;
    bits_ = other.bits_;
    other.data_ = data;
    other.bits_ = bits;
  }

  const char* data_ = nullptr;
  uint32_t bits_ = 0;  // size, and kOwned when data_ is this text's own
};
#pragma pack(pop)

// An entry's sound: at most 8 bytes, held in place and cut at the first zero
// byte like the field it is read from; a longer name keeps its first 8.
class TlkSound {
 public:
  TlkSound() = default;
  TlkSound(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    std::memcpy(bytes_, name.data(), name.size() < 8 ? name.size() : 8);
  }
  TlkSound(const std::string& name) : TlkSound(std::string_view(name)) {}
  TlkSound(const char* name) : TlkSound(std::string_view(name)) {}
  // The 8-byte field at `field`, cut at its first zero byte.
  static TlkSound from_field(const char* field) {
    uint64_t v = load_name_field(field);
    TlkSound sound;
    std::memcpy(sound.bytes_, &v, 8);
    return sound;
  }

  size_t size() const {
    const void* zero = std::memchr(bytes_, 0, 8);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes_) : 8;
  }
  bool empty() const { return bytes_[0] == '\0'; }
  std::string_view view() const { return {bytes_, size()}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }

  friend bool operator==(const TlkSound& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TlkSound& sound);

 private:
  char bytes_[8] = {};
};

struct TlkEntry {
  uint16_t flags = 0;  // new entries get 7
  TlkSound sound;      // empty when none
  uint32_t volume = 0;
  uint32_t pitch = 0;
  TlkText text;

  bool operator==(const TlkEntry& other) const {
    return flags == other.flags && sound.view() == other.sound.view() &&
           volume == other.volume && pitch == other.pitch && text.view() == other.text.view();
  }
};

// The entries, and the file bytes that loaded entries view.
class TlkTable : public std::vector<TlkEntry> {
 public:
  using std::vector<TlkEntry>::vector;
  TlkTable() = default;
  TlkTable(std::vector<TlkEntry> entries, std::shared_ptr<const Bytes> bytes)
      : std::vector<TlkEntry>(std::move(entries)), bytes_(std::move(bytes)) {}

  // The file bytes the loaded entries view; null for a table built in memory.
  const Bytes* file_bytes() const { return bytes_.get(); }

 private:
  std::shared_ptr<const Bytes> bytes_;
};

// A string to find or add.
struct StringSpec {
  std::string text;
  std::string sound;
  std::string female_text;
  std::string female_sound;

  bool operator==(const StringSpec&) const = default;
};

// Text -> strrefs, later strrefs first. Keyed by a hash of the text: the
// candidates of a text may include strrefs of other texts with the same
// hash, so users compare the entry's text (find_string does). The texts
// themselves are not copied: the index holds hashes and strrefs only.
class TextIndex {
 public:
  void clear();
  void reserve(size_t entries);
  // Lists `strref` under `text`; each strref is added at most once.
  void add(std::string_view text, int32_t strref);
  // Calls visit(strref) for the candidates of `text`, most recent first,
  // until it returns true; returns that strref, or -1.
  template <class Visit>
  int32_t find_first(std::string_view text, Visit&& visit) const {
    for (int32_t s = head_of(hash_of(text)); s >= 0; s = next_[static_cast<size_t>(s)])
      if (visit(s)) return s;
    return -1;
  }
  size_t size() const { return count_; }

 private:
  struct Head {
    uint64_t hash = 0;
    int32_t strref = -1;  // -1: an empty slot
  };
  static uint64_t hash_of(std::string_view text);
  int32_t head_of(uint64_t hash) const;
  void grow(size_t slots);

  std::vector<Head> heads_;    // open addressing, at most half full
  size_t head_count_ = 0;
  std::vector<int32_t> next_;  // next_[s]: the candidate added before s, or -1
  size_t count_ = 0;
};

// Parses a table ("unmarshal TLK"), which keeps `data` for its texts. An
// empty table loads as one entry "<NO TEXT>". Failures print
// "ERROR unmarshaling TLK file [%s]" and pass on.
TlkTable load_tlk(Common& common, const std::string& file_name, Bytes&& data);
// The same over a copy of `data`.
TlkTable load_tlk(Common& common, const std::string& file_name, std::string_view data);
// The file bytes; the language identifier is written as 0. Every text is
// laid out once however many entries hold it: entries that share bytes of
// the loaded file share them in the written one (keeping where they begin
// relative to each other), and equal texts of their own share one copy, so
// the file is never larger than the one loaded plus the entries and texts
// added since.
Bytes encode_tlk(const TlkTable& table);
// Writes the table through the run's write layer (on disk, a temporary file
// renamed over the old one), then reports "[%s] created, %d string entries\n".
void save_tlk(Common& common, const std::string& file_name, const TlkTable& table);

// The main and female entries of a new string (flags 7, volume and pitch 0).
std::pair<TlkEntry, TlkEntry> entries_of_string(const StringSpec& spec);

// The strref of an entry equal to the string (text and sound, and the female
// entry when a female table is given), the highest of equal ones; -1 when
// none.
int32_t lookup_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                      const TextIndex& index);
// As lookup_string, failing with NotFound when none.
int32_t find_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                    const TextIndex& index);

// "~text~", plus " [sound]" when the entry has one; "<Invalid Strref %d>"
// outside the table.
std::string describe_strref(const TlkTable& table, int32_t strref);
// describe_strref with every CR and LF removed.
std::string describe_strref_one_line(const TlkTable& table, int32_t strref);
// "" when absent, else describe_strref.
std::string describe_optional_strref(const TlkTable& table, std::optional<int32_t> strref);

}  // namespace vexmoor
