// The authors' checker on a game of 100,000 lines (goal: under a second),
// against the same scripts read and split as a start of the game does them
// (the reference in the same run: the part of the check that reading alone is).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "script/loader.h"
#include "shell/engine.h"
#include "shell/game_lint.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10;
constexpr int kLinesPerFile = 10000;

// One file of 10,000 lines: sections with local labels, declarations, window
// commands, assignments, conditions, loops, jumps, sound commands, speakers
// and text, choices and comments.
std::string GameScript(int file) {
  std::string u;
  int n = 0;
  auto line = [&](const std::string& text) {
    u += text + "\r\n";
    ++n;
  };
  line("::START");
  line("");
  line("var %v" + std::to_string(file) + ",$s" + std::to_string(file));
  const std::string v = "%v" + std::to_string(file);
  for (int section = 0; n < kLinesPerFile - 30; ++section) {
    line("::S" + std::to_string(section));
    line("wnd(0,TXT,70,140,10,1,3,30)");
    line(":top");
    for (int k = 0; k < 20; ++k) {
      line(v + "=" + v + "+" + std::to_string(k) + "*2");
      line("^if(" + v + ">=" + std::to_string(k) + ")");
      line("seon(\"chime\",0,0)");
      line("^else");
      line("wait(100)");
      line("^endi");
      line("[ミナ]");
      line("「メッセージの本文です。\\s s" + std::to_string(file) + "の続きです。」");
      line("");
      line("# comment line");
      line("/はい/いいえ//");
      line("^wh(" + v + "<10)");
      line(v + "+=1");
      line("^endw");
      line("^jsb(top)");
    }
    line("^go(F" + std::to_string((file + 1) % kFiles) + ".S0)");
  }
  line("^ret");
  line("::END");
  return tul::platform::Utf8ToCp932(u);
}

struct Game {
  Game() : dir(fs::temp_directory_path() / "tul-bench-lint") {
    fs::remove_all(dir);
    fs::create_directories(dir / "txt");
    fs::create_directories(dir / "GRP");
    fs::create_directories(dir / "se");
    for (const char* name : {"namewnd1.abm", "msgcell1.bmp", "namecell1.bmp"}) std::ofstream(dir / "GRP" / name) << "x";
    std::ofstream(dir / "se" / "chime.ogg") << "x";
    for (int f = 0; f < kFiles; ++f) {
      std::ofstream(dir / "txt" / ("F" + std::to_string(f) + ".TXT"), std::ios::binary) << GameScript(f);
    }
    std::ofstream(dir / "txt" / "START.TXT", std::ios::binary) << "::START\r\n\r\n^go(F0.S0)\r\n::END\r\n";
    std::ofstream(dir / "txt" / "TITLE.TXT", std::ios::binary) << "::START\r\n\r\n^ret\r\n::END\r\n";
  }
  ~Game() { fs::remove_all(dir); }
  fs::path dir;
};

Game& Shared() {
  static Game game;
  return game;
}

void BM_LintGame100k(benchmark::State& state) {
  Game& g = Shared();
  size_t findings = 0;
  for (auto _ : state) findings = tul::LintGame(g.dir).size();
  state.counters["findings"] = static_cast<double>(findings);
  state.SetItemsProcessed(state.iterations() * kFiles * kLinesPerFile);
}
BENCHMARK(BM_LintGame100k)->Name("LintGame100k")->Unit(benchmark::kMillisecond);

// Reference: every file of the game read and split into lines.
void BM_ReadAndSplitGame100k(benchmark::State& state) {
  Game& g = Shared();
  tul::platform::HeadlessHost host;
  host.SetLog(nullptr);
  tul::Engine engine(host, tul::EngineConfig{g.dir, g.dir / "save"});
  for (auto _ : state) {
    for (int f = 0; f < kFiles; ++f) {
      auto text = tul::ReadScriptText(engine, "F" + std::to_string(f));
      benchmark::DoNotOptimize(tul::SplitScript(engine, text->text));
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles * kLinesPerFile);
}
BENCHMARK(BM_ReadAndSplitGame100k)->Name("ref/read_and_split")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
