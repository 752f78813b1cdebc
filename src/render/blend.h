// Copy and blend operations between 32-bit buffers. Each takes a destination
// rectangle and a source position, clipped alike: a negative position moves
// the other start by the same amount and shrinks the size, then the size is
// limited to what both buffers hold. Where a paired (two pixels per step, SIMD)
// form exists it runs when the destination's UseMmx flag is set and the
// clipped width is even; its rounding and alpha results differ from the scalar
// form's as documented per operation.
#pragma once

#include <cstdint>

#include "render/buffer.h"

namespace tul {

struct BlitArea {
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
};

// The common clipping rule; false when nothing is left to draw.
bool ClipBlit(const CBuffer& dst, const CBuffer& src, BlitArea& a);

// Plain copy of 4-byte pixels (clipped like the others, negative positions included).
void CopyRect(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy);

// Scalar: d_c += floor((s_c - d_c) * s_a / 256), d_a := s_a.
// Paired: all four channels d += floor(floor(s_a / 2) * (s - d) / 128), clamped.
void AlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy);
// Constant alpha g (clamped 0..255). Scalar: colour channels with g / 256, d_a kept.
// Paired: all four channels with floor(g / 2) / 128.
void ConstAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int g);
// Alpha faded by f (clamped at 0; 255 or more is AlphaBlit): u = floor(f * s_a / 256)
// stands for s_a. Scalar: d_a := u; paired: all four channels with floor(u / 2).
void FadedAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int f);
// Saturating sums and differences of the colour channels; the paired form
// treats the alpha byte the same way, the scalar form leaves it.
void AddBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy);
void SubBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy);
// out := src with |delta| (at most 255) added to (delta > 0) or taken from
// blue, green and red, saturating; alpha copied. The fades to and from black
// and white.
void ShiftBrightness(const CBuffer& src, CBuffer& out, int delta);
// The source's shape in one grey level: each colour channel moves towards
// `level` by the source alpha, d_c += floor(s_a * (level - d_c) / 256); d_a kept.
void ShapeBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy, uint8_t level);
// Colour 0x00BBGGRR with alpha 0; clipped to the destination only.
void FillColour(CBuffer& dst, int x, int y, int w, int h, uint32_t colour);
// Adds a signed amount to each colour channel (blue, green, red), saturating
// at 0 and 255; the alpha byte stays. Clipped to the destination only.
void ShiftChannels(CBuffer& dst, int x, int y, int w, int h, int blue, int green, int red);
// Byte by byte: equal bytes stay, others become table[s * 256 + d] (a row of BlendTable).
void TableBlend(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                const uint8_t* table);
// out := a, then b blended over it with ConstAlphaBlit at trunc(x * 256).
void FadeBlend(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);

// Which SIMD form the paired operations use on this processor ("avx2", "sse2" or "portable").
const char* PairedPathName();

}  // namespace tul
