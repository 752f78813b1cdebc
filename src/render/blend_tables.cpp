/*
 * Builds the product table first, because each blend entry is the capped sum of two products read
 * from it, written in index order through one running pointer.
 */
#include "render/blend_tables.h"

#include <algorithm>

namespace tul {

BlendTables::BlendTables() : mul(65536), blend(size_t{1} << 24) {
  for (int a = 0; a < 256; ++a) {
    // The a + 1 makes a = 255 return v exactly, while a = 0 still gives 0.
    for (int v = 0; v < 256; ++v) mul[static_cast<size_t>(a * 256 + v)] = static_cast<uint8_t>(v * (a + 1) / 256);
  }
  uint8_t* out = blend.data();
  for (int a = 0; a < 256; ++a) {
    const uint8_t* src_row = &mul[static_cast<size_t>(a) * 256];
    const uint8_t* dst_row = &mul[static_cast<size_t>(255 - a) * 256];
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) *out++ = static_cast<uint8_t>(std::min(255, src_row[s] + dst_row[d]));
    }
  }
}

}  // namespace tul
