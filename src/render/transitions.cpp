/*
 * Computes one frame of a picture change from a progress value, by mixing two pictures, distorting
 * one, or uncovering one beneath the other. Rotate and RotateZoom only refuse empty buffers; the
 * other kernels return with the output untouched unless their pictures agree in size. Row spans,
 * averages and discs are handled by small helpers in the unnamed namespaces. The wave phase and
 * the random seed in the caller's TransitionState carry over between calls, so WaveH and the
 * smears depend on the calls before as well as on x.
 */
#include "render/transitions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "render/blend.h"
#include "render/blend_kernels.h"
#include "render/scale.h"

namespace tul {
namespace {

// Half of 1280 x 720. CircleWipe, RotateZoom, FanWipe and ClockWipe use this point whatever the
// buffer size, so they are centred only on a picture of that size.
constexpr int kCentreX = 640;
constexpr int kCentreY = 360;

// An empty buffer never matches, not even another empty one.
bool SameSize(const CBuffer& a, const CBuffer& b) {
  return !a.Empty() && !b.Empty() && a.Width() == b.Width() && a.Height() == b.Height();
}

void CopyAll(const CBuffer& from, CBuffer& out) { CopyRect(out, 0, 0, out.Width(), out.Height(), from, 0, 0); }

// Copies columns [x0, x1) of row y from `from`, clipped to the row.
void CopySpan(const CBuffer& from, CBuffer& out, int y, int x0, int x1) {
  // Callers pass spans that stick out of the picture, such as the edge of a disc, and rely on this
  // clipping. A span that ends up empty or reversed copies nothing.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, std::min(out.Width(), from.Width()));
  if (x0 < x1 && y >= 0 && y < out.Height() && y < from.Height())
    std::memcpy(out.Pixel32(x0, y), from.Pixel32(x0, y), static_cast<size_t>(x1 - x0) * 4);
}

}  // namespace

int NextRandom(TransitionState& state) {
  // The product wraps modulo 2^32, and bits 16 to 30 form the result, 0..32767. From seed 1 the
  // new seed is 2745024 and the result 41.
  state.rand_seed = state.rand_seed * 214013u + 2531011u;
  return static_cast<int>((state.rand_seed >> 16) & 0x7FFF);
}

void RuleBlend(const CBuffer& p, const CBuffer& q, const CBuffer& mask, CBuffer& out, double x) {
  // The mask may be larger than the picture; only its first rows and columns are read then.
  if (!SameSize(p, q) || !SameSize(p, out) || mask.Bits() != 8 || mask.Width() < out.Width() ||
      mask.Height() < out.Height())
    return;
  // At x = 0 even a mask value of 0 gives Q the full weight 128; at x = 1, t is 512 and even 255
  // gives weight 0, leaving P alone. In between, bright mask areas hold on to Q longest.
  const int t = static_cast<int>(512 * x);
  // The paired form's saturating byte arithmetic gives the bytes of the scalar
  // formula, so both paths run the vector form of that formula.
  const BlendKernels& k = ActiveBlendKernels();
  for (int y = 0; y < out.Height(); ++y) k.rule(p.Row(y), q.Row(y), mask.Row(y), out.Row(y), out.Width(), t);
}

namespace {

// For each level, the cells (0..15) that show P.
constexpr const char* kDitherCells[16] = {
    "QQQQQQQQQQQQQQQQ", "QQQQPQQQQQQQQQQQ", "QQQQPQQQQQQQQQPQ", "QQQQPQPQQQQQQQPQ",
    "QQQQPQPQQQQQPQPQ", "QQQQPQPQQPQQPQPQ", "QQQPPQPQQPQQPQPQ", "QPQPPQQQQPQPPQPQ",
    "QPQPPQPQPPQPPQPQ", "QPPPPQPQPPQPPQPQ", "PPPPPQPQPPQPPQPQ", "PPPPPQPQPPPPPQPQ",
    "PPPPPQPQPPPPPPPQ", "PPPPPQPPPPPPPPPQ", "PPPPPQPPPPPPPPPP", "PPPPPPPPPPPPPPPP",
};

}  // namespace

void DitherDissolve(const CBuffer& p, const CBuffer& q, CBuffer& out, double x) {
  if (!SameSize(p, q) || !SameSize(p, out)) return;
  // The clamp keeps x = 1, which gives 16, inside the table. P is complete from x = 15/16 on.
  const char* cells = kDitherCells[std::clamp(static_cast<int>(16 * x), 0, 15)];
  for (int y = 0; y < out.Height(); ++y) {
    for (int bx = 0; bx < out.Width(); bx += 4) {
      // The pattern string runs down a column of the 4 x 4 cells before moving right. The block at
      // bx = 4, y = 0 is cell 4, the only P of level 1, so x = 0.07 shows P in one block out of
      // sixteen.
      const int cell = (y / 4) % 4 + 4 * ((bx / 4) % 4);
      const CBuffer& from = cells[cell] == 'P' ? p : q;
      CopySpan(from, out, y, bx, bx + 4);
    }
  }
}

namespace {

// Fills the pixels `count` apart from `first` (count `n`) with their truncated
// average colour, alpha 0.
void FillAverage(uint8_t* first, std::ptrdiff_t step, int n) {
  if (n <= 0) return;
  // The run is summed completely before the second loop overwrites it, because the average is
  // written back in place.
  int sum[3] = {0, 0, 0};
  uint8_t* p = first;
  for (int i = 0; i < n; ++i, p += step)
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
  const uint32_t v = static_cast<uint32_t>(sum[0] / n) | static_cast<uint32_t>(sum[1] / n) << 8 |
                     static_cast<uint32_t>(sum[2] / n) << 16;
  p = first;
  for (int i = 0; i < n; ++i, p += step) std::memcpy(p, &v, 4);
}

}  // namespace

void Mosaic(const CBuffer& a, CBuffer& out, double x) {
  if (!SameSize(a, out)) return;
  // The block edge grows from 8 pixels at x = 0 to 40 at x = 1.
  const int size = static_cast<int>(32 * x + 8);
  // A block size of 0 would keep the loops below from advancing.
  if (size <= 1) {
    CopyAll(a, out);
    return;
  }
  // Every pixel of `out` is written by its block below.
  const int w = out.Width(), h = out.Height();
  for (int by = 0; by < h; by += size) {
    for (int bx = 0; bx < w; bx += size) {
      // Blocks at the right and bottom edges are cut to what is left, and the average divides by
      // their real pixel count. With size 9, a row of 1280 ends in a block 2 wide.
      const int bw = std::min(size, w - bx), bh = std::min(size, h - by);
      int sum[3] = {0, 0, 0};
      for (int y = by; y < by + bh; ++y) {
        const uint8_t* s = a.Row(y) + bx * 4;
        for (int i = 0; i < bw; ++i, s += 4)
          for (int c = 0; c < 3; ++c) sum[c] += s[c];
      }
      const int n = bw * bh;
      const uint32_t v = static_cast<uint32_t>(sum[0] / n) | static_cast<uint32_t>(sum[1] / n) << 8 |
                         static_cast<uint32_t>(sum[2] / n) << 16;
      for (int y = by; y < by + bh; ++y) std::fill_n(out.Pixel32(bx, y), bw, v);
    }
  }
}

void BlurH(const CBuffer& a, CBuffer& out, double x) {
  if (!SameSize(a, out)) return;
  const int r = std::min(320, static_cast<int>(320 * x));
  // The loop below writes only blue, green and red, so the fourth byte comes from this copy. For r
  // of 0 or 1 the copy is the whole result.
  CopyAll(a, out);
  if (r <= 1) return;
  // The window of output column j holds columns j - (r - 1) .. j + (r - 1) inside the row.
  const int w = out.Width();
  const int reach = r - 1;
  for (int y = 0; y < out.Height(); ++y) {
    const uint8_t* s = a.Row(y);
    uint8_t* o = out.Row(y);
    int sum[3] = {0, 0, 0};
    // Both ends only move right, so a column is added once and subtracted at most once, and the
    // cost does not grow with the radius. The subtraction rereads columns already passed, so `a`
    // and `out` must be separate buffers. With r = 3, column 0 averages columns 0..2 and column 5
    // averages 3..7.
    int lo = 0, hi = 0;  // window [lo, hi)
    for (int j = 0; j < w; ++j) {
      const int want_hi = std::min(w, j + reach + 1), want_lo = std::max(0, j - reach);
      for (; hi < want_hi; ++hi)
        for (int c = 0; c < 3; ++c) sum[c] += s[hi * 4 + c];
      for (; lo < want_lo; ++lo)
        for (int c = 0; c < 3; ++c) sum[c] -= s[lo * 4 + c];
      const int n = hi - lo;
      for (int c = 0; c < 3; ++c) o[j * 4 + c] = static_cast<uint8_t>(sum[c] / n);
    }
  }
}

void WaveH(const CBuffer& a, CBuffer& out, double x, TransitionState& state) {
  if (!SameSize(a, out)) return;
  for (int y = 0; y < out.Height(); ++y) {
    // At x = 0 no row moves; at x = 1 the swing reaches 1280 pixels. One wave spans about 126 rows
    // (2 pi / 0.05).
    ShiftRow(a, out, y, static_cast<int>(1280 * x * std::sin(state.wave_phase + 0.05 * y)));
  }
  state.wave_phase += 0.1;
  // The phase restarts at exactly 0 instead of carrying the excess over. Starting from 0, that
  // happens in the 63rd call, at about 6.3.
  if (state.wave_phase > 2 * std::numbers::pi) state.wave_phase = 0;
  if (state.wave_phase < 0) state.wave_phase = 2 * std::numbers::pi;
}

void SqueezeV(const CBuffer& a, CBuffer& out, double x) {
  if (!SameSize(a, out)) return;
  const int w = out.Width(), h = out.Height();
  // Bars of b rows close in from top and bottom while c columns are cropped from either side of
  // the source. For 1280 x 720 at x = 0.5, b is 180 and c is 320: the middle 640 columns are
  // stretched to full width in the 360 rows left.
  const int b = static_cast<int>(x * h / 2), c = static_cast<int>(x * w / 2);
  for (int y = 0; y < b; ++y) {
    std::fill_n(out.Pixel32(0, y), w, 0u);
    std::fill_n(out.Pixel32(0, h - 1 - y), w, 0u);
  }
  ScaleRect(out, 0, b, w, h - 2 * b, a, c, 0, w - 2 * c, h, false);
}

// SqueezeV with the axes swapped: side bars close in while rows are cropped. For 1280 x 720 at x =
// 0.5, source rows 180..539 fill the full height of the middle 640 columns.
void SqueezeH(const CBuffer& a, CBuffer& out, double x) {
  if (!SameSize(a, out)) return;
  const int w = out.Width(), h = out.Height();
  const int c = static_cast<int>(x * w / 2), b = static_cast<int>(x * h / 2);
  for (int y = 0; y < h; ++y) {
    std::fill_n(out.Pixel32(0, y), std::min(c, w), 0u);
    std::fill_n(out.Pixel32(std::max(0, w - c), y), std::min(c, w), 0u);
  }
  ScaleRect(out, c, 0, w - 2 * c, h, a, 0, b, w, h - 2 * b, false);
}

namespace {

// Cuts a line of `n` pixels into random runs and fills each with its average.
void SmearLine(uint8_t* first, std::ptrdiff_t step, int n, int a, TransitionState& state) {
  for (int at = 0; at < n;) {
    // Runs are 1 to `a` pixels long, cut at the end of the line; `a` is a divisor and must not be
    // 0. With a = 16 and a fresh seed the first number, 41, gives a run of 10.
    const int run = std::min(NextRandom(state) % a + 1, n - at);
    FillAverage(first + at * step, step, run);
    at += run;
  }
}

}  // namespace

void SmearH(const CBuffer& a, CBuffer& out, double x, TransitionState& state) {
  if (!SameSize(a, out)) return;
  CopyAll(a, out);
  // The longest run grows from 16 pixels at x = 0 to 272 at x = 1. SmearLine averages what is
  // already in `out`, so the copy has to come first.
  const int len = static_cast<int>(256 * x + 16);
  for (int y = 0; y < out.Height(); ++y) SmearLine(out.Row(y), 4, out.Width(), len, state);
}

void SmearV(const CBuffer& a, CBuffer& out, double x, TransitionState& state) {
  if (!SameSize(a, out)) return;
  CopyAll(a, out);
  const int len = static_cast<int>(256 * x + 16);
  // Neighbours within a column lie one row stride apart, which is the step handed on here.
  for (int col = 0; col < out.Width(); ++col)
    SmearLine(out.Row(0) + col * 4, out.Stride(), out.Height(), len, state);
}

void SplitBlendV(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (!SameSize(a, b) || !SameSize(a, out)) return;
  const int w = out.Width(), h = out.Height();
  const int s = static_cast<int>(x * h);
  // Two bands of the other picture grow from the top and bottom edges until they meet, then the
  // pictures change roles and the bands shrink again. With h = 720, x = 0.25 lays 180 rows of B
  // over each edge of A, and x = 0.75 lays 180 rows of A over each edge of B. The change falls
  // where the bands cover the whole height.
  const bool early = s <= h / 2;
  const int band = early ? s : 2 * (h / 2) - s;
  const CBuffer& base = early ? a : b;
  const CBuffer& over = early ? b : a;
  CopyAll(base, out);
  ConstAlphaBlit(out, 0, 0, w, band, over, 0, 0, 128);
  ConstAlphaBlit(out, 0, h - band, w, band, over, 0, h - band, 128);
}

void SplitBlendH(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (!SameSize(a, b) || !SameSize(a, out)) return;
  const int w = out.Width(), h = out.Height();
  int s = static_cast<int>(x * w);
  // Rounds s up to an even number, which makes the band width even in both halves of the
  // transition. With w = 1280, x = 0.251 gives 321, then 322.
  s += s & 1;
  const bool early = s <= w / 2;
  const int band = early ? s : 2 * (w / 2) - s;
  const CBuffer& base = early ? a : b;
  const CBuffer& over = early ? b : a;
  CopyAll(base, out);
  ConstAlphaBlit(out, 0, 0, band, h, over, 0, 0, 128);
  ConstAlphaBlit(out, w - band, 0, band, h, over, w - band, 0, 128);
}

namespace {

// Half-widths of a filled circle of radius r per row offset 0..r, by the
// midpoint method.
std::vector<int> CircleSpans(int r) {
  // r sizes the table and must not be negative; both callers return before that.
  std::vector<int> span(static_cast<size_t>(r) + 1, 0);
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    // Each arc point (x, y) also stands for (y, x), so an eighth of the circle fills the whole
    // table. A row can be reached more than once, and max keeps its widest value. For r = 3 the
    // spans are 3, 3, 2, 1.
    span[static_cast<size_t>(y)] = std::max(span[static_cast<size_t>(y)], x);
    span[static_cast<size_t>(x)] = std::max(span[static_cast<size_t>(x)], y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  return span;
}

void DrawDisc(const CBuffer& from, CBuffer& out, int cx, int cy, const std::vector<int>& spans) {
  const int r = static_cast<int>(spans.size()) - 1;
  for (int dy = -r; dy <= r; ++dy) {
    const int half = spans[static_cast<size_t>(std::abs(dy))];
    // `half` counts the pixels on either side of the centre column, hence the + 1 on the exclusive
    // end. A disc of radius 0 is still one pixel.
    CopySpan(from, out, cy + dy, cx - half, cx + half + 1);
  }
}

}  // namespace

void CircleWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, int r) {
  if (!SameSize(a, b) || !SameSize(a, out)) return;
  CopyAll(a, out);
  if (r < 0) return;
  // A corner of a 1280 x 720 picture is about 734 pixels from the centre, so the cap cuts nothing
  // visible there and only bounds the table.
  DrawDisc(b, out, kCentreX, kCentreY, CircleSpans(std::min(r, 4096)));
}

CirclePath CircleGridPath(int i) {
  // A 32 x 32 lattice over the grid; each centre turns a quarter about the
  // middle while drawing a little inwards, neighbours in opposite senses.
  const double gx = (i % 32 + 0.5) * 800.0 / 32, gy = (i / 32 + 0.5) * 600.0 / 32;
  const double turn = ((i % 2) ? 1 : -1) * std::numbers::pi / 2;
  // Scaling both axes to -1..1 lets a quarter turn fit the oblong grid. Circle 0 starts at (12,
  // 9), turns by -90 degrees and ends near (90, 532).
  const double u = (gx - 400) / 400, v = (gy - 300) / 300;
  const double eu = 0.8 * (u * std::cos(turn) - v * std::sin(turn));
  const double ev = 0.8 * (u * std::sin(turn) + v * std::cos(turn));
  return {static_cast<int>(gx), static_cast<int>(gy), static_cast<int>(400 + 400 * eu),
          static_cast<int>(300 + 300 * ev)};
}

void CircleGrid(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (!SameSize(a, b) || !SameSize(a, out)) return;
  CopyAll(a, out);
  const int r = static_cast<int>((1 - x) * 9);
  if (r < 0) return;
  // All circles share one radius, so the spans are worked out once per call.
  const std::vector<int> spans = CircleSpans(r);
  for (int i = 0; i < kCirclePaths; ++i) {
    const CirclePath p = CircleGridPath(i);
    const double cx = (p.x0 + (p.x1 - p.x0) * x) * out.Width() / 800.0;
    const double cy = (p.y0 + (p.y1 - p.y0) * x) * out.Height() / 600.0;
    // A disc copies B from the very place it covers, like a hole moving over B, so overlapping
    // discs give the same result in any order.
    DrawDisc(b, out, static_cast<int>(cx), static_cast<int>(cy), spans);
  }
}

namespace {

constexpr double kDegrees = std::numbers::pi / 180;

void PutPixel(uint8_t* d, const uint8_t* s, bool blend) {
  if (!blend) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    d[3] = s[3];
    return;
  }
  const int a = s[3];
  // The shift rounds down and divides by 256, so alpha 255 is not quite full when brightening: 255
  // over 0 gives 254, while 0 over 255 gives 0.
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + (((s[c] - d[c]) * a) >> 8));
}

}  // namespace

void Rotate(CBuffer& dst, const CBuffer& src, double degrees, int cx, int cy, bool blend) {
  if (dst.Empty() || src.Empty()) return;
  const int sn = static_cast<int>(128 * std::sin(degrees * kDegrees));
  const int cs = static_cast<int>(128 * std::cos(degrees * kDegrees));
  for (int y = 0; y < dst.Height(); ++y) {
    const int dy = y - cy;
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < dst.Width(); ++x, d += 4) {
      const int dx = x - cx;
      // Going from output pixel back to source pixel leaves no gaps in the result. At 90 degrees
      // sn is 128 and cs is 0, so the pixel right of the centre takes the one above it: positive
      // angles turn the picture clockwise.
      const int sx = cx + ((cs * dx + sn * dy) >> 7);
      const int sy = cy + ((cs * dy - sn * dx) >> 7);
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      PutPixel(d, src.Row(sy) + sx * 4, blend);
    }
  }
}

void RotateZoom(CBuffer& dst, const CBuffer& src, double s, double degrees) {
  if (s <= 0 || dst.Empty() || src.Empty()) return;
  platform::Rect from, to;
  ZoomRects(src, s, from, to);
  if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return;
  // The two tables undo the zoom, giving source columns and rows before rotation; the fixed-point
  // terms below then undo the rotation.
  const std::vector<int> cols = SampleTable(from.x, from.w, to.w);
  const std::vector<int> rows = SampleTable(from.y, from.h, to.h);
  const int t = static_cast<int>(128 * std::sin(degrees * kDegrees));
  const int u = static_cast<int>(128 * std::cos(degrees * kDegrees));
  // The column terms of X and Y once per call; rows add theirs.
  const int j0 = std::max(0, -to.x), j1 = std::min(to.w, dst.Width() - to.x);
  std::vector<int> ux(static_cast<size_t>(std::max(j1, 0))), tx(ux.size());
  for (int j = j0; j < j1; ++j) {
    const int dx = cols[static_cast<size_t>(j)] - kCentreX;
    ux[static_cast<size_t>(j)] = u * dx;
    tx[static_cast<size_t>(j)] = t * dx;
  }
  const int w = src.Width(), h = src.Height();
  for (int i = std::max(0, -to.y); i < to.h && to.y + i < dst.Height(); ++i) {
    const int dy = rows[static_cast<size_t>(i)] - kCentreY;
    const int ty = t * dy, uy = u * dy;
    // to.x can be negative, but d[j] is used only from j0 on, where to.x + j is at least 0.
    uint32_t* d = dst.Pixel32(to.x, to.y + i);
    for (int j = j0; j < j1; ++j) {
      const int X = ty + ux[static_cast<size_t>(j)], Y = uy - tx[static_cast<size_t>(j)];
      const int sx = kCentreX + (X >> 7), sy = kCentreY + (Y >> 7);
      // Blue, green and red from the source (black outside it); alpha stays.
      uint32_t c = 0;
      // -81920 is -640 * 128 and -46080 is -360 * 128, the lowest X and Y for which sx and sy are
      // not negative.
      if (X >= -81920 && Y >= -46080 && sx >= 0 && sx < w && sy >= 0 && sy < h) c = *src.Pixel32(sx, sy) & 0x00FFFFFFu;
      d[j] = (d[j] & 0xFF000000u) | c;
    }
  }
}

int WipeOffset(int n, float phi) {
  double v;
  if (phi <= 0) {
    v = 0;
  } else if (phi <= 45) {
    // The offset grows evenly to n at 45 degrees. Since 14.222222 is 640 / 45, the next branch
    // amounts to 45 * n / (90 - phi), which also starts from n and then climbs to the limit of
    // 640. For n = 100, 22.5 degrees gives 50 and 80 degrees about 450.
    v = n * (8.0 * phi) / 360.0;
  } else if (phi < 90) {
    v = 640.0 * n / static_cast<double>((90.0f - phi) * 14.222222f);
  } else {
    v = 640;
  }
  return std::clamp(static_cast<int>(v), 0, 640);
}

namespace {

// Distance of row y from the centre rows (359 above, 360 below).
int RowDistance(int y) { return y < kCentreY ? 359 - y : y - 359; }

// Row y: columns [from, to) from `inner`, the rest of the half [lo, hi) from `outer`.
void SplitRow(const CBuffer& inner, const CBuffer& outer, CBuffer& out, int y, int lo, int hi, int from,
              int to) {
  // The three spans cover [lo, hi) once, provided lo <= from <= to <= hi.
  CopySpan(outer, out, y, lo, from);
  CopySpan(inner, out, y, from, to);
  CopySpan(outer, out, y, to, hi);
}

bool WipeReady(const CBuffer& a, const CBuffer& b, const CBuffer& out) {
  // The wipes address columns 0..1279 and rows 0..719, so a smaller picture is refused, and
  // whatever lies beyond in a larger one is not written.
  return SameSize(a, b) && SameSize(a, out) && out.Width() >= 2 * kCentreX && out.Height() >= 2 * kCentreY;
}

}  // namespace

void FanWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (!WipeReady(a, b, out)) return;
  const float theta = static_cast<float>(90 * x);
  for (int y = 0; y < 2 * kCentreY; ++y) {
    const int n = RowDistance(y);
    // Four hands start at 12, 3, 6 and 9 o'clock and each sweeps a quarter clockwise, leaving B
    // behind. In the upper right and lower left B widens from the centre column by s; in the other
    // two quarters A is the inner part and shrinks with r. At x = 0, s is 0 and r is 640, so only
    // A shows.
    const int s = WipeOffset(n, theta), r = WipeOffset(n, 90 - theta);
    if (y < kCentreY) {
      SplitRow(b, a, out, y, kCentreX, 2 * kCentreX, kCentreX, kCentreX + s);  // upper right
      SplitRow(a, b, out, y, 0, kCentreX, kCentreX - r, kCentreX);           // upper left
    } else {
      SplitRow(a, b, out, y, kCentreX, 2 * kCentreX, kCentreX, kCentreX + r);  // lower right
      SplitRow(b, a, out, y, 0, kCentreX, kCentreX - s, kCentreX);           // lower left
    }
  }
}

void ClockWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (!WipeReady(a, b, out)) return;
  // One hand turns clockwise from 12 o'clock, leaving B behind. Quarters it has not entered are
  // not written and keep what `out` held, so A must already be there if it is to show. At x =
  // 0.375, h is 135: the upper right is all B, the lower right has n columns of A next to the
  // centre and B beyond, and the left half is untouched.
  const float h = static_cast<float>(360 * x);
  for (int y = 0; y < 2 * kCentreY; ++y) {
    const int n = RowDistance(y);
    if (y < kCentreY) {
      SplitRow(b, a, out, y, kCentreX, 2 * kCentreX, kCentreX, kCentreX + WipeOffset(n, h));
      if (h > 270) SplitRow(a, b, out, y, 0, kCentreX, kCentreX - WipeOffset(n, 360 - h), kCentreX);
    } else {
      if (h > 90) SplitRow(a, b, out, y, kCentreX, 2 * kCentreX, kCentreX, kCentreX + WipeOffset(n, 180 - h));
      if (h > 180) SplitRow(b, a, out, y, 0, kCentreX, kCentreX - WipeOffset(n, h - 180), kCentreX);
    }
  }
}

}  // namespace tul
