// Saving and loading a large game (2,000 variables, a 60 KiB page, 64 shown
// sprites, four windows): taking the running game into a slot file and
// putting a parsed one back (the scene rebuilt, without the fade), and the
// quick save's thumbnail scaling beside memcpy of one full screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "render/scale.h"
#include "resources/picture_writer.h"
#include "saves/game_slots.h"
#include "scene/message_windows.h"
#include "scene/sprites.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/tul_base.h"

namespace {

namespace fs = std::filesystem;

// Members are built in declaration order: the engine takes a reference to the host and paths made
// from dir, so both must stay declared before it.
struct LargeGame {
  LargeGame() : dir(fs::temp_directory_path() / "tul-bench-saves"), engine(host, tul::EngineConfig{dir, dir / "save"}) {
    host.SetLog(nullptr);
    // An ofstream doesn't create missing folders and fails without a message, so these come before
    // the files are written.
    fs::create_directories(dir / "txt");
    fs::create_directories(dir / "GRP");
    fs::create_directories(dir / "save");
    std::string script = "::START\r\nnop\r\n";
    for (int i = 0; i < 4000; ++i) script += "%dbg=1\r\n";
    script += "::END\r\n";
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the engine is set up. Binary mode keeps the CR LF pairs as written.
    std::ofstream(dir / "txt" / "START.TXT", std::ios::binary) << script;
    std::vector<uint8_t> px(200 * 300 * 4, 0x80);
    const std::vector<uint8_t> bmp = tul::WriteBmp24(200, 300, px.data());
    std::ofstream(dir / "GRP" / "s.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                                  static_cast<std::streamsize>(bmp.size()));
    tul::InstallCommands(engine.script);
    tul::InitEngineData(engine);
    tul::InitSceneData(engine);
    tul::SceneReset(engine);
    tul::CreateWindowSet(engine, 4);
    tul::CreateSpriteSet(engine.scene.sprites, 64);
    // Record 0 becomes the background and the other 63 characters, each 16 pixels right of the one
    // before, so the last stands at x = 63 * 16 = 1008.
    for (int i = 0; i < 64; ++i) {
      tul::PictureRecord& r = engine.scene.sprites.set[static_cast<size_t>(i)];
      tul::LoadSpritePicture(engine, r, "s", i == 0 ? tul::kSlotBackground : tul::kSlotCharacter);
      r.x = static_cast<int16_t>(i * 16);
    }
    for (int i = 0; i < 2000; ++i) engine.script.globals.Append("v" + std::to_string(i), tul::kKindInt).SetInt(i);
    engine.text.pending_log.assign(60 * 1024, 'a');
    engine.text.text_buffer.assign(60 * 1024, 'b');
    // The script has 4,003 lines, so this position falls among the repeated assignments.
    engine.script.top.line = 3000;
  }
  ~LargeGame() { fs::remove_all(dir); }

  fs::path dir;
  tul::platform::HeadlessHost host;
  tul::Engine engine;
};

// Built on the first call and shared by the benchmarks, which call it before their loops so that
// the setup isn't timed.
LargeGame& Game() {
  static LargeGame game;
  return game;
}

void BM_CaptureLargeGame(benchmark::State& state) {
  LargeGame& g = Game();
  for (auto _ : state) {
    // The slot file dies at the end of each pass, so freeing it is timed along with the capture.
    tul::persistence::SlotFile file = tul::CaptureGame(g.engine);
    benchmark::DoNotOptimize(file.variables.data());
  }
}
BENCHMARK(BM_CaptureLargeGame)->Unit(benchmark::kMillisecond);

void BM_ApplyLargeGame(benchmark::State& state) {
  LargeGame& g = Game();
  const tul::persistence::SlotFile file = tul::CaptureGame(g.engine);
  // Encoded once outside the loop. Each pass parses these same bytes again, so the time covers
  // parsing as well as applying.
  const std::vector<uint8_t> image = tul::persistence::EncodeSlotFile(file);
  for (auto _ : state) {
    tul::persistence::SlotParse parse = tul::persistence::ParseSlotFile(image, tul::LiveSlotLimits(g.engine));
    if (!parse.file) return state.SkipWithError(parse.reason.c_str());
    if (!tul::ApplySavedGame(g.engine, *parse.file)) return state.SkipWithError("not applied");
  }
}
BENCHMARK(BM_ApplyLargeGame)->Unit(benchmark::kMillisecond);

void BM_ThumbnailScale(benchmark::State& state) {
  LargeGame& g = Game();
  tul::CBuffer capture;
  // 560 x 315 is 7/16 of 1280 x 720 on both axes, which keeps the aspect ratio.
  capture.Create(tul::kBufferHeap, 560, 315, &g.engine.use_mmx);
  const tul::CBuffer& screen = g.engine.scene.Image(tul::kPresentedImage);
  for (auto _ : state) {
    tul::ScaleRect(capture, 0, 0, 560, 315, screen, 0, 0, 1280, 720, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ThumbnailScale)->Unit(benchmark::kMicrosecond);

// Reference: one full screen copied.
void BM_MemcpyScreen(benchmark::State& state) {
  LargeGame& g = Game();
  const tul::CBuffer& screen = g.engine.scene.Image(tul::kPresentedImage);
  // Sized by the stride, so any row padding is copied and counted too.
  std::vector<uint8_t> copy(static_cast<size_t>(screen.Stride()) * 720);
  for (auto _ : state) {
    std::memcpy(copy.data(), screen.Pixels(), copy.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * copy.size()));
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
