// The authors' checker on small games with one fault each, and `tul lint`
// run as a program for its output forms and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text_codec.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "script/command_form.h"
#include "shell/game_lint.h"
#include "shell/tul_base.h"
#include "test_support.h"

namespace tul::test {
namespace {

namespace fs = std::filesystem;

// What one `tul lint` process gave back. Just the tests of output forms and exit codes need it;
// the others call LintGame() in this process and compare the findings as lines of text, which
// shows exactly which findings a small game yields.
struct LintResult {
  int exit_code;
  std::string output;
};

// Sends both output streams to a file in `scratch` and reads it back once the shell has returned.
// `scratch` should not lie inside `game`, or the output file would become part of the folder being
// checked. The quotes allow spaces in paths, while `options` is left for the shell to split.
LintResult Lint(const fs::path& game, const fs::path& scratch, const std::string& options = "") {
  fs::path out = scratch / "lint.out";
  std::string command =
      std::string(TUL_BINARY) + " lint '" + game.string() + "' " + options + " > '" + out.string() + "' 2>&1";
  int status = std::system(command.c_str());
  auto bytes = ReadFileBytes(out);
  return {WEXITSTATUS(status), std::string(bytes.begin(), bytes.end())};
}

// Builds a script as the SCR folder and SCR.AOS hold it: converted to Shift-JIS first, then
// Huffman-coded. The order matters, since the checker reads the encoding after expanding.
std::vector<uint8_t> Compressed(std::string_view utf8) {
  std::string text = platform::Utf8ToCp932(utf8);
  return HuffmanEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

// A game without faults: START and TITLE, the three start-up pictures, one
// picture and one sound. Only the presence of the files is looked at.
void WriteCleanGame(const fs::path& game, std::string_view start_body = "") {
  for (const char* name : {"namewnd1.abm", "msgcell1.bmp", "namecell1.bmp", "frame.bmp"}) {
    WriteFile(game / "GRP" / name, "x");
  }
  WriteFile(game / "se" / "chime.ogg", "x");
  WriteFile(game / "txt" / "START.TXT", Sjis("::START\r\n\r\n" + std::string(start_body) + "^go(TITLE)\r\n::END\r\n"));
  WriteFile(game / "txt" / "TITLE.TXT", Sjis("::START\r\n\r\nvar %late\r\n:again\r\n^jp(again)\r\n::END\r\n"));
}

// Turns findings into the lines a user reads, so one comparison covers file, line number, level,
// wording and order.
std::vector<std::string> Lines(const std::vector<LintFinding>& findings) {
  std::vector<std::string> out;
  for (const LintFinding& f : findings) out.push_back(FindingLine(f));
  return out;
}

struct FaultCase {
  // Also becomes the name of the test case, so it must be unique and made of letters, digits or
  // underscores.
  const char* what;
  const char* start_body;  // lines after "::START" and the passed-over line (line 3 on)
  const char* finding;     // the one finding expected
};

// Has no members of its own; it exists to carry the FaultCase parameter, and each test builds its
// game in its own folder.
class OneFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(OneFault, IsFoundWithItsFileAndLine) {
  TempDir dir;
  WriteCleanGame(dir.path(), GetParam().start_body);
  // Compares the complete list, so a fault that also sets off a second, misleading finding fails
  // the test.
  EXPECT_EQ(Lines(LintGame(dir.path())), std::vector<std::string>{GetParam().finding});
}

const FaultCase kFaults[] = {
    {"UnknownCommand", "foo(1)\r\n", "txt/START.TXT:3: error: unknown command foo"},
    {"TooFewArguments", "wait\r\n", "txt/START.TXT:3: error: wait takes 1 argument here, 0 given"},
    {"TooManyArguments", "wait(1,2)\r\n", "txt/START.TXT:3: error: wait takes 1 argument here, 2 given"},
    {"SelectorArguments", "wnd(0,POS,1)\r\n", "txt/START.TXT:3: error: wnd takes 4 arguments here, 3 given"},
    {"NumberForText", "title(5)\r\n", "txt/START.TXT:3: error: title: argument 1 must be a text"},
    {"TextForNumber", "wait(\"x\")\r\n", "txt/START.TXT:3: error: wait: argument 1 must be a number"},
    {"MissingValue", "%late=1+\r\n", "txt/START.TXT:3: error: a value is missing in the expression"},
    {"UnclosedParenthesis", "%late=(2*3\r\n", "txt/START.TXT:3: error: 文法エラー: 閉じカッコが見つかりません。"},
    {"BadCondition", "^wh(%late<)\r\n^endw\r\n", "txt/START.TXT:3: error: a value is missing in the condition"},
    {"UndeclaredVariable", "%nope=1\r\n", "txt/START.TXT:3: error: デバッグ: 変数%nopeは宣言されていません。"},
    {"UndeclaredArgument", "wait(%nope)\r\n",
     "txt/START.TXT:3: error: デバッグ: 引数リスト中の変数%nopeは宣言されていません。"},
    {"UndeclaredInText", "あ\\snope\r\n", "txt/START.TXT:3: error: デバッグ: 変数$nopeは宣言されていません。"},
    {"UnknownConstant", "wait(NOPE)\r\n", "txt/START.TXT:3: error: デバッグ: 名前付き定数 NOPE は定義されていません。"},
    {"UnclosedString", "title(\"abc\r\n", "txt/START.TXT:3: error: the string is not closed by '\"'"},
    {"UnclosedList", "wait(1\r\n", "txt/START.TXT:3: error: the argument list is not closed by ')'"},
    {"TextAfterList", "wait(1)2\r\n", "txt/START.TXT:3: error: unexpected text after the argument list: 2"},
    {"IfWithoutEndi", "^if(%late==1)\r\nwait(1)\r\n", "txt/START.TXT:3: error: ^if is not closed by ^endi"},
    {"SwitchWithoutEnds", "^sw(%late)\r\n^case(1)\r\n", "txt/START.TXT:3: error: ^sw is not closed by ^ends"},
    {"EndwWithoutWh", "^endw\r\n", "txt/START.TXT:3: error: ^endw without ^wh"},
    {"ElseOutsideIf", "^else\r\n", "txt/START.TXT:3: error: ^else outside an ^if block"},
    {"UnknownControlWord", "^loop\r\n", "txt/START.TXT:3: error: unknown control word ^loop"},
    {"MissingLocalLabel", "^jp(nowhere)\r\n", "txt/START.TXT:3: error: ^jp: there is no label :nowhere in section ::START"},
    {"MissingScript", "^gsb(NOFILE)\r\n", "txt/START.TXT:3: error: ^gsb: there is no script NOFILE"},
    {"MissingSection", "^go(TITLE.NOPE)\r\n", "txt/START.TXT:3: error: ^go: there is no section ::NOPE in TITLE"},
    {"MissingPicture", "wnd(0,FRM,\"nopic\",0,0)\r\n", "txt/START.TXT:3: error: picture \"nopic\" is in neither GRP nor GRP.AOS"},
    {"MissingCharacter", "chon(1,\"nochar\",LEFT,0,0,0)\r\n",
     "txt/START.TXT:3: error: picture \"nochar\" is in neither GRP nor GRP.AOS"},
    {"MissingMask", "ud(2,\"nomask\",500)\r\n",
     "txt/START.TXT:3: error: mask \"nomask\" (.msk) is in neither GRP nor GRP.AOS"},
    {"MissingEffect", "seon(\"nose\",0,0)\r\n",
     "txt/START.TXT:3: error: sound effect \"nose\" (.ogg or .wav) is in neither se nor SE.AOS"},
    {"MissingMusic", "bgmon(\"song\",0)\r\n",
     "txt/START.TXT:3: error: music \"song\" (.ogg or .wav) is in neither bgm nor BGM.AOS"},
    {"MissingVoice", "cvon(\"aa01\")\r\n", "txt/START.TXT:3: error: voice \"aa01\" (.ogg or .wav) is in neither cv nor CV.AOS"},
    {"MissingMovie", "movie(\"nomovie\",0,0)\r\n", "txt/START.TXT:3: error: movie \"nomovie\" is not in the movie folder"},
    {"MissingAvi", "avi(\"noavi\")\r\n", "txt/START.TXT:3: error: movie \"noavi\" (.avi) is not in the game folder"},
    {"BadNameLabel", "[太郎\r\n", "txt/START.TXT:3: error: デバッグ: 名前表示指定が不正です。"},
    {"LongText", "wnd(0,TXT,0,0,4,0,2,4)\r\nあいうえおかきくけこ\r\n",
     "txt/START.TXT:4: warning: the text takes 3 lines; the window shows 2"},
    {"SpeakersOnOnePage", "[ミナ]\r\nあ\r\n[ソラ]\r\nい\r\n\r\n",
     "txt/START.TXT:5: warning: speaker [ソラ] follows [ミナ] on the same page: end the line before with the page-break code or an empty line"},
    {"StatementAfterTheName", "[ミナ]\r\nseon(\"chime\",0,0)\r\nあ\r\n\r\n",
     "txt/START.TXT:3: warning: speaker [ミナ] has no text on its line: a statement after the name ends the line; put it "
     "before the name"},
    {"Redeclared", "var %late\r\n", "txt/TITLE.TXT:3: warning: デバッグ: 変数 late が再宣言されました。"},
};

// The generator puts `what` into the test's name, so a failure names the fault, such as
// UnknownCommand, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Lint, OneFault, ::testing::ValuesIn(kFaults),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(LintTest, CleanGamesHaveNoFinding) {
  TempDir dir;
  // Everything that is declared, provided and closed; the use comes before the
  // declaration, in another file.
  WriteCleanGame(dir.path(),
                 "%late=1\r\nvar $to\r\n$to=\"TITLE\"\r\n^gsb($to)\r\n^if(%late==1)\r\nseon(\"chime\",0,0)\r\n^elif(%late>2)\r\n^else\r\n^endi\r\n"
                 "wnd(1)\r\nwnd(0,FRM,\"frame\",0,0)\r\n[ミナ]\r\nあ\\f\r\n[ソラ]\r\nい\r\n\r\n");
  // Sorted because a directory is walked in no particular order; without it the lists before and
  // after could differ although no file changed.
  auto files = [&dir] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  // Taken after the game is written and before the check, so any file the checker creates shows up
  // as a difference.
  const std::vector<std::string> before = files();
  EXPECT_EQ(Lines(LintGame(dir.path())), std::vector<std::string>{});
  EXPECT_EQ(files(), before);  // nothing written, not even the save folder
  // The demo game is held to the same standard, so a new rule that objects to the demo fails here.
  EXPECT_EQ(Lines(LintGame(TUL_DEMO_GAME_DIR)), std::vector<std::string>{});
}

TEST(LintTest, GameWideFaults) {
  TempDir dir;
  // An empty txt folder is the whole game, so the findings are about what it lacks: a START script
  // and three pictures. None has a line number because no script line is at fault.
  fs::create_directories(dir.path() / "txt");
  EXPECT_EQ(Lines(LintGame(dir.path())),
            (std::vector<std::string>{
                "error: no script: the game needs txt/START.TXT, SCR/START.scr or START.SCR in SCR.AOS",
                "GRP: error: the start-up picture namewnd1.abm is in neither GRP nor GRP.AOS: every start loads it",
                "GRP: error: the start-up picture msgcell1.bmp is in neither GRP nor GRP.AOS: every start loads it",
                "GRP: error: the start-up picture namecell1.bmp is in neither GRP nor GRP.AOS: every start loads it"}));
  WriteCleanGame(dir.path());
  fs::remove(dir.path() / "txt" / "TITLE.TXT");
  fs::remove(dir.path() / "GRP" / "msgcell1.bmp");
  // Replaces the removed msgcell1.bmp under another extension. The expected list does not mention
  // the picture, so this file must satisfy the check.
  WriteFile(dir.path() / "GRP" / "msgcell1.cmp", "x");  // found through the .cmp step
  EXPECT_EQ(Lines(LintGame(dir.path())),
            (std::vector<std::string>{"txt/START.TXT:3: error: ^go: there is no script TITLE",
                                      "warning: no script TITLE: back-to-title enters TITLE at ::START"}));
}

TEST(LintTest, ArchivedAndCompressedScriptsAndTheirReaders) {
  TempDir dir;
  WriteCleanGame(dir.path());
  WriteFile(dir.path() / "SCR" / "SUB.scr", Compressed("::START\r\n\r\n/はい/いいえ\r\n"));
  std::string error;
  // BAD.SCR is three bytes that do not expand into a script. It must yield one error of its own
  // and not keep ARC.SCR beside it from being checked.
  ASSERT_TRUE(WriteArchive(dir.path() / "SCR.AOS",
                           {{"ARC.SCR", Compressed("::START\r\n\r\n^macro(\"wait\")\r\n^endm\r\nbeep\r\n::END\r\n")},
                            {"BAD.SCR", {1, 2, 3}}},
                           error));
  // The name tells where a script came from: "SCR/SUB.scr" is a file in the folder,
  // "SCR.AOS:ARC.SCR" an entry of the archive. The script that could not be expanded has no lines
  // and goes by its bare name.
  EXPECT_EQ(Lines(LintGame(dir.path())),
            (std::vector<std::string>{
                "BAD: error: エラー: 「 BAD 」スクリプトファイルを展開できません。",
                "SCR.AOS:ARC.SCR:3: error: マクロ名設定エラー: マクロ名にキーワード wait は使用できません。",
                "SCR.AOS:ARC.SCR:5: error: unknown command beep",
                "SCR/SUB.scr:3: error: デバッグ: 選択肢の終わりを示す // がありません。",
                "SCR/SUB.scr:3: error: エラー: スクリプトの終わりを示す ::END がありません。"}));
}

TEST(LintTest, EncodingOfTheFiles) {
  TempDir dir;
  WriteCleanGame(dir.path());
  // UTF-8 without the mark: not Shift-JIS, with the hint.
  WriteFile(dir.path() / "txt" / "U8.TXT", "::START\r\n\r\n「こんにちは」\r\n::END\r\n");
  // With the mark: converted when loaded, then a character Shift-JIS lacks.
  WriteFile(dir.path() / "txt" / "BOM.TXT", "\xEF\xBB\xBF::START\r\n\r\n「やあ」\r\n「\xF0\x9F\x99\x82」\r\n::END\r\n");
  EXPECT_EQ(Lines(LintGame(dir.path())),
            (std::vector<std::string>{
                "txt/BOM.TXT:4: error: エラー: 「 BOM 」の 4 行目には Shift-JIS で書けない文字があります。",
                "txt/U8.TXT:3: error: the file is not valid Shift-JIS from this line on (the file is UTF-8: save it as "
                "Shift-JIS, or begin it with the UTF-8 byte order mark and it is converted when loaded)"}));
}

TEST(LintTest, EveryInstalledRowStatesAWellFormedForm) {
  ScriptState state;
  ASSERT_TRUE(InstallCommands(state));
  int stated = 0;
  for (int op = 0; op < kCommandSlots; ++op) {
    // Slots with no command, and commands that state no form, are passed over; the check is about
    // the notation where one is given.
    if (!state.commands[static_cast<size_t>(op)] || !state.forms[static_cast<size_t>(op)]) continue;
    ++stated;
    EXPECT_TRUE(IsValidForm(state.forms[static_cast<size_t>(op)])) << op << " " << state.forms[static_cast<size_t>(op)];
  }
  // A lower bound, so that a table installed without its forms cannot pass by giving the loop
  // nothing to check.
  EXPECT_GT(stated, 40);
}

TEST(LintTest, FormNotation) {
  ArgSlots args;
  // The digits before the colons are values of the selector, the argument marked by ">". Here no
  // argument has a kind yet, so "*" applies, which adds nothing to the leading "i" and leaves 1
  // required.
  auto form = FormFor("i>1:ii|6:pii|*:", args);  // no selector given: the "*" form
  ASSERT_TRUE(form);
  EXPECT_EQ(form->required, 1);
  args[1].kind = kKindInt;
  args[1].cell = 6;
  form = FormFor("i>1:ii|6:pii|*:", args);
  ASSERT_TRUE(form);
  // With 6 in argument 1 the form "6:pii" is chosen: one leading number, the selector and three
  // more make 5. The picture is therefore argument 2, counted from 0.
  EXPECT_EQ(form->required, 5);
  EXPECT_EQ(form->kinds[2].kind, ArgKind::kPicture);
  // What follows "[" may be left out, so just the "s" is required. The "*" repeats the last kind
  // up to the final slot, which is why argument 9 still has the properties of "P".
  form = FormFor("s[iP*", args);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->required, 1);
  EXPECT_EQ(form->most, kArgSlotCount);
  EXPECT_TRUE(form->kinds[9].or_int);
  for (const char* bad : {"x", "i>", "1:i|q:", "[[", "*"}) EXPECT_FALSE(IsValidForm(bad)) << bad;
}

TEST(CmdLintTest, OutputFormsAndExitCodes) {
  TempDir dir;
  // The game gets a subfolder of its own, so that lint.out, written to the folder above, is not
  // part of what is checked.
  fs::path game = dir.path() / "game";
  // The lines are foo 3, [ミナ] 4, あ 5 and [ソラ] 6, which gives one error and one warning in a single
  // run.
  WriteCleanGame(game, "foo\r\n[ミナ]\r\nあ\r\n[ソラ]\r\nい\r\n\r\n");
  LintResult r = Lint(game, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // Errors first, then warnings.
  EXPECT_EQ(r.output,
            "txt/START.TXT:3: error: unknown command foo\n"
            "txt/START.TXT:6: warning: speaker [ソラ] follows [ミナ] on the same page: end the line before with the "
            "page-break code or an empty line\n");
  // The same two findings in the same order, now one JSON object to a line. The form of the output
  // does not change the exit code.
  r = Lint(game, dir.path(), "--json");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.output,
            "{\"file\":\"txt/START.TXT\",\"line\":3,\"level\":\"error\",\"text\":\"unknown command foo\"}\n"
            "{\"file\":\"txt/START.TXT\",\"line\":6,\"level\":\"warning\",\"text\":\"speaker [ソラ] follows [ミナ] on "
            "the same page: end the line before with the page-break code or an empty line\"}\n");
  // Warnings alone pass.
  WriteCleanGame(game, "[ミナ]\r\nあ\r\n[ソラ]\r\nい\r\n\r\n");
  // The rewritten game keeps its speaker warning and loses the unknown command, so this shows that
  // the 1 above came from the error.
  EXPECT_EQ(Lint(game, dir.path()).exit_code, 0);
  LintResult demo = Lint(TUL_DEMO_GAME_DIR, dir.path());
  EXPECT_EQ(demo.exit_code, 0) << demo.output;
  EXPECT_EQ(demo.output, "");
  LintResult missing = Lint(dir.path() / "nothing", dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("not a folder"), std::string::npos);
  // This game has just passed with 0, so the 1 can come from nothing but the unknown option.
  EXPECT_EQ(Lint(game, dir.path(), "--yaml").exit_code, 1);
}

}  // namespace
}  // namespace tul::test
