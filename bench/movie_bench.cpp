// Cost of movie playback: decoding one second of 1280x720 MPEG-1 (the demo's
// codec, 25 frames) and converting every frame to BGRA, beside copying the same
// number of BGRA bytes. Time per iteration over one second is the share of one core.
// Then showing one decoded frame as the engine thread does (the movie mode's
// frame copied into the screen and presented, the avi's frame scaled over the
// client area and presented) through SDL on the dummy video driver, beside
// ref/memcpy of one full image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/movie_decoder.h"
#include "platform/movie_writer.h"
#include "dummy_sdl_host.h"
#include "platform/sdl/sdl_host.h"
#include "render/blend.h"
#include "render/buffer.h"
#include "render/scale.h"

namespace tul {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280, kHeight = 720, kFps = 25;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;

// One second of moving gradients and a sweeping bar, encoded as the demo's movie is.
std::vector<uint8_t> EncodeOneSecond() {
  const fs::path path = fs::temp_directory_path() / "tul-movie-bench.mpg";
  platform::MovieWriterSettings s;
  s.width = kWidth;
  s.height = kHeight;
  s.fps = kFps;
  s.quality = 3;
  platform::MovieWriter w;
  std::vector<uint8_t> picture(kFrameBytes);
  bool ok = w.Open(path, s);
  for (int k = 0; ok && k < kFps; ++k) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &picture[(size_t{static_cast<unsigned>(y)} * kWidth + static_cast<size_t>(x)) * 4];
        const bool bar = std::abs(x - k * 48) < 40;
        p[0] = static_cast<uint8_t>(bar ? 240 : (x + k * 8) & 0xFF);
        p[1] = static_cast<uint8_t>(bar ? 240 : (y * 2 + k * 4) & 0xFF);
        p[2] = static_cast<uint8_t>(bar ? 240 : ((x ^ y) + k) & 0xFF);
        p[3] = 255;
      }
    }
    ok = w.AddFrame(picture.data());
  }
  ok = w.Finish() && ok;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  return ok ? bytes : std::vector<uint8_t>();
}

const std::vector<uint8_t>& OneSecond() {
  static const std::vector<uint8_t> bytes = EncodeOneSecond();
  return bytes;
}

void BM_DecodeAndConvertOneSecond720p(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = OneSecond();
  platform::MovieFrame frame;
  int frames = 0;
  for (auto _ : state) {
    platform::MovieDecoder d;
    if (d.Open(std::make_unique<platform::MemoryMovieInput>(bytes), 0) != platform::MovieOpenResult::kOk) {
      state.SkipWithError("the benchmark movie does not open");
      return;
    }
    frames = 0;
    while (d.NextVideo(frame) == platform::MovieDecoder::Result::kOk) ++frames;
    benchmark::DoNotOptimize(frame.bgra.data());
  }
  if (frames != kFps) state.SkipWithError("the benchmark movie lost frames");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFps * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_DecodeAndConvertOneSecond720p)->Unit(benchmark::kMillisecond);

// The floor: copying the BGRA bytes of the same 25 frames.
void BM_MemcpyOneSecond720p(benchmark::State& state) {
  std::vector<uint8_t> src(kFrameBytes, 7), dst(kFrameBytes);
  for (auto _ : state) {
    for (int k = 0; k < kFps; ++k) {
      std::memcpy(dst.data(), src.data(), kFrameBytes);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFps * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemcpyOneSecond720p)->Unit(benchmark::kMillisecond);

// The host draws what was presented on its next pump.
void Pump(platform::SdlHost& sdl) {
  platform::Message m;
  while (sdl.PumpOne(m)) {
  }
}

// A frame of the movie mode: Arg 640 is the demo's 640x360 at (320, 180),
// copied into the screen image and presented there; Arg 1280 is a whole-screen frame.
void BM_ShowMovieFrame(benchmark::State& state) {
  platform::SdlHost* sdl = bench::DummySdlHost();
  if (!sdl) return state.SkipWithError("no SDL window on the dummy driver");
  const int w = static_cast<int>(state.range(0)), h = w * 9 / 16;
  const int x = (kWidth - w) / 2, y = (kHeight - h) / 2;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0x5A);
  CBuffer frame, screen;
  frame.InitView(w, 32, h, pixels.data());
  screen.Create(kBufferHeap, kWidth, kHeight, nullptr);
  for (auto _ : state) {
    CopyRect(screen, x, y, w, h, frame, 0, 0);
    sdl->Present(screen.Pixels(), screen.Stride(), {x, y, w, h});
    Pump(*sdl);
  }
}
BENCHMARK(BM_ShowMovieFrame)->Arg(640)->Arg(1280)->Unit(benchmark::kMicrosecond);

// A frame of "avi": the demo's 640x360 scaled over the client area and presented.
void BM_ShowAviFrame(benchmark::State& state) {
  platform::SdlHost* sdl = bench::DummySdlHost();
  if (!sdl) return state.SkipWithError("no SDL window on the dummy driver");
  std::vector<uint8_t> pixels(size_t{640} * 360 * 4, 0x5A);
  CBuffer frame, picture;
  frame.InitView(640, 32, 360, pixels.data());
  picture.Create(kBufferHeap, kWidth, kHeight, nullptr);
  for (auto _ : state) {
    ScaleRect(picture, 0, 0, kWidth, kHeight, frame, 0, 0, 640, 360, false);
    sdl->Present(picture.Pixels(), picture.Stride(), {0, 0, kWidth, kHeight});
    Pump(*sdl);
  }
}
BENCHMARK(BM_ShowAviFrame)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint8_t> src(kFrameBytes, 7), dst(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Name("ref/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tul

BENCHMARK_MAIN();
