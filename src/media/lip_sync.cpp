/*
 * Reads pairs of 32-bit times from a raw block into ranges, then tells whether a given moment
 * falls inside one.
 */
#include "media/lip_sync.h"

#include "base/little_endian.h"

namespace tul {
std::vector<LipRange> ParseLipSync(const uint8_t* data, size_t size) {
  std::vector<LipRange> ranges;
  for (size_t pos = kLipSyncHeaderBytes; pos + 8 <= size && ranges.size() < kLipSyncMaxRanges; pos += 8) {
    LipRange r{ReadU32(data + pos), ReadU32(data + pos + 4)};
    if (r.start_ms == 0xFFFFFFFFu && r.end_ms == 0xFFFFFFFFu) break;
    ranges.push_back(r);
  }
  return ranges;
}

bool MouthRests(const std::vector<LipRange>& ranges, uint64_t elapsed_ms) {
  // Both ends count as inside: with 0-100 and 300-400, 200 gives false and 401 gives true.
  if (ranges.empty() || elapsed_ms > ranges.back().end_ms) return true;
  for (const LipRange& r : ranges) {
    if (elapsed_ms >= r.start_ms && elapsed_ms <= r.end_ms) return true;
  }
  return false;
}

}  // namespace tul
