// The two ambient layers drawn over the scene: falling weather (snow, rain or
// petals, 64 particles on built-in pictures) and a scrolling overlay picture
// tiled over the screen. Both fade in and out on their own. Neither has a
// clock: every rate is per composition pass, and the composition says in each
// call whether this pass moves them (`update`) and whether background effects
// are switched off (`suspended`: nothing moves or is drawn, fades still run).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/buffer.h"

namespace tul {

enum AmbientState : int { kAmbientOff = 0, kAmbientShown = 1, kAmbientFadingOut = 2 };
enum WeatherKind : int { kWeatherSnow = 0, kWeatherRain = 1, kWeatherPetals = 2 };

constexpr int kWeatherKinds = 3;
constexpr int kWeatherParticles = 64;
constexpr int kNearParticles = 16;  // the first ones: large picture, faster
// Frames stacked downwards in each kind's pictures.
constexpr std::array<int, kWeatherKinds> kWeatherFrames = {1, 1, 16};

// The pictures by kind, small for the far particles and large for the near
// ones. A kind whose pictures are missing (or not a whole number of frames
// high) cannot be started.
struct WeatherPictures {
  std::array<CBuffer, kWeatherKinds> small;
  std::array<CBuffer, kWeatherKinds> large;
};

// The numbers the particles start from: heights (y0 = -(n mod 720)) and sway
// phases (n mod 65). Any fixed values do; tests hand in their own.
struct ParticleStarts {
  std::array<uint32_t, kWeatherParticles> heights{};
  std::array<uint32_t, kWeatherParticles> phases{};
};
const ParticleStarts& BuiltinParticleStarts();

struct Particle {
  int x = 0, y = 0;           // current, screen pixels
  int x0 = 0, y0 = 0;         // where it restarts
  int width = 0, height = 0;  // of one frame of its kind's picture
  int near = 0;               // 1: large picture, faster
  int counter = 0;            // animation counter 0..15
  int frame = 0;              // 0 .. frames - 1
  int phase = 0;              // sway phase 0..64
};

class WeatherSet {
 public:
  explicit WeatherSet(WeatherPictures pictures = {}, const ParticleStarts& starts = BuiltinParticleStarts());

  // The `fall` command: 0 lets a running weather fade out; 1, 2, 3 start snow,
  // rain or petals at full strength with every particle back at its start.
  // Other values, and a kind without pictures, change nothing.
  void Fall(int argument);
  // Off at once (a restored state without weather).
  void Reset();
  // One composition pass over `target` (clipped to it).
  void UpdateAndDraw(CBuffer& target, bool update, bool suspended);

  bool Active() const { return state_ != kAmbientOff; }
  int State() const { return state_; }
  int Intensity() const { return intensity_; }
  int Kind() const { return kind_; }
  const std::array<Particle, kWeatherParticles>& Particles() const { return particles_; }

 private:
  bool CanShow(int kind) const;
  // Advances one particle; false while it is below the screen (not drawn).
  bool Move(Particle& p) const;
  void Draw(CBuffer& target, const Particle& p) const;

  WeatherPictures pictures_;
  std::array<Particle, kWeatherParticles> particles_{};
  int state_ = kAmbientOff;
  int intensity_ = 0;
  int kind_ = kWeatherSnow;
};

class ScrollOverlay {
 public:
  // The `filter` command. 0 lets a shown overlay fade out; 1 takes `picture`
  // (decoded by the caller from the named file) and fades it in, moving by
  // (dx, dy) per pass; any other value only sets (dx, dy). Returns false when
  // argument 1 came without a usable picture (none, or width or height 0):
  // the overlay is then left as it was.
  bool Filter(int argument, int dx, int dy, CBuffer picture = {}, std::string_view name = {});
  // Off at once, the picture freed.
  void Reset();
  // One composition pass over `target`: the picture tiled over all of it.
  void UpdateAndDraw(CBuffer& target, bool update, bool suspended);

  bool Active() const { return state_ != kAmbientOff; }
  int State() const { return state_; }
  int Intensity() const { return intensity_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Dx() const { return dx_; }
  int Dy() const { return dy_; }
  const std::string& Name() const { return name_; }

 private:
  void Scroll();
  void DrawTiled(CBuffer& target) const;

  CBuffer picture_;
  std::string name_;
  int state_ = kAmbientOff;
  int intensity_ = 0;
  int x_ = 0, y_ = 0;
  int dx_ = 0, dy_ = 0;
};

}  // namespace tul
