// The interpreter: statements per second for a tight loop of integer
// assignments, and for a script of 10,000 ^jsb/^ret calls. The script is
// loaded once; each run starts again from its first line. Reference in the
// same run: evaluating the loop's condition and assignments alone, as many
// times as the loop runs them. And declarations of many variables.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_host.h"
#include "script/control_flow.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/engine.h"
#include "shell/tul_base.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 10000;
constexpr int kCalls = 10000;

std::string LoopScript() {
  return "::START\r\nnop\r\n%i=0\r\n%a=0\r\n^wh(%i<" + std::to_string(kRounds) +
         ")\r\n%i+=1\r\n%a+=%i*2\r\n^endw\r\npause\r\n::END\r\n";
}

std::string CallScript() {
  std::string s = "::START\r\nnop\r\n";
  for (int i = 0; i < kCalls; ++i) s += "^jsb(sub)\r\n";
  s += "pause\r\n:sub\r\n^ret\r\n::END\r\n";
  return s;
}

struct Game {
  explicit Game(const std::string& name, const std::string& script)
      : dir(fs::temp_directory_path() / ("tul-bench-" + name)), engine(host, tul::EngineConfig{dir, dir / "save"}) {
    host.SetLog(nullptr);
    fs::create_directories(dir / "txt");
    fs::create_directories(dir / "save");
    std::ofstream(dir / "txt" / "START.TXT", std::ios::binary) << script;
    tul::InstallCommands(engine.script);
    tul::InitEngineData(engine);
    tul::SceneReset(engine);
    engine.script.globals.Append("i", tul::kKindInt);
    engine.script.globals.Append("a", tul::kKindInt);
    tul::EnterFile(engine, "START", "START");
    start = {engine.script.top.node, engine.script.top.line};
  }
  ~Game() { fs::remove_all(dir); }

  // Runs from the start to the pause; answers the statements executed.
  int64_t RunToPause() {
    tul::GoToLine(engine.script.top, start);
    engine.script.call_stack.CutBackTo("top");
    engine.text.wait_state = tul::PND_NONE;
    int64_t statements = 0;
    while (engine.text.wait_state == tul::PND_NONE) {
      tul::RunStatement(engine, tul::DeepestContext(engine.script));
      ++statements;
    }
    return statements;
  }

  fs::path dir;
  tul::platform::HeadlessHost host;
  tul::Engine engine;
  tul::LinePos start;
};

void BM_WhileLoopAssignments(benchmark::State& state) {
  Game game("loop", LoopScript());
  int64_t statements = 0;
  for (auto _ : state) statements += game.RunToPause();
  state.SetItemsProcessed(statements);
}
BENCHMARK(BM_WhileLoopAssignments)->Unit(benchmark::kMillisecond);

void BM_JsbRetCalls(benchmark::State& state) {
  Game game("calls", CallScript());
  int64_t statements = 0;
  for (auto _ : state) statements += game.RunToPause();
  state.SetItemsProcessed(statements);
}
BENCHMARK(BM_JsbRetCalls)->Unit(benchmark::kMillisecond);

// Declarations of new variables, each looked up first (a redeclaration is
// reported): with a walk per look-up 200,000 of them took minutes.
void BM_VarDeclarations(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string script = "::START\r\nnop\r\n";
  for (int i = 0; i < count; ++i) script += "var %v" + std::to_string(i) + "\r\n";
  script += "pause\r\n::END\r\n";
  Game game("vars", script);
  int64_t statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tul::ResetVariables(game.engine.script);
    state.ResumeTiming();
    statements += game.RunToPause();
  }
  state.SetItemsProcessed(statements);
}
BENCHMARK(BM_VarDeclarations)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The loop's own parsing work without the interpreter: per round one
// condition and two assignments.
void BM_LoopWorkAlone(benchmark::State& state) {
  Game game("alone", LoopScript());
  tul::ExecContext& ctx = game.engine.script.top;
  const std::string cond = "%i<" + std::to_string(kRounds) + ")", inc = "%i+=1", add = "%a+=%i*2";
  for (auto _ : state) {
    tul::FindGlobal(game.engine.script, "i")->SetInt(0);
    for (int r = 0; r < kRounds; ++r) {
      tul::Cursor c{cond};
      benchmark::DoNotOptimize(tul::EvalCondition(game.engine, c));
      tul::Cursor c1{inc};
      tul::RunIntAssignment(game.engine, ctx, c1);
      tul::Cursor c2{add};
      tul::RunIntAssignment(game.engine, ctx, c2);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRounds * 3);
}
BENCHMARK(BM_LoopWorkAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
