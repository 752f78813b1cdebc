// The interpreter played headless: frames, text and choice lines, keywords,
// macros, read marks, start-up and the scene reset.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "scenario/scenario_support.h"
#include "script/command_table.h"
#include "script/interpreter.h"

namespace tul::test {
namespace {

// The engine keeps its text as CP932 bytes, so buffers pass through here before they are compared
// with the UTF-8 literals of the tests.
std::string U8(std::string_view sjis) { return platform::Cp932ToUtf8(sjis); }

// These games test the interpreter's side of the hand-over alone: their
// frames run the script phase only, the text display does not take the text.
void DetachTextDisplay(ScenarioGame& game) { game.RunScriptPhaseOnly(); }

// A game with one message window laid out for text and choices.
class WindowGame : public ScenarioGame {
 public:
  // The order matters: Start brings up the engine, and the window is laid out afterwards by hand
  // instead of by script commands. The first script phase is still the scene reset, which hides
  // the window and puts its cursor back to the origin, so a test that needs other window or
  // display state sets it after that phase.
  explicit WindowGame(const Scripts& scripts) : ScenarioGame(scripts) {
    Start();
    DetachTextDisplay(*this);
    TextHandover& t = engine().text;
    t.windows.resize(1);
    MessageWindow& w = t.windows[0];
    w.x = 100;
    w.y = 500;
    w.origin_x = 10;
    w.origin_y = 8;
    w.line_spacing = 4;
    w.chars_per_line = 3;
    w.lines_per_page = 4;
    w.CursorToOrigin();
    t.current_window = 0;
    t.font.size = 20;
    t.font.char_width = 20;
  }
  // The text display's part: the line has been read.
  void Advance() { engine().text.wait_state = PND_NONE; }
};

// Ten increments run in a single phase and the text line stops it, so dbg is 10 and not yet 100.
// As the text display is detached, the prepared text stays in the buffer and the wait stays
// PND_TEXT until Advance clears it.
TEST(InterpreterScenarioTest, StatementsUpToTheFirstWaitRunInOneFrame) {
  std::string body = "::START\nnop\n";
  for (int i = 0; i < 10; ++i) body += "%dbg+=1\n";
  body += "あいう\n%dbg=100\n^ret\n::END\n";
  WindowGame game(Scripts{{"START", body}});
  EXPECT_FALSE(game.RunFrame());  // a frame that finds the phase toggle clear runs no step
  game.RunPhase();                // the scene reset
  EXPECT_EQ(game.Int("dbg"), 0);
  game.RunPhase();
  EXPECT_EQ(game.Int("dbg"), 10);
  EXPECT_EQ(game.engine().text.wait_state, PND_TEXT);
  EXPECT_EQ(U8(game.engine().text.text_buffer), "あいう");
  // Characters are counted, not bytes: the three kana take six bytes in CP932.
  EXPECT_EQ(game.engine().text.char_count, 3);
  EXPECT_EQ(game.engine().text.effects.HeadKind(), TASK_TEXT);
  game.Advance();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 100);
}

// Even a wait of no length sets PND_TIMER and gives up the rest of the phase, so dbg is seen at 1
// before the next phase takes it to 2.
TEST(InterpreterScenarioTest, WaitOfZeroEndsTheFrame) {
  WindowGame game(Scripts{{"START", "::START\nnop\n%dbg=1\nwait(0)\n%dbg=2\npause\n%dbg=3\n^ret\n::END\n"}});
  while (game.Int("dbg") == 0) game.RunFrame();
  EXPECT_EQ(game.Int("dbg"), 1);
  EXPECT_EQ(game.engine().text.wait_state, PND_TIMER);
  game.RunPhase();
  EXPECT_EQ(game.Int("dbg"), 2);
  EXPECT_EQ(game.engine().text.wait_state, PND_PAUSE);
}

TEST(InterpreterScenarioTest, TimedWaitLastsItsDuration) {
  WindowGame game(Scripts{{"START", "::START\nnop\nwait(200)\n%dbg=1\npause\n^ret\n::END\n"}});
  uint64_t start = game.host().NowMs();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 1);
  EXPECT_GE(game.host().NowMs() - start, 200u);
  // The clock is read before the scene reset has run, so the upper bound leaves a few milliseconds
  // for the frames around the wait itself.
  EXPECT_LT(game.host().NowMs() - start, 210u);
}

TEST(InterpreterScenarioTest, SkippingEndsWaitsAtOnceAndPauseDoesNotWait) {
  WindowGame game(Scripts{{"START", "::START\nnop\nwait(100000)\npause\n%dbg=1\nwait(5)\n^ret\n::END\n"}});
  game.RunPhase();  // the scene reset sets the normal display mode
  // Set after the reset phase, which would otherwise put DISP_NORMAL back and let the long wait
  // run its full 100 seconds.
  game.engine().text.display_mode = DISP_SKIP;
  game.RunUntilBlocked(50);
  EXPECT_EQ(game.Int("dbg"), 1);
  EXPECT_LT(game.host().NowMs(), 100u);
}

// On entry to START the line right after the label is passed over: %dbg=5 does not run and the
// increment takes dbg from 0 to 1, where running both would give 6. The nop after the label in the
// other START scripts fills that line.
TEST(InterpreterScenarioTest, FileEnteredAtStartRunsFromTheSecondLineAfterTheLabel) {
  WindowGame game(Scripts{{"START", "::START\n%dbg=5\n%dbg+=1\npause\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 1);
}

// The expected buffer and count differ on purpose. Codes such as \n or \cv001 stay in the buffer
// without being counted, while a digit code does count, so あ\5い makes 3.
struct TextCase {
  const char* name;
  const char* line;      // UTF-8
  const char* expected;  // text buffer, UTF-8
  int chars;
};

class TextLineScenario : public testing::TestWithParam<TextCase> {};

TEST_P(TextLineScenario, PreparesTheTextBuffer) {
  // The variable holds two full-width characters. Once substituted they stand in the buffer but
  // add nothing to the count: あ\snameい becomes four characters and is still counted as 2. A name
  // label is left out of the count in the same way.
  WindowGame game(Scripts{{"START", std::string("::START\nnop\nvar $name\n$name=\"ＸＹ\"\n") + GetParam().line +
                                 "\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(U8(game.engine().text.text_buffer), GetParam().expected);
  EXPECT_EQ(game.engine().text.char_count, GetParam().chars);
  // The streamed operand is evaluated only when the expectation fails, so element 0 is not touched
  // while the list is empty.
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

// The generator turns each case's name into the test's suffix, so a new case needs a unique name
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Escapes, TextLineScenario,
    testing::Values(TextCase{"Plain", "あいう", "あいう", 3},
                    TextCase{"LineBreakCode", "あ\\nい", "あ\\nい", 2},
                    TextCase{"PageCodeEndsText", "あ\\fいう", "あ\\f", 1},
                    TextCase{"ContinueCodeEndsText", "あ@iいう", "あ@i", 1},
                    TextCase{"DigitCounts", "あ\\5い", "あ\\5い", 3},
                    TextCase{"VoiceCodeKept", "\\cv001あ", "\\cv001あ", 1},
                    TextCase{"VariableSubstituted", "あ\\snameい", "あＸＹい", 2},
                    TextCase{"UnknownVariableInsertsNothing", "あ\\snothereい", "あい", 2},
                    TextCase{"NameLabel", "[太郎]やあ", "[太郎]やあ", 2},
                    TextCase{"NameFromVariable", "[\\sname]やあ", "[ＸＹ]やあ", 2}),
    [](const testing::TestParamInfo<TextCase>& p) { return p.param.name; });

TEST(InterpreterScenarioTest, NameLabelSetsSpeakerAndMovesBelowTheName) {
  WindowGame game(Scripts{{"START", "::START\nnop\n[花子]こんにちは\n^ret\n::END\n"}});
  game.RunPhase();  // the scene reset hides the window
  game.engine().text.windows[0].state = kWindowShown;
  game.RunUntilBlocked();
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(U8(t.speaker_name), "花子");
  // The name takes one line: origin 8 plus the pitch of 24 (font size 20, spacing 4).
  EXPECT_EQ(t.windows[0].cursor_y, 8 + 24);
  EXPECT_EQ(t.windows[0].cursor_x, 10);
  EXPECT_EQ(t.windows[0].line, 0);  // no redraw pending: line and column start over
  EXPECT_EQ(t.char_count, 5);
}

TEST(InterpreterScenarioTest, NameLabelOpensAHiddenWindow) {
  WindowGame game(Scripts{{"START", "::START\nnop\n[花子]やあ\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(t.windows[0].state, kWindowShown);
  EXPECT_TRUE(t.window_redraw_requested);
  EXPECT_EQ(t.windows[0].line, 1);
}

TEST(InterpreterScenarioTest, PageCodeBeforeAnEmptyLineOutsideModeTwo) {
  // TWO has no nop after its label and its first line is still shown, so the line passed over at
  // start-up is not passed over when a file is entered through ^gsb.
  WindowGame game(Scripts{{"START", "::START\nnop\nあい\n\n^gsb(TWO)\n^ret\n::END\n"},
                   {"TWO", "::START\nいう\n\nえお\n\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(U8(game.engine().text.text_buffer), "あい\\f");
  // Mode 2: no page code; an empty line after shown text is a line break.
  game.engine().script.mode = 2;
  game.Advance();
  game.RunUntilBlocked();
  TextHandover& t = game.engine().text;
  EXPECT_EQ(U8(t.text_buffer), "いう");
  // With the text display detached nothing fills the log, so the test writes the shown text there
  // itself. The empty line that runs next then has something to add its line break to.
  t.pending_log = platform::Utf8ToCp932("いう");
  game.Advance();
  game.RunUntilBlocked();
  EXPECT_EQ(t.pending_log, platform::Utf8ToCp932("いう\\n"));
  EXPECT_EQ(U8(t.text_buffer), "えお");
}

// This uses the plain ScenarioGame, which lays out no window. The missing window is reported once,
// and the line still waits as text instead of being skipped.
TEST(InterpreterScenarioTest, TextWithoutCurrentWindowIsReported) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nあ\n^ret\n::END\n"}});
  game.Start();
  DetachTextDisplay(game);
  game.RunUntilBlocked();
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0], "デバッグ|テキストを表示するカレントウィンドウが設定されていません。");
  EXPECT_EQ(game.engine().text.wait_state, PND_TEXT);
}

// The list runs over two script lines and ends at the double slash. The statement after it must
// not run before a choice is made, hence dbg 0 at the end.
TEST(InterpreterScenarioTest, ChoiceLineFillsTheSlots) {
  WindowGame game(Scripts{{"START", "::START\nnop\n/はい/いいえ/ながいせんたく/\n//\n%dbg=1\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(t.choice_count, 3);
  EXPECT_EQ(t.choice_selected, -1);
  EXPECT_EQ(t.wait_state, PND_SLCT);
  EXPECT_EQ(U8(t.choices[1].text), "いいえ");
  EXPECT_EQ(U8(t.choices[2].text), "ながいせんたく");
  // Slots 24 pixels apart, 60 wide; the third text runs to three lines.
  EXPECT_EQ(t.choices[1].y, 8 + 24);
  EXPECT_EQ(t.choices[1].width, 60);
  EXPECT_EQ(t.choices[1].height, 24);  // exactly one line: no taller
  // Seven characters at three to a line need three lines, 72 pixels.
  EXPECT_EQ(t.choices[2].height, 3 * 24);
  // Slot 3 holds no choice but already has its position, directly below the tall one: slot 2
  // starts at 8 + 48 = 56, and 56 + 72 = 128.
  EXPECT_EQ(t.choices[3].y, 8 + 3 * 24 + 2 * 24);
  // The pointer is moved into the first slot: 4 pixels right of the text origin and 5 above the
  // slot's lower edge, in screen coordinates (114, 527).
  EXPECT_EQ(game.host().CursorPos(), (platform::Point{100 + 10 + 4, 500 + 8 + 24 - 5}));
  EXPECT_EQ(game.Int("dbg"), 0);
}

TEST(InterpreterScenarioTest, ChoicesPastTheFifteenthAreDropped) {
  std::string line = "/";
  for (int i = 0; i < 17; ++i) line += "あ/";
  WindowGame game(Scripts{{"START", "::START\nnop\n" + line + "/\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.engine().text.choice_count, 15);
  EXPECT_EQ(game.engine().text.wait_state, PND_SLCT);
  // Two items are dropped but the message comes once for the line.
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0], "デバッグ|選択肢が多すぎます。16 個目以降の選択肢は捨てられます。");
}

TEST(InterpreterScenarioTest, LongTextsStayInsideTheirBuffers) {
  // A 40,000-byte variable substituted twice, and a choice item of 200 characters.
  std::string item;
  for (int i = 0; i < 200; ++i) item += "あ";
  WindowGame game(Scripts{{"START", "::START\nnop\nvar $s\n$s=\"ＡＢＣＤＥＦＧＨＩＪ\"\n"
                             "^wh(%dbg<12)\n$s+=$s\n%dbg+=1\n^endw\nあ\\ss\\ssい\n/" + item + "/い//\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(t.wait_state, PND_TEXT);
  EXPECT_EQ(t.text_buffer.size(), kTextBufferBytes - 2);  // whole characters within 65,535 bytes
  EXPECT_EQ(t.text_buffer.substr(0, 2), platform::Utf8ToCp932("あ"));
  game.Advance();
  game.RunUntilBlocked();
  EXPECT_EQ(t.wait_state, PND_SLCT);
  // The item would need 400 bytes. 255 is odd and the characters take two bytes, so 127 of them
  // fit and the last byte stays unused.
  EXPECT_EQ(t.choices[0].text.size(), 254u);  // whole characters within 255 bytes
  // Cutting an item short does not disturb the parsing: the one after it is still found whole.
  EXPECT_EQ(U8(t.choices[1].text), "い");
}

TEST(InterpreterScenarioTest, KeywordsMarkTheScreenAndEndTheFrame) {
  WindowGame game(Scripts{{"START", "::START\nnop\nfill\nmsg\ncall(1)\n%dbg=1\nef\n%dbg=2\npause\n^ret\n::END\n"}});
  game.RunPhase();  // the scene reset
  game.RunPhase();
  EXPECT_EQ(game.Int("dbg"), 1);  // ef ended the frame
  EXPECT_FALSE(game.engine().text.screen_changed);
  game.RunPhase();
  EXPECT_EQ(game.Int("dbg"), 2);
  // msg and call do nothing by definition and say nothing; a command whose
  // effect is not built yet says only that.
  for (const std::string& m : game.Messages()) EXPECT_NE(m.find("の効果はまだ作られていません"), std::string::npos) << m;
}

// fall runs twice and is reported once, and the keywords that do nothing add no message, so the
// list is compared whole.
TEST(InterpreterScenarioTest, ACommandNotBuiltYetSaysSoOncePerRunAndDoNothingKeywordsStaySilent) {
  WindowGame game(Scripts{{"START", "::START\nnop\nfall(1)\nfall(2)\nmsg\nbgm\nenv\nse\nanm\n%dbg=4\npause\n^ret\n::END\n"}});
  // "fall" as it is before its effect is built, whatever the table holds today.
  std::array<CommandHandler, kCommandSlots> not_built{};
  InstallNotBuiltCommands(not_built);
  const size_t fall = static_cast<size_t>(FindCommand("fall"));
  game.engine().script.commands[fall] = not_built[fall];
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 4);
  EXPECT_EQ(game.Messages(),
            std::vector<std::string>{"デバッグ|コマンド fall の効果はまだ作られていません（何もせずに進みます）。"});
  for (const char* word : {"nop", "msg", "call", "bgm", "env", "se", "anm", "pick", "udwait", "dummy"}) {
    // A null slot is how a keyword that does nothing on purpose is told apart from a command that
    // has yet to get its effect.
    EXPECT_EQ(not_built[static_cast<size_t>(FindCommand(word))], nullptr) << word;
  }
  // No command with an effect is silent in the running engine: built, or saying it is not.
  for (size_t op = 0; op < not_built.size(); ++op) {
    // A slot filled here belongs to a command that should have an effect, so the running table
    // must hold some handler for it, be it the real one or the notice.
    if (not_built[op]) {
      EXPECT_NE(game.engine().script.commands[op], nullptr) << COMMAND_KEYWORDS[op];
    }
  }
}

TEST(InterpreterScenarioTest, ChangingKeywordSetsTheScreenChangedFlag) {
  WindowGame game(Scripts{{"START", "::START\nnop\nbgon\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_TRUE(game.engine().text.screen_changed);
}

TEST(InterpreterScenarioTest, UnknownWordIsReportedAndSkipped) {
  WindowGame game(Scripts{{"START", "::START\nnop\nfrobnicate(1)\n%dbg=3\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 3);
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0], "デバッグ|コマンド frobnicate は定義されていません。");
}

// The order of the body shows in the result: 0 + 1 = 1, times 10 is 10, then 11 and 110, and the
// line after both calls makes 115.
TEST(InterpreterScenarioTest, MacroBodyRunsWholeAndReturns) {
  WindowGame game(Scripts{{"START", "::START\nnop\n^macro(\"bump\")\n%dbg+=1\n%dbg*=10\n^endm\nbump\nbump\n%dbg+=5\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 115);
  // Running macro calls hang on the chain that starts at top, so null here means both have
  // returned.
  EXPECT_EQ(game.engine().script.top.next, nullptr);
}

TEST(InterpreterScenarioTest, MacroWaitsLikeTheTopLevel) {
  WindowGame game(Scripts{{"START", "::START\nnop\n^macro(\"say\")\nあ\n%dbg+=1\n^endm\nsay\n%dbg+=10\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.engine().text.wait_state, PND_TEXT);
  // The call stays on the chain while its text waits. That is how the body resumes at the
  // increment, and then the caller adds its 10.
  EXPECT_NE(game.engine().script.top.next, nullptr);
  game.Advance();
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 11);
}

// loop counts its own levels, so dbg ends at exactly the limit. The refused call is reported once
// and not again while the levels unwind, and the script carries on with the line after the call,
// so deep gets its turn and the pause is reached.
TEST(InterpreterScenarioTest, SelfCallingMacroIsStoppedAtTheDepthLimit) {
  WindowGame game(Scripts{{"START", "::START\nnop\n^macro(\"loop\")\n%dbg+=1\nloop\n^endm\n^macro(\"deep\")\ndeep\n^endm\n"
                             "loop\ndeep\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), kMaxMacroDepth);
  std::vector<std::string> m = game.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], "デバッグ|マクロ loop の呼び出しが深すぎます。");
  EXPECT_EQ(m[1], "デバッグ|マクロ deep の呼び出しが深すぎます。");
  EXPECT_EQ(game.engine().text.wait_state, PND_PAUSE);
  EXPECT_EQ(game.engine().script.top.next, nullptr);
}

TEST(InterpreterScenarioTest, ReadMarksKeepTheHighestLinePerPosition) {
  WindowGame game(Scripts{{"START", "::START\nnop\n%dbg=1\n^if(%dbg==1)\n%dbg=2\n^endi\n:here\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  const NodeList& marks = game.engine().interp.read_marks;
  ASSERT_NE(marks.Find("START,START,"), nullptr);
  // A statement is marked before it runs, so a block statement still counts for the position before it.
  EXPECT_EQ(marks.Find("START,START,")->Int(), 4);
  EXPECT_EQ(marks.Find("START,START,^if4")->Int(), 6);
  EXPECT_EQ(marks.Find("START,START,^if6")->Int(), 7);
  EXPECT_EQ(marks.Find("START,START,here")->Int(), 8);
}

TEST(InterpreterScenarioTest, StartUpAndSceneReset) {
  WindowGame game(Scripts{{"START", "::START\nnop\npause\n^ret\n::END\n"}});
  Engine& e = game.engine();
  EXPECT_FALSE(e.flags.save_enabled);  // script mode 0
  EXPECT_FALSE(e.flags.load_enabled);
  EXPECT_EQ(e.script.file_name, "START");
  EXPECT_EQ(e.script.section_label, "START");
  EXPECT_EQ(e.script.call_stack.Size(), 1u);
  EXPECT_EQ(e.interp.read_marks.Find("START,START,")->Int(), 2);
  // A value the layout never gives, so that finding 8 again proves the reset moved the cursor to
  // the origin.
  e.text.windows[0].cursor_y = 99;
  // This frame finds the phase toggle clear and runs no script step; the reset needs the second
  // one.
  game.RunFrame();
  game.RunFrame();  // the scene reset
  EXPECT_TRUE(e.flags.save_enabled);
  EXPECT_EQ(e.text.windows[0].cursor_y, 8);
  EXPECT_EQ(e.text.windows[0].state, kWindowHiddenByScript);
  EXPECT_EQ(e.text.display_mode, DISP_NORMAL);
  game.RunUntilBlocked();
  EXPECT_EQ(e.text.wait_state, PND_PAUSE);
}

// With no scripts at all, start-up reports the missing file, and the run still comes to an orderly
// end. Of the second message only its presence is checked.
TEST(InterpreterScenarioTest, MissingStartScriptRunsTheFallback) {
  ScenarioGame game(Scripts{});
  game.Start();
  game.RunUntilBlocked();
  std::vector<std::string> m = game.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], "エラー|「 START 」スクリプトファイルは存在しません。");
  EXPECT_TRUE(game.Ended());
}

// The script has no ^ret, so execution meets ::END after the assignment.
TEST(InterpreterScenarioTest, RunningOffTheEndEndsTheScript) {
  WindowGame game(Scripts{{"START", "::START\nnop\n%dbg=1\n::END\n"}});
  game.RunUntilBlocked();
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0],
            "スクリプトエラー|スクリプトの終端を越えて実行しようとしました。\n        スクリプトの実行を終了します。");
  EXPECT_TRUE(game.Ended());
}

// The state of a page waiting to be cleared is built by hand, and ScriptStep is called directly so
// that one step is seen alone. It must finish the clearing at once (log emptied, cursor at the
// origin, redraw asked for) and then pass the pause without waiting and reach ^ret.
TEST(InterpreterScenarioTest, SkippingCarriesOutAClearTextTask) {
  WindowGame game(Scripts{{"START", "::START\nnop\npause\n^ret\n::END\n"}});
  game.RunUntilBlocked();
  TextHandover& t = game.engine().text;
  t.display_mode = DISP_SKIP_HELD;
  t.wait_state = PND_FPROMPT;
  t.pending_log = "x";
  t.windows[0].cursor_y = 50;
  t.effects.SetTransition(EffectTask{TASK_CLEAR_TEXT});
  ScriptStep(game.engine());
  EXPECT_TRUE(t.effects.Empty());
  EXPECT_TRUE(t.pending_log.empty());
  EXPECT_EQ(t.windows[0].cursor_y, 8);
  EXPECT_TRUE(t.full_redraw);
  EXPECT_EQ(game.engine().script_phase_toggle, 1);  // then the script ran on
  EXPECT_TRUE(game.Ended());
}

TEST(InterpreterScenarioTest, AutoModeAdvancesAtTheDeadline) {
  WindowGame game(Scripts{{"START", "::START\nnop\nあいう\n^ret\n::END\n"}});
  Engine& e = game.engine();
  // Stands in for the presenter that would act on an advance: it counts the requests and clears
  // the wait, as a click would.
  struct Advances : ScriptPresenter {
    explicit Advances(Engine& engine) : e(engine) {}
    void AdvanceRequest(int kind) override {
      EXPECT_EQ(kind, 0);
      ++count;
      e.text.wait_state = PND_NONE;
    }
    Engine& e;
    int count = 0;
  };
  // The reference points into the presenter now owned by the game, so it is valid only as long as
  // that presenter stays installed.
  int& advances = game.UsePresenter(std::make_unique<Advances>(e)).count;
  e.settings[kSetAutoAdvance] = 1;
  game.RunUntilBlocked();
  // 3 characters x 50 ms + 1 s.
  uint64_t deadline = static_cast<uint64_t>(e.settings[kSetAutoDeadline]);
  EXPECT_LE(deadline, e.Now() + 1150);
  // The clock may have moved on a little since the deadline was set, so up to 3 ms less than 1150
  // is accepted.
  EXPECT_GE(deadline, e.Now() + 1150 - 3);
  // The detached text display will not move from PND_TEXT to the prompt, so the test does it; the
  // automatic advance is then due at the deadline.
  e.text.wait_state = PND_PPROMPT;
  while (advances == 0 && e.Now() < deadline + 100) game.RunFrame();
  EXPECT_EQ(advances, 1);
  EXPECT_GE(e.Now(), deadline);
}

}  // namespace
}  // namespace tul::test
