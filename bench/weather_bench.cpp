// One composition pass of the ambient layers on a full-screen 1280x720 image:
// the weather with all 64 particles on the built-in pictures (moved and
// drawn), and the overlay tiled over the whole image, beside memcpy of one
// full image in the same run.
#include <benchmark/benchmark.h>

#include "bench_screens.h"

#include <cstring>
#include <random>

#include "render/weather.h"
#include "resources/builtin_pictures.h"
#include "resources/picture_decode.h"

namespace tul {
namespace {

constexpr int kW = 1280, kH = 720;
using bench::RandomScreen;

CBuffer Builtin(const char* name, int w, int h) {
  CBuffer b;
  b.Create(kBufferHeap, w, h, nullptr);
  auto bytes = BuiltinPicture(name);
  if (!bytes || !DecodeAlphaRun(bytes->data(), bytes->size(), b)) b.Release();
  return b;
}

WeatherPictures BuiltinWeather() {
  WeatherPictures p;
  p.small = {Builtin("SNOW01", 16, 16), Builtin("RAIN01", 16, 64), Builtin("HANA01", 16, 256)};
  p.large = {Builtin("SNOW02", 24, 24), Builtin("RAIN02", 24, 128), Builtin("HANA02", 24, 384)};
  return p;
}

// The particles' motion cycles (rain in 13 passes, petals in 361), so the
// mean over many iterations is the mean pass.
template <bool kPaired>
void BM_WeatherPass(benchmark::State& state) {
  const int argument = static_cast<int>(state.range(0));
  CBuffer screen = RandomScreen(1, kPaired);
  WeatherSet weather(BuiltinWeather());
  weather.Fall(argument);
  if (!weather.Active()) state.SkipWithError("built-in pictures did not decode");
  for (auto _ : state) {
    weather.UpdateAndDraw(screen, true, false);
    benchmark::DoNotOptimize(screen.Pixels());
  }
}
BENCHMARK(BM_WeatherPass<true>)->Name("WeatherPass/rain/paired")->Arg(2);
BENCHMARK(BM_WeatherPass<false>)->Name("WeatherPass/rain/scalar")->Arg(2);
BENCHMARK(BM_WeatherPass<true>)->Name("WeatherPass/petals/paired")->Arg(3);
BENCHMARK(BM_WeatherPass<false>)->Name("WeatherPass/petals/scalar")->Arg(3);

// A 256 x 256 overlay at full strength, scrolling, tiled over the image (6 x 4 pieces, clipped).
template <bool kPaired>
void BM_OverlayPass(benchmark::State& state) {
  CBuffer screen = RandomScreen(1, kPaired);
  CBuffer picture = RandomScreen(2, false);
  CBuffer fog;
  fog.Create(kBufferHeap, 256, 256, nullptr);
  for (int y = 0; y < 256; ++y) std::memcpy(fog.Row(y), picture.Row(y), 256 * 4);
  ScrollOverlay overlay;
  overlay.Filter(1, 3, 1, std::move(fog), "fog");
  CBuffer scratch;
  scratch.Create(kBufferHeap, 1, 1, nullptr);
  for (int i = 0; i < 40; ++i) overlay.UpdateAndDraw(scratch, true, false);  // faded in
  for (auto _ : state) {
    overlay.UpdateAndDraw(screen, true, false);
    benchmark::DoNotOptimize(screen.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_OverlayPass<true>)->Name("OverlayPass/paired");
BENCHMARK(BM_OverlayPass<false>)->Name("OverlayPass/scalar");

void BM_Memcpy(benchmark::State& state) {
  CBuffer src = RandomScreen(1, false), dst = RandomScreen(2, false);
  for (auto _ : state) {
    std::memcpy(dst.Pixels(), src.Pixels(), static_cast<size_t>(kW) * kH * 4);
    benchmark::DoNotOptimize(dst.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Memcpy)->Name("ref/memcpy");

}  // namespace
}  // namespace tul

BENCHMARK_MAIN();
