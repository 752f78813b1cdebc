/*
 * Draws one distorted frame of the source by shifting rows, rescaling bands or cropping a side,
 * and carries the animation between calls in RasterState. The mode first adjusts the amplitude,
 * then the current counters decide the picture. Sway moves its phase before drawing, while ripple
 * and jitter draw first and step their counters afterwards. If a buffer is empty or the sizes
 * differ, nothing is drawn but the state still advances.
 */
#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/scale.h"

namespace tul {

int SwayTable(int i) {
  return static_cast<int>(std::lround(32 + 32 * std::sin(2 * std::numbers::pi * i / 64)));
}

namespace {

constexpr int kBands = 60;

bool Ready(const CBuffer& src, const CBuffer& out) {
  return !src.Empty() && !out.Empty() && src.Width() == out.Width() && src.Height() == out.Height();
}

// The amplitude rules of the ripple and jitter kernels.
void BandAmplitude(int mode, RasterState& st) {
  if (mode == kRasterReset) {
    st.phase = 0;
    st.amplitude = 0;
  } else if (mode == kRasterStop) {
    st.amplitude = 0;
  } else {
    st.amplitude = std::clamp(st.amplitude, -2, 64);
  }
}

int Finished(int mode, const RasterState& st) { return mode == kRasterStop && st.amplitude == 0; }

int AdvanceStep(int c) { return c + 1 > 32 ? 0 : c + 1; }

}  // namespace

int RasterSway(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& st) {
  if (mode == kRasterReset) {
    st.phase = 0;
    st.amplitude = 0;
  } else if (mode == kRasterStop) {
    // With `step` set a stop call nets -2, because 2 is added back below. The floor of -2 lets
    // that addition land on 0, which Finished waits for: 2 - 4 = -2, then 0.
    st.amplitude -= 4;
  }
  st.amplitude = std::clamp(st.amplitude, -2, 64);
  if (step) {
    if (st.amplitude != 64) st.amplitude += 2;
    st.phase = st.phase >= 63 ? 0 : st.phase + 1;
  }
  if (Ready(src, out)) {
    int f = st.phase;
    int bit = 0;
    for (int y = 0; y < out.Height(); ++y) {
      const int s = SwayTable(f);
      const bool right = f > 31;
      // At amplitude 64, table entry 16 (value 64) moves the row 32 * 64 / 128 = 16 pixels left,
      // and entry 48 (value 0) moves it 16 right.
      ShiftRow(src, out, y, right ? (32 - s) * st.amplitude / 128 : -(st.amplitude * (s - 32) / 128));
      f += bit;
      if (f > 63) f = 0;
      bit = (right && f == 63) ? 0 : bit ^ 1;
    }
  }
  return Finished(mode, st);
}

int RasterRipple(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& st) {
  BandAmplitude(mode, st);
  if (st.ripple_step > 32) st.ripple_step = 0;
  if (Ready(src, out)) {
    const int h = out.Height(), w = out.Width();
    const int b = h / kBands;
    auto change = [](int c) {
      const int s = SwayTable(2 * c);
      return c <= 15 ? (s - 32) / 16 : (32 - s) / 16;
    };
    int c = st.ripple_step;
    int out_y = 0, src_y = 0, band = 0;
    while (band < kBands && out_y < h) {
      const bool shrink = c <= 15;
      const int r = change(c);
      int out_h = 0, src_h = 0;
      // Bands of the same case and change join the group.
      do {
        // With 720 rows b is 12: at c = 8 the change is 2 and 12 source rows are drawn in 10, at c
        // = 24 in 14.
        out_h += shrink ? b - r : b + r;
        src_h += b;
        ++band;
        c = c + 1 > 32 ? 0 : c + 1;
      } while (band < kBands && c != 0 && (c <= 15) == shrink && change(c) == r);
      out_h = std::min(out_h, h - out_y);
      src_h = std::min(src_h, h - src_y);
      if (out_h > 0 && src_h > 0) ScaleRect(out, 0, out_y, w, out_h, src, 0, src_y, w, src_h, false);
      out_y += out_h;
      src_y += src_h;
    }
    // Shrunk bands can end above the bottom edge, so the rows left over are cleared.
    for (; out_y < h; ++out_y) std::fill_n(out.Pixel32(0, out_y), w, 0u);
  }
  if (step) st.ripple_step = AdvanceStep(st.ripple_step);
  return Finished(mode, st);
}

int RasterJitter(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& st) {
  BandAmplitude(mode, st);
  if (st.jitter_step > 32) st.jitter_step = 0;
  if (Ready(src, out)) {
    // Odd steps crop 16 columns on the left, even steps 16 on the right.
    const int x0 = (st.jitter_step & 1) ? 16 : 0;
    ScaleRect(out, 0, 0, out.Width(), out.Height(), src, x0, 0, out.Width() - 16, out.Height(), false);
  }
  if (step) st.jitter_step = AdvanceStep(st.jitter_step);
  return Finished(mode, st);
}

}  // namespace tul
