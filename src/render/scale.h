// Nearest-neighbour scaling, exact shrinks and the centred zoom. Sampling
// positions are computed once per call: start + trunc(i * source / target + 0.5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host.h"
#include "render/buffer.h"

namespace tul {

// Row y of `src` moved k pixels to the right (left when negative) into `out`;
// the uncovered part becomes 0.
void ShiftRow(const CBuffer& src, CBuffer& out, int y, int k);

// Sample positions for `target` outputs over `source` inputs from `start`.
std::vector<int> SampleTable(int start, int source, int target);

// Scales the source rectangle onto the destination rectangle. With `blend`
// each pixel is mixed as scalar AlphaBlit does without touching d_a; otherwise
// blue, green and red are copied. Samples are kept inside the source.
void ScaleRect(CBuffer& dst, int dx, int dy, int dw, int dh, const CBuffer& src, int sx, int sy,
               int sw, int sh, bool blend);
// Exact half and quarter sizes: truncated averages of 2x2 and 4x4 blocks, d_a kept.
void Shrink2(CBuffer& dst, const CBuffer& src);
void Shrink4(CBuffer& dst, const CBuffer& src);
// Stretch of 8-bit rows; the source is bottom-up (row r at src + r * src_stride),
// output row i reads source row sh - 1 - (sampled row).
void ScaleIndexed(uint8_t* dst, int dst_stride, int dw, int dh, const uint8_t* src,
                  std::ptrdiff_t src_stride, int sw, int sh);
// x > 1 magnifies the centre of the source onto the whole output; x < 1 draws
// the whole source shrunk into a centred rectangle, which is returned; x = 1
// copies; x = 0 draws nothing (an empty rectangle).
platform::Rect ZoomCentred(CBuffer& dst, const CBuffer& src, double x);
// The rectangles ZoomCentred uses for scale x: the source part and the output part.
void ZoomRects(const CBuffer& src, double x, platform::Rect& from, platform::Rect& to);
// 8-bit mask stretched onto a 32-bit buffer as grey: v = trunc(x * m), alpha 255 unless v is 0.
void MaskToGrey(CBuffer& dst, const CBuffer& mask, double x);

}  // namespace tul
