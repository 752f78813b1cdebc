// A typical frame composed by the scene itself: a full-screen 24-bit
// background and three 400x600 32-bit sprites with soft alpha rebuilt into
// the scene images, the scene copied to the presented image, one message
// window with its frame and a page of outlined text drawn over it, and the
// changed region copied out to the (headless) host. Beside it in the same
// run: memcpy of one 1280x720 image, the goal's unit (the whole frame within
// 10 of them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "bench_screens.h"
#include "platform/file_bytes.h"
#include "platform/headless/headless_host.h"
#include "render/blend.h"
#include "resources/picture_writer.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "scene/window_pictures.h"
#include "shell/engine.h"

namespace {

using namespace tul;
using bench::kScreenH;
using bench::kScreenW;

std::vector<uint8_t> Pixels(int w, int h, uint32_t seed, bool soft_edge) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(rng());
      // An opaque body in a transparent frame with a soft edge.
      const double d = std::hypot((x - w / 2.0) / (w / 2.0), (y - h / 2.0) / (h / 2.0));
      p[3] = !soft_edge ? 255 : d < 0.7 ? 255 : d > 0.9 ? 0 : static_cast<uint8_t>((0.9 - d) / 0.2 * 255);
    }
  return px;
}

// A scratch game folder with the frame's pictures, and an engine on it.
struct SceneFrame {
  SceneFrame() : engine(host, EngineConfig{Dir(), Dir() / "save"}) {
    host.SetLog(nullptr);
    engine.use_mmx = 1;
    engine.settings[kSetWindowOpacity] = 80;
    bench::SetUpBenchScene(engine, "ch", 120);
    MessageWindow& w = engine.text.windows[0];
    LoadWindowPicture(engine, w.pictures.frame, "frame", 1);
    std::filesystem::remove_all(Dir());  // everything is loaded
    // A page of four lines of 30 kanji of the first level.
    uint32_t key = 0x889F;
    for (int l = 0; l < 4; ++l) {
      for (int c = 0; c < 30; ++c, ++key) {
        if ((key & 0xFF) == 0x7F || (key & 0xFF) > 0xFC) key = (key & 0xFF00) + 0x140;
        page.push_back(static_cast<char>(key >> 8));
        page.push_back(static_cast<char>(key & 0xFF));
      }
      page += "\\n";
    }
    Compose();  // glyphs cached
  }

  static std::filesystem::path Dir() {
    static const std::filesystem::path dir = [] {
      const auto d = std::filesystem::temp_directory_path() / ("tul_scene_bench_" + std::to_string(::getpid()));
      std::filesystem::create_directories(d / "GRP");
      platform::WriteFileAtomically(d / "GRP" / "bg.bmp", WriteBmp24(kScreenW, kScreenH, Pixels(kScreenW, kScreenH, 1, false).data()));
      for (int i = 1; i <= 3; ++i) {
        platform::WriteFileAtomically(d / "GRP" / ("ch" + std::to_string(i) + ".bmp"),
                                      WriteAlphaRun32(400, 600, Pixels(400, 600, 1 + static_cast<uint32_t>(i), true).data()));
      }
      platform::WriteFileAtomically(d / "GRP" / "frame.bmp", WriteAlphaRun32(1100, 290, Pixels(1100, 290, 9, true).data()));
      return d;
    }();
    return dir;
  }

  void Compose() {
    SceneRebuild(engine);
    CBuffer& presented = engine.scene.Presented();
    CopyRect(presented, 0, 0, kScreenW, kScreenH, engine.scene.ReadImage(kSceneImage), 0, 0);
    engine.scene.dirty.AddAll();
    RedrawPageText(engine, page);
    engine.scene.dirty.Flush(engine.host, presented);
  }

  platform::HeadlessHost host;
  Engine engine;
  std::string page;
};

SceneFrame& F() {
  static SceneFrame f;
  return f;
}

void BM_SceneFrame(benchmark::State& state) {
  SceneFrame& f = F();
  if (f.engine.scene.sprites.set[3].name.empty()) return state.SkipWithError("the sprites did not load");
  for (auto _ : state) {
    f.Compose();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

// The rebuild alone: background and sprites into the scene images.
void BM_SceneRebuild(benchmark::State& state) {
  SceneFrame& f = F();
  for (auto _ : state) {
    SceneRebuild(f.engine);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SceneRebuild)->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {  // reference: ref/memcpy of one 1280x720 image
  CBuffer a = bench::RandomScreen(1, false), b = bench::RandomScreen(2, false);
  for (auto _ : state) {
    std::memcpy(a.Pixels(), b.Pixels(), static_cast<size_t>(a.Stride()) * kScreenH);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
