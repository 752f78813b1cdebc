/*
 * Checks the falling particles of WeatherSet and the tiled, scrolling picture of ScrollOverlay,
 * both in their numbers and in their pixels. Fall and Filter start or end an effect, and
 * UpdateAndDraw then advances it when its second argument is true and draws unless its third
 * suspends it. Movement tests step the effect and compare positions worked out by hand. Drawing
 * tests use seeded noise for pictures and backgrounds and compare the result with slow reference
 * blends written out here, so a wrong source pixel, clip or rounding shows up as a differing
 * image.
 */
#include "render/weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/host.h"

namespace tul {
namespace {

// The same seed and size give the same pixels, alpha included, so a test can make a second
// identical picture instead of sharing one.
CBuffer Noise(int w, int h, uint32_t seed) {
  CBuffer b;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
  // returns void.
  EXPECT_EQ(b.Create(kBufferHeap, w, h, nullptr), 0);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *b.Pixel32(x, y) = static_cast<uint32_t>(rng());
  return b;
}

CBuffer CopyOf(const CBuffer& src) {
  CBuffer b;
  EXPECT_EQ(b.Create(kBufferHeap, src.Width(), src.Height(), nullptr), 0);
  // Copied row by row, so nothing depends on the stride or on what lies behind the visible pixels.
  for (int y = 0; y < src.Height(); ++y) std::memcpy(b.Row(y), src.Row(y), static_cast<size_t>(src.Width()) * 4);
  return b;
}

// Takes the size from the first image; the second must be at least as large.
bool SameImage(const CBuffer& a, const CBuffer& b) {
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * 4) != 0) return false;
  return true;
}

// Pictures of the built-in sizes filled with noise, so that every source pixel tells where it came from.
WeatherPictures NoisePictures() {
  WeatherPictures p;
  const int small_h[] = {16, 64, 256}, large_h[] = {24, 128, 384};
  for (int k = 0; k < kWeatherKinds; ++k) {
    // Every picture has its own seed, so mixing up kinds or near and far shows. Repeated calls
    // give equal sets: one can be moved into a WeatherSet while another serves the reference.
    p.small[static_cast<size_t>(k)] = Noise(16, small_h[k], 10 + static_cast<uint32_t>(k));
    p.large[static_cast<size_t>(k)] = Noise(24, large_h[k], 20 + static_cast<uint32_t>(k));
  }
  return p;
}

// With all particles at one height and phase, positions after n passes can be worked out by hand.
// A height of 0 starts them at the top edge, and larger ones start them above it.
ParticleStarts SameStarts(uint32_t height, uint32_t phase) {
  ParticleStarts s;
  s.heights.fill(height);
  s.phases.fill(phase);
  return s;
}

// The scalar faded alpha blend written out pixel by pixel, clipped to the target.
void ReferenceBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy, int f) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int tx = dx + x, ty = dy + y;
      if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height()) continue;
      const uint8_t* s = src.Row(sy + y) + (sx + x) * 4;
      uint8_t* d = dst.Row(ty) + tx * 4;
      // Below 255 the intensity scales the picture's alpha, so 128 with alpha 200 gives 100. From
      // 255 on the alpha is taken as it is; scaling by 255 / 256 would lose a little.
      const int u = f >= 255 ? s[3] : f * s[3] / 256;
      // Rounds down for negative differences too: from 1 towards 0 with u = 1 the change is -1,
      // where plain integer division would give 0. Full alpha is 255 of 256, so white over black
      // gives 254.
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(d[c] + static_cast<int>(std::floor((s[c] - d[c]) * u / 256.0)));
      // The target's alpha is replaced by the blend factor, not blended, even where the factor is
      // 0.
      d[3] = static_cast<uint8_t>(u);
    }
  }
}

// Frames are stacked downwards in the picture, so frame 5 of a near petal starts at row 5 * 24 =
// 120.
void ReferenceParticle(CBuffer& dst, const WeatherPictures& pics, int kind, const Particle& p, int intensity) {
  const CBuffer& pic = p.near ? pics.large[static_cast<size_t>(kind)] : pics.small[static_cast<size_t>(kind)];
  ReferenceBlit(dst, p.x, p.y, p.width, p.height, pic, 0, p.frame * p.height, intensity);
}

// Advances the weather without caring for the picture: the tiny target only receives what the
// clipping leaves, and the particles still move in screen coordinates.
void Steps(WeatherSet& w, int n) {
  CBuffer scratch = Noise(8, 8, 0);
  for (int i = 0; i < n; ++i) w.UpdateAndDraw(scratch, true, false);
}

TEST(Weather, ParticlesStartFromTheirTable) {
  ParticleStarts s;
  for (uint32_t i = 0; i < kWeatherParticles; ++i) {
    s.heights[i] = 700 + 13 * i;  // crosses 720, so the modulo shows
    s.phases[i] = 60 + i;
  }
  WeatherSet w(NoisePictures(), s);
  EXPECT_EQ(w.State(), kAmbientOff);
  const auto& ps = w.Particles();
  // Near particles 0 to 15 stand 80 apart from x 40, the far ones 26 apart from x 13: number 63 is
  // at 13 + 47 * 26 = 1235. The start is minus the height modulo 720, the phase is taken modulo 65
  // and the counter is the index modulo 16. For number 63 that is 1519 % 720 = 79, 123 % 65 = 58
  // and 15.
  struct Case {
    int i, near, x0, y0, phase, counter;
  };
  for (Case c : {Case{0, 1, 40, -700, 60, 0},
                 {1, 1, 120, -713, 61, 1},
                 {2, 1, 200, -6, 62, 2},
                 {15, 1, 1240, -175, 10, 15},
                 {16, 0, 13, -188, 11, 0},
                 {63, 0, 1235, -79, 58, 15}}) {
    const Particle& p = ps[static_cast<size_t>(c.i)];
    EXPECT_EQ(p.near, c.near) << c.i;
    EXPECT_EQ(p.x0, c.x0) << c.i;
    EXPECT_EQ(p.y0, c.y0) << c.i;
    EXPECT_EQ(p.phase, c.phase) << c.i;
    EXPECT_EQ(p.counter, c.counter) << c.i;
    EXPECT_EQ(p.x, p.x0) << c.i;
    EXPECT_EQ(p.y, p.y0) << c.i;
  }
  // The built-in numbers give heights on or above the top edge and phases within the sway table.
  WeatherSet builtin(NoisePictures());
  for (const Particle& p : builtin.Particles()) {
    EXPECT_GT(p.y0, -720);
    EXPECT_LE(p.y0, 0);
    EXPECT_GE(p.phase, 0);
    EXPECT_LE(p.phase, 64);
  }
}

// Arguments 1 to 3 select kinds 0 to 2, and 0 asks the running kind to fade out. Other values
// leave kind and state as they are.
TEST(Weather, FallStartsSwitchesAndIgnoresOtherArguments) {
  WeatherSet w(NoisePictures(), SameStarts(100, 0));
  w.Fall(0);  // nothing runs: nothing happens
  EXPECT_EQ(w.State(), kAmbientOff);
  w.Fall(1);
  EXPECT_EQ(w.State(), kAmbientShown);
  EXPECT_EQ(w.Kind(), kWeatherSnow);
  EXPECT_EQ(w.Intensity(), 255);
  EXPECT_EQ(w.Particles()[0].width, 24);
  EXPECT_EQ(w.Particles()[0].height, 24);
  EXPECT_EQ(w.Particles()[16].width, 16);
  EXPECT_EQ(w.Particles()[16].height, 16);
  Steps(w, 5);
  // Near snow falls 3 a pass, so 5 passes cover 15.
  EXPECT_EQ(w.Particles()[0].y, -100 + 15);

  // Rain during snow: full strength, rain sizes, every particle back at its start.
  w.Fall(0);
  // Two passes of fading lower the intensity, so the 255 expected below shows that a new kind
  // undoes a fade in progress.
  Steps(w, 2);
  w.Fall(2);
  EXPECT_EQ(w.State(), kAmbientShown);
  EXPECT_EQ(w.Kind(), kWeatherRain);
  EXPECT_EQ(w.Intensity(), 255);
  for (const Particle& p : w.Particles()) {
    EXPECT_EQ(p.x, p.x0);
    EXPECT_EQ(p.y, p.y0);
    EXPECT_EQ(p.width, p.near ? 24 : 16);
    EXPECT_EQ(p.height, p.near ? 128 : 64);
  }
  w.Fall(3);
  EXPECT_EQ(w.Kind(), kWeatherPetals);
  EXPECT_EQ(w.Particles()[0].height, 24);  // one of the 16 frames
  EXPECT_EQ(w.Particles()[16].height, 16);

  for (int bad : {4, -1, 255, INT_MIN}) {
    w.Fall(bad);
    EXPECT_EQ(w.Kind(), kWeatherPetals) << bad;
    EXPECT_EQ(w.State(), kAmbientShown) << bad;
  }
  w.Reset();
  EXPECT_FALSE(w.Active());
}

// A kind needs both its near and its far picture. One bad picture disables that kind alone, so
// snow still starts.
TEST(Weather, KindWithoutUsablePicturesStaysOff) {
  WeatherPictures pics = NoisePictures();
  pics.large[kWeatherRain].Release();
  // 250 / 16 leaves a remainder, so the picture cannot be cut into equal frames.
  pics.small[kWeatherPetals] = Noise(16, 250, 1);  // not 16 whole frames
  WeatherSet w(std::move(pics));
  w.Fall(2);
  EXPECT_EQ(w.State(), kAmbientOff);
  w.Fall(3);
  EXPECT_EQ(w.State(), kAmbientOff);
  w.Fall(1);
  EXPECT_EQ(w.State(), kAmbientShown);
  WeatherSet none;
  none.Fall(1);
  EXPECT_FALSE(none.Active());
}

TEST(Weather, FadeOutTakesElevenPasses) {
  WeatherSet w(NoisePictures());
  w.Fall(1);
  CBuffer target = Noise(64, 64, 1);
  w.UpdateAndDraw(target, false, false);  // drawing without update does not fade
  w.Fall(0);
  EXPECT_EQ(w.State(), kAmbientFadingOut);
  w.UpdateAndDraw(target, false, false);
  EXPECT_EQ(w.Intensity(), 255);
  w.Fall(0);  // already fading: stays so
  // Each pass takes off a quarter, rounded down: 255 - 63 = 192, then 192 - 48 = 144. From 16 the
  // next value would be 12, but the fade ends there at 0 and the weather turns off.
  const int want[] = {192, 144, 108, 81, 61, 46, 35, 27, 21, 16, 0};
  for (int i = 0; i < 11; ++i) {
    // Odd passes with background effects off: the fade goes on all the same.
    w.UpdateAndDraw(target, true, i % 2 == 1);
    EXPECT_EQ(w.Intensity(), want[i]) << i;
    EXPECT_EQ(w.State(), i < 10 ? kAmbientFadingOut : kAmbientOff) << i;
  }
  w.Fall(0);
  EXPECT_EQ(w.State(), kAmbientOff);
}

TEST(Weather, SnowAndPetalsSwayAndFall) {
  // The step uses the y and phase from before the pass. In the first case the first pass starts at
  // y 0 and does not sway; passes 2 to 17 use phases 11 to 26, all stepping right, which gives 16.
  // In the fourth case y is -30 + 10 * 3 = 0 after ten passes, so only the twelfth steps. Near
  // particles fall 3 a pass and far ones 2.
  struct Case {
    int kind, index;
    uint32_t height, phase;
    int updates, x, y;
  };
  // Phases 6..26 step right, 38..58 left, the rest straight down; no step while y <= 0.
  for (Case c : {Case{kWeatherSnow, 0, 0, 10, 17, 40 + 16, 51},  // near: 16 steps right
                 {kWeatherSnow, 20, 0, 42, 16, 117 - 15, 32},    // far: 15 steps left
                 {kWeatherPetals, 3, 0, 26, 12, 280, 36},        // phases 27..37: straight
                 {kWeatherSnow, 1, 30, 10, 12, 120 + 1, 6},      // above the top until y > 0
                 {kWeatherPetals, 40, 0, 63, 4, 637, 8}}) {      // the phase wraps from 64 to 0
    WeatherSet w(NoisePictures(), SameStarts(c.height, c.phase));
    w.Fall(c.kind + 1);
    Steps(w, c.updates);
    const Particle& p = w.Particles()[static_cast<size_t>(c.index)];
    EXPECT_EQ(p.x, c.x) << c.kind << " " << c.index;
    EXPECT_EQ(p.y, c.y) << c.kind << " " << c.index;
    // The phase advances on every pass, also while the particle is still above the top and does
    // not sway.
    EXPECT_EQ(p.phase, static_cast<int>(c.phase + c.updates) % 65) << c.kind << " " << c.index;
  }
  // Below the bottom a flake restarts at its start: near ones from y 723, far ones from 722.
  ParticleStarts starts = SameStarts(0, 30);
  // Starting at -1, a near flake hits 722 exactly after 241 passes: -1 + 241 * 3. From 0 it would
  // go from 720 straight to 723 and miss the limit being tested.
  std::fill_n(starts.heights.begin(), kNearParticles, 1);  // near ones pass through y 722
  WeatherSet w(NoisePictures(), starts);
  w.Fall(1);
  Steps(w, 241);
  EXPECT_EQ(w.Particles()[0].y, 722);
  EXPECT_EQ(w.Particles()[16].y, 482);
  // 725 is past the near limit, so the flake returns to its own start, and the sideways sway it
  // gathered is dropped.
  Steps(w, 1);
  EXPECT_EQ(w.Particles()[0].y, -1);
  EXPECT_EQ(w.Particles()[0].x, 40);
  // Far flakes have now made 241 + 1 + 118 = 360 passes of 2. The next would reach 722, which
  // already counts as below the bottom for them.
  Steps(w, 118);
  EXPECT_EQ(w.Particles()[16].y, 720);
  Steps(w, 1);
  EXPECT_EQ(w.Particles()[16].y, 0);
  EXPECT_EQ(w.Particles()[16].x, 13);
}

// Particles 5 and 21 share counter 5, since the counter is the index modulo 16; near and far
// petals therefore turn in step. Neighbours show different frames.
TEST(Weather, PetalFramesTurnOnePerPassSnowHasOne) {
  WeatherSet w(NoisePictures(), SameStarts(0, 0));
  w.Fall(3);
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(w.Particles()[5].frame, (5 + n) % 16) << n;
    EXPECT_EQ(w.Particles()[21].frame, (5 + n) % 16) << n;
    Steps(w, 1);
  }
  w.Fall(1);
  // The step runs after each check, so the first check sees the frame right after the switch from
  // petals.
  for (int n = 0; n < 3; ++n, Steps(w, 1)) EXPECT_EQ(w.Particles()[5].frame, 0);
}

TEST(Weather, RainSlantsWrapsAndRestarts) {
  WeatherSet w(NoisePictures(), SameStarts(0, 0));
  w.Fall(2);
  // A pass moves near drops down 128 and far ones 64, each 24 to the left, except in the first
  // pass, which starts at y 0. A drop wholly past the left edge is moved right by the screen width
  // plus its own width: -8 - 24 = -32 becomes -32 + 1280 + 24 = 1272, and -35 becomes 1261 for the
  // 16 wide far drop. At -8 or -11 part of the drop still shows, so it stays.
  struct Step {
    int near_x, near_y, far_x, far_y;
  };
  // Particle 0 (near, 24 wide, from x 40) and particle 16 (far, 16 wide, from x 13).
  const Step want[] = {{40, 128, 13, 64},      {16, 256, -11, 128},    {-8, 384, 1261, 192}, {1272, 512, 1237, 256},
                       {1248, 640, 1213, 320}, {1224, 768, 1189, 384}, {40, 0, 1165, 448}};
  for (const Step& s : want) {
    Steps(w, 1);
    EXPECT_EQ(w.Particles()[0].x, s.near_x);
    EXPECT_EQ(w.Particles()[0].y, s.near_y);
    EXPECT_EQ(w.Particles()[16].x, s.far_x);
    EXPECT_EQ(w.Particles()[16].y, s.far_y);
  }
  // Twelve passes of 64 make 768. Only the pass after that finds the far drop too low and sends it
  // back.
  Steps(w, 5);
  EXPECT_EQ(w.Particles()[16].y, 768);  // below the screen, not yet restarted
  Steps(w, 1);
  EXPECT_EQ(w.Particles()[16].x, 13);
  EXPECT_EQ(w.Particles()[16].y, 0);
}

// Every particle drawn at its place and frame like the reference, clipped at all four edges.
TEST(Weather, DrawingMatchesTheReferenceClippedToTheImage) {
  ParticleStarts s;
  for (uint32_t i = 0; i < kWeatherParticles; ++i) {
    s.heights[i] = (i * 97 + 5) % 720;  // some start partly above the top
    s.phases[i] = i * 7;
  }
  const WeatherPictures pics = NoisePictures();
  const CBuffer background = Noise(platform::kScreenWidth, platform::kScreenHeight, 3);
  CBuffer scratch = Noise(8, 8, 0);
  for (int kind = 0; kind < kWeatherKinds; ++kind) {
    WeatherSet w(NoisePictures(), s);
    w.Fall(kind + 1);
    int left = 0, right = 0, top = 0, bottom = 0, faded = 0;
    for (int pass = 0; w.Active(); ++pass) {
      // The fade needs 11 updates, so the loop ends by itself after pass 240.
      if (pass == 230) w.Fall(0);  // the faded intensities too
      // Comparing full screens is slow, so the long fall is sampled: the first passes, every
      // ninth, and the whole fade.
      if (pass < 8 || pass % 9 == 0 || pass >= 230) {
        CBuffer got = CopyOf(background), want = CopyOf(background);
        // Draws without updating, so the positions and intensity read below are the ones just
        // drawn. The update follows separately on the scratch image.
        w.UpdateAndDraw(got, false, false);
        for (const Particle& p : w.Particles()) {
          // The reference blends in the order of the particle list. Where particles overlap the
          // result depends on that order, so it must match the drawing order.
          if (p.x < -p.width || p.y < -p.height) continue;
          ReferenceParticle(want, pics, kind, p, w.Intensity());
          // These counters prove that partly clipped particles really occurred, since the image
          // comparison would also pass if none ever crossed an edge.
          left += p.x < 0 && p.x > -p.width;
          right += p.x < platform::kScreenWidth && p.x + p.width > platform::kScreenWidth;
          top += p.y < 0 && p.y > -p.height;
          bottom += p.y < platform::kScreenHeight && p.y + p.height > platform::kScreenHeight;
        }
        faded += w.Intensity() < 255;
        ASSERT_TRUE(SameImage(got, want)) << kind << " pass " << pass;
      }
      w.UpdateAndDraw(scratch, true, false);
    }
    EXPECT_GT(top, 0) << kind;
    EXPECT_GT(bottom, 0) << kind;
    // Pass 230 is still drawn at 255; passes 231 to 240 show the ten values from 192 down to 16.
    EXPECT_EQ(faded, 10) << kind;
    // Rain drifts out at the left edge and comes back in at the right, so it is sure to cross
    // both.
    if (kind == kWeatherRain) {
      EXPECT_GT(left, 0);
      EXPECT_GT(right, 0);
    }
  }
}

TEST(Weather, ParticleLeavingTheScreenIsNotDrawnWhereItRestarts) {
  const WeatherPictures pics = NoisePictures();
  WeatherSet w(NoisePictures(), SameStarts(0, 0));
  w.Fall(2);
  CBuffer target = Noise(platform::kScreenWidth, platform::kScreenHeight, 4);
  // After six passes the near drops are at y 768, below the screen, and the far ones at 384.
  for (int i = 0; i < 6; ++i) w.UpdateAndDraw(target, true, false);
  // The seventh pass brings the near drops back to y 0; only the far ones (at y 448) show.
  CBuffer got = Noise(platform::kScreenWidth, platform::kScreenHeight, 5), want = CopyOf(got);
  w.UpdateAndDraw(got, true, false);
  for (const Particle& p : w.Particles()) {
    if (p.near) {
      EXPECT_EQ(p.y, 0);
      continue;
    }
    ReferenceParticle(want, pics, kWeatherRain, p, 255);
  }
  EXPECT_TRUE(SameImage(got, want));
  // Drawn again without moving, the near ones show at their start as well.
  for (const Particle& p : w.Particles()) ReferenceParticle(want, pics, kWeatherRain, p, 255);
  // The target is not cleared in between, so the reference also blends this second drawing over
  // the first.
  w.UpdateAndDraw(got, false, false);
  EXPECT_TRUE(SameImage(got, want));
}

// All particles start at y 0, inside the image, so any drawing would change the target and any
// movement would show in y.
TEST(Weather, SuspendedNeitherMovesNorDraws) {
  WeatherSet w(NoisePictures(), SameStarts(0, 0));
  w.Fall(3);
  CBuffer target = Noise(platform::kScreenWidth, platform::kScreenHeight, 6);
  const CBuffer before = CopyOf(target);
  for (int i = 0; i < 5; ++i) w.UpdateAndDraw(target, true, true);
  EXPECT_TRUE(SameImage(target, before));
  EXPECT_EQ(w.Particles()[0].y, 0);
  EXPECT_EQ(w.Particles()[0].frame, 0);
  // Drawn without update: in place, not moved.
  w.UpdateAndDraw(target, false, false);
  EXPECT_FALSE(SameImage(target, before));
  EXPECT_EQ(w.Particles()[0].y, 0);
}

// The overlay at (px, py) written out: target pixel (x, y) shows picture pixel ((x - px) mod w, (y - py) mod h).
void ReferenceOverlay(CBuffer& dst, const CBuffer& pic, int64_t px, int64_t py, int f) {
  const int w = pic.Width(), h = pic.Height();
  for (int y = 0; y < dst.Height(); ++y) {
    for (int x = 0; x < dst.Width(); ++x) {
      // The second modulo is needed because % keeps the sign: x 0 with px 3 and width 7 gives -3,
      // then -3 + 7 = 4. The position is 64-bit and may lie far outside the picture.
      const int sx = static_cast<int>(((x - px) % w + w) % w), sy = static_cast<int>(((y - py) % h + h) % h);
      ReferenceBlit(dst, x, y, 1, 1, pic, sx, sy, f);
    }
  }
}

TEST(ScrollOverlay, FadesInToItsLimitAndOutToNothing) {
  ScrollOverlay o;
  EXPECT_TRUE(o.Filter(0, 0, 0));  // nothing shown: nothing happens
  EXPECT_EQ(o.State(), kAmbientOff);
  ASSERT_TRUE(o.Filter(1, 1, 1, Noise(4, 4, 1), "fog"));
  EXPECT_EQ(o.State(), kAmbientShown);
  EXPECT_EQ(o.Intensity(), 1);
  EXPECT_EQ(o.Name(), "fog");
  CBuffer target = Noise(8, 8, 2);
  o.UpdateAndDraw(target, false, false);
  EXPECT_EQ(o.Intensity(), 1);
  // Each pass adds a quarter of what is missing to 255, rounded down: 1 + 63 = 64, then 64 + 47 =
  // 111. At 252 a quarter of 3 is 0, so the fade in stops there and never reaches 255.
  const int in[] = {64, 111, 147, 174, 194, 209, 220, 228, 234, 239, 243, 246, 248, 249, 250, 251, 252, 252};
  for (int i = 0; i < 18; ++i) {
    // Every third pass is suspended, which must not hold up the fade.
    o.UpdateAndDraw(target, true, i % 3 == 0);
    EXPECT_EQ(o.Intensity(), in[i]) << i;
  }
  o.Filter(0, 0, 0);
  EXPECT_EQ(o.State(), kAmbientFadingOut);
  // Starts from 252, not 255: 252 - 63 = 189. From 81 on the values are those of the weather fade.
  const int out[] = {189, 142, 107, 81, 61, 46, 35, 27, 21, 16, 0};
  for (int i = 0; i < 11; ++i) {
    o.UpdateAndDraw(target, true, i % 2 == 0);
    EXPECT_EQ(o.Intensity(), out[i]) << i;
    EXPECT_EQ(o.State(), i < 10 ? kAmbientFadingOut : kAmbientOff) << i;
  }
}

TEST(ScrollOverlay, TilesTheWholeImageFromItsScrolledPosition) {
  struct Case {
    int pw, ph, tw, th, dx, dy;
  };
  // Pictures smaller and larger than the image, steps smaller and larger than the picture.
  for (Case c : {Case{7, 5, 23, 11, 3, -2},
                 {7, 5, 23, 11, -9, 13},
                 {30, 15, 20, 10, 4, 1},
                 {3, 2, 16, 9, 0, 0},
                 {1, 1, 5, 4, 2, 3}}) {
    const CBuffer pic = Noise(c.pw, c.ph, 7);
    ScrollOverlay o;
    ASSERT_TRUE(o.Filter(1, c.dx, c.dy, CopyOf(pic), "x"));
    const CBuffer background = Noise(c.tw, c.th, 8);
    int intensity = 1;
    for (int n = 1; n <= 20; ++n) {
      CBuffer got = CopyOf(background), want = CopyOf(background);
      o.UpdateAndDraw(got, true, false);
      // The same rounding as in the overlay itself, worked out separately so that the reference
      // can blend with the right strength.
      intensity += (255 - intensity) / 4;
      ASSERT_EQ(o.Intensity(), intensity);
      // The overlay starts at 0 and moves before it draws, so pass n shows it at n steps. This
      // position is not wrapped, while the overlay keeps its own within the range checked below;
      // both must show the same pixels.
      ReferenceOverlay(want, pic, int64_t{n} * c.dx, int64_t{n} * c.dy, intensity);
      ASSERT_TRUE(SameImage(got, want)) << c.pw << "x" << c.ph << " " << c.dx << "," << c.dy << " n " << n;
      EXPECT_GE(o.X(), -platform::kScreenWidth);
      EXPECT_LT(o.X(), c.pw);
      EXPECT_GE(o.Y(), -platform::kScreenHeight);
      EXPECT_LT(o.Y(), c.ph);
    }
    // Drawn without update: the same place.
    CBuffer got = CopyOf(background), want = CopyOf(background);
    o.UpdateAndDraw(got, false, false);
    ReferenceOverlay(want, pic, int64_t{20} * c.dx, int64_t{20} * c.dy, intensity);
    EXPECT_TRUE(SameImage(got, want));
  }
}

TEST(ScrollOverlay, EmptyPictureIsIgnored) {
  ScrollOverlay o;
  EXPECT_FALSE(o.Filter(1, 1, 1, CBuffer{}, "none"));
  EXPECT_EQ(o.State(), kAmbientOff);
  std::vector<uint8_t> bytes(64, 0xFF);
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
    CBuffer empty;
    empty.InitView(w, 32, h, bytes.data());
    EXPECT_FALSE(o.Filter(1, 1, 1, std::move(empty), "empty")) << w << "x" << h;
  }
  CBuffer indexed;
  // The sizes are fine here; it is the 8 in place of 32 that makes the picture unusable.
  indexed.InitView(4, 8, 4, bytes.data());
  EXPECT_FALSE(o.Filter(1, 1, 1, std::move(indexed), "indexed"));
  EXPECT_EQ(o.State(), kAmbientOff);

  // A shown overlay keeps its picture, name, steps and fade.
  ASSERT_TRUE(o.Filter(1, 2, 3, Noise(5, 5, 1), "fog"));
  CBuffer target = Noise(12, 12, 2);
  o.UpdateAndDraw(target, true, false);
  CBuffer empty;
  empty.InitView(0, 32, 5, bytes.data());
  // The refusal must come before anything is stored: the steps of 9, the name and a restarted fade
  // would each show in the checks below.
  EXPECT_FALSE(o.Filter(1, 9, 9, std::move(empty), "gone"));
  EXPECT_EQ(o.Name(), "fog");
  EXPECT_EQ(o.Dx(), 2);
  EXPECT_EQ(o.Dy(), 3);
  EXPECT_EQ(o.Intensity(), 64);
  o.UpdateAndDraw(target, true, false);
  // Two steps of (2, 3) make (4, 6), and y wraps at the picture height of 5 to 1.
  EXPECT_EQ(o.X(), 4);
  EXPECT_EQ(o.Y(), 1);
}

TEST(ScrollOverlay, OtherArgumentsSetTheStepsOnly) {
  ScrollOverlay o;
  ASSERT_TRUE(o.Filter(1, 1, 1, Noise(6, 6, 1), "fog"));
  CBuffer target = Noise(10, 10, 2);
  o.UpdateAndDraw(target, true, false);
  // The position is 1 in both directions by now, so adding INT_MAX to it in plain int would
  // overflow.
  EXPECT_TRUE(o.Filter(2, INT_MAX, INT_MIN));
  EXPECT_EQ(o.State(), kAmbientShown);
  EXPECT_EQ(o.Intensity(), 64);
  EXPECT_EQ(o.Name(), "fog");
  for (int i = 0; i < 4; ++i) {
    o.UpdateAndDraw(target, true, false);  // no overflow, and the position stays in its range
    EXPECT_GE(o.X(), -platform::kScreenWidth);
    EXPECT_LT(o.X(), 6);
    EXPECT_GE(o.Y(), -platform::kScreenHeight);
    EXPECT_LT(o.Y(), 6);
  }
  // A long name is kept to its 260 bytes.
  ASSERT_TRUE(o.Filter(1, 0, 0, Noise(2, 2, 3), std::string(300, 'a')));
  EXPECT_EQ(o.Name().size(), 260u);
  o.Reset();
  EXPECT_FALSE(o.Active());
  // After a reset there is nothing to draw; the call only has to return normally.
  o.UpdateAndDraw(target, true, false);
}

// Unlike position and drawing, the fade does go on: three passes take the intensity from 1 over 64
// and 111 to 147.
TEST(ScrollOverlay, SuspendedNeitherMovesNorDraws) {
  ScrollOverlay o;
  ASSERT_TRUE(o.Filter(1, 3, 2, Noise(4, 4, 1), "fog"));
  CBuffer target = Noise(9, 9, 2);
  const CBuffer before = CopyOf(target);
  for (int i = 0; i < 3; ++i) o.UpdateAndDraw(target, true, true);
  EXPECT_TRUE(SameImage(target, before));
  EXPECT_EQ(o.X(), 0);
  EXPECT_EQ(o.Y(), 0);
  EXPECT_EQ(o.Intensity(), 147);
}

}  // namespace
}  // namespace tul
