// Find over an index of 500,000 entries: hits in index order, random hits and
// misses, against a hash map of the same folded names in the same run; and
// opening an archive of 50,000 entries (header, index, name index) against
// reading its bytes alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/game_files.h"
#include "resources/archive.h"

namespace {

// Measures archive look-ups and opening against plain baselines, all on generated archives of
// empty entries. A Fixture writes one archive to the temp directory, opens it once, and keeps the
// query names and the hash map that the loops draw on. Each benchmark asks F for the fixture of
// its size before its loop starts, so building it is not timed, and benchmarks of the same size
// share it. The file has to stay on disk until exit because the opening and reading benchmarks go
// back to it by path.
struct Fixture {
  explicit Fixture(int entries) {
    path = std::filesystem::temp_directory_path() / ("tul-bench-archive-" + std::to_string(entries) + ".aos");
    std::vector<tul::ArcInput> files;
    for (int i = 0; i < entries; ++i) {
      char name[32];
      // The zero-padded number keeps names unique and in ascending order; i = 27 gives
      // "ev000027_b.bmp", 14 characters, well inside the 32-byte buffer.
      std::snprintf(name, sizeof name, "ev%06d_%c.bmp", i, 'a' + i % 26);
      names.emplace_back(name);
      files.push_back({name, {}});
      // Keys are stored folded, so the hash map loops must fold each query too, and that cost is
      // part of their time.
      map.emplace(tul::platform::FoldAscii(name), i);
    }
    std::string error;
    tul::WriteArchive(path, files, error);
    arc.Open(path);
    std::mt19937 rng(7);
    // The length 1024 is a power of two because the loops wrap their index with & 1023. The fixed
    // seed repeats the same picks in each run.
    for (int i = 0; i < 1024; ++i) random.push_back(names[rng() % names.size()]);
    for (int i = 0; i < 1024; ++i) misses.push_back("zz" + std::to_string(i) + ".bmp");
  }
  ~Fixture() { std::filesystem::remove(path); }
  std::filesystem::path path;
  std::vector<std::string> names, random, misses;
  std::unordered_map<std::string, int> map;
  tul::CArc arc;
};

Fixture& F(int entries) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  // operator[] leaves a null pointer for a size not seen before, which is the sign to build it.
  auto& f = fixtures[entries];
  if (!f) f = std::make_unique<Fixture>(entries);
  return *f;
}

void BM_FindInIndexOrder(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.names[i]));
    i = (i + 1) % f.names.size();
  }
}
BENCHMARK(BM_FindInIndexOrder)->Arg(500000);

void BM_FindRandom(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.random[i++ & 1023]));
  }
}
BENCHMARK(BM_FindRandom)->Arg(50000)->Arg(500000);

void BM_FindMiss(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.misses[i++ & 1023]));
  }
}
BENCHMARK(BM_FindMiss)->Arg(500000);

void BM_HashMapRandom(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    auto it = f.map.find(tul::platform::FoldAscii(f.random[i++ & 1023]));
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_HashMapRandom)->Arg(50000)->Arg(500000);

void BM_HashMapMiss(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    auto it = f.map.find(tul::platform::FoldAscii(f.misses[i++ & 1023]));
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_HashMapMiss)->Arg(500000);

// Opening reads the header and the 2 MB index and builds the name index.
void BM_OpenArchive(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new object per iteration means its destruction is timed as well.
    tul::CArc arc;
    benchmark::DoNotOptimize(arc.Open(f.path));
  }
}
BENCHMARK(BM_OpenArchive)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Reference: reading the same file's bytes into memory.
void BM_ReadArchiveBytes(benchmark::State& state) {
  auto& f = F(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto bytes = tul::platform::ReadFileBytes(f.path, size_t{1} << 30);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadArchiveBytes)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
