/*
 * Moves and draws two ambient layers, each a small state machine that goes from off to shown to
 * fading out and back to off. Commands change state and strength, and the composition pass then
 * steps the fade, moves things and blits at the current intensity. Weather keeps a fixed set of
 * particles whose start values are set once in the constructor and copied back on every start and
 * restart. The overlay keeps one scroll offset, wrapped by whole picture sizes, and tiles outwards
 * from it. Fades are stepped before the suspended check, so a layer can reach off while nothing is
 * drawn.
 */
#include "render/weather.h"

#include <algorithm>
#include <utility>

#include "platform/host.h"
#include "render/blend.h"
#include "render/raster.h"

namespace tul {
namespace {

constexpr int kSwayEntries = 65;
constexpr size_t kMaxOverlayName = 260;

constexpr ParticleStarts MakeBuiltinStarts() {
  ParticleStarts s;
  uint32_t v = 0x2545F491u;
  auto next = [&v] {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The low bits of such
    // a sequence repeat quickly, so the shift drops them.
    v = v * 1664525u + 1013904223u;
    return v >> 8;
  };
  for (size_t i = 0; i < s.heights.size(); ++i) {
    s.heights[i] = next();
    s.phases[i] = next();
  }
  return s;
}

constexpr ParticleStarts kBuiltinStarts = MakeBuiltinStarts();

const std::array<int, kSwayEntries>& Sway() {
  static const std::array<int, kSwayEntries> table = [] {
    std::array<int, kSwayEntries> t{};
    for (int i = 0; i < kSwayEntries; ++i) t[static_cast<size_t>(i)] = SwayTable(i);
    return t;
  }();
  return table;
}

// trunc(sway / 32 + 0.5) - 1: a sideways step of -1, 0 or +1.
int SwayStep(int sway) { return (sway + 16) / 32 - 1; }

// Both layers fade out by a quarter per pass and vanish below 16.
int FadeOutStep(int intensity) {
  // From 255 the values run 192, 144, 108 and so on down to 21, 16 and then 0, since 16 - 4 = 12
  // is under the limit. Without the cut-off, integer division would stall the fade at 3.
  intensity -= intensity / 4;
  return intensity < 16 ? 0 : intensity;
}

// Starting at 1 this gives 64, 111, 147; the steps shrink until integer division yields 0 at 252,
// where the value stays.
int FadeInStep(int intensity) { return std::clamp(intensity + (255 - intensity) / 4, 0, 255); }

bool Usable(const CBuffer& b) { return !b.Empty() && b.Bits() == 32 && b.Width() > 0 && b.Height() > 0; }

// Brings p into [lo, hi) by whole periods (hi - lo >= period).
int WrapInto(int64_t p, int64_t lo, int64_t hi, int64_t period) {
  // With lo -50, hi 100 and period 100, 130 becomes 30 and -70 becomes 30. A value already in
  // range is left alone.
  if (p >= hi)
    p -= ((p - hi) / period + 1) * period;
  else if (p < lo)
    p += (lo - p + period - 1) / period * period;
  return static_cast<int>(p);
}

// The offset in (-period, 0] at which tiles with period `period` through p start.
int FirstTile(int p, int period) {
  // The remainder keeps the sign of p: with period 100, 30 gives -70 and -130 gives -30, so the
  // first tile covers pixel 0.
  const int r = p % period;
  return r > 0 ? r - period : r;
}

}  // namespace

const ParticleStarts& BuiltinParticleStarts() { return kBuiltinStarts; }

WeatherSet::WeatherSet(WeatherPictures pictures, const ParticleStarts& starts) : pictures_(std::move(pictures)) {
  for (int i = 0; i < kWeatherParticles; ++i) {
    const auto n = static_cast<size_t>(i);
    Particle& p = particles_[n];
    p.near = i < kNearParticles ? 1 : 0;
    // Near particles start at 40 to 1240 in steps of 80, far ones (i from 16) at 13 to 1235 in
    // steps of 26.
    p.x0 = p.near ? 40 + 80 * i : -403 + 26 * i;
    p.y0 = -static_cast<int>(starts.heights[n] % platform::kScreenHeight);
    p.phase = static_cast<int>(starts.phases[n] % kSwayEntries);
    p.counter = i % 16;
    p.x = p.x0;
    p.y = p.y0;
  }
}

bool WeatherSet::CanShow(int kind) const {
  const auto k = static_cast<size_t>(kind);
  const int frames = kWeatherFrames[k];
  for (const CBuffer* b : {&pictures_.small[k], &pictures_.large[k]})
    if (!Usable(*b) || b->Height() % frames != 0) return false;
  return true;
}

void WeatherSet::Fall(int argument) {
  if (argument == 0) {
    if (state_ == kAmbientShown) state_ = kAmbientFadingOut;
    return;
  }
  // The range test must come first, because CanShow uses the kind as an array index.
  if (argument < 1 || argument > kWeatherKinds || !CanShow(argument - 1)) return;
  kind_ = argument - 1;
  state_ = kAmbientShown;
  intensity_ = 255;
  const auto k = static_cast<size_t>(kind_);
  const int frames = kWeatherFrames[k];
  for (Particle& p : particles_) {
    const CBuffer& picture = p.near ? pictures_.large[k] : pictures_.small[k];
    p.width = picture.Width();
    p.height = picture.Height() / frames;
    // The counter keeps the particles' frames apart, so petals turn out of step.
    p.frame = p.counter % frames;
    p.x = p.x0;
    p.y = p.y0;
  }
}

void WeatherSet::Reset() {
  state_ = kAmbientOff;
  intensity_ = 0;
}

void WeatherSet::UpdateAndDraw(CBuffer& target, bool update, bool suspended) {
  if (state_ == kAmbientFadingOut && update) intensity_ = FadeOutStep(intensity_);
  if (intensity_ == 0) state_ = kAmbientOff;
  if (state_ == kAmbientOff || suspended) return;
  for (Particle& p : particles_) {
    if (update && !Move(p)) continue;
    // A particle still above or left of the target is moved but not blitted.
    if (p.x >= -p.width && p.y >= -p.height) Draw(target, p);
  }
}

bool WeatherSet::Move(Particle& p) const {
  const bool rain = kind_ == kWeatherRain;
  if (rain) {
    // Sideways movement waits until the particle is below the top edge, so it enters the screen at
    // its start column.
    if (p.y > 0) p.x -= 24;
  } else {
    if (p.y > 0) p.x += SwayStep(Sway()[static_cast<size_t>(p.phase)]);
    p.phase = p.phase + 1 == kSwayEntries ? 0 : p.phase + 1;
  }
  p.counter = (p.counter + 1) % 16;
  p.frame = (p.frame + 1) % kWeatherFrames[static_cast<size_t>(kind_)];
  p.y += rain ? 64 * p.near + 64 : 2 + p.near;
  if (p.x >= platform::kScreenWidth) p.x -= p.width + platform::kScreenWidth;
  if (rain && p.x <= -p.width) p.x += p.width + platform::kScreenWidth;
  if (p.y < platform::kScreenHeight) return true;
  // The limit is 720 plus one fall step. Far rain at 700 moves to 764 and is hidden, then reaches
  // 828, past 784, and goes back to its start.
  const int restart_at = rain ? 64 * p.near + 784 : 722 + p.near;
  if (p.y >= restart_at) {
    p.x = p.x0;
    p.y = p.y0;
  }
  return false;
}

void WeatherSet::Draw(CBuffer& target, const Particle& p) const {
  const auto k = static_cast<size_t>(kind_);
  const CBuffer& picture = p.near ? pictures_.large[k] : pictures_.small[k];
  FadedAlphaBlit(target, p.x, p.y, p.width, p.height, picture, 0, p.frame * p.height, intensity_);
}

bool ScrollOverlay::Filter(int argument, int dx, int dy, CBuffer picture, std::string_view name) {
  if (argument == 0) {
    if (state_ == kAmbientShown) state_ = kAmbientFadingOut;
    return true;
  }
  if (argument == 1) {
    // An empty picture would leave the tiling with nothing to step by.
    if (!Usable(picture)) return false;
    picture_ = std::move(picture);
    name_ = name.substr(0, kMaxOverlayName);
    state_ = kAmbientShown;
    intensity_ = 1;
  }
  // Reached by argument 1 and by unknown values alike; a rejected picture returns earlier and
  // leaves the old speed.
  dx_ = dx;
  dy_ = dy;
  return true;
}

void ScrollOverlay::Reset() {
  picture_.Release();
  name_.clear();
  state_ = kAmbientOff;
  intensity_ = 0;
}

void ScrollOverlay::UpdateAndDraw(CBuffer& target, bool update, bool suspended) {
  if (update && state_ == kAmbientShown) intensity_ = FadeInStep(intensity_);
  if (update && state_ == kAmbientFadingOut) {
    intensity_ = FadeOutStep(intensity_);
    if (intensity_ == 0) state_ = kAmbientOff;
  }
  // Scroll and DrawTiled divide by the picture's size. Only Filter turns the state on, and only
  // with a picture of nonzero width and height.
  if (state_ == kAmbientOff || suspended) return;
  if (update) Scroll();
  DrawTiled(target);
}

void ScrollOverlay::Scroll() {
  const int w = picture_.Width(), h = picture_.Height();
  // The sum is made in 64 bits so that a large dx_ cannot overflow int before wrapping.
  x_ = WrapInto(static_cast<int64_t>(x_) + dx_, -platform::kScreenWidth, w, w);
  y_ = WrapInto(static_cast<int64_t>(y_) + dy_, -platform::kScreenHeight, h, h);
}

void ScrollOverlay::DrawTiled(CBuffer& target) const {
  const int w = picture_.Width(), h = picture_.Height();
  for (int ty = FirstTile(y_, h); ty < target.Height(); ty += h)
    for (int tx = FirstTile(x_, w); tx < target.Width(); tx += w)
      FadedAlphaBlit(target, tx, ty, w, h, picture_, 0, 0, intensity_);
}

}  // namespace tul
