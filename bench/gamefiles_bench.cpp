// Game resource access against its physical floor.
//
// The inputs are generated once at start-up into a temporary folder: a KEY
// of 60 000 entries, a 100 MB plain archive and the same archive compressed,
// and a TLK of 100 000 entries. Each measured operation has a companion
// "floor" benchmark: reading the same bytes raw from the file (warm cache),
// and for the compressed archive inflating its blocks with zlib alone, so
// the ratio to the floor can be read off the table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>

#include "common/common.h"
#include "common/files.h"
#include "gamefiles/biff_archive.h"
#include "gamefiles/game.h"
#include "gamefiles/key_index.h"
#include "gamefiles/tlk.h"
#include "support/fixture_bytes.h"
#include "support/test_env.h"

namespace vexmoor {
namespace {

using namespace vexmoor::testing;

constexpr int kKeyEntries = 60000;
constexpr int kArchiveEntries = 5000;
constexpr size_t kEntrySize = 20000;  // 5000 x 20 000 = 100 MB
constexpr uint32_t kBlockSize = 8192;
constexpr int kTlkEntries = 100000;

struct Inputs {
  TempDir dir;
  std::string key_path = dir / "chitin.key";
  std::string plain_path = dir / "plain.bif";
  std::string packed_path = dir / "packed.bif";
  std::string tlk_path = dir / "dialog.tlk";
  Bytes packed;
  std::vector<StringSpec> texts;

  Inputs() {
    std::vector<KeyBiffSpec> biffs;
    for (int i = 0; i < 100; ++i) biffs.push_back({std::string("data\\AREA").append(std::to_string(i)).append(".bif"), 0, 1});
    std::vector<KeyResourceSpec> resources;
    for (int i = 0; i < kKeyEntries; ++i)
      resources.push_back({std::string("R").append(std::to_string(i)), static_cast<uint16_t>(1005 + i % 8),
                           file_locator(static_cast<uint32_t>(i % 100), static_cast<uint32_t>(i / 100))});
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
                         std::string(static_cast<size_t>(30 + i % 100), 'a' + i % 26);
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

void floor_read(benchmark::State& state, const std::string& path) {
  inputs();
  size_t bytes = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bytes = read_raw(path));
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_Key_Load(benchmark::State& state) {
  inputs();  // generated before the clock starts
  QuietCommon q;
  size_t bytes = 0;
  for (auto _ : state) {
    Bytes data = load_file(q.common.out, inputs().key_path);
    bytes = data.size();
    KeyIndex key = load_key(q.common, inputs().key_path, data);
    benchmark::DoNotOptimize(key.lookup.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
void BM_Key_RawReadFloor(benchmark::State& state) { floor_read(state, inputs().key_path); }

void extract_all(benchmark::State& state, const std::string& path) {
  inputs();
  QuietCommon q;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    std::unique_ptr<Biff> biff = load_biff(q.common, path);
    for (int i = 0; i < static_cast<int>(biff->files.size()); ++i)
      bytes += extract_file(q.common.out, *biff, i).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_Plain_ExtractAll(benchmark::State& state) { extract_all(state, inputs().plain_path); }
void BM_Plain_RawReadFloor(benchmark::State& state) { floor_read(state, inputs().plain_path); }
void BM_Compressed_ExtractAll(benchmark::State& state) { extract_all(state, inputs().packed_path); }
void BM_Compressed_RawReadFloor(benchmark::State& state) { floor_read(state, inputs().packed_path); }

// zlib alone over the blocks already in memory.
void BM_Compressed_ZlibInflateFloor(benchmark::State& state) {
  const Bytes& packed = inputs().packed;
  Bytes out(kBlockSize, '\0');
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (size_t p = 12; p + 8 <= packed.size();) {
      uint32_t length = read_u32(packed, p), compressed = read_u32(packed, p + 4);
      uLongf produced = length;
      ::uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                   reinterpret_cast<const Bytef*>(packed.data() + p + 8), compressed);
      bytes += produced;
      p += 8 + compressed;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_Tlk_Load(benchmark::State& state) {
  inputs();
  QuietCommon q;
  size_t bytes = 0;
  for (auto _ : state) {
    Bytes data = load_file(q.common.out, inputs().tlk_path);
    bytes = data.size();
    TlkTable table = load_tlk(q.common, inputs().tlk_path, data);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
void BM_Tlk_RawReadFloor(benchmark::State& state) { floor_read(state, inputs().tlk_path); }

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

BENCHMARK(BM_Key_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Key_RawReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_ExtractAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_RawReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compressed_ExtractAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compressed_RawReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compressed_ZlibInflateFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlk_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlk_RawReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlk_FindString100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexmoor
