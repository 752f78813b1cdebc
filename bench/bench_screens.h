// Full-screen pictures shared by the benchmarks.
#pragma once

#include <cstdint>
#include <random>

#include "render/buffer.h"

namespace tul::bench {

inline constexpr int kScreenW = 1280, kScreenH = 720;
inline int kPairedOn = 1;

// A 1280x720 picture of random bytes; `paired` turns on the destination's paired paths.
inline CBuffer RandomScreen(uint32_t seed, bool paired) {
  CBuffer b;
  b.Create(kBufferHeap, kScreenW, kScreenH, paired ? &kPairedOn : nullptr);
  std::mt19937 rng(seed);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW * 4; ++x) b.Row(y)[x] = static_cast<uint8_t>(rng());
  return b;
}

}  // namespace tul::bench
