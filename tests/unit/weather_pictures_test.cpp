/*
 * Loads the weather pictures through a headless host, checks their sizes, then moves them into a
 * WeatherSet and checks that each kind leaves something on a screen-sized buffer.
 */
#include "resources/weather_pictures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_host.h"

namespace tul {
namespace {

TEST(WeatherPictures, BuiltinPicturesStartEveryKindAndShow) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  WeatherPictures pictures = LoadWeatherPictures(host);
  EXPECT_TRUE(host.MessageBoxes().empty());
  // The last kind is 16 frames tall: 16 * 16 = 256 and 16 * 24 = 384.
  const int small_h[] = {16, 64, 256}, large_h[] = {24, 128, 384};
  for (size_t k = 0; k < kWeatherKinds; ++k) {
    EXPECT_EQ(pictures.small[k].Width(), 16) << k;
    EXPECT_EQ(pictures.small[k].Height(), small_h[k]) << k;
    EXPECT_EQ(pictures.large[k].Width(), 24) << k;
    EXPECT_EQ(pictures.large[k].Height(), large_h[k]) << k;
  }
  // The sizes had to be checked before this move, which hands the pictures over.
  WeatherSet weather(std::move(pictures));
  CBuffer screen, blank;
  ASSERT_EQ(screen.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr), 0);
  ASSERT_EQ(blank.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr), 0);
  for (int argument = 1; argument <= kWeatherKinds; ++argument) {
    weather.Fall(argument);
    ASSERT_TRUE(weather.Active()) << argument;
    EXPECT_EQ(weather.Kind(), argument - 1);
    // Cleared once per kind, so that pixels of the previous kind cannot make this one pass. The 30
    // passes then draw over each other.
    std::memset(screen.Pixels(), 0, static_cast<size_t>(screen.Stride()) * screen.Height());
    for (int pass = 0; pass < 30; ++pass) weather.UpdateAndDraw(screen, true, false);
    EXPECT_NE(std::memcmp(screen.Pixels(), blank.Pixels(), static_cast<size_t>(screen.Stride()) * screen.Height()), 0)
        << argument;
  }
}

}  // namespace
}  // namespace tul
