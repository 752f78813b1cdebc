// The .cog lip-sync block over arbitrary bytes.
#include <cstdint>

#include "media/lip_sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ranges = tul::ParseLipSync(data, size);
  if (ranges.size() > tul::kLipSyncMaxRanges) __builtin_trap();
  // Zero, 500 and the largest 32-bit value are tried; the answers are dropped, so only a crash
  // counts here.
  for (uint64_t t : {uint64_t{0}, uint64_t{500}, uint64_t{0xFFFFFFFF}}) (void)tul::MouthRests(ranges, t);
  return 0;
}
