// The player's displays: a highlight change on the choices (only the two
// rectangles), opening and closing the backlog view over 10,000 entries, and
// one idle recomposition with three animated 400x600 sprites over a
// full-screen background. Beside them in the same run: memcpy of one
// 1280x720 image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_scene.h"
#include "bench_screens.h"
#include "platform/file_bytes.h"
#include "platform/headless/headless_host.h"
#include "resources/picture_writer.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "scene/sprites.h"
#include "shell/engine.h"

namespace {

using namespace tul;
using bench::kScreenH;
using bench::kScreenW;

// Measures the player's displays on one shared engine that D() builds on first use and that then
// lives until the process ends. Building it writes a scratch game folder, has the engine load the
// scene from it and deletes the folder, all before a timed loop starts. Each benchmark of the
// engine first sets the wait state, choices or backlog it needs, and those settings stay behind on
// the shared engine for whatever runs next. The two that redraw the scene also clear the dirty
// record in each pass, so that one iteration's changes do not carry into the next.
std::vector<uint8_t> Noise(int w, int h, uint32_t seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  std::mt19937 rng(seed);
  // The generator advances for colour bytes alone; each fourth byte, the alpha, is fixed at 255,
  // so the noise is opaque.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : rng());
  return px;
}

// Four frames of 400 x 600 looping.
std::vector<uint8_t> Animated(uint32_t seed) {
  AbmInput in;
  in.type = kAbmType1;
  in.width = 400;
  in.height = 600;
  // Each frame has its own seed. With the sprites' base seeds 10, 20 and 30 this gives 10-13,
  // 20-23 and 30-33, so no two frames share their noise.
  for (uint32_t f = 0; f < 4; ++f) in.frames.push_back({{}, Noise(400, 600, seed + f)});
  in.sequences = {{0, {0, 1, 2, 3}}};
  return WriteAbm(in);
}

struct Displays {
  // Dir() writes the picture files while the engine's configuration is being built, so they exist
  // before SetUpBenchScene loads them.
  Displays() : engine(host, EngineConfig{Dir(), Dir() / "save"}) {
    host.SetLog(nullptr);
    engine.use_mmx = 1;
    bench::SetUpBenchScene(engine, "anim", 60);
    // This must come after the scene is set up, which is what reads the folder.
    std::filesystem::remove_all(Dir());
  }

  static std::filesystem::path Dir() {
    // The static initialiser writes the files on the first call alone; later calls just return the
    // path. The process id in the name keeps runs at the same time apart.
    static const std::filesystem::path dir = [] {
      const auto d = std::filesystem::temp_directory_path() / ("tul_choices_bench_" + std::to_string(::getpid()));
      std::filesystem::create_directories(d / "GRP");
      platform::WriteFileAtomically(d / "GRP" / "bg.bmp", WriteBmp24(kScreenW, kScreenH, Noise(kScreenW, kScreenH, 1).data()));
      for (int i = 1; i <= 3; ++i) {
        platform::WriteFileAtomically(d / "GRP" / ("anim" + std::to_string(i) + ".abm"), Animated(10 * static_cast<uint32_t>(i)));
      }
      return d;
    }();
    return dir;
  }

  // Three choices of ten characters at the window's origin, the script waiting on them.
  void ShowThreeChoices() {
    TextHandover& t = engine.text;
    const MessageWindow& w = t.windows[0];
    for (int i = 0; i < 3; ++i) {
      ChoiceSlot& s = t.choices[static_cast<size_t>(i)];
      s.x = w.origin_x;
      // With the window's origin_y of 60 the tops are 60, 94 and 128; at 34 pixels high the
      // rectangles touch without overlapping.
      s.y = static_cast<int16_t>(w.origin_y + i * 34);
      s.width = static_cast<int16_t>(30 * t.font.char_width);
      s.height = 34;
      // The slots are reused on each call and the text is appended to, so the old text has to go
      // first.
      s.text.clear();
      for (int c = 0; c < 10; ++c) s.text += "\x82\xA0";
    }
    t.choice_count = 3;
    // -1 means nothing is highlighted yet; the benchmark's closing check relies on it.
    t.choice_selected = -1;
    t.wait_state = PND_SLCT;
    DrawChoices(engine);
  }

  // The host is declared before the engine because the engine is constructed from it; members are
  // built in this order and destroyed in reverse.
  platform::HeadlessHost host;
  Engine engine;
};

Displays& D() {
  static Displays d;
  return d;
}

void BM_ChoiceHighlightChange(benchmark::State& state) {
  Displays& d = D();
  d.ShowThreeChoices();
  // The first and third choices are the two targets. Alternating between them makes each iteration
  // move the highlight instead of finding it already in place.
  const platform::Rect a = ChoiceRect(d.engine, 0), b = ChoiceRect(d.engine, 2);
  bool first = true;
  for (auto _ : state) {
    const platform::Rect& r = first ? a : b;
    first = !first;
    // Four pixels inside the corner puts the cursor clearly within the rectangle. The key state
    // must then be refreshed before the highlight is updated from it.
    d.host.WarpCursor({r.x + 4, r.y + 4});
    d.engine.keys.RefreshCursor();
    UpdateChoiceHighlight(d.engine);
    d.engine.scene.dirty.Clear();
    benchmark::ClobberMemory();
  }
  if (d.engine.text.choice_selected < 0) state.SkipWithError("no highlight");
}
BENCHMARK(BM_ChoiceHighlightChange)->Unit(benchmark::kMicrosecond);

void BM_BacklogOpenAndCloseOf10000Entries(benchmark::State& state) {
  Displays& d = D();
  Engine& e = d.engine;
  // The library may call this function several times with growing iteration counts; without
  // clearing, the entries would pile up past 10,000.
  ClearBacklog(e);
  e.script.mode = 1;
  for (int i = 0; i < 10000; ++i) AddBacklogEntry(e, "\x82\xA0\x82\xA2\x82\xA4\\f");
  e.text.wait_state = PND_PPROMPT;
  for (auto _ : state) {
    // Opening and closing are timed as a pair, so each iteration starts from a closed view.
    OpenBacklog(e);
    CloseBacklog(e);
    benchmark::ClobberMemory();
  }
  if (e.scene.backlog.entries.size() != 10000) state.SkipWithError("entries lost");
}
BENCHMARK(BM_BacklogOpenAndCloseOf10000Entries)->Unit(benchmark::kMicrosecond);

void BM_IdleRecomposeThreeAnimatedSprites(benchmark::State& state) {
  Displays& d = D();
  Engine& e = d.engine;
  // Undoes what the earlier benchmarks left on the shared engine: no wait, no choices and a hidden
  // window, which leaves the background and the sprites.
  e.text.wait_state = PND_NONE;
  e.text.choice_count = 0;
  e.text.windows[0].state = kWindowHiddenByScript;
  if (e.scene.sprites.set[3].name.empty()) return state.SkipWithError("the sprites did not load");
  for (auto _ : state) {
    IdleRecompose(e);
    e.scene.dirty.Clear();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IdleRecomposeThreeAnimatedSprites)->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> a(static_cast<size_t>(kScreenW) * kScreenH * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
