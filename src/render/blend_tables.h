// The two lookup tables of the blend routines, built once by the root object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tul {

struct BlendTables {
  BlendTables();

  // MulTable(a, v) = floor(v * (a + 1) / 256), at index a * 256 + v.
  uint8_t Mul(int a, int v) const { return mul[static_cast<std::size_t>(a * 256 + v)]; }
  // BlendTable(a, s, d) = min(255, Mul(a, s) + Mul(255 - a, d)), at (a * 256 + s) * 256 + d.
  uint8_t Blend(int a, int s, int d) const {
    return blend[(static_cast<std::size_t>(a) * 256 + static_cast<std::size_t>(s)) * 256 + static_cast<std::size_t>(d)];
  }
  // Row a of BlendTable, indexed by s * 256 + d.
  const uint8_t* BlendRow(int a) const { return blend.data() + static_cast<std::size_t>(a) * 65536; }

  std::vector<uint8_t> mul;    // 65,536 bytes
  std::vector<uint8_t> blend;  // 16,777,216 bytes
};

}  // namespace tul
