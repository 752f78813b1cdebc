#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// Long texts go to the converter in pieces: a character cut by the end of a
// piece is converted whole, wherever the cut falls.
TEST(TextCodecTest, LongTextsConvertWholeWhereverTheirCharactersFall) {
  for (int shift = 0; shift < 4; ++shift) {
    std::string sjis(static_cast<size_t>(shift), 'a'), utf8 = sjis;
    for (int i = 0; i < 1500; ++i) {
      sjis += "\x82\xA0\xB1" "b";
      utf8 += "あｱb";
    }
    EXPECT_EQ(Cp932ToUtf8(sjis), utf8) << shift;
    EXPECT_EQ(Cp932ToUtf8Strict(sjis), std::optional<std::string>(utf8)) << shift;
    EXPECT_EQ(Utf8ToCp932(utf8), sjis) << shift;
    EXPECT_EQ(Cp932ToUtf8(sjis + "\x82"), utf8 + "?") << shift;  // a lead byte at the very end
    // Three UTF-8 bytes to one: the pieces end inside characters.
    std::string kana(static_cast<size_t>(shift), 'a'), kana_sjis = kana;
    for (int i = 0; i < 1500; ++i) {
      kana += "ｱ";
      kana_sjis += "\xB1";
    }
    EXPECT_EQ(Utf8ToCp932(kana), kana_sjis) << shift;
  }
}

}  // namespace
}  // namespace tul::platform
