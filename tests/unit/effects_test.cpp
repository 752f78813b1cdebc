// The effect queue's records, the transition kinds as pictures and progress,
// the colour filters and the brightness shift of the fades.
#include <gtest/gtest.h>

#include <cstring>

#include "render/blend.h"
#include "render/colour_filter.h"
#include "scene/effects.h"
#include "scene/transition_kinds.h"
#include "script/text_handover.h"

namespace tul {
namespace {

// Fills row by row from Pixel32(0, y), so it relies only on the pixels within one row lying next
// to each other.
CBuffer Solid(int w, int h, uint32_t pixel) {
  CBuffer b;
  b.Create(kBufferHeap, w, h, nullptr);
  for (int y = 0; y < h; ++y) std::fill_n(b.Pixel32(0, y), w, pixel);
  return b;
}

// The parallel task goes in first: were SetTransition to write record 0 alone, the loop would
// still find kind 68 in a later record.
TEST(EffectQueueTest, SetTransitionClearsTheParallelRecords) {
  EffectQueue q;
  EXPECT_TRUE(q.AddParallelTask(EffectTask{68}));
  q.SetTransition(EffectTask{6});
  EXPECT_EQ(q.HeadKind(), 6);
  for (int i = 1; i < kEffectRecords; ++i) EXPECT_EQ(q.records[static_cast<size_t>(i)].kind, 0);
}

TEST(EffectQueueTest, SevenParallelTasksFitAndAnEighthIsDropped) {
  EffectQueue q;
  q.SetTransition(EffectTask{75});
  // Kinds run 68, 69, 70, 68 and so on; the seven tasks take up records 1 to 7 behind the
  // transition in record 0.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(q.AddParallelTask(EffectTask{68 + i % 3}));
  EXPECT_FALSE(q.AddParallelTask(EffectTask{70}));
  EXPECT_EQ(q.HeadKind(), 75);  // record 0 is never a parallel record
}

TEST(EffectQueueTest, PopMovesEveryRecordUpAndClearsTheLast) {
  EffectQueue q;
  q.SetTransition(EffectTask{5});
  EffectTask moved{69};
  // Ten different non-zero values show where the copying stops: p[7] arrives as 8, while p[8],
  // which was 9, reads 0 in the new head.
  moved.p = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  q.AddParallelTask(moved);
  // Set directly, as AddParallelTask would not reach the last record here. After the pop this 70
  // must be in record 6 and record 7 must be empty.
  q.records.back().kind = 70;
  q.PopHead();
  EXPECT_EQ(q.HeadKind(), 69);
  EXPECT_EQ(q.Head().p[7], 8);
  EXPECT_EQ(q.Head().p[8], 0);  // the first nine values move, not the last two
  EXPECT_EQ(q.records[6].kind, 70);
  EXPECT_EQ(q.records[7].kind, 0);
}

TEST(TransitionKindsTest, UdTypesStartTheirKinds) {
  // The pairs probe the edges of the mapping: 10 and 13 give type - 1, 15 and 39 give type - 2,
  // while 3, 9 and 14 give kind 5. Types outside 0 to 39 give -1.
  const struct { int type, kind; } cases[] = {{0, 5}, {1, 6}, {2, 7}, {3, 5}, {9, 5}, {10, 9}, {13, 12}, {14, 5},
                                              {15, 13}, {18, 16}, {19, 17}, {39, 37}, {40, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(UdKind(c.type), c.kind) << c.type;
}

TEST(TransitionKindsTest, ProgressOnTheSingleAndTheDoubledScale) {
  // The single scale is 256 * elapsed / duration, rounded down: 500 of 1000 ms gives 128, and 999
  // gives 255, so the end value is not reached early.
  EXPECT_EQ(TransitionProgress(6, 500, 1000), 128);
  EXPECT_EQ(TransitionProgress(6, 999, 1000), 255);
  EXPECT_EQ(TransitionProgress(6, 100, 0), 25);     // no duration: 1000 ms
  EXPECT_EQ(TransitionProgress(7, 250, 1000), 256);  // doubled: half way after a quarter
  // 512 * 333 / 1000 is cut to 170 and then doubled, which gives 340.
  EXPECT_EQ(TransitionProgress(33, 333, 1000), 2 * (512 * 333 / 1000));
  // Progress is 2 * (512 * 500 / 1000) = 512 here, the end of the doubled scale.
  EXPECT_TRUE(ProgressDone(7, TransitionProgress(7, 500, 1000)));  // ends after half the duration
  EXPECT_FALSE(ProgressDone(19, 256));                              // kind 19 only past 256
  EXPECT_TRUE(ProgressDone(19, 257));
  EXPECT_TRUE(ProgressDone(6, 256));
  // A long transition's product does not wrap.
  EXPECT_EQ(TransitionProgress(6, 20'000'000, 40'000'000), 128);
}

// Zero and negative counts take the default, others pass through up to a cap. The caps equal the
// sides of the 1280 by 720 pictures used below.
TEST(TransitionKindsTest, WipeStepCountsAreDefaultedAndBounded) {
  EXPECT_EQ(WipeSteps(9, 0), 12);
  EXPECT_EQ(WipeSteps(9, -5), 12);
  EXPECT_EQ(WipeSteps(9, 7), 7);
  EXPECT_EQ(WipeSteps(9, 100000), 1280);
  EXPECT_EQ(WipeSteps(11, 100000), 720);
}

// Every wipe ends, and after its last step the whole incoming picture is shown
// (the blinds) or at least its steps covered every line they sweep.
TEST(TransitionKindsTest, EveryWipeCompletesWithinItsSteps) {
  const CBuffer incoming = Solid(1280, 720, 0xFF0000FF);
  for (int kind = kTaskFirstWipe; kind <= kTaskLastWipe; ++kind) {
    CBuffer out = Solid(1280, 720, 0);
    const int n = WipeSteps(kind, 0);
    // step is the index of the step being drawn and rises only after a draw that did not finish,
    // so step + 1 is the number of draws. The limit of 2000 stops a wipe that never reports its
    // end.
    int step = 0;
    while (!DrawWipeStep(kind, step, n, incoming, out)) ASSERT_LT(++step, 2000) << kind;
    if (kind <= 12) {
      EXPECT_EQ(step + 1, n) << kind;
      // Sampling stays thorough enough for blinds: with 12 steps, going by 5 in x still meets all
      // twelve column remainders (0, 5, 10, 3, ...).
      for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 5) ASSERT_EQ(*out.Pixel32(x, y), 0xFF0000FFu) << kind << " " << x << "," << y;
    }
  }
}

TEST(TransitionKindsTest, ABlindStepCopiesOnlyItsColumns) {
  const CBuffer incoming = Solid(1280, 720, 0xFFFFFFFF);
  CBuffer out = Solid(1280, 720, 0);
  // Step 3 of 12 copies columns 3, 15, 27 and 39 of the first 40; the rest must keep the 0 that
  // out began with.
  DrawWipeStep(9, 3, 12, incoming, out);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(*out.Pixel32(x, 100) != 0, x % 12 == 3) << x;
}

TEST(TransitionKindsTest, TheCircleShrinksOnTheOldPicture) {
  const CBuffer old_picture = Solid(1280, 720, 0x000000FF);
  const CBuffer new_picture = Solid(1280, 720, 0x0000FF00);
  CBuffer out = Solid(1280, 720, 0);
  KernelTransitionState state;
  const TransitionPictures pictures{old_picture, new_picture, nullptr, out};
  // Progress 128 is half way on the single scale, so the circle still covers the centre but not
  // the corner.
  DrawKernelStep(23, 128, pictures, state);
  EXPECT_EQ(*out.Pixel32(640, 360), 0x000000FFu);  // the old picture inside
  EXPECT_EQ(*out.Pixel32(0, 0), 0x0000FF00u);      // the new one outside
  // Kind 24 draws over the same output, and the two checked pixels trade pictures.
  DrawKernelStep(24, 128, pictures, state);
  EXPECT_EQ(*out.Pixel32(640, 360), 0x0000FF00u);
  EXPECT_EQ(*out.Pixel32(0, 0), 0x000000FFu);
}

// Expected values are spelled out with integer division so that rounding is part of the check. For
// filter 2, with a = 153, blue is 153 - 33 = 120, green 153 - 4 = 149 and red 153 + 19 = 172.
TEST(ColourFilterTest, EachFilterOnAChosenPixel) {
  // Blue 200, green 100, red 50: a = (151*200 + 77*100 + 28*50) / 256 = 153.
  const struct { int f; int b, g, r; } cases[] = {
      {1, 153, 153, 153},
      {2, 153 - 153 * 56 / 256, 153 - 153 / 32, 153 + (765 - 3 * 153) / 16},
      {3, 200 - 200 * 51 / 256, 100 - 100 * 51 / 256, 50},
      {4, 200 + 31 - 200 / 8, 100 - 25, 50 - 12},
      {5, 55, 155, 205},
      {6, 200, 100 - 100 * 80 / 256, 50 + (765 - 150) / 8},
      {7, 200 - 200 * 96 / 256, 100 + 31 - 100 / 8, 50 - 50 * 96 / 256},
      {8, 200 - 150, 100 - 75, 50 + 31 - 50 / 8},
      {9, 153, 153, 153},
  };
  for (const auto& c : cases) {
    // FilterPixel changes its arguments in place, so each case starts from fresh values.
    uint8_t b = 200, g = 100, r = 50;
    FilterPixel(c.f, b, g, r);
    EXPECT_EQ(b, c.b) << c.f;
    EXPECT_EQ(g, c.g) << c.f;
    EXPECT_EQ(r, c.r) << c.f;
  }
}

TEST(ColourFilterTest, TheFourthByteIsLeftAlone) {
  uint8_t px[8] = {10, 20, 30, 77, 40, 50, 60, 88};
  FilterPixels(kFilterNegative, px, 2, 4);
  EXPECT_EQ(px[0], 245);
  EXPECT_EQ(px[3], 77);
  EXPECT_EQ(px[6], 195);
  EXPECT_EQ(px[7], 88);
}

// An indexed picture changes through its palette; its index plane stays.
TEST(ColourFilterTest, IndexedPicturesChangeTheirPaletteOnly) {
  PictureRecord r;
  r.encoding = kIndexedAlphaRun248;
  r.width = r.height = 2;
  // 256 entries of four bytes, so entry 1 begins at byte 4.
  r.palette.assign(1024, 0);
  r.palette[4] = 10;  // entry 1: blue 10
  r.pixels = {1, 1, 0, 1};
  ApplyColourFilter(kFilterNegative, r);
  EXPECT_EQ(r.palette[4], 245);
  EXPECT_EQ(r.palette[0], 255);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{1, 1, 0, 1}));
  // Encoding 32 has its colours in the pixels, so here they are inverted themselves and the fourth
  // byte, 40, stays.
  PictureRecord t;
  t.encoding = 32;
  t.width = t.height = 1;
  t.pixels = {10, 20, 30, 40};
  ApplyColourFilter(kFilterNegative, t);
  EXPECT_EQ(t.pixels, (std::vector<uint8_t>{245, 235, 225, 40}));
}

TEST(ShiftBrightnessTest, SaturatesAndKeepsAlpha) {
  const CBuffer src = Solid(4, 2, 0x80F01005);
  CBuffer out = Solid(4, 2, 0);
  // Per channel: F0 (240) - 100 = 140 = 8C, while 10 (16) and 05 stop at 0. The top byte 80 is not
  // shifted.
  ShiftBrightness(src, out, -100);
  EXPECT_EQ(*out.Pixel32(3, 1), 0x808C0000u);
  // Reads src again, so the earlier darkening does not add up with this shift.
  ShiftBrightness(src, out, 256);
  EXPECT_EQ(*out.Pixel32(0, 0), 0x80FFFFFFu);
}

}  // namespace
}  // namespace tul
