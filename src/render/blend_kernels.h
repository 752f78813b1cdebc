// The row kernels of the blends, chosen once for the processor: AVX2 where
// it has it, else SSE2, else plain loops. All give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace tul {

// How a row blends: the weight of each pixel.
struct RowBlend {
  bool per_pixel;  // weight from the source alpha, else constant
  int fade;        // per-pixel: alpha scaled by fade / 256 (256: plain alpha)
  int weight;      // constant weight (scalar form: g; paired form: g / 2)
};

struct BlendKernels {
  const char* name;
  // out := d blended with s, n pixels; out may be d itself.
  void (*paired)(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b);
  void (*scalar)(uint32_t* out, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b);
  void (*rule)(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t);
};

const BlendKernels& ActiveBlendKernels();
// One pixel at a time, for the scalar forms that have no vector path.
const BlendKernels& PortableBlendKernels();
// Every kernel set this processor can run, the portable one first.
std::vector<const BlendKernels*> AvailableBlendKernels();
// The AVX2 kernels (blend_avx2.cpp), or null when not built for this target.
const BlendKernels* Avx2BlendKernels();

}  // namespace tul
