#include "gamefiles/tlk.h"

#include <functional>

#include "common/files.h"
#include "common/format.h"

namespace vexmoor {

namespace {

constexpr std::string_view kTlkSignature("TLK V1  ", 8);
constexpr size_t kHeaderSize = 18;
constexpr size_t kEntrySize = 26;
constexpr uint16_t kNewEntryFlags = 7;

TlkTable parse_tlk(Output& out, const std::string& file_name, std::string_view data) {
  if (data.size() < 8 || data.substr(0, 8) != kTlkSignature)
    throw Failure("not a valid TLK file (wrong sig)");
  ByteReader reader(data, file_name);
  reader.seek(10);
  uint32_t count = reader.u32();
  uint32_t strings_offset = reader.u32();
  reader.check_count(kHeaderSize, count, kEntrySize);

  TlkTable table;
  table.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    TlkEntry entry;
    entry.flags = reader.u16();
    entry.sound = reader.resref();
    entry.volume = reader.u32();
    entry.pitch = reader.u32();
    uint32_t text_offset = reader.u32();
    uint32_t text_length = reader.u32();
    if (text_length != 0) {
      uint64_t begin = uint64_t{strings_offset} + text_offset;
      if (begin > data.size() || text_length > data.size() - begin)
        out.log_or_print("[%s] error with string entry %d: %d + %d %d %d\n", file_name.c_str(),
                         static_cast<int>(i), static_cast<int>(strings_offset),
                         static_cast<int>(text_offset), static_cast<int>(text_length),
                         static_cast<int>(data.size()));
      else
        entry.text.assign(data.substr(static_cast<size_t>(begin), text_length));
    }
    table.push_back(std::move(entry));
  }
  out.log_or_print("[%s] %d string entries\n", file_name.c_str(), static_cast<int>(count));
  if (count == 0) {
    out.log_or_print("[%s] creating default entry #0\n", file_name.c_str());
    TlkEntry entry;
    entry.text = "<NO TEXT>";
    table.push_back(std::move(entry));
  }
  return table;
}

}  // namespace

void TextIndex::clear() {
  heads_.clear();
  next_.clear();
  count_ = 0;
}

void TextIndex::reserve(size_t entries) {
  heads_.reserve(entries * 2);
  next_.reserve(entries);
}

uint64_t TextIndex::hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

void TextIndex::add(std::string_view text, int32_t strref) {
  if (strref < 0) return;
  size_t slot = static_cast<size_t>(strref);
  if (next_.size() <= slot) next_.resize(slot + 1, -1);
  auto [it, inserted] = heads_.try_emplace(hash_of(text), strref);
  if (!inserted) {
    next_[slot] = it->second;
    it->second = strref;
  }
  ++count_;
}

TlkTable load_tlk(Common& common, const std::string& file_name, std::string_view data) {
  try {
    return common.timers.time_nested("unmarshal TLK",
                                      [&] { return parse_tlk(common.out, file_name, data); });
  } catch (const Failure&) {
    common.out.log_and_print("ERROR unmarshaling TLK file [%s]", file_name.c_str());
    throw;
  }
}

Bytes encode_tlk(const TlkTable& table) {
  size_t text_total = 0;
  for (const TlkEntry& entry : table) text_total += entry.text.size();
  size_t strings_offset = kHeaderSize + kEntrySize * table.size();
  if (strings_offset + text_total > 0xFFFFFFFFu)
    throw Failure("string table too large for a TLK file");

  // Built in one buffer sized exactly, then written once.
  Bytes out;
  out.reserve(strings_offset + text_total);
  out.append(kTlkSignature);
  out += le16(0);  // language identifier
  out += le32(static_cast<uint32_t>(table.size()));
  out += le32(static_cast<uint32_t>(strings_offset));
  uint32_t text_offset = 0;
  for (const TlkEntry& entry : table) {
    out += le16(entry.flags);
    out += fit_text(entry.sound, 8);
    out += le32(entry.volume);
    out += le32(entry.pitch);
    out += le32(text_offset);
    out += le32(static_cast<uint32_t>(entry.text.size()));
    text_offset += static_cast<uint32_t>(entry.text.size());
  }
  for (const TlkEntry& entry : table) out += entry.text;
  return out;
}

void save_tlk(Common& common, const std::string& file_name, const TlkTable& table) {
  Bytes bytes = common.timers.time_nested("marshal TLK", [&] { return encode_tlk(table); });
  common.timers.time_nested("saving files", [&] { write_file_replacing(file_name, bytes); });
  common.out.log_and_print("[%s] created, %d string entries\n", file_name.c_str(),
                           static_cast<int>(table.size()));
}

std::pair<TlkEntry, TlkEntry> entries_of_string(const StringSpec& spec) {
  TlkEntry main{kNewEntryFlags, spec.sound, 0, 0, spec.text};
  TlkEntry female{kNewEntryFlags, spec.female_sound, 0, 0, spec.female_text};
  return {std::move(main), std::move(female)};
}

int32_t lookup_string(const StringSpec& spec, const TlkTable& main, const TlkTable* female,
                      const TextIndex& index) {
  return index.find_first(spec.text, [&](int32_t strref) {
    size_t s = static_cast<size_t>(strref);
    if (s >= main.size()) return false;
    const TlkEntry& entry = main[s];
    if (entry.text != spec.text || entry.sound != spec.sound) return false;
    if (!female) return true;
    if (s >= female->size()) return false;
    const TlkEntry& f = (*female)[s];
    return f.text == spec.female_text && f.sound == spec.female_sound;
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
  std::string text = "~" + entry.text + "~";
  if (!entry.sound.empty()) text += " [" + entry.sound + "]";
  return text;
}

std::string describe_strref_one_line(const TlkTable& table, int32_t strref) {
  std::string text = describe_strref(table, strref);
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\r' && ch != '\n') out.push_back(ch);
  return out;
}

std::string describe_optional_strref(const TlkTable& table, std::optional<int32_t> strref) {
  return strref ? describe_strref(table, *strref) : std::string();
}

}  // namespace vexmoor
