// Find over an index of 50,000 entries: hits in index order, random hits and
// misses, against a hash map of the same names in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/game_files.h"
#include "resources/archive.h"

namespace {

constexpr int kEntries = 50000;

struct Fixture {
  Fixture() {
    path = std::filesystem::temp_directory_path() / "tul-bench-archive.aos";
    std::vector<tul::ArcInput> files;
    for (int i = 0; i < kEntries; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "ev%05d_%c.bmp", i, 'a' + i % 26);
      names.emplace_back(name);
      files.push_back({name, {}});
      map.emplace(tul::platform::FoldAscii(name), i);
    }
    std::string error;
    tul::WriteArchive(path, files, error);
    arc.Open(path);
    std::mt19937 rng(7);
    for (int i = 0; i < 1024; ++i) random.push_back(names[rng() % kEntries]);
    for (int i = 0; i < 1024; ++i) misses.push_back("zz" + std::to_string(i) + ".bmp");
  }
  ~Fixture() { std::filesystem::remove(path); }
  std::filesystem::path path;
  std::vector<std::string> names, random, misses;
  std::unordered_map<std::string, int> map;
  tul::CArc arc;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_FindInIndexOrder(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.names[i]));
    i = (i + 1) % f.names.size();
  }
}
BENCHMARK(BM_FindInIndexOrder);

void BM_FindRandom(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.random[i++ & 1023]));
  }
}
BENCHMARK(BM_FindRandom);

void BM_FindMiss(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.arc.Find(f.misses[i++ & 1023]));
  }
}
BENCHMARK(BM_FindMiss);

void BM_HashMapRandom(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    auto it = f.map.find(tul::platform::FoldAscii(f.random[i++ & 1023]));
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_HashMapRandom);

void BM_HashMapMiss(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    auto it = f.map.find(tul::platform::FoldAscii(f.misses[i++ & 1023]));
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_HashMapMiss);

}  // namespace

BENCHMARK_MAIN();
