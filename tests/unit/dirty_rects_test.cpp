// The dirty-rectangle collector of the presented image.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless_host.h"
#include "scene/dirty_rects.h"

namespace tul::test {
namespace {

TEST(DirtyRectsTest, ClipsMergesContainedAndCollapsesMany) {
  DirtyRects d;
  d.Add(-10, -10, 30, 30);  // clipped to the screen
  d.Add(1270, 700, 50, 50);
  d.Add(2000, 10, 5, 5);    // off the screen: dropped
  d.Add(5, 5, 0, 9);        // empty: dropped
  ASSERT_EQ(d.Rects().size(), 2u);
  EXPECT_EQ(d.Rects()[0].x, 0);
  EXPECT_EQ(d.Rects()[0].w, 20);
  EXPECT_EQ(d.Rects()[1].w, 10);
  EXPECT_EQ(d.Rects()[1].h, 20);
  d.Add(2, 2, 5, 5);  // inside the first
  EXPECT_EQ(d.Rects().size(), 2u);
  d.AddAll();  // holds everything: the others go
  ASSERT_EQ(d.Rects().size(), 1u);
  EXPECT_EQ(d.Rects()[0].w, platform::kScreenWidth);

  DirtyRects many;
  for (int i = 0; i < 40; ++i) many.Add(i * 30, 100, 10, 10);
  EXPECT_LE(many.Rects().size(), 32u);
  int right = 0;
  for (const platform::Rect& r : many.Rects()) right = std::max(right, r.x + r.w);
  EXPECT_EQ(right, 39 * 30 + 10);  // nothing is lost in the collapse
}

TEST(DirtyRectsTest, FlushPresentsEachRectangleOnce) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  CBuffer image;
  ASSERT_EQ(image.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr), 0);
  DirtyRects d;
  d.Add(0, 0, 10, 10);
  d.Add(100, 100, 10, 10);
  const uint64_t before = host.PresentCount();
  d.Flush(host, image);
  EXPECT_EQ(host.PresentCount() - before, 2u);
  EXPECT_TRUE(d.Empty());
}

}  // namespace
}  // namespace tul::test
