#include "script/line_reader.h"

#include "script_fixture.h"

namespace tul::test {
namespace {

class LineReaderTest : public ScriptFixture {
 protected:
  // The logical lines of a UTF-8 text whose lines are joined by CR LF.
  std::vector<std::string> Read(int mode, std::string_view utf8) {
    engine.script.mode = mode;
    std::string text = S(utf8);
    Cursor c{text};
    std::vector<std::string> lines;
    std::string line;
    while (ReadLogicalLine(engine, c, line)) lines.push_back(U(line));
    return lines;
  }
};

struct LineCase {
  int mode;
  const char* input;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
};

TEST_F(LineReaderTest, PhysicalLinesBecomeLogicalLines) {
  const LineCase cases[] = {
      // Statements lose every single-byte space and tab, also inside quotes;
      // a double-byte space stays; '#' starts a comment.
      {1, "  %a = 1 +\t2 # note\r\n", {"%a=1+2"}, {}},
      {1, "title(\"a b　c\")\r\n", {"title(\"ab　c\")"}, {}},
      // Comment lines vanish, empty lines stay, other characters give an ignored line.
      {1, "# c\r\n\r\n*junk\r\n^ret", {"", "", "^ret"}, {}},
      // Mode 1 joins text lines with a line-break code; an empty line or a
      // statement ends the text.
      {1, "あいう\r\nえお\r\n\r\nか\r\n%a=1\r\n", {"あいう\\nえお", "", "か", "%a=1"}, {}},
      {1, "あ\r\n@nい\r\n", {"あ\\n@nい"}, {}},
      {1, "あ\r\n  い\r\n", {"あ", "い"}, {}},
      // Mode 2 keeps text lines apart unless a name label precedes them.
      {2, "あいう\r\nえお\r\n", {"あいう", "えお"}, {}},
      {2, "[太郎]\r\nこんにちは\r\n続き\r\n", {"[太郎]こんにちは\\n続き"}, {}},
      {2, "[太郎]  こんにちは\r\n続き\r\n\r\n次\r\n", {"[太郎]こんにちは\\n続き", "", "次"}, {}},
      {1, "[太郎]#名前だけ\r\nです\r\n", {"[太郎]です"}, {}},
      // A name label alone on its line also continues on a line that starts with a code.
      {1, "[太郎]\r\n\\cA01「あ」\r\n", {"[太郎]\\cA01「あ」"}, {}},
      {2, "[太郎]\r\n\\nあ\r\n", {"[太郎]\\nあ"}, {}},
      {1, "あ\r\n\\nい\r\n", {"あ", "\\nい"}, {}},
      // Spaces vanish, escapes stay as written, '#' ends the text.
      {2, "あ い\tう\\c12え\\sname\\p #x\r\n", {"あいう\\c12え\\sname\\p"}, {}},
      {2, "@Nあ\\0\\Fい\r\n", {"@Nあ\\0\\Fい"}, {}},
      // An unknown escape or a stray single-byte character cuts the line; the
      // rest of the physical line is not read as a statement.
      {2, "あ\\xい%a=1\r\nう\r\n", {"あ", "う"}, {"表示文字列が不正です|あ"}},
      {2, "あabc\r\nう\r\n", {"あa", "う"}, {"表示文字列が不正です。|あa"}},
      // Bad name labels are reported and reading goes on.
      {2, "[太郎\r\nい\r\n", {"[太郎\\nい"}, {"デバッグ|名前表示指定が不正です。"}},
      {2, "[太郎]x\r\n", {"[太郎]x"}, {"デバッグ|名前表示指定が不正です。", "表示文字列が不正です。|[太郎]x"}},
      // Choice lists span physical lines and end at "//".
      {1, "/はい/ # first\r\n  いいえ//rest\r\n%a=1\r\n", {"/はい/いいえ//", "%a=1"}, {}},
      {1, "/はい/x1いいえ//\r\n", {"/はい/いいえ//"}, {}},
      {1, "/はい/いいえ", {"/はい/いいえ"}, {"デバッグ|選択肢の終わりを示す // がありません。"}},
      // The text ends without a final line end, or at a NUL byte.
      {1, "^ret", {"^ret"}, {}},
      {1, "あ\r\n", {"あ"}, {}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Read(c.mode, c.input), c.lines) << c.input;
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.input;
  }
}

TEST_F(LineReaderTest, StopsAtNulByte) {
  engine.script.mode = 1;
  std::string text("%a=1\r\n\0%b=2\r\n", 14);
  Cursor c{text};
  std::string line;
  EXPECT_TRUE(ReadLogicalLine(engine, c, line));
  EXPECT_EQ(line, "%a=1");
  EXPECT_FALSE(ReadLogicalLine(engine, c, line));
}

TEST_F(LineReaderTest, CountsPhysicalLines) {
  engine.script.mode = 1;
  std::string text = S("# c\r\nあ\r\nい\r\n[x\r\n");
  Cursor c{text};
  std::string line;
  ASSERT_TRUE(ReadLogicalLine(engine, c, line));
  EXPECT_EQ(c.line_start, 2);
  EXPECT_EQ(c.line, 4);
  struct Lines : Diagnostics {
    void Report(std::string_view, std::string_view, int l) override { reported = l; }
    int reported = 0;
  } lines;
  engine.diagnostics = &lines;
  ASSERT_TRUE(ReadLogicalLine(engine, c, line));
  EXPECT_EQ(lines.reported, 4);
}

TEST_F(LineReaderTest, CutsOverlongLinesWithoutSplittingCharacters) {
  engine.script.mode = 1;
  std::string long_statement = "%a=" + std::string(70000, '1') + "\r\n%b=2\r\n";
  std::string long_text(70000, '\x82');  // pairs of a lead and a trail byte
  for (size_t i = 1; i < long_text.size(); i += 2) long_text[i] = '\xA0';
  long_text += "\r\n";
  for (const std::string& text : {long_statement, long_text}) {
    Cursor c{text};
    std::string line;
    ASSERT_TRUE(ReadLogicalLine(engine, c, line));
    EXPECT_LE(line.size(), kMaxLogicalLine);
    EXPECT_GE(line.size(), kMaxLogicalLine - 1);
    if (text == long_text) {
      EXPECT_EQ(line.size() % 2, 0u);
    }
    EXPECT_EQ(TakeBoxes().size(), 1u);
  }
  Cursor c{long_statement};
  std::string line;
  ReadLogicalLine(engine, c, line);
  ASSERT_TRUE(ReadLogicalLine(engine, c, line));
  EXPECT_EQ(line, "%b=2");
}

}  // namespace
}  // namespace tul::test
