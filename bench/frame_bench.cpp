// A whole frame as the engine draws it: the background copied, three sprites
// and the message window blended over it, four lines of outlined text drawn,
// and the frame presented through the SDL host (on SDL's dummy video driver,
// whose software renderer copies it into the window surface). Beside it in the
// same run: composition alone, presentation alone, and memcpy of one screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "dummy_sdl_host.h"
#include "platform/sdl/sdl_host.h"
#include "render/anti_font.h"
#include "render/blend.h"

namespace {

using namespace tul;

constexpr int kW = platform::kScreenWidth, kH = platform::kScreenHeight;
int kPairedOn = 1;

CBuffer Picture(int w, int h, uint32_t seed, bool soft_edge) {
  CBuffer b;
  b.Create(kBufferHeap, w, h, &kPairedOn);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.Row(y) + x * 4;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(rng());
      // Sprites: an opaque body in a transparent frame with a soft edge.
      const double d = std::hypot((x - w / 2.0) / (w / 2.0), (y - h / 2.0) / (h / 2.0));
      p[3] = !soft_edge ? 255 : d < 0.7 ? 255 : d > 0.9 ? 0 : static_cast<uint8_t>((0.9 - d) / 0.2 * 255);
    }
  }
  return b;
}

struct Frame {
  Frame() {
    host.SetLog(nullptr);
    font.SetFont([] {
      FontDesc d;
      d.height = 24;
      d.face = platform::kDefaultFaceSjis;
      return d;
    }());
    // Four lines of 30 kanji of the first level.
    uint32_t key = 0x889F;
    for (int l = 0; l < 4; ++l) {
      std::string line;
      for (int c = 0; c < 30; ++c, ++key) {
        if ((key & 0xFF) == 0x7F || (key & 0xFF) > 0xFC) key = (key & 0xFF00) + 0x140;
        line.push_back(static_cast<char>(key >> 8));
        line.push_back(static_cast<char>(key & 0xFF));
      }
      lines.push_back(line);
    }
    for (int i = 1; i <= 2; ++i) {
      const int offsets[8][2] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
      for (const auto& o : offsets) stamps.push_back({o[0], o[1], 0x00302020});
    }
    stamps.push_back({0, 0, 0x00FFFFFF});
    Compose();  // glyphs cached
  }

  void Compose() {
    CopyRect(screen, 0, 0, kW, kH, background, 0, 0);
    for (int i = 0; i < 3; ++i) AlphaBlit(screen, 60 + i * 400, 80, 400, 640, sprite, 0, 0);
    AlphaBlit(screen, 50, 480, 1180, 220, window, 0, 0);
    for (size_t l = 0; l < lines.size(); ++l) {
      for (size_t c = 0; c < lines[l].size(); c += 2) {
        font.DrawStamped(std::string_view(lines[l]).substr(c, 2), screen, 90 + static_cast<int>(c / 2) * font.CellWidth(),
                         520 + static_cast<int>(l) * 40, stamps);
      }
    }
  }

  platform::HeadlessHost host;
  CAntiFont font{host};
  CBuffer screen = Picture(kW, kH, 1, false), background = Picture(kW, kH, 2, false);
  CBuffer sprite = Picture(400, 640, 3, true), window = Picture(1180, 220, 4, true);
  std::vector<std::string> lines;
  std::vector<GlyphStamp> stamps;
};

Frame& F() {
  static Frame f;
  return f;
}

// Presents the whole screen and lets the host's next pump draw it to the window.
void PresentWhole(platform::SdlHost& sdl, const CBuffer& screen) {
  sdl.Present(screen.Pixels(), screen.Stride(), {0, 0, kW, kH});
  platform::Message m;
  while (sdl.PumpOne(m)) {
  }
}

void BM_WholeFrame(benchmark::State& state) {
  Frame& f = F();
  platform::SdlHost* sdl = bench::DummySdlHost();
  if (!sdl) return state.SkipWithError("no SDL window on the dummy driver");
  for (auto _ : state) {
    f.Compose();
    PresentWhole(*sdl, f.screen);
  }
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_ComposeOnly(benchmark::State& state) {
  Frame& f = F();
  for (auto _ : state) {
    f.Compose();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMicrosecond);

void BM_PresentOnly(benchmark::State& state) {
  Frame& f = F();
  platform::SdlHost* sdl = bench::DummySdlHost();
  if (!sdl) return state.SkipWithError("no SDL window on the dummy driver");
  for (auto _ : state) PresentWhole(*sdl, f.screen);
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

// One changed text line (900x30) presented, in a window (0: through the
// window surface) and in scaled full screen (1: the renderer's texture and
// quad; SDL_RENDER_DRIVER=software picks the software renderer).
constexpr platform::Rect kTextLine{160, 560, 900, 30};

void BM_PresentTextLine(benchmark::State& state) {
  Frame& f = F();
  platform::SdlHost* sdl = bench::DummySdlHost();
  if (!sdl) return state.SkipWithError("no SDL window on the dummy driver");
  const auto mode = static_cast<platform::ScreenMode>(state.range(0));
  if (!sdl->SetScreenMode(mode)) return state.SkipWithError("the screen mode cannot be entered");
  platform::Message m;
  for (auto _ : state) {
    sdl->Present(f.screen.Pixels(), f.screen.Stride(), kTextLine);
    while (sdl->PumpOne(m)) {
    }
  }
  sdl->SetScreenMode(platform::ScreenMode::kWindowed);
}
BENCHMARK(BM_PresentTextLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MemcpyTextLine(benchmark::State& state) {  // reference: the line's bytes
  Frame& f = F();
  for (auto _ : state) {
    for (int y = kTextLine.y; y < kTextLine.y + kTextLine.h; ++y) {
      std::memcpy(f.screen.Pixels() + static_cast<ptrdiff_t>(y) * f.screen.Stride() + kTextLine.x * 4,
                  f.background.Pixels() + static_cast<ptrdiff_t>(y) * f.background.Stride() + kTextLine.x * 4,
                  static_cast<size_t>(kTextLine.w) * 4);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyTextLine)->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {  // reference
  Frame& f = F();
  for (auto _ : state) {
    std::memcpy(f.screen.Pixels(), f.background.Pixels(), static_cast<size_t>(f.screen.Stride()) * kH);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
