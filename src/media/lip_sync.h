// Lip-sync data (.cog): the times at which a voice's mouth rests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tul {

struct LipRange {
  uint32_t start_ms = 0;  // after the voice started
  uint32_t end_ms = 0;
  bool operator==(const LipRange&) const = default;
};

constexpr size_t kLipSyncHeaderBytes = 20;
constexpr size_t kLipSyncMaxRanges = 16;

// The ranges of a .cog block: pairs after a 20-byte header, ended by a pair of
// 0xFFFFFFFF or by the end of the block (a truncated pair is ignored), at most 16.
std::vector<LipRange> ParseLipSync(const uint8_t* data, size_t size);

// True while the mouth rests at `elapsed_ms`: inside a range or after the last one.
bool MouthRests(const std::vector<LipRange>& ranges, uint64_t elapsed_ms);

}  // namespace tul
