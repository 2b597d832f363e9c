// The KEY V1 resource index (chitin.key) and the resource type table.
//
// The index names every resource shipped in a game's archives: its 8-byte
// name, its numeric type and the archive entry holding it. `load_key` parses
// a whole index held in memory, checking every count and offset against the
// data; `encode_key` writes the exact inverse. Entries are flat records (the
// name held in place, no allocation per entry) and look-ups go through a
// hash table over flat lists keyed by (name as stored, type), so they stay
// constant-time for the tens of thousands of entries of a real game.
//
// The type table maps the 31 known codes to extensions; any other code is
// shown as "0x%X" and is found only under that text.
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

struct KeyBiffEntry {
  uint32_t length = 0;         // archive file length; carried, not interpreted
  std::string file_name;       // relative to the game folder, as stored ("data\AREA000A.bif")
  uint16_t location_flags = 0; // hard disk / CD bits; carried, not interpreted
};

// A resource name of at most 8 bytes held in place, cut at its first zero
// byte like the field it is read from; a longer text keeps its first 8 bytes.
// Reads like a std::string where the program uses names.
class ResourceName {
 public:
  ResourceName() = default;
  ResourceName(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::memcpy(text_, text.data(), text.size() < 8 ? text.size() : 8);
  }
  ResourceName(const std::string& text) : ResourceName(std::string_view(text)) {}
  ResourceName(const char* text) : ResourceName(std::string_view(text)) {}
  // The name of an 8-byte field packed as by packed(): the bytes from the
  // first zero byte on must be zero.
  static ResourceName from_packed(uint64_t packed) {
    ResourceName name;
    std::memcpy(name.text_, &packed, 8);
    return name;
  }

  size_t size() const {
    const void* zero = std::memchr(text_, 0, 8);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text_) : 8;
  }
  bool empty() const { return text_[0] == '\0'; }
  std::string_view view() const { return {text_, size()}; }
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string substr(size_t pos, size_t n = std::string::npos) const {
    return std::string(view().substr(pos, n));
  }
  int compare(size_t pos, size_t n, std::string_view other) const {
    return view().substr(pos, n).compare(other);
  }
  // The 8 bytes, zero-padded, as one number.
  uint64_t packed() const {
    uint64_t value;
    std::memcpy(&value, text_, 8);
    return value;
  }

  friend bool operator==(const ResourceName& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(const ResourceName& a, std::string_view b) {
    return std::string(a.view()).append(b);
  }
  friend std::string operator+(std::string_view a, const ResourceName& b) {
    return std::string(a).append(b.view());
  }
  friend std::ostream& operator<<(std::ostream& out, const ResourceName& name);

 private:
  char text_[8] = {};  // the name, zero-padded
};

// An indexed resource: its name, its type and where it lives. The three
// locator fields are held as the index file stores them (file 14 bits,
// tileset 6 bits, archive 12 bits), with the bits of a value too wide for
// its field kept beside them, so such an entry can be made and is refused
// only when an index is written.
class KeyResourceEntry {
 public:
  KeyResourceEntry() = default;
  KeyResourceEntry(ResourceName name, uint16_t type_code, uint16_t file_index,
                   uint8_t tileset_index, uint16_t biff_index)
      : name(name), type_code(type_code),
        wide_(static_cast<uint16_t>(file_index >> 14 | (tileset_index >> 6) << 2 |
                                    (biff_index >> 12) << 4)),
        locator_((uint32_t{file_index} & 0x3FFF) | (uint32_t{tileset_index} & 0x3F) << 14 |
                 uint32_t{biff_index} << 20) {}
  // An entry read from an index file: the locator as stored.
  static KeyResourceEntry from_record(uint64_t packed_name, uint16_t type_code,
                                      uint32_t locator) {
    KeyResourceEntry entry;
    entry.name = ResourceName::from_packed(packed_name);
    entry.type_code = type_code;
    entry.locator_ = locator;
    return entry;
  }

  uint16_t file_index() const {
    return static_cast<uint16_t>((locator_ & 0x3FFF) | (wide_ & 0x3) << 14);
  }
  // Counted from 1; used for TIS only.
  uint8_t tileset_index() const {
    return static_cast<uint8_t>((locator_ >> 14 & 0x3F) | (wide_ >> 2 & 0x3) << 6);
  }
  // Position in KeyIndex::biffs.
  uint16_t biff_index() const {
    return static_cast<uint16_t>(locator_ >> 20 | (wide_ >> 4) << 12);
  }
  // The locator as the index file stores it; nullopt when a field is too wide.
  std::optional<uint32_t> locator() const {
    if (wide_ != 0) return std::nullopt;
    return locator_;
  }

  ResourceName name;           // as stored, case preserved, at most 8 bytes
  uint16_t type_code = 0;

 private:
  uint16_t wide_ = 0;     // bits past each field: file 2, tileset 2, archive 4
  uint32_t locator_ = 0;
};

// Grows a list of numbers without zeroing what is about to be overwritten.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// From (name as stored, type) to the position of an entry in the index's
// resource list; of two entries with the same pair the one listed last wins.
// The positions refer to the list given, and the table asks that list for
// the keys.
//
// Chained hashing over two flat lists: each bucket holds the slot of the
// last entry listed in it, and each listed position the slot of the entry
// listed before it in its bucket, so listing an entry writes two numbers
// and reads one, whatever the data. A slot is 4 bytes: the position and 7
// bits of its key's hash, so a look-up reads an entry only when those bits
// agree. The buckets are a power of two, between half as many as the
// entries and as many, picked by the hash's high bits.
//
// A list being made is listed as it is made (see `Lister`), so each entry
// is hashed while it is at hand.
class KeyLookup {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // Positions the slots can hold: 2^25 - 1 entries, an index file of 470 MB.
  static constexpr uint32_t kMaxEntries = (1u << 25) - 1;

  void clear();
  // Lists position `at` under its pair; a pair listed already now names `at`.
  // Positions are listed in increasing order: fails when `at` is not past
  // every position listed before, and past kMaxEntries.
  void insert(const std::vector<KeyResourceEntry>& resources, uint32_t at);
  // Lists every entry of the list in order; what was listed before is
  // dropped. Fails past kMaxEntries.
  void insert_all(const std::vector<KeyResourceEntry>& resources);
  class Lister;
  // The same for a list of `count` entries being made: drops what was
  // listed and sizes the table (fails past kMaxEntries); the lister then
  // lists positions 0 to `count` - 1 in increasing order, and `finish_all`
  // ends the listing. Nothing can be found in between.
  Lister start_all(size_t count);
  void finish_all(size_t count);
  // The position listed under (name packed as by ResourceName, type), or kNone.
  uint32_t find(const std::vector<KeyResourceEntry>& resources, uint64_t name,
                uint16_t type) const;
  // Distinct pairs listed, counted on each call (for checks and tests).
  size_t size(const std::vector<KeyResourceEntry>& resources) const;

 private:
  static constexpr uint32_t kTagMask = ~kMaxEntries;  // the slot's top 7 bits
  // One multiply of the name with the type spread over its low half: each
  // bit of the product depends on every bit below it, so the top bits that
  // pick the bucket see the whole key (the tag sees the first four bytes and
  // the type).
  static uint64_t hash(uint64_t name, uint16_t type) {
    return (name ^ (uint32_t{type} * 0x9E3779B9u)) * 0xD6E8FEB86659FD93ull;
  }
  // The tag is bits 25-31 of the hash, kept in place; the bucket is its top
  // bits (at most 24 of them), so the two never share a bit.
  static uint32_t tag_bits(uint64_t h) { return static_cast<uint32_t>(h) & kTagMask; }
  static uint32_t slot_of(uint64_t h, uint32_t at) { return tag_bits(h) | (at + 1); }
  static uint32_t position_of(uint32_t slot) { return (slot & kMaxEntries) - 1; }
  static bool tags_agree(uint32_t slot, uint64_t h) {
    return ((slot ^ static_cast<uint32_t>(h)) & kTagMask) == 0;
  }
  uint32_t bucket_of(uint64_t h) const { return static_cast<uint32_t>(h >> shift_); }
  // Makes `buckets` empty buckets, a power of two of at least 16.
  void make_buckets(size_t buckets);
  // Lists `at` of hash `h` in front of its bucket.
  void chain(uint64_t h, uint32_t at) {
    uint32_t& head = heads_[bucket_of(h)];
    next_[at] = head;
    head = slot_of(h, at);
  }
  // Spreads what is listed over `buckets` buckets.
  void rehash(const std::vector<KeyResourceEntry>& resources, size_t buckets);

  std::vector<uint32_t> heads_;  // per bucket, 0 for none
  unsigned shift_ = 64;          // 64 less the bits of a bucket number
  // Per position up to the last one listed; only listed positions are read.
  std::vector<uint32_t, UnzeroedAllocator<uint32_t>> next_;
  size_t listed_ = 0;  // entries listed, shadowed ones included
};

// Lists the entries of a list being made (see start_all). It holds copies
// of the table's pointers, so that a copy kept beside the entries being
// written stays in registers.
class KeyLookup::Lister {
 public:
  // Lists position `at`, past every position listed before (not checked:
  // this is the loop that builds the table).
  void list(uint32_t at, uint64_t name, uint16_t type) const {
    uint64_t h = hash(name, type);
    uint32_t& head = heads_[h >> shift_];
    next_[at] = head;
    head = slot_of(h, at);
  }

 private:
  friend class KeyLookup;
  Lister(uint32_t* heads, uint32_t* next, unsigned shift)
      : heads_(heads), next_(next), shift_(shift) {}
  uint32_t* heads_;
  uint32_t* next_;
  unsigned shift_;
};

struct KeyIndex {
  std::vector<KeyBiffEntry> biffs;
  std::vector<KeyResourceEntry> resources;
  // (name as stored, type) -> position in `resources`; of two entries with
  // the same pair the later one is listed.
  KeyLookup lookup;
  // biffs[i].file_name with ':' and '\' as '/', made once per archive on
  // first use (archive names are never changed once listed).
  mutable std::vector<std::string> archive_paths;
};

// Where an indexed resource lives.
struct BiffLocation {
  std::string archive_path;    // the archive's file_name with ':' and '\' as '/'
  int file_index = 0;
  int tileset_index = 0;       // counted from 1, as the index keeps it
};

// A text key for a (name, extension) pair, for sets of pairs.
std::string lookup_key(std::string_view name, std::string_view extension);

// The table's extension, or "0x%X" of the code (1023 -> "0x3FF").
std::string extension_of_type(uint32_t type_code);
// The code of an extension in any case, or nullopt; prints nothing.
std::optional<uint16_t> find_type_of_extension(std::string_view extension);
// The code of an extension in any case. An unknown one prints
// "ERROR: unknown resource extension [%s]\n" and fails with NotFound.
uint16_t type_of_extension(Output& out, std::string_view extension);

// Parses an index ("unmarshal KEY"); `file_name` is used in messages only.
// Fails with "not a valid KEY file (wrong sig)" or a clear message when a
// table or name lies outside the data.
KeyIndex load_key(Common& common, const std::string& file_name, std::string_view data);
// The file bytes of an index; `load_key` reads them back unchanged.
// Fails when an index does not fit its bit field.
Bytes encode_key(const KeyIndex& key);
// Writes the index to `file_name` through the run's write layer (on disk, a
// temporary file renamed over the old one), then reports "KEY saved (%d biffs, %d resources)\n".
void save_key(Common& common, const KeyIndex& key, const std::string& file_name);
KeyIndex empty_key();

// Appends an entry and lists it in the lookup map (it shadows an earlier
// entry of the same name and type). For building extended indices.
void add_resource(KeyIndex& key, KeyResourceEntry entry);
// Rebuilds `lookup` from `resources`.
void rebuild_lookup(KeyIndex& key);

// The exact pair, else the upper-cased pair; nullptr when absent.
const KeyResourceEntry* lookup_resource(const KeyIndex& key, std::string_view name,
                                        std::string_view extension);
// As lookup_resource, failing with NotFound when absent.
const KeyResourceEntry& find_resource(const KeyIndex& key, std::string_view name,
                                      std::string_view extension);
// The entry's archive path with ':' and '\' as '/', made once per archive;
// fails when the entry names an archive the index does not list.
const std::string& archive_path_of(const KeyIndex& key, const KeyResourceEntry& entry);
// Fails with NotFound when absent, and with a Failure when the entry names
// an archive the index does not list.
BiffLocation locate_in_biff(const KeyIndex& key, std::string_view name, std::string_view extension);

}  // namespace vexmoor
