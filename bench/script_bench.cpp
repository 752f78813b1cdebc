// Script loading and evaluation: a 50,000-line script read, decompressed,
// split and labelled; a line reached by its number; a million integer
// expressions and conditions. References in the same run: decompressing
// alone, and a walk over the line list by name.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "resources/huffman.h"
#include "script/expressions.h"
#include "script/loader.h"
#include "shell/engine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 50000;
constexpr int kEvaluations = 1000000;

// A script of kLines physical lines: sections of 500 lines with local labels,
// statements, text, choices and comments.
std::string BenchScript() {
  std::string utf8;
  for (int n = 0; n < kLines - 1; ++n) {
    if (n % 500 == 0) {
      utf8 += "::S" + std::to_string(n / 500) + "\r\n";
    } else if (n % 50 == 0) {
      utf8 += ":L" + std::to_string(n) + "\r\n";
    } else if (n % 7 == 0) {
      utf8 += "# comment line " + std::to_string(n) + "\r\n";
    } else if (n % 5 == 0) {
      utf8 += "[話し手]メッセージの本文です。\\c01続き\r\n";
    } else if (n % 11 == 0) {
      utf8 += "/はい/いいえ//\r\n";
    } else {
      utf8 += "  %a = %a + " + std::to_string(n) + " * 2   # add\r\n";
    }
  }
  utf8 += "::END\r\n";
  return tul::platform::Utf8ToCp932(utf8);
}

struct Fixture {
  Fixture() : dir(fs::temp_directory_path() / "tul-bench-script"), engine(host, tul::EngineConfig{dir, dir / "save"}) {
    host.SetLog(nullptr);
    text = BenchScript();
    compressed = tul::HuffmanEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    fs::create_directories(dir / "SCR");
    std::ofstream(dir / "SCR" / "BENCH.scr", std::ios::binary)
        .write(reinterpret_cast<const char*>(compressed.data()), static_cast<std::streamsize>(compressed.size()));
    tul::NodeList& g = engine.script.globals;
    g.Append("a", tul::kKindInt).SetInt(1234);
    g.Append("b", tul::kKindInt).SetInt(99);
    g.Append("f", tul::kKindFloat).SetFloat(2.5f);
    g.Append("s", tul::kKindString).SetText("abc");
  }
  ~Fixture() { fs::remove_all(dir); }
  fs::path dir;
  tul::platform::HeadlessHost host;
  tul::Engine engine;
  std::string text;
  std::vector<uint8_t> compressed;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_LoadScript50k(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    tul::LoadScript(f.engine, "BENCH", "S50");
    benchmark::DoNotOptimize(f.engine.script.top.node);
  }
  state.counters["lines"] = static_cast<double>(f.engine.script.lines.Size());
}
BENCHMARK(BM_LoadScript50k)->Unit(benchmark::kMillisecond);

void BM_SplitScript50k(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(tul::SplitScript(f.engine, f.text));
}
BENCHMARK(BM_SplitScript50k)->Unit(benchmark::kMillisecond);

void BM_DecompressOnly50k(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(tul::HuffmanDecode(f.compressed.data(), f.compressed.size()));
}
BENCHMARK(BM_DecompressOnly50k)->Unit(benchmark::kMillisecond);

void BM_FindLineByNumber(benchmark::State& state) {
  Fixture& f = Shared();
  tul::SplitScript(f.engine, f.text);
  int32_t count = static_cast<int32_t>(f.engine.script.lines.Size());
  std::mt19937 rng(3);
  for (auto _ : state) benchmark::DoNotOptimize(tul::FindLine(f.engine.script, static_cast<int32_t>(rng() % count) + 1));
}
BENCHMARK(BM_FindLineByNumber);

void BM_FindLineByWalk(benchmark::State& state) {  // reference: the list searched by name
  Fixture& f = Shared();
  tul::SplitScript(f.engine, f.text);
  int32_t count = static_cast<int32_t>(f.engine.script.lines.Size());
  std::mt19937 rng(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.engine.script.lines.Find(std::to_string(rng() % count + 1)));
  }
}
BENCHMARK(BM_FindLineByWalk)->Unit(benchmark::kMicrosecond);

void EvalMillion(benchmark::State& state, const char* text, bool condition) {
  Fixture& f = Shared();
  std::string_view view(text);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < kEvaluations; ++i) {
      tul::Cursor c{view};
      sum += condition ? tul::EvalCondition(f.engine, c) : tul::EvalIntExpr(f.engine, c);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_IntExpr1M(benchmark::State& state) { EvalMillion(state, "%a*3+(%b-7)/2`2|0x10", false); }
BENCHMARK(BM_IntExpr1M)->Unit(benchmark::kMillisecond);

void BM_ConditionNumeric1M(benchmark::State& state) { EvalMillion(state, "%a>=!f", true); }
BENCHMARK(BM_ConditionNumeric1M)->Unit(benchmark::kMillisecond);

void BM_ConditionText1M(benchmark::State& state) { EvalMillion(state, "$s==\"abc\"", true); }
BENCHMARK(BM_ConditionText1M)->Unit(benchmark::kMillisecond);

void BM_NumberLiteral1M(benchmark::State& state) { EvalMillion(state, "1234", false); }  // reference
BENCHMARK(BM_NumberLiteral1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
