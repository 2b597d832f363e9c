#include "gamefiles/key_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <memory>

#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

constexpr std::string_view kKeySignature("KEY V1  ", 8);
constexpr size_t kHeaderSize = 24;
constexpr size_t kBiffEntrySize = 12;
constexpr size_t kResourceEntrySize = 14;
static_assert(sizeof(KeyResourceEntry) == 16, "an entry is its name, type and locator");

struct TypeRow {
  const char* extension;
  uint16_t code;
};

constexpr std::array<TypeRow, 31> kTypeTable{{
    {"BMP", 1},    {"MVE", 2},    {"WAV", 4},    {"WFX", 5},    {"PLT", 6},    {"BAM", 1000},
    {"WED", 1001}, {"CHU", 1002}, {"TIS", 1003}, {"MOS", 1004}, {"ITM", 1005}, {"SPL", 1006},
    {"BCS", 1007}, {"IDS", 1008}, {"CRE", 1009}, {"ARE", 1010}, {"DLG", 1011}, {"2DA", 1012},
    {"GAM", 1013}, {"STO", 1014}, {"WMP", 1015}, {"EFF", 1016}, {"BS", 1017},  {"CHR", 1018},
    {"VVC", 1019}, {"VEF", 1020}, {"PRO", 1021}, {"BIO", 1022}, {"BAH", 1100}, {"INI", 2050},
    {"SRC", 2051},
}};

// Extensions by code, for the codes up to the largest known one.
constexpr uint16_t kLargestKnownType = 2051;
constexpr std::array<const char*, kLargestKnownType + 1> kExtensionByType = [] {
  std::array<const char*, kLargestKnownType + 1> table{};
  for (const TypeRow& row : kTypeTable) table[row.code] = row.extension;
  return table;
}();

const char* known_extension(uint32_t type_code) {
  return type_code <= kLargestKnownType ? kExtensionByType[type_code] : nullptr;
}

// Up to 4 ASCII characters packed into one number, or 0 when longer.
uint32_t pack_extension(std::string_view text, bool upper) {
  if (text.empty() || text.size() > 4) return 0;
  uint32_t value = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    value |= uint32_t{ch} << (8 * i);
  }
  return value;
}

struct PackedType {
  uint32_t extension;
  uint16_t code;
};

constexpr std::array<PackedType, kTypeTable.size()> kPackedTypes = [] {
  std::array<PackedType, kTypeTable.size()> packed{};
  for (size_t i = 0; i < kTypeTable.size(); ++i) {
    uint32_t value = 0;
    for (size_t c = 0; kTypeTable[i].extension[c] != '\0'; ++c)
      value |= uint32_t{static_cast<unsigned char>(kTypeTable[i].extension[c])} << (8 * c);
    packed[i] = {value, kTypeTable[i].code};
  }
  return packed;
}();

// The code of an unknown type written as extension_of_type writes it
// ("0x" and upper-case hexadecimal digits without leading zeros).
std::optional<uint16_t> code_of_hex_extension(std::string_view extension) {
  if (extension.size() < 3 || extension.size() > 6 || extension.substr(0, 2) != "0x")
    return std::nullopt;
  std::string_view digits = extension.substr(2);
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  uint32_t value = 0;
  for (char ch : digits) {
    int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  if (known_extension(value)) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// A name as the lookup table keys it; nullopt for a text no stored name can
// equal (longer than 8 bytes, or holding a zero byte).
std::optional<uint64_t> packed_name(std::string_view name, bool upper) {
  if (name.size() > 8) return std::nullopt;
  char bytes[8] = {};
  for (size_t i = 0; i < name.size(); ++i) {
    char ch = name[i];
    if (ch == '\0') return std::nullopt;
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    bytes[i] = ch;
  }
  uint64_t value;
  std::memcpy(&value, bytes, 8);
  return value;
}

// The resource records of an index read as entries, one record at a time:
// a list assigned from a range of these decodes each record straight into
// its place and lists it in the look-up table while its key is at hand.
// That takes one dereference per record, in order, which is how a list is
// built from a forward range (element by element, as uninitialized_copy
// does); the look-up tests would catch a library that did otherwise.
struct RecordDecoder {
  using iterator_category = std::forward_iterator_tag;
  using value_type = KeyResourceEntry;
  using difference_type = std::ptrdiff_t;
  using pointer = const KeyResourceEntry*;
  using reference = KeyResourceEntry;

  const char* record;
  uint32_t at;  // the record's position in the table
  KeyLookup::Lister lister;

  KeyResourceEntry operator*() const {
    uint64_t name = load_name_field(record);
    uint16_t type = load_le16(record + 8);
    lister.list(at, name, type);
    return KeyResourceEntry::from_record(name, type, load_le32(record + 10));
  }
  RecordDecoder& operator++() {
    record += kResourceEntrySize;
    ++at;
    return *this;
  }
  RecordDecoder operator++(int) {
    RecordDecoder before = *this;
    ++*this;
    return before;
  }
  bool operator==(const RecordDecoder& other) const { return record == other.record; }
  difference_type operator-(const RecordDecoder& other) const {
    return (record - other.record) / static_cast<difference_type>(kResourceEntrySize);
  }
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const ResourceName& name) {
  return out << name.view();
}

void KeyLookup::clear() {
  heads_.clear();
  shift_ = 64;
  next_.clear();
  listed_ = 0;
}

void KeyLookup::make_buckets(size_t buckets) {
  heads_.assign(buckets, 0);
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(buckets));
}

void KeyLookup::rehash(const std::vector<KeyResourceEntry>& resources, size_t buckets) {
  std::vector<uint32_t> old = std::move(heads_);
  make_buckets(buckets);
  // Entries of one pair share a chain, latest first: each old chain is
  // listed again from its end, so the latest stays in front. Positions past
  // the list (entries removed behind the table's back) are dropped.
  std::vector<uint32_t> chain_slots;
  listed_ = 0;
  for (uint32_t first : old) {
    chain_slots.clear();
    for (uint32_t slot = first; slot != 0; slot = next_[position_of(slot)])
      chain_slots.push_back(slot);
    for (size_t i = chain_slots.size(); i-- > 0;) {
      uint32_t at = position_of(chain_slots[i]);
      if (at >= resources.size()) continue;
      const KeyResourceEntry& entry = resources[at];
      chain(hash(entry.name.packed(), entry.type_code), at);
      ++listed_;
    }
  }
}

void KeyLookup::insert(const std::vector<KeyResourceEntry>& resources, uint32_t at) {
  if (at >= kMaxEntries)
    throw Failure(format("the index cannot list more than %u resources", kMaxEntries));
  if (at < next_.size())
    throw Failure(format("resource %u listed after resource %zu", at, next_.size() - 1));
  if (heads_.empty()) {
    make_buckets(16);
  } else if (listed_ + 1 > 2 * heads_.size()) {
    rehash(resources, 4 * heads_.size());
  }
  next_.resize(size_t{at} + 1);
  const KeyResourceEntry& entry = resources[at];
  chain(hash(entry.name.packed(), entry.type_code), at);
  ++listed_;
}

KeyLookup::Lister KeyLookup::start_all(size_t count) {
  if (count > kMaxEntries)
    throw Failure(format("the index cannot list more than %u resources", kMaxEntries));
  clear();
  if (count == 0) return Lister(nullptr, nullptr, 64);
  // Between one and two entries a bucket.
  make_buckets(std::bit_ceil(std::max<size_t>(count / 2, 16)));
  next_.resize(count);
  return Lister(heads_.data(), next_.data(), shift_);
}

void KeyLookup::finish_all(size_t count) { listed_ = count; }

void KeyLookup::insert_all(const std::vector<KeyResourceEntry>& resources) {
  Lister lister = start_all(resources.size());
  for (size_t i = 0; i < resources.size(); ++i)
    lister.list(static_cast<uint32_t>(i), resources[i].name.packed(), resources[i].type_code);
  finish_all(resources.size());
}

uint32_t KeyLookup::find(const std::vector<KeyResourceEntry>& resources, uint64_t name,
                         uint16_t type) const {
  if (heads_.empty()) return kNone;
  uint64_t h = hash(name, type);
  for (uint32_t slot = heads_[bucket_of(h)]; slot != 0;
       slot = next_[position_of(slot)]) {
    if (!tags_agree(slot, h)) continue;
    uint32_t at = position_of(slot);
    // A position past the list (entries removed behind the table's back) is
    // never reported.
    if (at < resources.size() && resources[at].type_code == type &&
        resources[at].name.packed() == name)
      return at;
  }
  return kNone;
}

size_t KeyLookup::size(const std::vector<KeyResourceEntry>& resources) const {
  // A pair counts once: at its latest entry, the one a look-up finds.
  size_t count = 0;
  for (uint32_t first : heads_) {
    for (uint32_t slot = first; slot != 0; slot = next_[position_of(slot)]) {
      uint32_t at = position_of(slot);
      if (at < resources.size() &&
          find(resources, resources[at].name.packed(), resources[at].type_code) == at)
        ++count;
    }
  }
  return count;
}

std::string lookup_key(std::string_view name, std::string_view extension) {
  // Names are cut at their first NUL when read, so a NUL separates safely.
  std::string key;
  key.reserve(name.size() + 1 + extension.size());
  key.append(name);
  key.push_back('\0');
  key.append(extension);
  return key;
}

std::string extension_of_type(uint32_t type_code) {
  if (const char* extension = known_extension(type_code)) return extension;
  return format("0x%X", type_code);
}

std::optional<uint16_t> find_type_of_extension(std::string_view extension) {
  uint32_t packed = pack_extension(extension, true);
  if (packed == 0) return std::nullopt;
  for (const PackedType& row : kPackedTypes)
    if (row.extension == packed) return row.code;
  return std::nullopt;
}

uint16_t type_of_extension(Output& out, std::string_view extension) {
  if (std::optional<uint16_t> code = find_type_of_extension(extension)) return *code;
  std::string upper = to_upper_ascii(extension);
  out.log_and_print("ERROR: unknown resource extension [%s]\n", upper.c_str());
  throw NotFound("unknown resource extension [" + upper + "]");
}

KeyIndex load_key(Common& common, const std::string& file_name, std::string_view data) {
  KeyIndex key = common.timers.time_nested("unmarshal KEY", [&] {
    if (data.size() < 8 || data.substr(0, 8) != kKeySignature)
      throw Failure("not a valid KEY file (wrong sig)");
    ByteReader header(data, file_name);
    header.seek(8);
    uint32_t biff_count = header.u32();
    uint32_t resource_count = header.u32();
    uint32_t biff_offset = header.u32();
    uint32_t resource_offset = header.u32();

    KeyIndex index;
    ByteReader reader(data, file_name);
    // An empty table is never read, so its offset does not matter.
    if (resource_count > 0) reader.check_count(resource_offset, resource_count, kResourceEntrySize);
    if (biff_count > 0) reader.check_count(biff_offset, biff_count, kBiffEntrySize);

    if (resource_count > KeyLookup::kMaxEntries)
      throw Failure(format("[%s] %u resources: more than the index can list (%u)",
                           file_name.c_str(), resource_count, KeyLookup::kMaxEntries));
    // The table was checked to lie inside the data: the records are decoded
    // straight from it into the list as it is made.
    const char* records = resource_count > 0 ? data.data() + resource_offset : nullptr;
    // Each entry is listed as it is decoded; a later entry of the same name
    // and type shadows an earlier one.
    KeyLookup::Lister lister = index.lookup.start_all(resource_count);
    index.resources.assign(
        RecordDecoder{records, 0, lister},
        RecordDecoder{records + kResourceEntrySize * size_t{resource_count}, 0, lister});
    index.lookup.finish_all(resource_count);

    index.biffs.reserve(biff_count);
    if (biff_count > 0) reader.seek(biff_offset);
    // Names may be shared between entries by a damaged index; what they copy
    // together is bounded by the file, so memory stays in proportion to it.
    uint64_t name_bytes = 0;
    for (uint32_t i = 0; i < biff_count; ++i) {
      KeyBiffEntry entry;
      entry.length = reader.u32();
      uint32_t name_offset = reader.u32();
      uint16_t name_length = reader.u16();
      entry.location_flags = reader.u16();
      if (name_offset > data.size() || name_length > data.size() - name_offset)
        throw Failure(format("[%s] archive entry %u: name at %u (%u bytes) lies outside the "
                             "%zu bytes of the file",
                             file_name.c_str(), i, name_offset, name_length, data.size()));
      name_bytes += name_length;
      if (name_bytes > data.size())
        throw Failure(format("[%s] archive entry %u: the archive names take more than the %zu "
                             "bytes of the file",
                             file_name.c_str(), i, data.size()));
      entry.file_name = read_text_field(data, name_offset, name_length);
      index.biffs.push_back(std::move(entry));
    }
    return index;
  });
  common.out.log_or_print("[%s] %d BIFFs, %d resources\n", file_name.c_str(),
                          static_cast<int>(key.biffs.size()),
                          static_cast<int>(key.resources.size()));
  return key;
}

Bytes encode_key(const KeyIndex& key) {
  size_t names_start = kHeaderSize + kBiffEntrySize * key.biffs.size();
  Bytes names;
  Bytes biff_table;
  biff_table.reserve(kBiffEntrySize * key.biffs.size());
  for (const KeyBiffEntry& biff : key.biffs) {
    size_t name_length = biff.file_name.size() + 1;
    if (name_length > 0xFFFF)
      throw Failure("archive name too long for a KEY file: " + biff.file_name);
    biff_table += le32(biff.length);
    biff_table += le32(static_cast<uint32_t>(names_start + names.size()));
    biff_table += le16(static_cast<uint32_t>(name_length));
    biff_table += le16(biff.location_flags);
    names += biff.file_name;
    names.push_back('\0');
  }
  size_t resources_start = names_start + names.size();

  Bytes out;
  out.reserve(resources_start + kResourceEntrySize * key.resources.size());
  out.append(kKeySignature);
  out += le32(static_cast<uint32_t>(key.biffs.size()));
  out += le32(static_cast<uint32_t>(key.resources.size()));
  out += le32(static_cast<uint32_t>(kHeaderSize));
  out += le32(static_cast<uint32_t>(resources_start));
  out += biff_table;
  out += names;
  for (const KeyResourceEntry& entry : key.resources) {
    std::optional<uint32_t> locator = entry.locator();
    if (!locator)
      throw Failure(format("resource [%s] locator out of range: archive %d, file %d, tileset %d",
                           std::string(entry.name).c_str(), entry.biff_index(),
                           entry.file_index(), entry.tileset_index()));
    out += fit_text(entry.name, 8);
    out += le16(entry.type_code);
    out += le32(*locator);
  }
  return out;
}

void save_key(Common& common, const KeyIndex& key, const std::string& file_name) {
  Bytes bytes = common.timers.time_nested("marshal KEY", [&] { return encode_key(key); });
  common.timers.time_nested("saving files", [&] { common.writes.write(file_name, bytes); });
  common.out.log_or_print("KEY saved (%d biffs, %d resources)\n",
                          static_cast<int>(key.biffs.size()),
                          static_cast<int>(key.resources.size()));
}

KeyIndex empty_key() { return KeyIndex{}; }

void add_resource(KeyIndex& key, KeyResourceEntry entry) {
  key.resources.push_back(std::move(entry));
  key.lookup.insert(key.resources, static_cast<uint32_t>(key.resources.size() - 1));
}

void rebuild_lookup(KeyIndex& key) {
  key.lookup.clear();
  key.lookup.insert_all(key.resources);
}

const KeyResourceEntry* lookup_resource(const KeyIndex& key, std::string_view name,
                                        std::string_view extension) {
  // The exact pair first: the name as given and the extension as the index
  // shows it; then the upper-cased pair, for the known types only (an
  // unknown type's "0x%X" never equals its upper-cased form).
  uint16_t type = 0;
  bool exact_extension = false;
  bool known = false;
  if (std::optional<uint16_t> code = find_type_of_extension(extension)) {
    type = *code;
    known = true;
    exact_extension = extension == known_extension(type);
  } else if (std::optional<uint16_t> hex = code_of_hex_extension(extension)) {
    type = *hex;
    exact_extension = true;
  } else {
    return nullptr;
  }
  if (exact_extension) {
    if (std::optional<uint64_t> exact = packed_name(name, false)) {
      uint32_t at = key.lookup.find(key.resources, *exact, type);
      if (at != KeyLookup::kNone) return &key.resources[at];
    }
  }
  if (known) {
    if (std::optional<uint64_t> upper = packed_name(name, true)) {
      uint32_t at = key.lookup.find(key.resources, *upper, type);
      if (at != KeyLookup::kNone) return &key.resources[at];
    }
  }
  return nullptr;
}

const KeyResourceEntry& find_resource(const KeyIndex& key, std::string_view name,
                                      std::string_view extension) {
  const KeyResourceEntry* entry = lookup_resource(key, name, extension);
  if (!entry)
    throw NotFound(format("resource [%.*s.%.*s] not in KEY", static_cast<int>(name.size()),
                          name.data(), static_cast<int>(extension.size()), extension.data()));
  return *entry;
}

const std::string& archive_path_of(const KeyIndex& key, const KeyResourceEntry& entry) {
  if (entry.biff_index() >= key.biffs.size())
    throw Failure(format("resource [%s.%s] names archive %d, but the KEY file lists %d archives",
                         std::string(entry.name).c_str(), extension_of_type(entry.type_code).c_str(),
                         entry.biff_index(), static_cast<int>(key.biffs.size())));
  // Made once per archive: every entry of an archive shares its path.
  if (key.archive_paths.size() < key.biffs.size()) {
    key.archive_paths.reserve(key.biffs.size());
    while (key.archive_paths.size() < key.biffs.size()) {
      std::string path = key.biffs[key.archive_paths.size()].file_name;
      for (char& ch : path)
        if (ch == ':' || ch == '\\') ch = '/';
      key.archive_paths.push_back(std::move(path));
    }
  }
  return key.archive_paths[entry.biff_index()];
}

BiffLocation locate_in_biff(const KeyIndex& key, std::string_view name,
                            std::string_view extension) {
  const KeyResourceEntry& entry = find_resource(key, name, extension);
  BiffLocation location;
  location.archive_path = archive_path_of(key, entry);
  location.file_index = entry.file_index();
  location.tileset_index = entry.tileset_index();
  return location;
}

}  // namespace vexmoor
