/*
 * Checks the parser for lip-sync data and the test of whether the mouth rests at a given time. The
 * parser turns raw bytes into ranges, and MouthRests looks a time up in such ranges.
 */
#include "media/lip_sync.h"

#include <gtest/gtest.h>

namespace tul {
namespace {

std::vector<uint8_t> Cog(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out(kLipSyncHeaderBytes, 0xAA);
  for (uint32_t v : words) {
    // Lowest byte first: 10 becomes 0A 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

TEST(LipSyncTest, ReadsPairsUpToTheEndMarker) {
  auto cog = Cog({10, 20, 30, 40, 0xFFFFFFFF, 0xFFFFFFFF, 50, 60});
  EXPECT_EQ(ParseLipSync(cog.data(), cog.size()), (std::vector<LipRange>{{10, 20}, {30, 40}}));
  auto no_marker = Cog({10, 20, 30});  // the last pair is cut off
  EXPECT_EQ(ParseLipSync(no_marker.data(), no_marker.size()), (std::vector<LipRange>{{10, 20}}));
  EXPECT_TRUE(ParseLipSync(cog.data(), 19).empty()) << "shorter than the header";
  std::vector<uint32_t> many;
  // 40 words make 20 pairs; the result stops at kLipSyncMaxRanges.
  for (uint32_t i = 0; i < 40; ++i) many.push_back(i);
  auto long_cog = Cog(many);
  EXPECT_EQ(ParseLipSync(long_cog.data(), long_cog.size()).size(), kLipSyncMaxRanges);
  // Only a pair with both words 0xFFFFFFFF ends the list.
  auto half_marker = Cog({0xFFFFFFFF, 5, 0xFFFFFFFF, 0xFFFFFFFF});
  EXPECT_EQ(ParseLipSync(half_marker.data(), half_marker.size()), (std::vector<LipRange>{{0xFFFFFFFF, 5}}));
}

TEST(LipSyncTest, MouthRestsInsideRangesAndAfterTheLast) {
  // 300 lies in the gap between the ranges, so the mouth moves there; 501 is past the last range
  // and rests.
  std::vector<LipRange> r = {{100, 200}, {400, 500}};
  const std::pair<uint64_t, bool> cases[] = {{0, false}, {100, true}, {150, true}, {300, false},
                                             {500, true}, {501, true}, {10000, true}};
  for (auto [t, rests] : cases) EXPECT_EQ(MouthRests(r, t), rests) << t;
  EXPECT_TRUE(MouthRests({}, 0));
}

}  // namespace
}  // namespace tul
