// The row kernels of the blends, chosen once for the processor: AVX2 where
// it has it, else SSE2, else plain loops. All give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tul {

// How a row blends: the weight of each pixel.
struct RowBlend {
  bool per_pixel;   // weight from the source alpha, else constant
  int fade;         // per-pixel: alpha scaled by fade / 256 (256: plain alpha)
  int weight;       // constant weight (scalar form: g; paired form: g / 2)
  bool keep_alpha;  // scalar per-pixel form: the destination keeps its alpha
};

// One coverage stamp of a glyph over a row of pixels: t += floor((ink - t) * 128 * w / 65536)
// per channel, which is the scalar text blend with w = 2c (alpha lane 0) and the
// paired one with w = 4 floor(c / 2) in all four lanes. A weight of 0 leaves the channel.
struct StampRow {
  // Four lanes (blue, green, red, alpha) per pixel; readable for 8 pixels past
  // the row's end (the vector kernels read whole registers).
  const uint16_t* weights;
  uint64_t ink;             // the ink's four channels in 16-bit lanes
};

struct BlendKernels {
  const char* name;
  // out := d blended with s, n pixels; out may be d itself.
  void (*paired)(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b);
  void (*scalar)(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b);
  void (*rule)(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t);
  // Saturating sum (add) or difference of blue, green and red, and of alpha when all_four.
  void (*saturate)(uint32_t* d, const uint32_t* s, int n, bool add, bool all_four);
  // out[j] := row[cols[j]] for n columns, cols non-decreasing and below width.
  void (*gather)(uint32_t* out, const uint32_t* row, int width, const int* cols, int n);
  // Blue, green and red from colours, the destination's alpha kept.
  void (*keep_alpha)(uint32_t* d, const uint32_t* colours, int n);
  // Stamp weights (see StampRow) of n coverage bytes, for the scalar or the paired text blend.
  void (*stamp_weights)(const uint8_t* coverage, int n, uint16_t* weights, bool paired);
  // Applies count stamps in their order to each of n pixels: each pixel is read and written once.
  // Each stamp's weights start `offset` elements past its row's pointer.
  void (*stamps)(uint32_t* px, int n, const StampRow* rows, int count, ptrdiff_t offset);
  // One stamp straight from its n coverage bytes: the stamp's weights made as it goes.
  void (*coverage_row)(uint32_t* px, const uint8_t* coverage, int n, uint64_t ink, bool paired);
};

const BlendKernels& ActiveBlendKernels();
// One pixel at a time, for the scalar forms that have no vector path.
const BlendKernels& PortableBlendKernels();
// Every kernel set this processor can run, the portable one first.
std::vector<const BlendKernels*> AvailableBlendKernels();
// The AVX2 kernels (blend_avx2.cpp), or null when not built for this target.
const BlendKernels* Avx2BlendKernels();

}  // namespace tul
