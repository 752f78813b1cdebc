/*
 * Checks the blending, scaling and row kernel code byte for byte against slow per-pixel formulas
 * written out here. Buffers are filled from a seeded generator, so making a buffer twice with one
 * seed gives both the picture to draw on and the record of what it held before. The blit tests run
 * an operation on a whole buffer, clip the rectangle by hand and compare the pixels inside and
 * outside it. The kernel tests take the portable loops as the reference for the vector sets, and
 * the last test ties the portable stamp loop back to the same rounding helpers that the blit
 * formulas use.
 */
#include "render/blend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "render/blend_kernels.h"
#include "render/blend_tables.h"
#include "render/scale.h"

namespace tul {
namespace {

// Create receives this address for a paired buffer and null for a scalar one. It has namespace
// scope, so the pointer stays valid for as long as a buffer may hold it.
int kOn = 1;

// Fills the alpha bytes as well as the colours. Equal size and seed give equal contents, which the
// tests rely on when they rebuild a buffer as it was before drawing.
void FillRandom(CBuffer& b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width() * 4; ++x) b.Row(y)[x] = static_cast<uint8_t>(rng());
}

// The pixels depend on size and seed alone, not on `paired`, so a scalar buffer can serve as the
// "before" copy of a paired one. EXPECT is used because ASSERT cannot appear in a function that
// returns a value.
CBuffer Make(int w, int h, uint32_t seed, bool paired) {
  CBuffer b;
  EXPECT_EQ(b.Create(kBufferHeap, w, h, paired ? &kOn : nullptr), 0);
  FillRandom(b, seed);
  return b;
}

// Plain per-pixel forms of the operations, written from their formulas.
using PixelFn = std::function<void(uint8_t* d, const uint8_t* s)>;

// Floor of w * diff / 128. C++ division truncates towards zero, so negative products are rounded
// away from it by hand: 64 * -255 = -16320 gives -128, where plain division would give -127.
int Floor128(int w, int diff) { return (w * diff) >= 0 ? (w * diff) / 128 : -((-(w * diff) + 127) / 128); }
// The same floor for weights out of 256: 128 * -255 = -32640 gives -128, not -127.
int Floor256(int a, int diff) { return (a * diff) >= 0 ? (a * diff) / 256 : -((-(a * diff) + 255) / 256); }
// Matters for the saturating operations: 200 + 100 becomes 255 and 50 - 100 becomes 0, where a
// bare cast would wrap to 44 and 206.
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// From 255 upwards the fade is left out of the product, since 255 * 255 / 256 would already lose
// one step. Below that it scales the source alpha: fade 100 with alpha 200 gives 78. The resulting
// weight also replaces the destination alpha.
PixelFn ScalarAlpha(int fade) {
  return [fade](uint8_t* d, const uint8_t* s) {
    int a = fade >= 255 ? s[3] : fade * s[3] / 256;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + Floor256(a, s[c] - d[c]));
    d[3] = static_cast<uint8_t>(a);
  };
}
// The weight is halved to fit 0 to 127 and the alpha channel is blended like a colour. An opaque
// source therefore does not quite replace the destination: 255 over 0 gives 127 * 255 / 128 = 253.
PixelFn PairedAlpha(int fade) {
  return [fade](uint8_t* d, const uint8_t* s) {
    int a = fade >= 255 ? s[3] : fade * s[3] / 256;
    for (int c = 0; c < 4; ++c) d[c] = Clamp(d[c] + Floor128(a / 2, s[c] - d[c]));
  };
}
// One weight for the whole area; the destination alpha is left as it was. Weight 255 over 0 with
// source 255 gives 254.
PixelFn ScalarConst(int g) {
  return [g](uint8_t* d, const uint8_t* s) {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + Floor256(g, s[c] - d[c]));
  };
}
// Takes the same g as the scalar form but works with g / 2, so 77 becomes 38, and blends alpha
// too.
PixelFn PairedConst(int g) {
  return [g](uint8_t* d, const uint8_t* s) {
    for (int c = 0; c < 4; ++c) d[c] = Clamp(d[c] + Floor128(g / 2, s[c] - d[c]));
  };
}
// With three channels the destination alpha stays; with four it is added or subtracted like a
// colour.
PixelFn Saturate(bool add, int channels) {
  return [=](uint8_t* d, const uint8_t* s) {
    for (int c = 0; c < channels; ++c) d[c] = Clamp(add ? d[c] + s[c] : d[c] - s[c]);
  };
}

using BlitFn = std::function<void(CBuffer&, int, int, int, int, const CBuffer&, int, int)>;

// Runs `blit` and checks every destination pixel against `inside` (clipped
// area, reference formula) or unchanged.
void Check(const char* what, BlitFn blit, PixelFn expect, bool paired, int dx, int dy, int w, int h,
           int sx, int sy) {
  // The paired flag is varied on the destination alone.
  CBuffer dst = Make(37, 23, 1, paired), src = Make(29, 19, 2, false);
  // Same size and seed as `dst`, so this holds the pixels from before the blit.
  CBuffer before = Make(37, 23, 1, false);
  blit(dst, dx, dy, w, h, src, sx, sy);
  // Clipping by hand.
  int cdx = dx, cdy = dy, csx = sx, csy = sy, cw = w, ch = h;
  // Cutting off the left part moves the source start by the same amount: dx -10, width 24, sx 0
  // becomes dx 0, width 14, sx 10. This has to come before the right edge is clipped, which uses
  // the moved values.
  if (cdx < 0) { csx -= cdx; cw += cdx; cdx = 0; }
  if (cdy < 0) { csy -= cdy; ch += cdy; cdy = 0; }
  // Limits the width by what remains in both buffers. For dx 30, width 16, sx 20 that is min(16,
  // 7, 9) = 7. An empty rectangle gives 0, and then no pixel counts as inside.
  cw = std::min({cw, 37 - cdx, 29 - csx});
  ch = std::min({ch, 23 - cdy, 19 - csy});
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      uint8_t want[4];
      std::copy_n(before.Row(y) + x * 4, 4, want);
      bool inside = x >= cdx && x < cdx + cw && y >= cdy && y < cdy + ch;
      // Turns the destination position back into the source position through the clipped origins.
      // Pixels outside keep the old bytes in `want`, so a write beyond the clipped area fails as
      // well.
      if (inside) expect(want, src.Row(y - cdy + csy) + (x - cdx + csx) * 4);
      ASSERT_EQ(0, std::memcmp(want, dst.Row(y) + x * 4, 4))
          << what << (paired ? " paired" : " scalar") << " at " << x << "," << y << " rect " << dx << "," << dy
          << " " << w << "x" << h;
    }
  }
}

TEST(Blend, OperationsMatchTheirFormulasOnBothPaths) {
  struct Rect {
    int dx, dy, w, h, sx, sy;
  };
  // Even and odd widths, negative positions, clipping at both buffers' edges.
  const Rect rects[] = {{3, 2, 20, 10, 1, 4}, {3, 2, 21, 10, 1, 4}, {-10, -3, 24, 12, 0, 0},
                        {30, 15, 16, 16, 20, 10}, {0, 0, 0, 5, 0, 0}};
  struct Op {
    const char* name;
    BlitFn blit;
    PixelFn scalar, paired;
  };
  // Binds the fade so that the call fits BlitFn; `konst` does the same for the constant weight.
  auto faded = [](int f) {
    return [f](CBuffer& d, int dx, int dy, int w, int h, const CBuffer& s, int sx, int sy) {
      FadedAlphaBlit(d, dx, dy, w, h, s, sx, sy, f);
    };
  };
  auto konst = [](int g) {
    return [g](CBuffer& d, int dx, int dy, int w, int h, const CBuffer& s, int sx, int sy) {
      ConstAlphaBlit(d, dx, dy, w, h, s, sx, sy, g);
    };
  };
  // The values 300 and 999 lie above the range and are expected to act as full strength: weight
  // 255 for the constant blend, the source alpha unscaled for the faded one.
  const Op ops[] = {
      {"AlphaBlit", AlphaBlit, ScalarAlpha(256), PairedAlpha(256)},
      {"ConstAlphaBlit 77", konst(77), ScalarConst(77), PairedConst(77)},
      {"ConstAlphaBlit 300", konst(300), ScalarConst(255), PairedConst(255)},
      {"FadedAlphaBlit 100", faded(100), ScalarAlpha(100), PairedAlpha(100)},
      {"FadedAlphaBlit 999", faded(999), ScalarAlpha(256), PairedAlpha(256)},
      {"AddBlit", AddBlit, Saturate(true, 3), Saturate(true, 4)},
      {"SubBlit", SubBlit, Saturate(false, 3), Saturate(false, 4)},
      {"CopyRect", CopyRect, [](uint8_t* d, const uint8_t* s) { std::copy_n(s, 4, d); },
       [](uint8_t* d, const uint8_t* s) { std::copy_n(s, 4, d); }},
  };
  for (const Op& op : ops) {
    for (const Rect& r : rects) {
      Check(op.name, op.blit, op.scalar, false, r.dx, r.dy, r.w, r.h, r.sx, r.sy);
      // An odd clipped width takes the scalar path even with the flag set.
      bool odd = (std::min({r.w + std::min(r.dx, 0), 37 - std::max(r.dx, 0), 29 - (r.sx - std::min(r.dx, 0))}) & 1) != 0;
      // The width that decides is the clipped one: dx -10 with width 24 leaves 14 and stays
      // paired, while dx 30 with width 16 leaves 7 and must follow the scalar formula.
      Check(op.name, op.blit, odd ? op.scalar : op.paired, true, r.dx, r.dy, r.w, r.h, r.sx, r.sy);
    }
  }
}

// The buffers are two pixels wide because an odd width would take the scalar path even with the
// flag set.
TEST(Blend, ListedValues) {
  for (bool paired : {false, true}) {
    CBuffer d, s;
    ASSERT_EQ(d.Create(kBufferHeap, 2, 1, paired ? &kOn : nullptr), 0);
    ASSERT_EQ(s.Create(kBufferHeap, 2, 1, nullptr), 0);
    // Black at alpha 128 over white gives 127.
    *d.Pixel32(0, 0) = *d.Pixel32(1, 0) = 0xC8FFFFFF;
    *s.Pixel32(0, 0) = *s.Pixel32(1, 0) = 0x80000000;
    AlphaBlit(d, 0, 0, 2, 1, s, 0, 0);
    EXPECT_EQ(d.Row(0)[0], 127);
    EXPECT_EQ(d.Row(0)[2], 127);
    // The paired path blends alpha as well: 200 + floor(64 * -72 / 128) = 164. The scalar path
    // stores the source alpha, 128.
    EXPECT_EQ(d.Row(0)[3], paired ? 0xC8 + Floor128(64, 0x80 - 0xC8) : 0x80);
    // Alpha 0 keeps the colours; the scalar path writes alpha 0, the paired keeps it.
    *d.Pixel32(0, 0) = *d.Pixel32(1, 0) = 0x40123456;
    *s.Pixel32(0, 0) = *s.Pixel32(1, 0) = 0x00FFFFFF;
    AlphaBlit(d, 0, 0, 2, 1, s, 0, 0);
    EXPECT_EQ(*d.Pixel32(1, 0), paired ? 0x40123456u : 0x00123456u);
  }
}

TEST(Blend, FillTableAndFade) {
  CBuffer d = Make(5, 4, 3, false);
  // Clipped to the 5x4 buffer, this covers columns 0 and 1 of rows 1 to 3. Pixel (1,3) is the last
  // corner filled and (2,3) the first one to its right that must stay.
  FillColour(d, -2, 1, 4, 10, 0x00112233);
  EXPECT_EQ(*d.Pixel32(1, 3), 0x00332211u);  // blue 0x11 ... stored B, G, R, 0
  EXPECT_EQ(d.Row(3)[0], 0x11);
  EXPECT_NE(*d.Pixel32(2, 3), 0x00332211u);

  BlendTables tables;
  CBuffer a = Make(6, 3, 4, false), b = Make(6, 3, 5, false);
  CBuffer before = Make(6, 3, 4, false);
  // Forces at least one equal pair, so that case is tested whatever the random bytes are.
  b.Row(1)[5] = a.Row(1)[5];  // equal bytes stay
  TableBlend(a, 0, 0, 6, 3, b, 0, 0, tables.BlendRow(90));
  for (int y = 0; y < 3; ++y) {
    for (int i = 0; i < 24; ++i) {
      int s = b.Row(y)[i], dv = before.Row(y)[i];
      EXPECT_EQ(a.Row(y)[i], s == dv ? dv : tables.Blend(90, s, dv));
    }
  }

  CBuffer out = Make(6, 3, 6, false);
  CBuffer fa = Make(6, 3, 7, false), fb = Make(6, 3, 8, false);
  FadeBlend(fa, fb, out, 0.25);
  CBuffer expect = Make(6, 3, 7, false);
  // A fade of 0.25 must equal a constant blend of weight 0.25 * 256 = 64 drawn over the first
  // picture, which is rebuilt here from seed 7.
  ConstAlphaBlit(expect, 0, 0, 6, 3, fb, 0, 0, 64);
  EXPECT_EQ(0, std::memcmp(out.Pixels(), expect.Pixels(), 6 * 3 * 4));
}

TEST(Scale, ScaleRectSamplesAndClips) {
  // Three source columns from 10 are spread over six outputs. Rounding to the nearest makes the
  // last entry 13, one past the section's last column 12, so whoever reads pixels through the
  // table has to clamp it at the buffer edge.
  auto cols = SampleTable(10, 3, 6);
  EXPECT_EQ(cols, (std::vector<int>{10, 11, 11, 12, 12, 13}));  // trunc(j / 2 + 0.5)
  CBuffer src = Make(4, 4, 9, false), dst = Make(8, 8, 10, false), before = Make(8, 8, 10, false);
  ScaleRect(dst, -2, 0, 8, 8, src, 0, 0, 4, 4, false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      int j = x + 2;
      // (y + 1) / 2 in integers is trunc(y / 2 + 0.5), the table's rule at double size. Row 7
      // gives 4 and is clamped to 3. Because the picture starts at -2, columns 6 and 7 lie beyond
      // its right end and keep their old pixels.
      const uint8_t* want = j < 8 ? src.Row(std::min(3, (y + 1) / 2)) + std::min(3, (j + 1) / 2) * 4 : before.Row(y) + x * 4;
      EXPECT_EQ(0, std::memcmp(dst.Row(y) + x * 4, want, 3)) << x << "," << y;
      EXPECT_EQ(dst.Row(y)[x * 4 + 3], before.Row(y)[x * 4 + 3]);
    }
  }
}

// Both forms of ScaleRect on odd sizes and clipped positions against the plain
// per-pixel rule: the sampled colour copied, or blended as scalar AlphaBlit, d_a kept.
TEST(Scale, ScaleRectMatchesItsFormulaWhenClippedAndBlended) {
  struct Case {
    int dx, dy, dw, dh, sx, sy, sw, sh;
  };
  const Case cases[] = {{0, 0, 37, 23, 0, 0, 29, 19}, {-5, 3, 40, 11, 2, 1, 9, 7}, {20, -4, 31, 30, 3, 0, 26, 19},
                        {1, 1, 13, 5, 0, 0, 29, 19}};
  for (const Case& c : cases) {
    for (bool blend : {false, true}) {
      // The flag must make no difference here: the expected value below does not depend on it and
      // uses the scalar formula throughout.
      for (bool paired : {false, true}) {
        CBuffer src = Make(29, 19, 21, false), dst = Make(37, 23, 22, paired), before = Make(37, 23, 22, false);
        ScaleRect(dst, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh, blend);
        auto cols = SampleTable(c.sx, c.sw, c.dw), rows = SampleTable(c.sy, c.sh, c.dh);
        for (int y = 0; y < 23; ++y) {
          for (int x = 0; x < 37; ++x) {
            uint8_t want[4];
            std::copy_n(before.Row(y) + x * 4, 4, want);
            const int j = x - c.dx, i = y - c.dy;
            if (j >= 0 && j < c.dw && i >= 0 && i < c.dh) {
              // The clamp is at the buffer's last row and column, not at the end of the source
              // section. With sx 2, sw 9, dw 40 the last column sampled is 2 + trunc(8.775 + 0.5)
              // = 11, one past the section but still read.
              const uint8_t* s = src.Row(std::min(rows[i], 18)) + std::min(cols[j], 28) * 4;
              for (int ch = 0; ch < 3; ++ch) {
                want[ch] = blend ? static_cast<uint8_t>(want[ch] + Floor256(s[3], s[ch] - want[ch])) : s[ch];
              }
            }
            ASSERT_EQ(0, std::memcmp(want, dst.Row(y) + x * 4, 4))
                << "blend " << blend << " case " << c.dx << "," << c.dy << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(Scale, ShrinksAverageBlocks) {
  CBuffer src = Make(8, 8, 11, false), half, quarter;
  ASSERT_EQ(half.Create(kBufferHeap, 4, 4, nullptr), 0);
  ASSERT_EQ(quarter.Create(kBufferHeap, 2, 2, nullptr), 0);
  Shrink2(half, src);
  Shrink4(quarter, src);
  int sum = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) sum += src.Row(2 + y)[(6 + x) * 4 + 1];
  // Pixel (3,1) of the half-size picture is the mean of source columns 6 and 7 in rows 2 and 3,
  // rounded down.
  EXPECT_EQ(half.Row(1)[3 * 4 + 1], sum / 4);
  sum = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) sum += src.Row(4 + y)[x * 4 + 2];
  // Pixel (0,1) of the quarter-size picture covers source columns 0 to 3 in rows 4 to 7. The sum
  // is divided once by 16; averaging in two rounds of 4 could round down twice and differ.
  EXPECT_EQ(quarter.Row(1)[2], sum / 16);
  EXPECT_EQ(quarter.Row(1)[3], 0);
}

TEST(Scale, ZoomCentredRectangles) {
  CBuffer src = Make(1280, 720, 12, false), out = Make(1280, 720, 13, false);
  platform::Rect r = ZoomCentred(out, src, 2.0);
  EXPECT_EQ(r.w, 1280);
  // Output (0,0) shows source (320,180), each source pixel twice.
  EXPECT_EQ(0, std::memcmp(out.Row(0), src.Row(180) + 320 * 4, 3));
  // Rounding to the nearest applies here too: 1279 / 2 + 0.5 truncates to 640, so the last output
  // pixel shows source column 320 + 640 = 960 and row 180 + 360 = 540.
  EXPECT_EQ(0, std::memcmp(out.Row(719) + 1279 * 4, src.Row(540) + 960 * 4, 3));

  CBuffer out2 = Make(1280, 720, 13, false), before = Make(1280, 720, 13, false);
  // At half size the picture is 640x360, centred at (320,180). Row 100 lies above it and must keep
  // its old pixels.
  r = ZoomCentred(out2, src, 0.5);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 180);
  EXPECT_EQ(r.w, 640);
  EXPECT_EQ(r.h, 360);
  EXPECT_EQ(0, std::memcmp(out2.Row(180) + 320 * 4, src.Row(0), 3));
  EXPECT_EQ(0, std::memcmp(out2.Row(100), before.Row(100), 1280 * 4));
  // A zoom of zero must give an empty rectangle.
  r = ZoomCentred(out2, src, 0);
  EXPECT_EQ(r.w, 0);
}

TEST(Scale, MaskToGreyAndIndexedStretch) {
  std::vector<uint8_t> mask = {0, 100, 200, 255};  // 2x2, bottom-up for ScaleIndexed
  std::vector<uint8_t> out(16);
  ScaleIndexed(out.data(), 4, 4, 4, mask.data(), 2, 2, 2);
  EXPECT_EQ(out[0], 200);   // output row 0 reads source row 1
  EXPECT_EQ(out[15], 100);  // row 3 samples row trunc(1.5 + 0.5) clamped to 1 -> stored row 0
  // Rows of 8-bit buffers are padded to 4 bytes.
  std::vector<uint8_t> rows = {0, 100, 0, 0, 200, 255, 0, 0};
  CBuffer m, grey;
  m.InitView(2, 8, 2, rows.data());
  ASSERT_EQ(grey.Create(kBufferHeap, 2, 2, nullptr), 0);
  MaskToGrey(grey, m, 0.5);
  // Row 0 of the buffer is stored row 0 here, with no flip as in ScaleIndexed; a flipped read
  // would meet 200 instead of 0.
  EXPECT_EQ(*grey.Pixel32(0, 0), 0u);
  // 255 * 0.5 is cut to 127, or 0x7F, in the colours, while alpha stays 255.
  EXPECT_EQ(*grey.Pixel32(1, 1), 0xFF7F7F7Fu);
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

// Every vector kernel set gives the bytes of the one-pixel-at-a-time loops,
// on rows of every length up to two registers and a bit.
TEST(Blend, VectorKernelsMatchThePlainLoops) {
  const BlendKernels& plain = PortableBlendKernels();
  std::mt19937 rng(5);
  for (const BlendKernels* k : AvailableBlendKernels()) {
    for (int n = 0; n <= 19; ++n) {
      std::vector<uint32_t> s(n), d(n), m32(n);
      for (auto& v : s) v = rng();
      for (auto& v : d) v = rng();
      if (n > 8) std::fill(s.begin(), s.begin() + 8, s[0] & 0x00FFFFFFu);  // a block of alpha 0
      const RowBlend modes[] = {{true, 256, 0}, {true, 77, 0}, {false, 256, 63}, {false, 256, 200}};
      for (RowBlend b : modes) {
        for (bool paired : {false, true}) {
          // `b` is a copy made for this mode and the scalar turn runs first, so the halving
          // affects the paired turn alone. Swapping the order of the two would give the scalar
          // kernels the halved weight.
          if (paired && !b.per_pixel) b.weight >>= 1;  // the paired form takes g / 2
          auto want = d, got = d;
          (paired ? plain.paired : plain.scalar)(want.data(), want.data(), s.data(), n, b);
          (paired ? k->paired : k->scalar)(got.data(), got.data(), s.data(), n, b);
          ASSERT_EQ(want, got) << k->name << " n=" << n << " paired=" << paired;
          // Into a separate output, the destination left alone.
          std::vector<uint32_t> apart(static_cast<size_t>(n), 0x12345678u);
          (paired ? k->paired : k->scalar)(apart.data(), d.data(), s.data(), n, b);
          ASSERT_EQ(apart, want) << k->name << " n=" << n << " apart";
        }
      }
      std::vector<uint8_t> mask(static_cast<size_t>(n));
      for (auto& v : mask) v = static_cast<uint8_t>(rng());
      for (int t : {0, 100, 256, 512}) {
        std::vector<uint32_t> want(n), got(n);
        plain.rule(reinterpret_cast<uint8_t*>(s.data()), reinterpret_cast<uint8_t*>(d.data()), mask.data(),
                   reinterpret_cast<uint8_t*>(want.data()), n, t);
        k->rule(reinterpret_cast<uint8_t*>(s.data()), reinterpret_cast<uint8_t*>(d.data()), mask.data(),
                reinterpret_cast<uint8_t*>(got.data()), n, t);
        ASSERT_EQ(want, got) << k->name << " rule n=" << n;
      }
      for (bool add : {false, true}) {
        for (bool all_four : {false, true}) {
          auto want = d, got = d;
          plain.saturate(want.data(), s.data(), n, add, all_four);
          k->saturate(got.data(), s.data(), n, add, all_four);
          ASSERT_EQ(want, got) << k->name << " saturate n=" << n;
        }
      }
      // Column tables as the scaling makes them: non-decreasing, steps of 0 to 3
      // (magnifying, and shrinking by up to 3), within the row.
      std::vector<uint32_t> want(n), got(n);
      for (int steps : {1, 2, 4}) {
        std::vector<int> cols(static_cast<size_t>(n));
        int c = 0;
        // `c` keeps growing past the row while the stored value stops at n - 1, so the table never
        // decreases and stays in range. With steps 1 the whole row reads column 0.
        for (auto& v : cols) v = std::min(c += static_cast<int>(rng() % static_cast<uint32_t>(steps)), n - 1);
        plain.gather(want.data(), s.data(), n, cols.data(), n);
        k->gather(got.data(), s.data(), n, cols.data(), n);
        ASSERT_EQ(want, got) << k->name << " gather n=" << n << " steps " << steps;
      }
      want = d, got = d;
      plain.keep_alpha(want.data(), s.data(), n);
      k->keep_alpha(got.data(), s.data(), n);
      ASSERT_EQ(want, got) << k->name << " keep_alpha n=" << n;
      // Stamps: weights of random coverage (zero runs included), three stamps per row.
      for (bool paired : {false, true}) {
        // The second stamp below starts at pixel 8 and runs for n pixels, so the coverage needs n
        // + 8 entries.
        std::vector<uint8_t> cov(static_cast<size_t>(n) + 8);
        for (auto& c : cov) c = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
        // The rows are read for 8 pixels past their end, as the kernels may (see StampRow).
        std::vector<uint16_t> wplain((cov.size() + 8) * 4), wgot((cov.size() + 8) * 4);
        plain.stamp_weights(cov.data(), static_cast<int>(cov.size()), wplain.data(), paired);
        k->stamp_weights(cov.data(), static_cast<int>(cov.size()), wgot.data(), paired);
        // Compares the spare pixels at the end too, so a kernel that writes further than the plain
        // form is caught.
        ASSERT_EQ(wplain, wgot) << k->name << " stamp weights n=" << n;
        const StampRow rows[3] = {{wplain.data(), 0x0000'00FF'0080'0010ull},
                                  {wplain.data() + 8 * 4, 0},
                                  {wplain.data() + 3 * 4, 0x0000'0001'00FF'00FEull}};
        want = d, got = d;
        plain.stamps(want.data(), n, rows, 3, 0);
        k->stamps(got.data(), n, rows, 3, 0);
        ASSERT_EQ(want, got) << k->name << " stamps n=" << n;
        // The same stamps reached through an offset from rows one pixel to the left.
        const StampRow left[3] = {{rows[0].weights, rows[0].ink}, {rows[1].weights - 4, rows[1].ink},
                                  {rows[2].weights - 4, rows[2].ink}};
        // The first row already begins at the start of the weights and cannot move left, so its
        // expected stamp is moved right by one pixel instead. The offset of 4 counts weights, four
        // to a pixel, and brings the other two back to where they were.
        const StampRow shifted[3] = {{rows[0].weights + 4, rows[0].ink}, rows[1], rows[2]};
        want = d, got = d;
        plain.stamps(want.data(), n, shifted, 3, 0);
        k->stamps(got.data(), n, left, 3, 4);
        ASSERT_EQ(want, got) << k->name << " stamps at an offset n=" << n;
        // One stamp from its coverage bytes is the stamp of its weights.
        want = d, got = d;
        plain.stamps(want.data(), n, rows, 1, 0);
        k->coverage_row(got.data(), cov.data(), n, rows[0].ink, paired);
        ASSERT_EQ(want, got) << k->name << " coverage row n=" << n;
      }
    }
  }
}

// The text stamp formula of one pixel against the plain blends: scalar
// t + floor(c (ink - t) / 256) with alpha kept, paired t + floor(floor(c / 2) (ink - t) / 128)
// on all four channels with the ink's alpha 0.
TEST(Blend, StampFormulaIsTheTextBlend) {
  const BlendKernels& plain = PortableBlendKernels();
  std::mt19937 rng(9);
  for (int round = 0; round < 20000; ++round) {
    const uint32_t t = rng(), ink = rng() & 0x00FFFFFFu;
    const uint8_t c = static_cast<uint8_t>(rng());
    for (bool paired : {false, true}) {
      uint16_t w[4];
      plain.stamp_weights(&c, 1, w, paired);
      uint64_t lanes = 0;
      // Spreads the ink's bytes into 16-bit lanes, lowest byte first: 0x00102030 becomes
      // 0x0000'0010'0020'0030.
      for (int ch = 0; ch < 4; ++ch) lanes |= uint64_t{(ink >> (8 * ch)) & 0xFF} << (16 * ch);
      const StampRow row{w, lanes};
      uint32_t got = t;
      plain.stamps(&got, 1, &row, 1, 0);
      uint32_t want = 0;
      for (int ch = 0; ch < 4; ++ch) {
        const int tv = (t >> (8 * ch)) & 0xFF, iv = (ink >> (8 * ch)) & 0xFF;
        // The paired form pulls alpha towards the ink's 0: alpha 200 at coverage 255 ends at 1.
        // The result lies between the two inputs, so no clamp is needed and the shift below cannot
        // spill into the next channel.
        const int v = paired ? tv + Floor128(c / 2, iv - tv) : ch == 3 ? tv : tv + Floor256(c, iv - tv);
        want |= static_cast<uint32_t>(v) << (8 * ch);
      }
      ASSERT_EQ(got, want) << "t=" << t << " ink=" << ink << " c=" << int{c} << " paired=" << paired;
    }
  }
}

}  // namespace
}  // namespace tul
