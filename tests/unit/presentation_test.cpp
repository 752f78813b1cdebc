// The changed-rectangle accumulator, its scope-bound presenter, the picture's
// place in each screen mode and the display-mode list.
#include <gtest/gtest.h>

#include <vector>

#include "platform/draw_rect.h"
#include "platform/headless/headless_host.h"
#include "platform/screen_layout.h"

namespace tul::platform {
namespace {

bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// AddRect takes the destination corner, the source corner and one shared size. Destination and
// source grow separately, so their unions can differ in size: across, the destination runs from
// 100 to 305 (205) and the source from 10 to 405 (395); down, they run from 40 to 60 and from 5 to
// 605.
TEST(DrawRectTest, TheFirstRectangleSetsBothAndLaterOnesGrowEachToTheUnion) {
  CDrawRect acc;
  EXPECT_FALSE(acc.HasArea());
  acc.AddRect(100, 50, 10, 5, 20, 10);
  acc.AddRect(300, 40, 400, 600, 5, 5);
  ASSERT_TRUE(acc.HasArea());
  Rect dest, src;
  acc.Take(dest, src);
  EXPECT_TRUE(Same(dest, Rect{100, 40, 205, 20}));
  EXPECT_TRUE(Same(src, Rect{10, 5, 395, 600}));
  // Taking resets: the next rectangle starts a new union.
  EXPECT_FALSE(acc.HasArea());
  acc.AddRect(7, 8, 7, 8, 1, 1);
  acc.Take(dest, src);
  EXPECT_TRUE(Same(dest, Rect{7, 8, 1, 1}));
  acc.AddRect(1, 1, 1, 1, 1, 1);
  EXPECT_EQ(acc.Reset(), 0);
  EXPECT_FALSE(acc.HasArea());
}

TEST(DrawRectTest, TheScopeBoundPresenterPresentsTheUnionOnceAndNothingWithoutArea) {
  HeadlessHost host;
  host.SetLog(nullptr);
  std::vector<uint8_t> picture(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0x33);
  { CUBitBlt nothing(host, picture.data(), kScreenWidth * 4); }
  EXPECT_EQ(host.PresentCount(), 0u);
  {
    // The presenting happens when blit is destroyed at the closing brace, so the inner braces are
    // part of the test.
    CUBitBlt blit(host, picture.data(), kScreenWidth * 4);
    blit.AddRect(10, 10, 10, 10, 100, 30);
    blit.AddRect(500, 100, 500, 100, 100, 30);
    EXPECT_EQ(host.PresentCount(), 0u);  // nothing before the end of the scope
  }
  EXPECT_EQ(host.PresentCount(), 1u);
  // The union runs from 10 to 600 across and from 10 to 130 down. Everything in it is uploaded,
  // including the gap between the two pieces.
  EXPECT_EQ(host.UploadedPixels(), 590u * 120u);
  EXPECT_EQ(host.Frame()[(100 * kScreenWidth + 300) * 4], 0x33);  // inside the union, outside both pieces
  EXPECT_EQ(host.Frame()[(200 * kScreenWidth + 300) * 4], 0);
}

// The picture is 1280x720 before placement. Each case gives the desktop size, the rectangle
// expected on it and one pair of matching points.
struct LayoutCase {
  const char* name;
  ScreenMode mode;
  Size desktop;
  Rect picture;
  Point window_point, picture_point;  // a point of the desktop and where it lands on the picture
};

class PictureRectCase : public testing::TestWithParam<LayoutCase> {};

// The point is mapped both ways, so each pair must divide evenly by the scale. At 1.5, 960 and 640
// match exactly, while a desktop x of 1 has no whole counterpart.
TEST_P(PictureRectCase, PlacesThePictureAndMapsTheCursor) {
  const LayoutCase& c = GetParam();
  const Rect pic = PictureRectIn(c.mode, c.desktop);
  EXPECT_TRUE(Same(pic, c.picture)) << c.name << ": " << pic.x << "," << pic.y << " " << pic.w << "x" << pic.h;
  EXPECT_EQ(AreaToPicture(pic, c.window_point), c.picture_point) << c.name;
  EXPECT_EQ(PictureToArea(pic, c.picture_point), c.window_point) << c.name;
}

// Scaled and windowed modes use the largest 16:9 area that fits and centre the rest: 1600x1000
// allows a factor of 1.25, giving 1600x900 with 50 rows above. Centred mode keeps 1280x720, so
// 1920x1080 leaves 320 columns on the left and 180 rows on top. The case names become part of the
// test names, where GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Desktops, PictureRectCase,
    testing::Values(
        LayoutCase{"scaled_1920x1080", ScreenMode::kScaledFull, {1920, 1080}, {0, 0, 1920, 1080}, {960, 540}, {640, 360}},
        LayoutCase{"scaled_1920x1200", ScreenMode::kScaledFull, {1920, 1200}, {0, 60, 1920, 1080}, {0, 60}, {0, 0}},
        LayoutCase{"scaled_1280x1024", ScreenMode::kScaledFull, {1280, 1024}, {0, 152, 1280, 720}, {640, 512}, {640, 360}},
        LayoutCase{"scaled_2560x1440", ScreenMode::kScaledFull, {2560, 1440}, {0, 0, 2560, 1440}, {1280, 720}, {640, 360}},
        LayoutCase{"scaled_3440x1440", ScreenMode::kScaledFull, {3440, 1440}, {440, 0, 2560, 1440}, {440, 0}, {0, 0}},
        LayoutCase{"centred_1920x1080", ScreenMode::kCentredFull, {1920, 1080}, {320, 180, 1280, 720}, {330, 190}, {10, 10}},
        LayoutCase{"centred_2560x1440", ScreenMode::kCentredFull, {2560, 1440}, {640, 360, 1280, 720}, {640, 360}, {0, 0}},
        LayoutCase{"centred_1280x1024", ScreenMode::kCentredFull, {1280, 1024}, {0, 152, 1280, 720}, {0, 152}, {0, 0}},
        LayoutCase{"centred_3440x1440", ScreenMode::kCentredFull, {3440, 1440}, {1080, 360, 1280, 720}, {1720, 720}, {640, 360}},
        LayoutCase{"window_1280x720", ScreenMode::kWindowed, {1280, 720}, {0, 0, 1280, 720}, {5, 7}, {5, 7}},
        LayoutCase{"resized_window_1600x1000", ScreenMode::kWindowed, {1600, 1000}, {0, 50, 1600, 900}, {800, 500}, {640, 360}}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

// Both sides must be large enough: 1024x1280 fails on its width and 1280x719 by a single row. With
// 800x600 dropped as well and two repeats merged, ten entries leave five. Equal heights are
// ordered by width, so 1280x720 comes before 1600x720.
TEST(DisplayModesTest, KeepsModesThatHoldThePictureOnceEachByHeightThenWidth) {
  const std::vector<Size> listed = {{1920, 1080}, {800, 600}, {1280, 720}, {1920, 1080}, {1280, 1024},
                                    {1600, 720}, {1024, 1280}, {1280, 719}, {2560, 1440}, {1280, 720}};
  const std::vector<Size> expected = {{1280, 720}, {1600, 720}, {1280, 1024}, {1920, 1080}, {2560, 1440}};
  EXPECT_EQ(UsableDisplayModes(listed), expected);
  EXPECT_TRUE(UsableDisplayModes({}).empty());
}

}  // namespace
}  // namespace tul::platform
