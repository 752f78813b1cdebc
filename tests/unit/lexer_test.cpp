/*
 * Checks the four token readers of the lexer on short texts. Each reader takes a Cursor, returns
 * the token and moves the cursor past what it consumed, so the cases check both the result and
 * where the cursor stops. Error messages gather as boxes in the fixture and are compared as
 * "title|text".
 */
#include "script/lexer.h"

#include "script_fixture.h"

namespace tul::test {
namespace {

class LexerTest : public ScriptFixture {};

TEST_F(LexerTest, ReadsNumbers) {
  struct Case {
    const char* text;
    int32_t value;
    size_t consumed;
  };
  // Letters after the digits are consumed but add nothing: "12ab+" gives 12 and stops at the plus
  // sign. 4294967297 is 2^32 + 1 and wraps to 1.
  const Case cases[] = {
      {"0x1F)", 31, 4},  {"0X10", 16, 4},    {"~0", -1, 2},   {"-5,", -5, 2},   {"12ab+", 12, 4},
      {"-0x10", -16, 5}, {"1.5", 1, 1},      {"4294967297", 1, 10}, {"-", 0, 1}, {"x", 0, 0},
      {"123456789012345678901234567890123456", -1868547564, 32},  // 32 characters, modulo 2^32
  };
  for (const Case& c : cases) {
    Cursor cur{c.text};
    std::string text = ReadNumber(cur);
    EXPECT_EQ(cur.pos, c.consumed) << c.text;
    EXPECT_EQ(NumberValue(text), c.value) << c.text;
  }
}

TEST_F(LexerTest, ReadsIdentifiersAndLiterals) {
  std::string text = S("名前_2x+1");
  Cursor c{text};
  EXPECT_EQ(U(ReadIdentifier(engine, c)), "名前_2x");
  EXPECT_EQ(c.Peek(), '+');

  // The bytes are a\"b\\c" rest, so both escapes are undone and the first bare quote ends the
  // literal.
  std::string lit = "a\\\"b\\\\c\" rest";
  Cursor l{lit};
  EXPECT_EQ(ReadStringLiteral(engine, l), "a\"b\\c");
  EXPECT_EQ(l.Rest(), " rest");

  // A trail byte 0x5C is not an escape.
  std::string so = S("ソ\"");
  Cursor s{so};
  EXPECT_EQ(U(ReadStringLiteral(engine, s)), "ソ");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(LexerTest, CutsLongTokensAt255Bytes) {
  std::string id(300, 'a');
  Cursor c{id};
  EXPECT_EQ(ReadIdentifier(engine, c), std::string(255, 'a'));
  // All 300 bytes are consumed although only 255 are returned.
  EXPECT_TRUE(c.AtEnd());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"トークン取得エラー|" + std::string(255, 'a')});

  // Double-byte characters are never split: 128 of them make 256 bytes.
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += S("あ");
  std::string lit = wide + "\"";
  Cursor l{lit};
  // 127 characters fill 254 bytes; a 255th byte would be half a character.
  EXPECT_EQ(ReadStringLiteral(engine, l).size(), 254u);
  auto boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "文字列取得エラー");
}

TEST_F(LexerTest, ReadsOperators) {
  const std::pair<const char*, int> cases[] = {
      {"+=1", kOpAddAssign}, {"`=2", kOpPowAssign}, {"`2", kOpPow},  {"~=0", kOpNotAssign}, {"==", kOpEq},
      {"!=", kOpNe},         {"<=", kOpLe},         {">", kOpGt},    {"=5", kOpAssign},     {"^", kOpXor},
      {"!x", -1},            {"a", -1},
  };
  for (const auto& [text, index] : cases) {
    Cursor c{text};
    EXPECT_EQ(ReadOperator(c).index, index) << text;
  }
  Cursor none{"a"};
  EXPECT_EQ(ReadOperator(none).text, "");
  // Without an operator the cursor stays put.
  EXPECT_EQ(none.pos, 0u);
}

}  // namespace
}  // namespace tul::test
