// The line-break rule of the message windows, on a table of lines.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "scene/line_break.h"

namespace tul::test {
namespace {

struct BreakCase {
  int column;
  const char* rest;  // UTF-8, "\\n" for the line-break code
  bool breaks;
};

TEST(LineBreakTest, HangingMarksSmallKanaAndOpeningBrackets) {
  constexpr int kPerLine = 5;
  const BreakCase cases[] = {
      {4, "「お」", true},    // an opening bracket never ends a line
      {4, "（お）", true},
      {4, "お", false},
      {3, "「お」", false},   // not yet the last place
      {5, "。あ", false},     // a full stop hangs past the end
      {5, "」あ", false},     // so does a closing bracket
      {5, "、あ", false},
      {6, "。", true},        // but only one place
      {5, "あ", true},
      {5, "\\n", false},      // a line-break code breaks by itself
      {5, "", false},         // the end of the text
      {5, "@p", false},
      {6, "@p", true},
      {5, "ゃあ", false},     // a small kana stays with its line
      {5, "ッあ", false},
      {5, "ーあ", false},
      {5, "…。", true},       // ... unless a hanging mark follows it: both move
      {5, "ゃ\\n", true},
      {5, "…あ", false},
  };
  for (const BreakCase& c : cases) {
    const std::string rest = platform::Utf8ToCp932(c.rest);
    EXPECT_EQ(BreaksAfter(c.column, kPerLine, rest), c.breaks) << c.column << " " << c.rest;
  }
}

TEST(LineBreakTest, CodeClasses) {
  EXPECT_TRUE(IsHangingCode(0x8142));    // 。
  EXPECT_TRUE(IsHangingCode(0x8176));    // 」
  EXPECT_FALSE(IsHangingCode(0x8175));   // 「
  EXPECT_FALSE(IsHangingCode(0x817C));   // beyond the bracket row
  EXPECT_TRUE(IsOpeningBracket(0x8179)); // 【
  EXPECT_FALSE(IsOpeningBracket(0x817A));
  EXPECT_TRUE(IsClingingCode(0x82A1));   // ぃ
  EXPECT_FALSE(IsClingingCode(0x82A2));  // い
  EXPECT_TRUE(IsClingingCode(0x8342));   // ィ
  EXPECT_FALSE(IsClingingCode(0x8343));  // イ
  EXPECT_EQ(CodeAt("\x82", 0), 0x8200);  // a cut character reads as its lead byte
}

}  // namespace
}  // namespace tul::test
