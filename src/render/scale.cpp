/*
 * Resamples pictures by building one table of source columns and one of source rows, then copying
 * or mixing the pixels they name. The tables cover the whole target rectangle even when part of it
 * lies outside the buffer, so clipping never shifts the picture. ZoomCentred only picks two
 * rectangles and leaves the drawing to ScaleRect, while the shrinks average whole blocks and use
 * no table.
 */
#include "render/scale.h"

#include <algorithm>
#include <cstring>

#include "render/blend.h"
#include "render/blend_kernels.h"

namespace tul {

// Rounding to nearest can give an entry one past the source: 2 inputs over 4 outputs give 0, 1, 1,
// 2. Readers of the table must therefore limit or test its entries. The products are 64-bit so
// that large sizes don't overflow, and a target of zero or less gives an empty table.
std::vector<int> SampleTable(int start, int source, int target) {
  std::vector<int> table(static_cast<size_t>(std::max(target, 0)));
  // trunc(i * source / target + 0.5) in exact integers.
  const int64_t s = source, t = target;
  for (int64_t i = 0; i < t; ++i) table[static_cast<size_t>(i)] = start + static_cast<int>((2 * i * s + t) / (2 * t));
  return table;
}

void ScaleRect(CBuffer& dst, int dx, int dy, int dw, int dh, const CBuffer& src, int sx, int sy,
               int sw, int sh, bool blend) {
  if (dst.Empty() || src.Empty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  std::vector<int> cols = SampleTable(sx, sw, dw);
  std::vector<int> rows = SampleTable(sy, sh, dh);
  // The part of the target inside `dst`, as offsets into the tables: dx = -10 starts at entry 10.
  const int j0 = std::max(0, -dx), j1 = std::min(dw, dst.Width() - dx);
  const int i0 = std::max(0, -dy), i1 = std::min(dh, dst.Height() - dy);
  for (int& c : cols) c = std::clamp(c, 0, src.Width() - 1);
  for (int& r : rows) r = std::clamp(r, 0, src.Height() - 1);
  if (j0 >= j1 || i0 >= i1) return;
  const BlendKernels& k = ActiveBlendKernels();
  // Sampled pixels of the current source row, gathered once for all the
  // output rows that repeat it.
  std::vector<uint32_t> line(static_cast<size_t>(dw));
  uint32_t* l = line.data() + j0;
  const int n = j1 - j0;
  // Clamped rows are never negative, so -1 forces the first gather.
  int line_row = -1;
  for (int i = i0; i < i1; ++i) {
    const int row = rows[static_cast<size_t>(i)];
    if (row != line_row) {
      k.gather(l, src.Pixel32(0, row), src.Width(), cols.data() + j0, n);
      line_row = row;
    }
    uint32_t* d = dst.Pixel32(dx + j0, dy + i);
    if (blend) {
      k.scalar(d, d, l, n, RowBlend{true, 256, 0, true});
    } else {
      k.keep_alpha(d, l, n);  // blue, green and red from the sample
    }
  }
}

namespace {

// Leftover source pixels that don't fill a block are ignored: a width of 5 gives 2 columns with
// blocks of 2.
template <int kBlock>
void ShrinkBy(CBuffer& dst, const CBuffer& src) {
  if (dst.Empty() || src.Empty()) return;
  const int w = std::min(dst.Width(), src.Width() / kBlock);
  const int h = std::min(dst.Height(), src.Height() / kBlock);
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst.Row(y);
    for (int x = 0; x < w; ++x, d += 4) {
      int sum[3] = {0, 0, 0};
      for (int by = 0; by < kBlock; ++by) {
        const uint8_t* s = src.Row(y * kBlock + by) + x * kBlock * 4;
        for (int bx = 0; bx < kBlock; ++bx, s += 4) {
          sum[0] += s[0];
          sum[1] += s[1];
          sum[2] += s[2];
        }
      }
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(sum[c] / (kBlock * kBlock));
    }
  }
}

}  // namespace

void Shrink2(CBuffer& dst, const CBuffer& src) { ShrinkBy<2>(dst, src); }
void Shrink4(CBuffer& dst, const CBuffer& src) { ShrinkBy<4>(dst, src); }

void ScaleIndexed(uint8_t* dst, int dst_stride, int dw, int dh, const uint8_t* src,
                  std::ptrdiff_t src_stride, int sw, int sh) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  std::vector<int> cols = SampleTable(0, sw, dw);
  std::vector<int> rows = SampleTable(0, sh, dh);
  for (int i = 0; i < dh; ++i) {
    // With sh = 2 and dh = 4 the samples 0, 1, 1, 2 become 0, 1, 1, 1, which read source rows 1,
    // 0, 0, 0.
    const int sampled = std::min(rows[static_cast<size_t>(i)], sh - 1);
    const uint8_t* s = src + static_cast<std::ptrdiff_t>(sh - 1 - sampled) * src_stride;
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(i) * dst_stride;
    for (int j = 0; j < dw; ++j) d[j] = s[std::min(cols[static_cast<size_t>(j)], sw - 1)];
  }
}

namespace {

// The centre is fixed at (640, 360) whatever the buffer size, so a rectangle larger than 1280x720
// gets a negative origin.
platform::Rect Centred(int w, int h) { return {640 - w / 2, 360 - h / 2, w, h}; }

}  // namespace

void ZoomRects(const CBuffer& src, double x, platform::Rect& from, platform::Rect& to) {
  const int w = src.Width(), h = src.Height();
  if (x > 1) {
    from = Centred(static_cast<int>(w / x), static_cast<int>(h / x));
    to = {0, 0, w, h};
  } else {
    from = {0, 0, w, h};
    to = Centred(static_cast<int>(w * x), static_cast<int>(h * x));
  }
}

platform::Rect ZoomCentred(CBuffer& dst, const CBuffer& src, double x) {
  if (x <= 0 || dst.Empty() || src.Empty()) return {};
  if (x == 1) {
    CopyRect(dst, 0, 0, dst.Width(), dst.Height(), src, 0, 0);
    return {0, 0, std::min(dst.Width(), src.Width()), std::min(dst.Height(), src.Height())};
  }
  platform::Rect from, to;
  ZoomRects(src, x, from, to);
  // For x < 1 the pixels of `dst` outside `to` are left as they were, so the caller clears them if
  // needed, using the returned rectangle.
  ScaleRect(dst, to.x, to.y, to.w, to.h, src, from.x, from.y, from.w, from.h, false);
  return to;
}

void MaskToGrey(CBuffer& dst, const CBuffer& mask, double x) {
  if (dst.Empty() || mask.Empty() || mask.Bits() != 8) return;
  std::vector<int> cols = SampleTable(0, mask.Width(), dst.Width());
  std::vector<int> rows = SampleTable(0, mask.Height(), dst.Height());
  for (int i = 0; i < dst.Height(); ++i) {
    const uint8_t* m = mask.Row(std::min(rows[static_cast<size_t>(i)], mask.Height() - 1));
    uint8_t* d = dst.Row(i);
    for (int j = 0; j < dst.Width(); ++j, d += 4) {
      const int v = static_cast<int>(x * m[std::min(cols[static_cast<size_t>(j)], mask.Width() - 1)]);
      d[0] = d[1] = d[2] = static_cast<uint8_t>(v);
      // The test uses the scaled value, so a mask byte of 1 at x = 0.5 truncates to 0 and gets
      // alpha 0.
      d[3] = v ? 255 : 0;
    }
  }
}

void ShiftRow(const CBuffer& src, CBuffer& out, int y, int k) {
  const int w = out.Width();
  uint32_t* o = out.Pixel32(0, y);
  const uint32_t* s = src.Pixel32(0, y);
  // A shift beyond the row width is limited to it, which leaves a fully cleared row and a copy of
  // zero bytes.
  k = std::clamp(k, -w, w);
  if (k >= 0) {
    std::fill_n(o, k, 0u);
    std::memcpy(o + k, s, static_cast<size_t>(w - k) * 4);
  } else {
    // k is negative here, so s - k steps forward: with w = 1280 and k = -16, 1264 pixels are read
    // from column 16 and the last 16 are cleared. `src` and `out` must not share the row, as
    // memcpy allows no overlap.
    std::memcpy(o, s - k, static_cast<size_t>(w + k) * 4);
    std::fill_n(o + w + k, -k, 0u);
  }
}

}  // namespace tul
