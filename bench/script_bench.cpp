// Script loading and evaluation: scripts of 1,000 to 200,000 lines read,
// decompressed, split and labelled (time per line shows the growth); a line
// reached by its number; a million integer expressions and conditions.
// References in the same run: decompressing alone, and a walk over the line
// list by name.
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

// Times the script loader and the expression evaluator on generated input. BenchScript makes the
// text, Fixture packs it into files on disk and keeps a plain and a compressed copy in memory, and
// Shared builds all of that once, before the timed loop of whichever benchmark asks first. The
// benchmarks work on the same engine, so its line list holds what the last load or split left
// there; a benchmark that reads the list therefore fills it first.
constexpr int kLines = 50000;
constexpr int kEvaluations = 1000000;
// Each Arg of BM_LoadScript must appear here, because the benchmark loads L<size> by name and only
// these sizes are written. A size must also be above 501 lines: section S1 starts at index 500 and
// the last line is ::END.
constexpr int kLoadSizes[] = {1000, 10000, 50000, 200000};

// A script of `lines` physical lines: sections of 500 lines with local labels,
// statements, text, choices and comments.
std::string BenchScript(int lines = kLines) {
  std::string utf8;
  for (int n = 0; n < lines - 1; ++n) {
    // The first test that matches wins, so the order sets the mix of lines: 500 is a section
    // although 50 divides it too, 35 is a comment and not text, and 55 is text and not a choice.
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
  // Members are built in the order they are declared (dir, host, engine), whatever this list says;
  // the engine needs the other two, so it has to stay below them.
  Fixture() : dir(fs::temp_directory_path() / "tul-bench-script"), engine(host, tul::EngineConfig{dir, dir / "save"}) {
    host.SetLog(nullptr);
    text = BenchScript();
    compressed = tul::HuffmanEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    fs::create_directories(dir / "SCR");
    for (int lines : kLoadSizes) {
      const std::string t = BenchScript(lines);
      const auto packed = tul::HuffmanEncode(reinterpret_cast<const uint8_t*>(t.data()), t.size());
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before a benchmark can open it.
      std::ofstream(dir / "SCR" / ("L" + std::to_string(lines) + ".scr"), std::ios::binary)
          .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    }
    // The expression benchmarks read these variables by name, so renaming one or changing its kind
    // changes what they measure.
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

// Read, decompress, split, label and enter section S1; items are physical lines.
void BM_LoadScript(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string name = "L" + std::to_string(state.range(0));
  for (auto _ : state) {
    tul::LoadScript(f.engine, name, "S1");
    benchmark::DoNotOptimize(f.engine.script.top.node);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["logical_lines"] = static_cast<double>(f.engine.script.lines.Size());
}
BENCHMARK(BM_LoadScript)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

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
  // Line numbers start at 1, so the remainder 0..count-1 is shifted to 1..count. The cost of the
  // random number is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(tul::FindLine(f.engine.script, static_cast<int32_t>(rng() % count) + 1));
}
BENCHMARK(BM_FindLineByNumber);

void BM_FindLineByWalk(benchmark::State& state) {  // reference: the list searched by name
  Fixture& f = Shared();
  tul::SplitScript(f.engine, f.text);
  int32_t count = static_cast<int32_t>(f.engine.script.lines.Size());
  // The same seed as in BM_FindLineByNumber, so both benchmarks ask for the same sequence of
  // lines.
  std::mt19937 rng(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.engine.script.lines.Find(std::to_string(rng() % count + 1)));
  }
}
BENCHMARK(BM_FindLineByWalk)->Unit(benchmark::kMicrosecond);

// One benchmark iteration is a million evaluations, so a result of 1 ms means 1 ns for each. The
// sum gives the results a use, which keeps the compiler from dropping the calls.
void EvalMillion(benchmark::State& state, const char* text, bool condition) {
  Fixture& f = Shared();
  std::string_view view(text);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = 0; i < kEvaluations; ++i) {
      // A new cursor for each evaluation, so that every one starts at the beginning of the text.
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
