#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/headless/headless_host.h"

namespace tul::platform {
namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(kScreenWidth) * kScreenHeight * 4;

// The frame is made at its first use: before any present it is a whole black
// screen (a screenshot may be taken then), after one it keeps what was shown.
TEST(HeadlessHostTest, FrameIsBlackUntilPresentedThenHoldsThePresentedRectangle) {
  HeadlessHost before;
  const std::vector<uint8_t>& black = before.Frame();
  ASSERT_EQ(black.size(), kFrameBytes);
  EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint8_t b) { return b == 0; }));

  HeadlessHost host;
  std::vector<uint8_t> picture(kFrameBytes, 0x7F);
  host.Present(picture.data(), kScreenWidth * 4, {10, 20, 3, 2});
  const std::vector<uint8_t>& frame = host.Frame();
  ASSERT_EQ(frame.size(), kFrameBytes);
  const auto at = [&](int x, int y) { return frame[(static_cast<size_t>(y) * kScreenWidth + x) * 4]; };
  EXPECT_EQ(at(10, 20), 0x7F);
  EXPECT_EQ(at(12, 21), 0x7F);
  EXPECT_EQ(at(13, 21), 0);
  EXPECT_EQ(at(10, 22), 0);
  EXPECT_EQ(host.PresentCount(), 1u);
}

TEST(HeadlessHostTest, PadLinesHoldTheirKeysUntilLetGoAndUnknownButtonsAreRefused) {
  std::string error;
  const auto events = ParseInputScript("0 pad down a\n10 pad up a\n10 pad down leftshoulder\n11 pad up leftshoulder\n", error);
  ASSERT_TRUE(events) << error;
  EXPECT_EQ(events->size(), 3u);  // letting go of a shoulder does nothing
  HeadlessHost host;
  host.AddEvents(*events);
  EXPECT_TRUE(host.IsKeyDown(kKeyEnter));
  EXPECT_TRUE(host.IsKeyDown(kKeyEnter));  // held, not only pressed
  host.AdvanceClock(10);
  EXPECT_FALSE(host.IsKeyDown(kKeyEnter));
  for (const char* line : {"0 pad down x", "0 pad down A", "0 pad press a", "0 pad down", "0 pad up guide"}) {
    EXPECT_FALSE(ParseInputScript(line, error)) << line;
    EXPECT_NE(error.find("input line 1"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tul::platform
