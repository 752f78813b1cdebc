/*
 * Checks conversion between CP932 and UTF-8 in both directions, and how the lenient and strict
 * converters treat input that cannot be converted.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace tul::platform {
namespace {

TEST(TextCodecTest, Cp932BothWays) {
  // Some trail bytes here are 0x5C, the ASCII backslash, so a pair has to be converted as a whole.
  struct { const char* sjis; const char* utf8; } cases[] = {
      {"\x82\xA0", "あ"}, {"\x81\x5C", "―"}, {"\x87\x40", "①"}, {"\x83\x5C\x95\x5C", "ソ表"},
      {"abc", "abc"}, {"\xB1", "ｱ"},
  };
  for (auto c : cases) {
    EXPECT_EQ(Cp932ToUtf8(c.sjis), c.utf8) << c.utf8;
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.sjis) << c.utf8;
  }
}

TEST(TextCodecTest, BadBytesAreReplacedOrRefused) {
  EXPECT_EQ(Cp932ToUtf8("a\x82"), "a?");           // a lead byte without its trail
  EXPECT_FALSE(Cp932ToUtf8Strict("a\x82"));
  EXPECT_EQ(Cp932ToUtf8Strict("a\x82\xA0"), std::optional<std::string>("aあ"));
  EXPECT_EQ(Utf8ToCp932("x\xFFy"), "xy");           // not UTF-8
  EXPECT_EQ(Utf8ToCp932("😀z"), "z");                // nothing in CP932 for it
}

}  // namespace
}  // namespace tul::platform
