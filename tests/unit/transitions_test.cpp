/*
 * Compares what the transitions and raster effects draw with the source images or with values
 * worked out separately. Make supplies buffers of repeatable noise, so a misplaced pixel is likely
 * to show, and a second buffer of the same size and seed stands for an untouched target. The
 * effects run at chosen points of their progress, often both ends and one in between, and
 * SamePixel or SameRows check the output. Some effects keep a phase, a step or a random state
 * between calls, which the tests set and follow.
 */
#include "render/transitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "render/blend.h"
#include "render/raster.h"

namespace tul {
namespace {

// At file scope, so the address handed to Create stays valid for as long as a buffer from Make
// exists.
int kOn = 1;

// The content depends only on size and seed, which lets tests recreate a buffer instead of copying
// it. Create is checked with EXPECT, because an ASSERT needs a function that returns void.
CBuffer Make(int w, int h, uint32_t seed, bool paired = false) {
  CBuffer b;
  EXPECT_EQ(b.Create(kBufferHeap, w, h, paired ? &kOn : nullptr), 0);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) b.Row(y)[x] = static_cast<uint8_t>(rng());
  return b;
}

// With bytes set to 3 the fourth byte of the pixel is left out of the comparison.
bool SamePixel(const CBuffer& a, int ax, int ay, const CBuffer& b, int bx, int by, int bytes = 4) {
  return std::memcmp(a.Row(ay) + ax * 4, b.Row(by) + bx * 4, static_cast<size_t>(bytes)) == 0;
}

// Rows are compared one at a time over the visible width, so padding between them does not count.
// The size is taken from a, and b must be at least as large.
bool SameRows(const CBuffer& a, const CBuffer& b) {
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * 4) != 0) return false;
  return true;
}

TEST(Transitions, RuleBlendWeightsOnBothPaths) {
  const int w = 37, h = 5;  // an odd width
  CBuffer p = Make(w, h, 1), q = Make(w, h, 2);
  std::vector<uint8_t> mask_bytes(static_cast<size_t>(StrideFor(w, 8)) * h);
  std::mt19937 rng(3);
  for (auto& m : mask_bytes) m = static_cast<uint8_t>(rng());
  // Random bytes could miss the ends of the range, so both are put in by hand.
  mask_bytes[0] = 0;
  mask_bytes[1] = 255;
  CBuffer mask;
  mask.InitView(w, 8, h, mask_bytes.data());
  for (double x : {0.0, 0.3, 0.5, 1.0}) {
    for (bool paired : {false, true}) {
      CBuffer out = Make(w, h, 4, paired);
      RuleBlend(p, q, mask, out, x);
      const int t = static_cast<int>(512 * x);
      for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w; ++i) {
          // The weight is the share of Q in 128ths. At x = 0 even a mask value of 0 gives 256 / 2
          // = 128, all Q; at x = 1 even 255 gives -1 / 2, which is limited to 0, all P. At 0.3, t
          // is 153 and a mask value of 0 gives 51.
          int wgt = std::clamp(static_cast<int>(std::floor((mask.Row(y)[i] - t + 256) / 2.0)), 0, 128);
          for (int c = 0; c < 4; ++c) {
            int pv = p.Row(y)[i * 4 + c], qv = q.Row(y)[i * 4 + c];
            // floor rounds down for negative differences too, where an integer division would
            // round towards zero: weight 127 from 10 to 5 gives -4.96, so -5 and not -4.
            int want = pv + static_cast<int>(std::floor(wgt * (qv - pv) / 128.0));
            ASSERT_EQ(out.Row(y)[i * 4 + c], want) << x << " " << paired << " " << i << "," << y;
          }
        }
      }
      if (x == 0) { EXPECT_TRUE(SameRows(out, q)); }
      if (x == 1) { EXPECT_TRUE(SameRows(out, p)); }
      // At one half a mask value of 0 shows P.
      if (x == 0.5) { EXPECT_TRUE(SamePixel(out, 0, 0, p, 0, 0)); }
    }
  }
}

TEST(Transitions, DitherDissolveLevels) {
  CBuffer p = Make(32, 16, 1), q = Make(32, 16, 2), out = Make(32, 16, 3);
  DitherDissolve(p, q, out, 0.0);
  EXPECT_TRUE(SameRows(out, q));
  DitherDissolve(p, q, out, 1.0);
  EXPECT_TRUE(SameRows(out, p));
  // Level 1 shows P only in cell 4: rows 0..3, columns 4..7 (and every 16 pixels on).
  DitherDissolve(p, q, out, 1 / 16.0);
  EXPECT_TRUE(SamePixel(out, 5, 2, p, 5, 2));
  // Column 21 is 16 + 5, the same place in the next repeat of the pattern.
  EXPECT_TRUE(SamePixel(out, 21, 2, p, 21, 2));
  EXPECT_TRUE(SamePixel(out, 5, 6, q, 5, 6));
  EXPECT_TRUE(SamePixel(out, 1, 2, q, 1, 2));
}

TEST(Transitions, MosaicAndBlurAverage) {
  CBuffer a = Make(20, 10, 5), out = Make(20, 10, 6);
  Mosaic(a, out, 0.0);  // blocks of 8; the right and bottom blocks are partial
  int sum = 0;
  for (int y = 8; y < 10; ++y)
    for (int x = 16; x < 20; ++x) sum += a.Row(y)[x * 4 + 1];
  // The corner block covers 4 columns and 2 rows, so its average divides by 8 and not by the 64
  // pixels of a full block.
  EXPECT_EQ(out.Row(9)[19 * 4 + 1], sum / 8);
  EXPECT_EQ(out.Row(9)[16 * 4 + 1], sum / 8);

  BlurH(a, out, 1 / 320.0);  // radius 1 copies
  EXPECT_TRUE(SameRows(out, a));
  BlurH(a, out, 3 / 320.0);  // window of 5, clipped at the edges
  for (int x : {0, 1, 7, 19}) {
    // n counts just the columns inside the image. At x = 0 these are 0 to 2, so the sum is divided
    // by 3 and not by 5.
    int s = 0, n = 0;
    for (int i = std::max(0, x - 2); i <= std::min(19, x + 2); ++i, ++n) s += a.Row(4)[i * 4];
    EXPECT_EQ(out.Row(4)[x * 4], s / n) << x;
  }
}

TEST(Transitions, WaveShiftsRowsAndAdvancesPhase) {
  CBuffer a = Make(1280, 4, 7), out = Make(1280, 4, 8);
  TransitionState st;
  st.wave_phase = std::numbers::pi / 2;
  WaveH(a, out, 0.01, st);  // row 0 moves right by trunc(12.8 * sin(pi / 2)) = 12
  EXPECT_EQ(*out.Pixel32(11, 0), 0u);
  EXPECT_TRUE(SamePixel(out, 12, 0, a, 0, 0));
  EXPECT_NEAR(st.wave_phase, std::numbers::pi / 2 + 0.1, 1e-9);
  // Another step of 0.1 makes 6.35, past 2 * pi. The phase then restarts at 0 and does not keep
  // the remainder.
  st.wave_phase = 6.25;
  WaveH(a, out, 0.01, st);
  EXPECT_EQ(st.wave_phase, 0);
}

TEST(Transitions, SqueezeEnds) {
  CBuffer a = Make(64, 32, 9), out = Make(64, 32, 10);
  SqueezeV(a, out, 0.0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_TRUE(SamePixel(out, x, y, a, x, y, 3));
  SqueezeV(a, out, 1.0);
  for (int y = 0; y < 32; ++y) EXPECT_EQ(*out.Pixel32(5, y), 0u);
  // At one half the 64 columns shrink to 32, in columns 16 to 47, and output row 0 shows source
  // row 8.
  SqueezeH(a, out, 0.5);  // 16 black columns each side, 8 rows cut from top and bottom
  EXPECT_EQ(*out.Pixel32(15, 3), 0u);
  EXPECT_EQ(*out.Pixel32(48, 3), 0u);
  EXPECT_TRUE(SamePixel(out, 16, 0, a, 0, 8, 3));
}

TEST(Transitions, SmearRunsAreAveragedWithAlphaZero) {
  CBuffer a = Make(50, 3, 11), out = Make(50, 3, 12);
  // Both states start out equal, so drawing from replay gives the numbers SmearH drew for row 0.
  TransitionState st, replay;
  SmearH(a, out, 0.0, st);
  // Replay the generator: runs of r % 16 + 1.
  int at = 0;
  while (at < 50) {
    // The last run is cut at the right edge, and its average covers only the pixels it really has.
    int run = std::min(NextRandom(replay) % 16 + 1, 50 - at);
    int s = 0;
    for (int i = at; i < at + run; ++i) s += a.Row(0)[i * 4 + 2];
    for (int i = at; i < at + run; ++i) {
      ASSERT_EQ(out.Row(0)[i * 4 + 2], s / run) << i;
      ASSERT_EQ(out.Row(0)[i * 4 + 3], 0);
    }
    at += run;
  }
}

TEST(Transitions, SplitBlendBandsGrowThenSwitchBase) {
  CBuffer a = Make(8, 20, 13), b = Make(8, 20, 14), out = Make(8, 20, 15);
  SplitBlendV(a, b, out, 0.15);  // s = 3: A with B mixed into rows 0..2 and 17..19
  // The same noise as a, with b blended over the whole area. It gives the expected pixel wherever
  // a mixed band lies, for rows and for columns alike.
  CBuffer mixed = Make(8, 20, 13);
  ConstAlphaBlit(mixed, 0, 0, 8, 20, b, 0, 0, 128);
  EXPECT_TRUE(SamePixel(out, 2, 2, mixed, 2, 2));
  EXPECT_TRUE(SamePixel(out, 2, 17, mixed, 2, 17));
  EXPECT_TRUE(SamePixel(out, 2, 3, a, 2, 3));
  // 20 - 18 leaves bands of 2 rows, so row 2 is already plain B while row 1 still has A in it.
  SplitBlendV(a, b, out, 0.9);  // s = 18: B with A mixed into t = 2 rows each side
  EXPECT_TRUE(SamePixel(out, 2, 2, b, 2, 2));
  EXPECT_FALSE(SamePixel(out, 2, 1, b, 2, 1));
  SplitBlendH(a, b, out, 0.2);  // s = 1.6 -> 1 -> 2 columns
  EXPECT_TRUE(SamePixel(out, 1, 5, mixed, 1, 5));
  EXPECT_TRUE(SamePixel(out, 2, 5, a, 2, 5));
}

TEST(Transitions, CircleWipeAndGrid) {
  CBuffer a = Make(1280, 720, 16), b = Make(1280, 720, 17), out = Make(1280, 720, 18);
  CircleWipe(a, b, out, 100);
  EXPECT_TRUE(SamePixel(out, 640, 360, b, 640, 360));
  EXPECT_TRUE(SamePixel(out, 740, 360, b, 740, 360));
  EXPECT_TRUE(SamePixel(out, 741, 360, a, 741, 360));
  EXPECT_TRUE(SamePixel(out, 711, 431, a, 711, 431));  // outside at 45 degrees (71^2 * 2 > 100^2)
  // 60^2 * 2 = 7200 is less than 100^2, so this diagonal point is inside.
  EXPECT_TRUE(SamePixel(out, 700, 420, b, 700, 420));
  CircleGrid(a, b, out, 1.0);
  EXPECT_TRUE(SameRows(out, a) == false);  // radius 0: single pixels of B remain
  CirclePath p = CircleGridPath(0);
  EXPECT_GE(p.x1, 0);
  EXPECT_LT(p.x1, 800);
}

TEST(Transitions, RotateAndRotateZoom) {
  CBuffer src = Make(1280, 720, 19), out = Make(1280, 720, 20);
  Rotate(out, src, 0, 640, 360, false);
  EXPECT_TRUE(SameRows(out, src));
  CBuffer out2 = Make(1280, 720, 20);
  Rotate(out2, src, 90, 640, 360, false);
  // sin 90 = 1: source (640 + dy, 360 - dx) for output offset (dx, dy).
  EXPECT_TRUE(SamePixel(out2, 650, 365, src, 645, 350));
  // The offset (-640, -360) leads to source (280, 1000), below the last row 719, and such pixels
  // are not written.
  EXPECT_TRUE(SamePixel(out2, 0, 0, Make(1280, 720, 20), 0, 0));  // source outside: unchanged

  CBuffer out3 = Make(1280, 720, 21);
  RotateZoom(out3, src, 1.0, 0);
  for (int y : {0, 359, 719})
    for (int x : {0, 640, 1279}) EXPECT_TRUE(SamePixel(out3, x, y, src, x, y, 3)) << x << "," << y;
  RotateZoom(out3, src, 1.0, 180);  // every position maps to its mirror; the corner rows go black
  // Turning half way round (640, 360) sends (600, 300) to (1280 - 600, 720 - 300) = (680, 420).
  EXPECT_TRUE(SamePixel(out3, 600, 300, src, 680, 420, 3));
}

TEST(Transitions, WipeOffsetsAndHands) {
  EXPECT_EQ(WipeOffset(100, 0), 0);
  EXPECT_EQ(WipeOffset(100, 45), 100);
  // The offset grows evenly with the angle up to 45 degrees; a tangent would give 41 here.
  EXPECT_EQ(WipeOffset(100, 22.5f), 50);
  EXPECT_EQ(WipeOffset(100, 90), 640);
  EXPECT_EQ(WipeOffset(359, 80), 640);  // limited
  // Past 45 degrees the row distance is divided by the angle left to 90, here 450 / 30, about 15.
  // The expectation repeats the float product so that both sides truncate alike.
  EXPECT_EQ(WipeOffset(10, 60), static_cast<int>(6400.0 / static_cast<double>(30.0f * 14.222222f)));

  CBuffer a = Make(1280, 720, 22), b = Make(1280, 720, 23), out = Make(1280, 720, 24);
  FanWipe(a, b, out, 0.0);
  EXPECT_TRUE(SameRows(out, a));
  // Full progress is 90 degrees, with a hand turning in each quarter at once. In the upper right B
  // spreads from the vertical line, in the lower right it comes in from the side edge.
  FanWipe(a, b, out, 0.25);  // 22.5 degrees: s(100) = 50 in the upper right, s(100, 67.5) in the lower right
  EXPECT_TRUE(SamePixel(out, 640 + 49, 259, b, 689, 259));
  EXPECT_TRUE(SamePixel(out, 640 + 50, 259, a, 690, 259));
  // The lower right hand stands at 90 - 22.5 degrees, which puts the border about 200 columns from
  // the centre.
  const int r = WipeOffset(100, 67.5f);
  EXPECT_TRUE(SamePixel(out, 640 + r - 1, 459, a, 640 + r - 1, 459));
  EXPECT_TRUE(SamePixel(out, 640 + r, 459, b, 640 + r, 459));
  EXPECT_TRUE(SamePixel(out, 640 - 50, 459, b, 590, 459));
  EXPECT_TRUE(SamePixel(out, 640 - 51, 459, a, 589, 459));
  FanWipe(a, b, out, 1.0);
  EXPECT_TRUE(SameRows(out, b));

  // Equal noise in both, so fresh shows what a quadrant that ClockWipe does not write must still
  // contain.
  CBuffer fresh = Make(1280, 720, 24), clock = Make(1280, 720, 24);
  ClockWipe(a, b, clock, 0.125);  // 45 degrees: only the upper right quadrant is written
  EXPECT_TRUE(SamePixel(clock, 640 + 99, 359 - 100, b, 640 + 99, 259));
  EXPECT_TRUE(SamePixel(clock, 640 + 101, 259, a, 741, 259));
  EXPECT_TRUE(SamePixel(clock, 100, 600, fresh, 100, 600));
  ClockWipe(a, b, clock, 1.0);
  EXPECT_TRUE(SameRows(clock, b));
}

TEST(Raster, SwayAmplitudeRisesAndStops) {
  CBuffer src = Make(1280, 720, 25), out = Make(1280, 720, 26);
  RasterState st;
  EXPECT_EQ(RasterSway(src, out, kRasterReset, true, st), 0);
  EXPECT_EQ(st.amplitude, 2);
  EXPECT_EQ(st.phase, 1);
  // More calls than the rise needs, so this also shows that the amplitude stays at its limit of
  // 64.
  for (int i = 0; i < 40; ++i) RasterSway(src, out, kRasterRun, true, st);
  EXPECT_EQ(st.amplitude, 64);
  // Row 0 at phase f = 41: shifted right by (32 - S[41]) * 64 / 128.
  st.phase = 40;
  // The call advances the phase first and then draws, so it uses table entry 41 and not 40.
  RasterSway(src, out, kRasterRun, true, st);
  int n = (32 - SwayTable(41)) * 64 / 128;
  ASSERT_GT(n, 0);
  EXPECT_EQ(*out.Pixel32(n - 1, 0), 0u);
  EXPECT_TRUE(SamePixel(out, n, 0, src, 0, 0));
  // The effect returns 0 while it is still fading out; the limit on calls keeps a fade that does
  // not end from hanging the test.
  int calls = 0;
  while (RasterSway(src, out, kRasterStop, true, st) == 0 && calls < 100) ++calls;
  EXPECT_LT(calls, 100);
  EXPECT_EQ(st.amplitude, 0);
  EXPECT_EQ(SwayTable(0), 32);
  EXPECT_EQ(SwayTable(16), 64);
  EXPECT_EQ(SwayTable(64), 32);
}

TEST(Raster, RippleAndJitter) {
  CBuffer src = Make(1280, 720, 27), out = Make(1280, 720, 28);
  RasterState st;
  EXPECT_EQ(RasterRipple(src, out, kRasterRun, true, st), 0);
  EXPECT_EQ(st.ripple_step, 1);
  EXPECT_TRUE(SamePixel(out, 5, 0, src, 5, 0, 3));  // the first band starts at the top
  EXPECT_EQ(RasterRipple(src, out, kRasterStop, false, st), 1);

  // With step 1 the picture moves left: output column 0 shows source column 16.
  st.jitter_step = 1;
  RasterJitter(src, out, kRasterRun, true, st);
  EXPECT_TRUE(SamePixel(out, 0, 0, src, 16, 0, 3));
  EXPECT_EQ(st.jitter_step, 2);
  RasterJitter(src, out, kRasterRun, false, st);
  EXPECT_TRUE(SamePixel(out, 0, 0, src, 0, 0, 3));
}

}  // namespace
}  // namespace tul
