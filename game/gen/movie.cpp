// The demo game's movie, encoded with FFmpeg's own MPEG-1 and MP2 encoders: a
// dusk sky whose light turns, a moon crossing it, the frame counter along the
// bottom, and a soft tone that follows the moon from left to right.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/demo_movie.h"
#include "platform/movie_writer.h"

namespace tul::gamegen {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr int kRate = 44100;

Canvas Picture(int k) {
  const double t = static_cast<double>(k) / (kDemoMovieFrames - 1);
  Canvas c(kDemoMovieWidth, kDemoMovieHeight);
  const Colour top = Mix({90, 40, 30}, {40, 20, 60}, t);
  const Colour horizon = Mix({60, 120, 230}, {140, 90, 200}, t);
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, horizon, static_cast<double>(y) / kDemoMovieHeight), 1); });
  const double mx = 60 + t * (kDemoMovieWidth - 120);
  const double my = 220 - std::sin(t * std::numbers::pi) * 140;
  c.Disc(mx, my, 34, 10, {200, 240, 255, 90});
  c.Disc(mx, my, 26, 2, {215, 245, 255});
  for (int b = 0; b < kCounterBits; ++b) {
    const Colour bit = (k >> b) & 1 ? Colour{235, 235, 235} : Colour{20, 20, 20};
    for (int y = 0; y < kCounterBlock; ++y)
      for (int x = 0; x < kCounterBlock; ++x) c.Blend(kCounterLeft + b * kCounterPitch + x, kCounterTop + y, bit, 1);
  }
  return c;
}

// One frame's share of the tone: faded in and out, panned with the moon.
std::vector<int16_t> Tone(int k) {
  const int n = kRate / kDemoMovieFps;
  const double seconds = static_cast<double>(kDemoMovieFrames) / kDemoMovieFps;
  std::vector<int16_t> s;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(k * n + i) / kRate;
    const double env = std::min({1.0, t / 0.2, (seconds - t) / 0.5});
    const double v = 6000 * env *
                     (std::sin(kTau * kDemoMovieToneHz * t) + 0.3 * std::sin(kTau * 2 * kDemoMovieToneHz * t) +
                      0.1 * std::sin(kTau * 3 * kDemoMovieToneHz * t));
    const double pan = t / seconds;
    s.push_back(static_cast<int16_t>(std::lround(v * (1.2 - pan * 0.8))));
    s.push_back(static_cast<int16_t>(std::lround(v * (0.4 + pan * 0.8))));
  }
  return s;
}

// One movie file of the demo's pictures and tone.
bool WriteMovie(const std::filesystem::path& path, bool avi) {
  platform::MovieWriterSettings s;
  s.width = kDemoMovieWidth;
  s.height = kDemoMovieHeight;
  s.fps = kDemoMovieFps;
  s.quality = 3;
  s.audio_rate = kRate;
  s.avi = avi;
  platform::MovieWriter w;
  bool ok = w.Open(path, s);
  for (int k = 0; ok && k < kDemoMovieFrames; ++k) {
    ok = w.AddFrame(Picture(k).Pixels().data()) && w.AddAudio(Tone(k));
  }
  if (w.Finish() && ok) return true;
  std::fprintf(stderr, "tul_gamegen: cannot write the movie %s\n", path.c_str());
  return false;
}

}  // namespace

// The movie of "movie" in the movie folder, the one of "avi" in the game folder.
bool GenerateMovie(const std::filesystem::path& stage) {
  const std::filesystem::path dir = stage / "loose" / "movie";
  std::filesystem::create_directories(dir);
  return WriteMovie(dir / kDemoMovieName, false) && WriteMovie(stage / "loose" / kDemoAviName, true);
}

}  // namespace tul::gamegen
