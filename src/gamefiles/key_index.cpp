#include "gamefiles/key_index.h"

#include <array>

#include "common/files.h"
#include "common/format.h"
#include "common/latin1.h"

namespace vexmoor {

namespace {

constexpr std::string_view kKeySignature("KEY V1  ", 8);
constexpr size_t kHeaderSize = 24;
constexpr size_t kBiffEntrySize = 12;
constexpr size_t kResourceEntrySize = 14;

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

}  // namespace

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
  for (const TypeRow& row : kTypeTable)
    if (row.code == type_code) return row.extension;
  return format("0x%X", type_code);
}

std::optional<uint16_t> find_type_of_extension(std::string_view extension) {
  std::string upper = to_upper_ascii(extension);
  for (const TypeRow& row : kTypeTable)
    if (upper == row.extension) return row.code;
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

    index.resources.reserve(resource_count);
    index.lookup.reserve(static_cast<size_t>(resource_count) * 2);
    if (resource_count > 0) reader.seek(resource_offset);
    for (uint32_t i = 0; i < resource_count; ++i) {
      KeyResourceEntry entry;
      entry.name = reader.resref();
      entry.type_code = reader.u16();
      uint32_t locator = reader.u32();
      entry.file_index = static_cast<uint16_t>(locator & 0x3FFF);
      entry.tileset_index = static_cast<uint8_t>((locator >> 14) & 0x3F);
      entry.biff_index = static_cast<uint16_t>(locator >> 20);
      // A later entry of the same name and type shadows an earlier one.
      index.lookup[lookup_key(entry.name, extension_of_type(entry.type_code))] =
          index.resources.size();
      index.resources.push_back(std::move(entry));
    }

    index.biffs.reserve(biff_count);
    if (biff_count > 0) reader.seek(biff_offset);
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
    if (entry.file_index > 0x3FFF || entry.tileset_index > 0x3F || entry.biff_index > 0xFFF)
      throw Failure(format("resource [%s] locator out of range: archive %d, file %d, tileset %d",
                           entry.name.c_str(), entry.biff_index, entry.file_index,
                           entry.tileset_index));
    out += fit_text(entry.name, 8);
    out += le16(entry.type_code);
    out += le32(static_cast<uint32_t>(entry.file_index) |
                (static_cast<uint32_t>(entry.tileset_index) << 14) |
                (static_cast<uint32_t>(entry.biff_index) << 20));
  }
  return out;
}

void save_key(Common& common, const KeyIndex& key, const std::string& file_name) {
  Bytes bytes = common.timers.time_nested("marshal KEY", [&] { return encode_key(key); });
  common.timers.time_nested("saving files", [&] { write_file_replacing(file_name, bytes); });
  common.out.log_or_print("KEY saved (%d biffs, %d resources)\n",
                          static_cast<int>(key.biffs.size()),
                          static_cast<int>(key.resources.size()));
}

KeyIndex empty_key() { return KeyIndex{}; }

void add_resource(KeyIndex& key, KeyResourceEntry entry) {
  key.lookup[lookup_key(entry.name, extension_of_type(entry.type_code))] = key.resources.size();
  key.resources.push_back(std::move(entry));
}

void rebuild_lookup(KeyIndex& key) {
  key.lookup.clear();
  key.lookup.reserve(key.resources.size() * 2);
  for (size_t i = 0; i < key.resources.size(); ++i)
    key.lookup[lookup_key(key.resources[i].name, extension_of_type(key.resources[i].type_code))] =
        i;
}

const KeyResourceEntry* lookup_resource(const KeyIndex& key, std::string_view name,
                                        std::string_view extension) {
  auto it = key.lookup.find(lookup_key(name, extension));
  if (it == key.lookup.end())
    it = key.lookup.find(lookup_key(to_upper_ascii(name), to_upper_ascii(extension)));
  if (it == key.lookup.end()) return nullptr;
  return &key.resources[it->second];
}

const KeyResourceEntry& find_resource(const KeyIndex& key, std::string_view name,
                                      std::string_view extension) {
  const KeyResourceEntry* entry = lookup_resource(key, name, extension);
  if (!entry)
    throw NotFound(format("resource [%.*s.%.*s] not in KEY", static_cast<int>(name.size()),
                          name.data(), static_cast<int>(extension.size()), extension.data()));
  return *entry;
}

std::string archive_path_of(const KeyIndex& key, const KeyResourceEntry& entry) {
  if (entry.biff_index >= key.biffs.size())
    throw Failure(format("resource [%s.%s] names archive %d, but the KEY file lists %d archives",
                         entry.name.c_str(), extension_of_type(entry.type_code).c_str(),
                         entry.biff_index, static_cast<int>(key.biffs.size())));
  std::string path = key.biffs[entry.biff_index].file_name;
  for (char& ch : path)
    if (ch == ':' || ch == '\\') ch = '/';
  return path;
}

BiffLocation locate_in_biff(const KeyIndex& key, std::string_view name,
                            std::string_view extension) {
  const KeyResourceEntry& entry = find_resource(key, name, extension);
  BiffLocation location;
  location.archive_path = archive_path_of(key, entry);
  location.file_index = entry.file_index;
  location.tileset_index = entry.tileset_index;
  return location;
}

}  // namespace vexmoor
