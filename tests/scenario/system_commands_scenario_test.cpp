// The system commands played headless through small scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include "persistence/read_marks_file.h"
#include "platform/text_codec.h"
#include "scenario/scenario_support.h"
#include "script/system_commands.h"
#include "script/variables.h"

namespace tul::test {
namespace {

// Runs `body` after the usual spare line and stops at a pause.
class CommandGame : public ScenarioGame {
 public:
  // The script has already run to its pause when the constructor returns, so a test can check
  // results at once without driving frames.
  explicit CommandGame(const std::string& body, Scripts more = {}) : ScenarioGame(With(body, std::move(more))) {
    Start();
    RunUntilBlocked();
  }

 private:
  // Static because it runs before the base class exists. A START entry in `more` is replaced,
  // while other scripts such as TITLE are kept. The declared %a, %b and $s are free for the body
  // to store results in.
  static Scripts With(const std::string& body, Scripts more) {
    more["START"] = "::START\nnop\nvar %a,%b,$s\n" + body + "\npause\n^ret\n::END\n";
    return more;
  }
};

// The result is a position counted from 0, not a value. The undeclared %nope keeps its place in
// the count but does not take part: 7 is at position 2, and so is 1 in the second call. Were the
// empty slot read as 0, min would answer 1.
TEST(SystemCommandsScenarioTest, MaxAndMinScanPastAnEmptySlot) {
  CommandGame game("max(3,%nope,7)\n%a=%reg\nmin(3,%nope,1)\n%b=%reg");
  EXPECT_EQ(game.Int("a"), 2);
  EXPECT_EQ(game.Int("b"), 2);
}

// Both scripts must have left a mark, keyed as file, label and a closing comma. The records are
// searched rather than compared by index, so their order in the file does not matter.
TEST(SystemCommandsScenarioTest, BackTitleWritesTheTitlesReadMark) {
  CommandGame game("backtitle", {{"TITLE", "::START\nnop\n%dbg=1\npause\n::END\n"}});
  std::vector<persistence::ReadMarkRecord> marks;
  persistence::LoadReadMarks(game.engine(), marks);
  std::vector<std::string> keys;
  for (const auto& m : marks) keys.push_back(m.key);
  EXPECT_NE(std::find(keys.begin(), keys.end(), "TITLE,START,"), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), "START,START,"), keys.end());
}

// Positions count from 0: the first 7 is at 1, and the second at 2 must not replace it. The
// smallest value, 1, stands last at 3.
TEST(SystemCommandsScenarioTest, MaxAndMinTakeTheFirstOnTies) {
  CommandGame game("max(3,7,7,1)\n%a=%reg\nmin(3,7,7,1)\n%b=%reg");
  EXPECT_EQ(game.Int("a"), 1);
  EXPECT_EQ(game.Int("b"), 3);
}

// One statement and what it must leave in "reg". A non-empty `reg` selects the text comparison and
// `value` is then not looked at, so it is 0 in those rows.
struct ResultCase {
  const char* name;
  const char* statement;
  const char* reg;  // UTF-8 text of "reg", or empty for an integer
  int32_t value;
};

class ResultCommand : public testing::TestWithParam<ResultCase> {};

TEST_P(ResultCommand, StoresItsResultInReg) {
  CommandGame game(GetParam().statement);
  const ScriptNode& reg = Reg(game.engine().script);
  // Looks at the first character, so `reg` must point to a string, if only an empty one, and never
  // be null. The kind is checked as well as the content, since a number and its text are different
  // results.
  if (*GetParam().reg) {
    EXPECT_EQ(reg.kind, kKindString);
    EXPECT_EQ(platform::Cp932ToUtf8(reg.text), GetParam().reg);
  } else {
    EXPECT_EQ(reg.kind, kKindInt);
    EXPECT_EQ(reg.Int(), GetParam().value);
  }
  // Odd arguments such as num(5) must give their result without a debug message.
  EXPECT_TRUE(game.Messages().empty());
}

// The rows pin the edge cases: num reads text, so the number 5 gives 0, and str does the reverse
// with text. StrRoundTrip passes 1234 through $s and back, and only the last command's result is
// checked. The row names become test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Results, ResultCommand,
    testing::Values(ResultCase{"NumDoubleByteDigits", "num(\"１２３\")", "", 123},
                    ResultCase{"NumHex", "num(\"0x1F\")", "", 31},
                    ResultCase{"NumDoubleByteMinus", "num(\"－４２\")", "", -42},
                    ResultCase{"NumOfANumberIsZero", "num(5)", "", 0},
                    ResultCase{"StrNegative", "str(-5)", "－５", 0},
                    ResultCase{"StrOfTextIsZero", "str(\"x\")", "０", 0},
                    ResultCase{"StrRoundTrip", "str(1234)\n$s=$reg\nnum($s)", "", 1234},
                    ResultCase{"RandOfOne", "rand(1)", "", 0},
                    ResultCase{"RandOfZero", "rand(0)", "", 0},
                    ResultCase{"MaxSingle", "max(5)", "", 0}),
    [](const testing::TestParamInfo<ResultCase>& p) { return p.param.name; });

// The first call gives 0 to 5. The refused second call must leave that number in place, so %b
// receives the same value as %a whatever was drawn.
TEST(SystemCommandsScenarioTest, RandStaysInRangeAndRefusesText) {
  CommandGame game("rand(6)\n%a=%reg\nrand(\"six\")\n%b=%reg");
  EXPECT_GE(game.Int("a"), 0);
  EXPECT_LT(game.Int("a"), 6);
  EXPECT_EQ(game.Int("b"), game.Int("a"));  // "reg" unchanged
  // An assertion rather than an expectation, as the next line indexes the first message.
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0], "デバッグ|randコマンドの引数が不正です。");
}

// Each call answers the value from before it. The query with -1 finds no %g and gives -1, setting
// 1 still gives -1, and setting 2 gives the earlier 1. Only the persistent variable shows the last
// value, 2.
TEST(SystemCommandsScenarioTest, GlobalQueryAndSet) {
  CommandGame game("global(%g,-1)\n%a=%reg\nglobal(%g,1)\n%b=%reg\nglobal(%g,2)\n%dbg=%reg");
  EXPECT_EQ(game.Int("a"), -1);
  EXPECT_EQ(game.Int("b"), -1);
  EXPECT_EQ(game.Int("dbg"), 1);
  EXPECT_EQ(game.engine().script.persistent.Find("g")->Int(), 2);
}

// Each game covers one rule: the memo is joined to the title with a separator, an empty memo takes
// the separator away too, and a new title drops the memo set before it.
TEST(SystemCommandsScenarioTest, TitleAndMemoSetTheCaption) {
  CommandGame game("title(\"物語\")\nmemo(\"第一章\")");
  EXPECT_EQ(game.host().TitleUtf8(), "物語 － 第一章");
  CommandGame cleared("title(\"物語\")\nmemo(\"第一章\")\nmemo(\"\")");
  EXPECT_EQ(cleared.host().TitleUtf8(), "物語");
  CommandGame retitled("memo(\"x\")\ntitle(\"新\")");
  EXPECT_EQ(retitled.host().TitleUtf8(), "新");
  EXPECT_TRUE(retitled.engine().interp.memo.empty());
}

// In CP932 the character takes bytes 62 and 63, counted from 0. A plain cut to 63 bytes would keep
// its first half, so the title must end one byte earlier, after 62 letters.
TEST(SystemCommandsScenarioTest, LongTitleIsCutAtACharacter) {
  std::string title(70, 'a');
  title.replace(62, 2, "あ");  // a double-byte character across the 63-byte limit
  CommandGame game("title(\"" + title + "\")");
  EXPECT_EQ(game.engine().interp.title, std::string(62, 'a'));
}

// The pause comes from the end that CommandGame adds to each body. It must hold both in the normal
// display mode and after skipdisable.
TEST(SystemCommandsScenarioTest, PauseWaitsOnlyWhenNotSkipping) {
  CommandGame game("%a=1");
  EXPECT_EQ(game.engine().text.wait_state, PND_PAUSE);
  CommandGame skipping("skipdisable\n%a=1");
  EXPECT_EQ(skipping.engine().text.display_mode, DISP_NOSKIP);
  EXPECT_EQ(skipping.engine().text.wait_state, PND_PAUSE);
}

TEST(SystemCommandsScenarioTest, SwitchesAndMode) {
  CommandGame game("savedisable\nloadenable\nskipenable\nmode(2)");
  EXPECT_FALSE(game.engine().flags.save_enabled);
  EXPECT_TRUE(game.engine().flags.load_enabled);
  EXPECT_EQ(game.engine().text.display_mode, DISP_NORMAL);
  EXPECT_EQ(game.engine().script.mode, 2);
}

// The command only posts the request, so some iterations are needed before the confirmation shows
// up among the messages.
TEST(SystemCommandsScenarioTest, ExitPostsACloseRequest) {
  // The close request reaches the window's quit confirmation through the loop's pump.
  CommandGame game("exit");
  game.RunFor(5);
  EXPECT_EQ(game.Messages(), std::vector<std::string>{"メッセージ|終了してもよろしいですか？"});
  EXPECT_TRUE(game.engine().flags.quit_requested);
}

// The same wbl command is given before and after fnt, and the page length must follow the font set
// in between: 672 / 23 = 29.2, cut to 29. The outline packs its width into the top byte above the
// colour, so 2 and 0x102030 become 0x02102030.
TEST(SystemCommandsScenarioTest, FontOutlineAndBacklogLayout) {
  CommandGame game("wbl(4,30,24,3,0,0,24)\n%a=0\nfnt(20,0xFFFFFF,2,0x102030)\nwbl(4,30,24,3,0,0,24)");
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(t.font.size, 20);
  EXPECT_EQ(t.font.outline, 0x02102030u);
  // The width the text renderer measured for the font.
  EXPECT_GT(t.font.char_width, 0);
  EXPECT_EQ(t.font.char_width, game.engine().font.CellWidth());
  // (720 - 2 x 24) / (3 + 20)
  EXPECT_EQ(t.backlog_window.lines_per_page, 29);
  // Without a font and without line spacing there is no pitch: the page keeps its default length.
  CommandGame no_font("wbl(4,30,24,0,0,0,24)");
  EXPECT_EQ(no_font.engine().text.backlog_window.lines_per_page, 20);
}

// Several wbl forms fill different parts of the same text state, so one script sets them all and
// the fields are read afterwards. The colour 0x112233 is stored as three bytes, highest first.
TEST(SystemCommandsScenarioTest, BacklogWindowSettings) {
  CommandGame game("wbl(1,640,480)\nwbl(2,10,20)\nwbl(5,1,2,3,4,0x112233,50)\nwbl(6,\"logframe\",5,6)\n"
                   "wbl(9,\"logbtn\",4,7,8)\nwbl(9,\"bad\",5,0,0)\nwbl(0)");
  const TextHandover& t = game.engine().text;
  EXPECT_EQ(t.backlog_window.width, 640);
  EXPECT_EQ(t.backlog_window.y, 20);
  EXPECT_EQ(t.backlog_window.area_color, (std::array<uint8_t, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(t.backlog_window.area_opacity, 50);
  EXPECT_EQ(t.backlog_frame, "logframe");
  EXPECT_EQ(t.backlog_buttons[4].picture, "logbtn");
  EXPECT_EQ(t.backlog_buttons[4].y, 8);
  platform::Message m;
  // The flag only gathers, so messages before or after the wheel one cannot clear it. The wheel
  // message carries its step in the high word of wparam, here 1.
  bool wheel = false;
  while (game.host().PumpOne(m)) wheel |= m.id == platform::kMsgMouseWheel && m.wparam == (1u << 16);
  EXPECT_TRUE(wheel);
}

// Of the two float(7) calls only the one after saveenable may open a screen, and float(11) must
// not reach the hook at all. For float(10, ...) the argument 7 arrives as 2, while 1 arrives
// unchanged.
TEST(SystemCommandsScenarioTest, FloatOpensScreensThroughTheHook) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nfloat(10,7)\nfloat(10,1)\nfloat(7)\nsaveenable\nfloat(7)\n"
                                       "float(11)\nfloat(12,\"https://example.org/\")\nfloat(12,\"../x\")\npause\n::END\n"}});
  // The screens themselves are not drawn yet: a presenter that records them.
  struct Screens : WindowPresenter {
    using WindowPresenter::WindowPresenter;
    bool OpenSystemScreen(int f, int a) override {
      opened.emplace_back(f, a);
      return true;
    }
    std::vector<std::pair<int, int>> opened;
  };
  game.Start();
  // Put in before the script's frames run, so that it sees each call. The game owns the presenter,
  // which keeps the reference to `opened` valid until the test ends.
  Screens& screens = game.UsePresenter(std::make_unique<Screens>(game.engine()));
  std::vector<std::pair<int, int>>& opened = screens.opened;
  game.RunPhase();  // the scene reset allows saving again: disallow it for the first quick save
  game.engine().flags.save_enabled = false;
  game.RunUntilBlocked();
  EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{10, 2}, {10, 1}, {7, 0}}));
  EXPECT_EQ(game.host().OpenedDocuments(), std::vector<std::string>{"https://example.org/"});
  ASSERT_EQ(game.Messages().size(), 1u);
  EXPECT_EQ(game.Messages()[0], "デバッグ|「 ../x 」を開けません。");
}

// backtitle is called inside a subroutine to show that it abandons the whole call: %a=9 after it
// never runs, and the call stack is back to one entry in TITLE.
TEST(SystemCommandsScenarioTest, BackTitleLoadsTheTitleScript) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\n^gsb(.SUB)\n::SUB\nvar %a\nbacktitle\n%a=9\n::END\n"},
                            {"TITLE", "::START\n%dbg=1\n%dbg+=2\npause\n::END\n"}});
  game.Start();
  struct Movies : WindowPresenter {
    explicit Movies(Engine& e) : WindowPresenter(e), engine(e) {}
    // Adds 1 only when the engine is in the movie wait at the moment of the call, so the final 1
    // means that StopMovie met that state exactly once.
    void StopMovie() override { seen_movie_wait += engine.text.wait_state == PND_MOVIE; }
    Engine& engine;
    int seen_movie_wait = 0;
  };
  int& seen_movie_wait = game.UsePresenter(std::make_unique<Movies>(game.engine())).seen_movie_wait;
  game.RunUntilBlocked();
  Engine& e = game.engine();
  EXPECT_EQ(game.Int("a"), 0);
  EXPECT_EQ(game.Int("dbg"), 2);  // the second line after the label
  EXPECT_EQ(e.script.file_name, "TITLE");
  EXPECT_EQ(e.script.call_stack.Size(), 1u);
  EXPECT_EQ(seen_movie_wait, 1);
  EXPECT_EQ(e.text.wait_state, PND_PAUSE);
  ASSERT_NE(e.script.persistent.Find("Mode01"), nullptr);
  EXPECT_TRUE(game.Messages().empty());
}

// BackToTitle is called from the test because an ended script can no longer run the command. It
// must also clear the ended state, or the second RunUntilBlocked would return without running a
// frame and %dbg would not become 4.
TEST(SystemCommandsScenarioTest, BackTitleRestartsAnEndedScript) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\n^ret\n::END\n"}, {"TITLE", "::START\nnop\n%dbg=4\npause\n::END\n"}});
  game.Start();
  game.RunUntilBlocked();
  EXPECT_TRUE(game.Ended());
  BackToTitle(game.engine());
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 4);
}

// Digits, letters and the minus sign map both ways. A double-byte character with no single-byte
// form becomes one question mark, not one for each of its bytes.
TEST(SystemCommandsTest, DoubleByteForms) {
  EXPECT_EQ(ToDoubleByte("-09"), platform::Utf8ToCp932("－０９"));
  EXPECT_EQ(ToSingleByte(platform::Utf8ToCp932("０ｘ１Ｆ")), "0x1F");
  EXPECT_EQ(ToSingleByte(platform::Utf8ToCp932("１あ")), "1?");
}

}  // namespace
}  // namespace tul::test
