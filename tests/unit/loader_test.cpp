/*
 * Checks how a script is found, unpacked and split into numbered lines, labels and macros. The
 * tests write files into a temporary folder, call LoadScript or SplitScript, then read the outcome
 * from engine.script. LoadScript replaces the lines and labels of the file before, while macros
 * stay defined across loads. TakeBoxes hands over the messages gathered so far and clears them, so
 * a test that loads several times takes them between loads to tie each message to its load.
 */
#include "shell/engine.h"
#include "script/loader.h"

#include "resources/archive.h"
#include "resources/huffman.h"
#include "script_fixture.h"

namespace tul::test {
namespace {

namespace fs = std::filesystem;

class LoaderTest : public ScriptFixture {
 protected:
  void WriteTxt(const std::string& name, std::string_view utf8) {
    WriteFile(dir.path() / "txt" / (name + ".TXT"), S(utf8));
  }
  static std::vector<uint8_t> Compress(std::string_view text) {
    return HuffmanEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  std::string Line(int n) {
    ScriptNode* node = FindLine(engine.script, n);
    return node ? U(node->text) : "<none>";
  }
  // A label node holds its line number as its integer value; -1 means the label is not in the
  // list.
  int32_t Label(NodeList& list, std::string_view name) {
    ScriptNode* node = list.Find(name);
    return node ? node->Int() : -1;
  }
};

TEST_F(LoaderTest, NumbersLinesAndEntersTheLabel) {
  WriteTxt("MAIN",
           "# heading\r\n"
           "::START\r\n"   // 1
           "%a=1\r\n"      // 2
           "\r\n"          // 3
           "^macro(\"m\")\r\n"
           "%b=2\r\n"
           "^endm\r\n"
           ":loop\r\n"     // 4
           "あ\r\n"        // 5
           "::NEXT\r\n"    // 6
           ":inner\r\n"    // 7
           "::END\r\n"     // 8
           "%after=1\r\n"
           "::LATE\r\n");
  // The file is MAIN.TXT and the name is given in lower case, so the lookup must ignore case.
  EXPECT_EQ(LoadScript(engine, "main"), 1);
  EXPECT_TRUE(TakeBoxes().empty());
  ScriptState& s = engine.script;
  // The comment and the three macro lines take no number, the empty line does, and reading stops
  // at ::END, which leaves 8 lines.
  EXPECT_EQ(s.lines.Size(), 8u);
  EXPECT_EQ(Line(1), "::START");
  EXPECT_EQ(Line(3), "");
  EXPECT_EQ(Line(4), ":loop");
  EXPECT_EQ(Line(8), "::END");
  // Section labels cover the whole file up to ::END, whichever section is entered. LATE stands
  // after ::END and is not recorded.
  EXPECT_EQ(Label(s.section_labels, "START"), 1);
  EXPECT_EQ(Label(s.section_labels, "NEXT"), 6);
  EXPECT_EQ(Label(s.section_labels, "END"), 8);
  EXPECT_EQ(Label(s.section_labels, "LATE"), -1);
  // The top level stands on the line after the label line; the local labels
  // are those up to the next section.
  EXPECT_EQ(s.top.line, 2);
  EXPECT_EQ(s.top.node, FindLine(s, 2));
  EXPECT_EQ(s.top.node->next, FindLine(s, 3));
  EXPECT_EQ(Label(s.local_labels, "loop"), 4);
  EXPECT_EQ(Label(s.local_labels, "inner"), -1);
  // The macro body takes no line numbers and ends with its "^endm".
  ScriptNode* macro = s.macros.Find("m");
  ASSERT_TRUE(macro && macro->kind == kKindList);
  ASSERT_EQ(macro->children->Size(), 2u);
  // The nodes of a macro body are named by their position, counted from "1".
  EXPECT_EQ(macro->children->Find("1")->text, "%b=2");
  EXPECT_EQ(macro->children->Find("2")->text, "^endm");

  // Loading the same file again (a return into it) takes its macro as
  // defined: no message, the body passed over, the lines keep their numbers.
  LoadScript(engine, "MAIN", "NEXT");
  EXPECT_EQ(s.top.line, 7);
  EXPECT_EQ(Label(s.local_labels, "inner"), 7);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(s.macros.Size(), 1u);
  EXPECT_EQ(Line(4), ":loop");

  // Another file with the same macro name is refused, and the body becomes
  // two ordinary lines.
  WriteTxt("OTHER", "::START\r\n^macro(\"m\")\r\n%c=3\r\n^endm\r\n::END\r\n");
  LoadScript(engine, "OTHER");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"マクロ名設定エラー|マクロ名 m は既に使用されています。"});
  EXPECT_EQ(Line(2), "%c=3");
  EXPECT_EQ(Line(3), "^endm");
  // The pointer taken after the first load is still used here: the macro node outlives later
  // loads, and the refused definition must not touch its body.
  EXPECT_EQ(macro->children->Find("1")->text, "%b=2");
}

TEST_F(LoaderTest, RefusesMacroNamesThatAreKeywords) {
  // The second macro in the script takes its name from this variable, so "$mname" defines a macro
  // called "shout".
  engine.script.globals.Append("mname", kKindString).SetText("shout");
  WriteTxt("A", "::START\r\n^macro(\"wait\")\r\n%a=1\r\n^endm\r\n^macro(\"$mname\")\r\n%b=1\r\n^endm\r\n::END\r\n");
  LoadScript(engine, "A");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"マクロ名設定エラー|マクロ名にキーワード wait は使用できません。"});
  EXPECT_EQ(Line(2), "%a=1");
  EXPECT_EQ(Line(3), "^endm");
  EXPECT_EQ(Line(4), "::END");
  EXPECT_FALSE(engine.script.macros.Find("wait"));
  EXPECT_TRUE(engine.script.macros.Find("shout"));
}

TEST_F(LoaderTest, ResolvesLooseTextThenCompressedThenArchive) {
  const std::string a = "::START\r\n%from=1\r\n::END\r\n";
  const std::string b = "::START\r\n%from=2\r\n::END\r\n";
  const std::string c = "::START\r\n%from=3\r\n::END\r\n";
  fs::create_directories(dir.path() / "SCR");
  WriteFile(dir.path() / "txt" / "X.TXT", a);
  WriteFile(dir.path() / "scr" / "x.SCR", Compress(b));
  WriteFile(dir.path() / "SCR" / "Y.scr", Compress(b));
  std::string error;
  ASSERT_TRUE(WriteArchive(dir.path() / "SCR.AOS",
                           {{"X.SCR", Compress(c)}, {"Y.SCR", Compress(c)}, {"Z.SCR", Compress(c)}}, error));
  // The archive has to be on disk before OpenAll looks for it.
  engine.archives.OpenAll(dir.path());
  ASSERT_TRUE(engine.archives.script);
  const std::pair<const char*, const char*> expected[] = {{"X", "%from=1"}, {"Y", "%from=2"}, {"Z", "%from=3"}};
  for (const auto& [name, line] : expected) {
    LoadScript(engine, name);
    EXPECT_EQ(Line(2), line) << name;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(LoaderTest, FallsBackWhenFileOrLabelIsMissing) {
  WriteTxt("A", "::START\r\n%a=1\r\n::END\r\n");
  LoadScript(engine, "NONE");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"エラー|「 NONE 」スクリプトファイルは存在しません。"});
  EXPECT_EQ(Line(2), "^ret");
  EXPECT_EQ(engine.script.top.line, 2);

  LoadScript(engine, "A", "GONE");
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"エラー|「 GONE 」ラベルは存在しません。\n「 A 」ファイルを無効化します。"});
  EXPECT_EQ(engine.script.lines.Size(), 3u);
  EXPECT_EQ(Line(2), "^ret");
}

TEST_F(LoaderTest, NeverLeavesTheGameFolder) {
  fs::path game = dir.path() / "game";
  WriteFile(dir.path() / "txt" / "OUT.TXT", "::START\r\n%outside=1\r\n::END\r\n");
  Engine inner(host, EngineConfig{game, game / "save"});
  fs::create_directories(game / "txt");
  for (const char* name : {"..\\txt\\OUT", "../txt/OUT", "/etc/passwd", "txt\\..\\..\\txt\\OUT"}) {
    LoadScript(inner, name);
    EXPECT_EQ(U(FindLine(inner.script, 2)->text), "^ret") << name;
  }
}

TEST_F(LoaderTest, RefusesOversizedAndBrokenTexts) {
  // A file of exactly the buffer size is already too large.
  WriteFile(dir.path() / "txt" / "BIG.TXT", std::string(kScriptTextBufferSize, '#'));
  // The length is given explicitly: 4 bytes from the escapes and 8 from " garbage".
  WriteFile(dir.path() / "SCR" / "BAD.scr", std::string("\xFF\xFF\xFF\x7F garbage", 12));
  LoadScript(engine, "BIG");
  LoadScript(engine, "BAD");
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"エラー|「 BIG 」スクリプトファイルが大きすぎます。",
                                                   "エラー|「 BAD 」スクリプトファイルを展開できません。"}));
  EXPECT_EQ(Line(2), "^ret");
}

TEST_F(LoaderTest, CutsLongLabelsWithAMessage) {
  std::string label(250, 'L');
  SplitScript(engine, "::" + label + "\r\n^jp(" + label + ")\r\n::END\r\n");
  // The long name occurs twice, in the label and in the ^jp argument, yet splitting gives only one
  // message.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|名前 " + label +
                                                  " は長すぎます。242バイトまでに切り詰められます。"});
  EXPECT_EQ(engine.script.section_labels.Head()->name.size(), kMaxNodeName);
  // The stored name is cut to kMaxNodeName, but a lookup with the full 250 bytes still finds it.
  EXPECT_EQ(engine.script.section_labels.Find(label)->Int(), 1);
}

TEST_F(LoaderTest, ReportsAMissingEnd) {
  engine.script.mode = 1;
  EXPECT_FALSE(SplitScript(engine, "::START\r\n%a=1\r\n"));
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"エラー|スクリプトの終わりを示す ::END がありません。"});
  // The result is false, but the two lines read so far are kept.
  EXPECT_EQ(engine.script.lines.Size(), 2u);
}

}  // namespace
}  // namespace tul::test
