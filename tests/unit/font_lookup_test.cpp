#include "platform/font_lookup.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace tul::platform {
namespace {

TEST(FaceNames, FoldOnlySingleByteLetters) {
  EXPECT_TRUE(FaceNamesEqual("MS Gothic", "ms gOTHIC"));
  // 0x83 0x41 (ア) and 0x83 0x61 (ヂ) differ only in a trail byte that looks like a letter.
  EXPECT_FALSE(FaceNamesEqual("\x83\x41", "\x83\x61"));
  EXPECT_FALSE(FaceNamesEqual("Gothic", "Gothic "));
}

class FontLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts.Resolve(kDefaultFaceSjis)) GTEST_SKIP() << "no Japanese face installed";
  }
  FontLookup fonts;
};

TEST_F(FontLookupTest, WindowsNamesAndUnknownFacesResolveToJapaneseFaces) {
  auto gothic = fonts.Resolve(kDefaultFaceSjis);
  ASSERT_TRUE(gothic);
  EXPECT_FALSE(gothic->path.empty());
  // An unknown face, and a Latin-only face, become the default face.
  EXPECT_EQ(fonts.Resolve("No Such Face"), gothic);
  EXPECT_EQ(fonts.Resolve("DejaVu Sans"), gothic);
  EXPECT_EQ(fonts.Resolve("MS Gothic"), gothic);
  // Mincho is its own face where a Mincho is installed.
  auto mincho = fonts.Resolve(Utf8ToCp932("ＭＳ 明朝"));
  ASSERT_TRUE(mincho);
  EXPECT_NE(mincho->family_utf8, "DejaVu Sans");
  // A face named by its installed family is that family.
  auto by_family = fonts.Resolve(Utf8ToCp932(gothic->family_utf8));
  ASSERT_TRUE(by_family);
  EXPECT_EQ(by_family->family_utf8, gothic->family_utf8);
}

TEST_F(FontLookupTest, ListHoldsFixedPitchJapaneseFacesAndTheDefault) {
  int count = fonts.EnumerateFonts();
  ASSERT_GT(count, 0);
  EXPECT_EQ(fonts.EnumerateFonts(), count);  // filled once
  EXPECT_EQ(fonts.FindFontIndex(kDefaultFaceSjis), 0);
  EXPECT_EQ(fonts.FindFontIndex("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"), 0);
  std::string name;
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(fonts.GetFontName(i, name));
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name[0], '@');
    EXPECT_EQ(fonts.FindFontIndex(name), i);
    EXPECT_TRUE(Cp932ToUtf8Strict(name)) << "names are Shift-JIS";
  }
  EXPECT_FALSE(fonts.GetFontName(count, name));
  EXPECT_FALSE(fonts.GetFontName(-1, name));
  EXPECT_EQ(fonts.FindFontIndex("No Such Face"), -1);
  // Proportional faces are not offered.
  EXPECT_EQ(fonts.FindFontIndex(Utf8ToCp932("IPA Pゴシック")), -1);
}

}  // namespace
}  // namespace tul::platform
