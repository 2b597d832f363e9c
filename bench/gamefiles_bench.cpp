// Game resource access against its decode floor.
//
// The inputs are generated once at start-up into a temporary folder: a KEY
// of 100 000 entries, a 100 MB plain archive and the same archive
// compressed, and a TLK of 100 000 entries with texts of a real table's
// length. Each measured operation runs against a floor in the same run (see
// floor_ratio.h) and reports the median ratio as "x_floor":
//   - KEY and TLK load: reading the file into a new buffer and decoding its
//     fixed records into a flat array, nothing more;
//   - extraction: reading the archive's bytes raw (plain), and inflating its
//     blocks with zlib alone over bytes already in memory (compressed).
// The loads also report what they hold on the heap: "bytes_per_entry" for
// the KEY, "x_file_size" for the TLK.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "floor_ratio.h"
#include "gamefiles/biff_archive.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "gamefiles/tlk.h"
#include "support/fixture_bytes.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;
using bench::against_floor;
using bench::live_heap_bytes;

constexpr int kKeyEntries = 100000;
constexpr int kBg2KeyEntries = 41787;  // the index of an installed BG2
constexpr int kArchiveEntries = 5000;
constexpr size_t kEntrySize = 20000;  // 5000 x 20 000 = 100 MB
constexpr uint32_t kBlockSize = 8192;
constexpr int kTlkEntries = 100000;

struct Inputs {
  TempDir dir;
  std::string key_path = dir / "chitin.key";
  std::string bg2_sized_key_path = dir / "bg2.key";
  std::string plain_path = dir / "plain.bif";
  std::string packed_path = dir / "packed.bif";
  std::string tlk_path = dir / "dialog.tlk";
  Bytes packed;
  std::vector<StringSpec> texts;

  Inputs() {
    std::vector<KeyBiffSpec> biffs;
    for (int i = 0; i < 100; ++i) biffs.push_back({std::string("data\\AREA").append(std::to_string(i)).append(".bif"), 0, 1});
    std::vector<KeyResourceSpec> resources;
    for (int i = 0; i < kKeyEntries; ++i) {
      resources.push_back({std::string("R").append(std::to_string(i)), static_cast<uint16_t>(1005 + i % 8),
                           file_locator(static_cast<uint32_t>(i % 100), static_cast<uint32_t>(i / 100))});
      if (i + 1 == kBg2KeyEntries) write_file(bg2_sized_key_path, key_bytes(biffs, resources));
    }
    write_file(key_path, key_bytes(biffs, resources));

    std::vector<BiffFileSpec> files;
    for (int i = 0; i < kArchiveEntries; ++i)
      files.push_back({pattern_bytes(kEntrySize, static_cast<uint32_t>(i)), 1009});
    Bytes plain = biff_bytes(files);
    files.clear();
    write_file(plain_path, plain);
    packed = bifc_bytes(plain, kBlockSize);
    write_file(packed_path, packed);

    std::vector<TlkSpec> entries;
    for (int i = 0; i < kTlkEntries; ++i) {
      std::string text = "String number " + std::to_string(i) + " of the table, " +
                         std::string(static_cast<size_t>(30 + i % 160), 'a' + i % 26);
      std::string sound;
      if (i % 3 == 0) sound.append("SND").append(std::to_string(i % 1000));
      entries.push_back({text, sound});
      texts.push_back({text, entries.back().sound, "", ""});
    }
    write_file(tlk_path, tlk_bytes(entries));
  }
};

Inputs& inputs() {
  static Inputs generated;
  return generated;
}

// The whole file in a new buffer, as a loader must read it (uninitialised:
// the floor pays for no zero-filling).
struct RawFile {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
};

RawFile read_new_buffer(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  RawFile file;
  file.size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
  file.bytes.reset(new char[file.size]);
  size_t done = 0;
  while (done < file.size) {
    ssize_t n = ::pread(fd, file.bytes.get() + done, file.size - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return file;
}

uint32_t le32_at(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t le16_at(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

struct QuietCommon {
  std::ostringstream console, errors;
  std::istringstream input;
  Common common{console, errors, input};
};

size_t read_raw(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  static thread_local std::vector<char> buffer(1 << 20);
  size_t total = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<size_t>(n);
  ::close(fd);
  return total;
}

struct KeyRecord {
  uint64_t name;
  uint16_t type;
  uint32_t locator;
};

// Reads the index and decodes its resource records into a flat array.
size_t key_floor(const std::string& path) {
  RawFile file = read_new_buffer(path);
  uint32_t count = le32_at(file.bytes.get() + 12);
  const char* record = file.bytes.get() + le32_at(file.bytes.get() + 20);
  std::unique_ptr<KeyRecord[]> records(new KeyRecord[count]);
  for (uint32_t i = 0; i < count; ++i, record += 14) {
    std::memcpy(&records[i].name, record, 8);
    records[i].type = le16_at(record + 8);
    records[i].locator = le32_at(record + 10);
  }
  benchmark::DoNotOptimize(records.get());
  return count;
}

// Argument: entries in the index (100 000, or 41 787 as in BG2).
void BM_Key_Load(benchmark::State& state) {
  const std::string& path = state.range(0) == kBg2KeyEntries ? inputs().bg2_sized_key_path
                                                             : inputs().key_path;
  QuietCommon q;
  size_t held = 0, entries = 0;
  against_floor(
      state,
      [&] {
        bench::HeapCounting counting;
        size_t before = live_heap_bytes();
        KeyIndex key = load_key(q.common, path, load_file(q.common.out, path));
        held = live_heap_bytes() - before;
        entries = key.resources.size();
        benchmark::DoNotOptimize(key.resources.data());
      },
      [&] { return key_floor(path); });
  state.counters["bytes_per_entry"] = static_cast<double>(held) / static_cast<double>(entries);
}

void BM_Key_Lookup100k(benchmark::State& state) {
  QuietCommon q;
  KeyIndex key = load_key(q.common, inputs().key_path, load_file(q.common.out, inputs().key_path));
  std::vector<std::string> names;
  for (int i = 0; i < kKeyEntries; ++i) names.push_back("r" + std::to_string(i));
  for (auto _ : state) {
    size_t found = 0;
    for (int i = 0; i < kKeyEntries; ++i)
      found += lookup_resource(key, names[static_cast<size_t>(i)], i % 8 == 0 ? "itm" : "ITM") != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<int64_t>(kKeyEntries) * state.iterations());
}

void extract_all(benchmark::State& state, const std::string& path, auto floor) {
  inputs();
  QuietCommon q;
  size_t bytes = 0;
  against_floor(
      state,
      [&] {
        bytes = 0;
        std::unique_ptr<Biff> biff = load_biff(q.common, path);
        for (int i = 0; i < static_cast<int>(biff->files.size()); ++i)
          bytes += extract_file(q.common.out, *biff, i).size();
      },
      floor);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

// zlib alone over the blocks already in memory.
void inflate_blocks() {
  const Bytes& packed = inputs().packed;
  static Bytes out(kBlockSize, '\0');
  size_t bytes = 0;
  for (size_t p = 12; p + 8 <= packed.size();) {
    uint32_t length = read_u32(packed, p), compressed = read_u32(packed, p + 4);
    uLongf produced = length;
    ::uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                 reinterpret_cast<const Bytef*>(packed.data() + p + 8), compressed);
    bytes += produced;
    p += 8 + compressed;
  }
  benchmark::DoNotOptimize(bytes);
}

void BM_Plain_ExtractAll(benchmark::State& state) {
  extract_all(state, inputs().plain_path, [] { benchmark::DoNotOptimize(read_raw(inputs().plain_path)); });
}
void BM_Compressed_ExtractAll(benchmark::State& state) {
  extract_all(state, inputs().packed_path, inflate_blocks);
}

struct TlkRecord {
  uint16_t flags;
  char sound[8];
  uint32_t volume, pitch, offset, length;
};

// Reads the table and decodes its entry records into a flat array.
size_t tlk_floor() {
  RawFile file = read_new_buffer(inputs().tlk_path);
  uint32_t count = le32_at(file.bytes.get() + 10);
  const char* record = file.bytes.get() + 18;
  std::unique_ptr<TlkRecord[]> records(new TlkRecord[count]);
  for (uint32_t i = 0; i < count; ++i, record += 26) {
    records[i].flags = le16_at(record);
    std::memcpy(records[i].sound, record + 2, 8);
    records[i].volume = le32_at(record + 10);
    records[i].pitch = le32_at(record + 14);
    records[i].offset = le32_at(record + 18);
    records[i].length = le32_at(record + 22);
  }
  benchmark::DoNotOptimize(records.get());
  return count;
}

void BM_Tlk_Load(benchmark::State& state) {
  inputs();
  QuietCommon q;
  size_t held = 0, file_size = 0;
  against_floor(
      state,
      [&] {
        bench::HeapCounting counting;
        size_t before = live_heap_bytes();
        Bytes data = load_file(q.common.out, inputs().tlk_path);
        file_size = data.size();
        TlkTable table = load_tlk(q.common, inputs().tlk_path, std::move(data));
        held = live_heap_bytes() - before;
        benchmark::DoNotOptimize(table.size());
      },
      tlk_floor);
  state.counters["x_file_size"] = static_cast<double>(held) / static_cast<double>(file_size);
  state.SetBytesProcessed(static_cast<int64_t>(file_size) * state.iterations());
}

void BM_Tlk_FindString100k(benchmark::State& state) {
  QuietCommon q;
  TlkTable table = load_tlk(q.common, inputs().tlk_path, load_file(q.common.out, inputs().tlk_path));
  TextIndex index;
  index.reserve(table.size());
  for (size_t i = 0; i < table.size(); ++i) index.add(table[i].text, static_cast<int32_t>(i));
  for (auto _ : state) {
    int64_t sum = 0;
    for (const StringSpec& spec : inputs().texts) sum += lookup_string(spec, table, nullptr, index);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(inputs().texts.size()) * state.iterations());
}

BENCHMARK(BM_Key_Load)->Arg(kKeyEntries)->Arg(kBg2KeyEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Key_Lookup100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_ExtractAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compressed_ExtractAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlk_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlk_FindString100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
