// The program modes on the real loop: the mode loop's input order and cursor
// mapping, the close request, the yes/no dialog, the ending list and the logo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "modes/program_modes.h"
#include "render/blend.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "script/persistent_store.h"
#include "script/system_commands.h"

namespace tul::test {
namespace {

using platform::InputEvent;
using platform::Point;

void WriteBackground(const std::filesystem::path& game, const std::string& name, uint32_t bgra, int w = 1280,
                     int h = 720) {
  WriteFile(game / "GRP" / name, WriteBmp24(w, h, Solid(w, h, bgra).data()));
}

void WriteTone(const std::filesystem::path& path, int ms) {
  PcmFormat f{22050, 2, 16};
  std::vector<uint8_t> pcm(static_cast<size_t>(f.BytesPerSecond() / 1000 * ms), 0);
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i] = static_cast<uint8_t>(i % 61);
  WriteFile(path, EncodeWave(pcm, f));
}

const char* kIdle = "::START\n\n:idle\nwait(1000)\n^jp(idle)\n::END\n";

class ModesTest : public ::testing::Test {
 protected:
  ModesTest() : game_(Scripts{{"START", kIdle}, {"TITLE", kIdle}}) {}
  void SetUp() override { game_.Start(); }
  Engine& engine() { return game_.engine(); }
  std::filesystem::path Dir() { return engine().config.game_dir; }
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*engine().presenter); }
  platform::HeadlessHost& Host() { return game_.host(); }
  uint32_t HostPixel(int x, int y) {
    const uint8_t* p = Host().Frame().data() + (static_cast<size_t>(y) * platform::kScreenWidth + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }

  ScenarioGame game_;
};

// A mode that records the first input handler it is called with and the
// cursor it saw, then leaves.
class ProbeMode : public IProgMode {
 public:
  using IProgMode::IProgMode;
  int Open() {
    if (!Join()) return -1;
    return Run();
  }
  void Enter() override {
    running_ = 1;
    result_ = 0;
  }
  void OnDecide() override { Record("decide"); }
  void OnCancel() override { Record("cancel"); }
  void OnUp() override { Record("up"); }
  void OnDown() override { Record("down"); }
  void OnLeft() override { Record("left"); }
  void OnRight() override { Record("right"); }
  void OnCtrl() override { Record("ctrl"); }
  std::string handler;
  Point seen;

 private:
  void Record(const char* name) {
    handler = name;
    seen = cursor_;
    Leave(1);
  }
};

TEST_F(ModesTest, TheFirstHeldInputInPollOrderIsHandledAlone) {
  struct Case {
    std::vector<int> keys;
    const char* handler;
  } cases[] = {
      {{platform::kKeySpace, platform::kKeyEnter}, "decide"}, {{platform::kKeyLCtrl, platform::kKeySpace}, "cancel"},
      {{platform::kKeyDown, platform::kKeyUp}, "up"},         {{platform::kKeyLeft, platform::kKeyDown}, "down"},
      {{platform::kKeyRight, platform::kKeyLeft}, "left"},    {{platform::kKeyLCtrl, platform::kKeyRight}, "right"},
      {{platform::kKeyLCtrl}, "ctrl"},
  };
  for (const Case& c : cases) {
    ProbeMode probe(engine());
    for (int key : c.keys) game_.KeyAt(5, key, 20);
    int result;
    {
      ModeRun run(engine(), probe);
      result = probe.Open();
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(probe.handler, c.handler);
    game_.RunFor(40);  // the keys let go
  }
}

TEST_F(ModesTest, TheCursorReachesTheHandlersInPictureCoordinatesInEachScreenMode) {
  using platform::ScreenMode;
  struct Case {
    ScreenLayout layout;
    Point client, expected;
  } cases[] = {
      {{ScreenMode::kWindowed, {0, 0, 1280, 720}}, {300, 200}, {300, 200}},
      {{ScreenMode::kScaledFull, {160, 90, 960, 540}}, {640, 360}, {640, 360}},
      {{ScreenMode::kScaledFull, {160, 90, 960, 540}}, {161, 91}, {1, 1}},
      {{ScreenMode::kCentredFull, {320, 180, 1280, 720}}, {420, 230}, {100, 50}},
  };
  for (const Case& c : cases) {
    engine().keys.SetLayout(c.layout);
    ProbeMode probe(engine());
    game_.MoveAt(2, c.client);
    game_.At(10, InputEvent{0, InputEvent::kMouseDown, 0});
    game_.At(14, InputEvent{0, InputEvent::kMouseUp, 0});
    {
      ModeRun run(engine(), probe);
      probe.Open();
    }
    EXPECT_EQ(probe.handler, "decide");
    EXPECT_EQ(probe.seen.x, c.expected.x);
    EXPECT_EQ(probe.seen.y, c.expected.y);
    game_.RunFor(20);
  }
}

TEST_F(ModesTest, AModeRunSetsModeRunningAndTheCloseComesAfterIt) {
  ProbeMode probe(engine());
  game_.At(20, InputEvent{0, InputEvent::kQuit});
  Host().SetNextAnswer(platform::MsgAnswer::kCancel);  // the quit is declined
  {
    ModeRun run(engine(), probe);
    EXPECT_TRUE(engine().flags.mode_running);
    EXPECT_EQ(probe.Open(), -1);
    EXPECT_TRUE(probe.CloseRequested());
    EXPECT_TRUE(game_.Messages().empty());  // no question while the mode runs
  }
  EXPECT_FALSE(engine().flags.mode_running);
  game_.RunFor(20);
  // Without the question's picture the quit falls back to the system box.
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"メッセージ|終了してもよろしいですか？"});
  EXPECT_NE(engine().app_state, APP_QUITTING);
  // The mode refuses later runs, and a refused run does not ask again.
  {
    ModeRun run(engine(), probe);
    EXPECT_EQ(probe.Open(), -1);
  }
  game_.RunFor(20);
  EXPECT_EQ(game_.Messages().size(), 1u);
}

// Each question's yes and no by the mouse, and its fallback without a picture.
TEST_F(ModesTest, EveryQuestionAnswersYesNoAndMinusOneWithoutItsPicture) {
  const char* pictures[] = {"qload_yn.abm", "end_yn.abm", "title_yn.abm", "cfini_yn.abm"};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(Modes().AskYesNo(q), -1);
    WriteQuestion(Dir(), pictures[q]);
    game_.ClickAt(100, {508, 434});
    EXPECT_EQ(Modes().AskYesNo(q), 1);
    game_.RunFor(50);
    game_.ClickAt(100, {775, 434});
    EXPECT_EQ(Modes().AskYesNo(q), 2);
    game_.RunFor(50);
  }
  EXPECT_TRUE(game_.Messages().empty());
}

TEST_F(ModesTest, TheDialogDrawsOverTheDarkenedGameShowsHoverAndPutsTheGameBack) {
  WriteQuestion(Dir(), "end_yn.abm");
  FillColour(engine().scene.Presented(), 0, 0, 1280, 720, 0xC86420);  // 0x00BBGGRR
  FrameSampler sampler(Host(), {{250, {100, 100}}, {250, {700, 300}}, {250, {400, 420}}, {450, {700, 420}}});
  game_.ClickAt(100, {30, 30});   // beside both buttons: nothing happens
  game_.MoveAt(200, {510, 430});  // onto yes
  // While yes is hovered Left does nothing and Right moves to no.
  game_.KeyAt(300, platform::kKeyLeft);
  game_.KeyAt(400, platform::kKeyRight);
  game_.KeyAt(500, platform::kKeySpace);
  EXPECT_EQ(Modes().AskYesNo(1), 2);
  EXPECT_EQ(sampler.Seen(0), 0x103264u);  // the game at half brightness
  // Opaque parts come out one step short of the sheet's colours.
  EXPECT_EQ(sampler.Seen(1), 0x7F7F7Fu);  // the dialog body
  EXPECT_EQ(sampler.Seen(2), 0x00EF00u);  // yes, hovered
  EXPECT_EQ(sampler.Seen(3), 0x0000EFu);  // no, hovered after Right
  EXPECT_EQ(engine().keys.Cursor().x, 775);
  EXPECT_EQ(engine().keys.Cursor().y, 434);
  // After the fade-out the game picture is back as it was.
  EXPECT_EQ(HostPixel(10, 10), 0x2064C8u);
  EXPECT_EQ(HostPixel(700, 300), 0x2064C8u);
}

TEST_F(ModesTest, QuestionNumbersAreClampedAndAWrongSizedPictureIsRefused) {
  WriteQuestion(Dir(), "cfini_yn.abm");
  WriteQuestion(Dir(), "qload_yn.abm", 744, 700);
  game_.ClickAt(100, {508, 434});
  EXPECT_EQ(Modes().AskYesNo(7), 1);  // question 3
  game_.RunFor(50);
  EXPECT_EQ(Modes().AskYesNo(-1), -1);  // question 0, whose picture is refused
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"ファイルオープンエラー|不正なグラフィック指定：qload_yn.abm"});
}

TEST_F(ModesTest, TheQuitQuestionSaysFarewellAndQuitsOnYes) {
  WriteQuestion(Dir(), "end_yn.abm");
  WriteTone(Dir() / "se" / "aa_sys03.wav", 400);
  // The farewell line of every voice row.
  for (const char* p : {"ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"}) {
    WriteTone(Dir() / "se" / (std::string(p) + "_sys03.wav"), 400);
  }
  game_.ClickAt(100, {508, 434});
  game_.At(20, InputEvent{0, InputEvent::kQuit});
  const uint64_t start = Host().NowMs();
  game_.RunFor(10);  // the close reaches the root, which asks
  while (engine().app_state != APP_QUITTING && Host().NowMs() < start + 3000) game_.RunFrame();
  EXPECT_EQ(engine().app_state, APP_QUITTING);
  // The dialog stayed until the line had ended.
  EXPECT_GE(Host().NowMs() - start, 500u);
  EXPECT_TRUE(game_.Messages().empty());
  ReleaseSound(engine());
}

TEST_F(ModesTest, TheTimeLimitDuringTheQuitQuestionQuitsWithoutABox) {
  WriteQuestion(Dir(), "end_yn.abm");
  game_.At(20, InputEvent{0, InputEvent::kQuit});
  Host().SetTimeLimit(Host().NowMs() + 300);
  game_.RunFor(400);
  EXPECT_TRUE(game_.Messages().empty());
  EXPECT_TRUE(engine().flags.quit_requested);
}

TEST(EndingFlags, ARowIsReachedOnlyByTheIntegerOne) {
  struct Case {
    const char* name;
    char kind;
    int number;
    const char* text;
    bool reached;
  } cases[] = {
      {"end01", '%', 1, "", true},  {"END01", '%', 1, "", true}, {"end01", '%', 2, "", false},
      {"end01", '$', 0, "1", false}, {"end02", '%', 1, "", false},
  };
  for (const Case& c : cases) {
    ScenarioGame game(Scripts{{"START", kIdle}});
    ScriptValue v;
    v.kind = c.kind;
    v.cell = static_cast<uint32_t>(c.number);
    v.text = c.text;
    SetPersistent(game.engine(), c.name, v);
    EXPECT_EQ(EndingReached(game.engine().script, 0), c.reached) << c.name << " " << c.kind;
  }
}

TEST_F(ModesTest, TheEndingListShowsTheReachedCaptionsAndGivesTheGameBack) {
  WriteBackground(Dir(), "endm_bk.bmp", 0xFFF0F0F0);
  ScriptValue one;
  one.kind = '%';
  one.cell = 1;
  SetPersistent(engine(), "end02", one);
  FillColour(engine().scene.Presented(), 0, 0, 1280, 720, 0x336699);
  struct DarkRows : platform::FrameListener {
    platform::HeadlessHost& host;
    uint64_t at;
    int rows[5] = {};
    bool taken = false;
    DarkRows(platform::HeadlessHost& h, uint64_t t) : host(h), at(t) {}
    void Shown(uint64_t now) override {
      if (taken || now < at) return;
      taken = true;
      for (int i = 0; i < 5; ++i) {
        const int top = i < 3 ? 98 + 28 * i : 196 + 28 * (i - 3);
        for (int y = top + 2; y < top + 22; ++y)
          for (int x = 68; x < 434; ++x) rows[i] += host.Frame()[(static_cast<size_t>(y) * 1280 + x) * 4] < 0x40;
      }
    }
  } dark(Host(), Host().NowMs() + 400);
  Host().AddFrameListener(&dark);
  game_.ClickAt(500, {600, 600});
  EXPECT_EQ(Modes().OpenEndingList(), 0);
  Host().RemoveFrameListener(&dark);
  ASSERT_TRUE(dark.taken);
  // Rows 0, 2, 3 and 4 show the same "　Unknown"; row 1 its caption.
  EXPECT_GT(dark.rows[0], 20);
  EXPECT_EQ(dark.rows[2], dark.rows[0]);
  EXPECT_EQ(dark.rows[4], dark.rows[0]);
  EXPECT_NE(dark.rows[1], dark.rows[0]);
  EXPECT_EQ(HostPixel(640, 360), 0x996633u);  // the game back
}

TEST_F(ModesTest, ClosingTheWindowDuringTheEndingListEndsItAndAsksAfterwards) {
  WriteBackground(Dir(), "endm_bk.bmp", 0xFFF0F0F0);
  game_.At(300, InputEvent{0, InputEvent::kQuit});
  Host().SetNextAnswer(platform::MsgAnswer::kCancel);
  EXPECT_EQ(Modes().OpenEndingList(), -1);
  EXPECT_TRUE(game_.Messages().empty());
  game_.RunFor(20);
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"メッセージ|終了してもよろしいですか？"});
  // Declined: the game goes on, and the list refuses to open again.
  EXPECT_NE(engine().app_state, APP_QUITTING);
  const uint64_t before = Host().NowMs();
  EXPECT_EQ(Modes().OpenEndingList(), -1);
  EXPECT_EQ(Host().NowMs(), before);
}

TEST_F(ModesTest, AWrongSizedEndingPictureIsRefusedWithoutDrawing) {
  WriteBackground(Dir(), "endm_bk.bmp", 0xFFF0F0F0, 1280, 700);
  const uint64_t presents = Host().PresentCount();
  EXPECT_EQ(Modes().OpenEndingList(), -1);
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"ファイルオープンエラー|不正なグラフィック指定：endm_bk.bmp"});
  // Only the restored game screen is presented.
  EXPECT_LE(Host().PresentCount() - presents, 1u);
}

class LogoTest : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    WriteBackground(Dir(), "ld_logo.bmp", 0xFF2040C0);
    WriteBackground(Dir(), "ld_logo2.bmp", 0xFFC04020);
    for (const char* p : {"aa", "ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"}) {
      WriteTone(Dir() / "se" / (std::string(p) + "_sys00.wav"), 1500);
    }
  }
  void TearDown() override { ReleaseSound(engine()); }
};

TEST_F(LogoTest, TheFirstLogoStaysUntilASecondAfterItsLineThenTheSecondFollows) {
  FrameSampler sampler(Host(), {{2800, {640, 360}}, {4300, {640, 360}}});
  const uint64_t start = Host().NowMs();
  EXPECT_EQ(Modes().RunLogo(), 0);
  // The line ends near 2 s: the first logo stays a second more.
  EXPECT_EQ(sampler.Seen(0), 0x2040C0u);
  EXPECT_EQ(sampler.Seen(1), 0xC04020u);  // the second one after it
  EXPECT_GE(Host().NowMs() - start, 4500u);
  EXPECT_EQ(HostPixel(640, 360), 0u);  // faded out to black
  EXPECT_EQ(Modes().RunLogo(), 0);      // once per run
}

TEST_F(LogoTest, CtrlHeldSkipsTheLineAndTheWaits) {
  game_.At(0, InputEvent{0, InputEvent::kKeyPress, platform::kKeyLCtrl});
  const uint64_t start = Host().NowMs();
  EXPECT_EQ(Modes().RunLogo(), 0);
  // One step of each fade, no line, no second's wait.
  EXPECT_LT(Host().NowMs() - start, 200u);
  EXPECT_EQ(HostPixel(640, 360), 0u);
}

TEST_F(LogoTest, SpaceEndsTheLogoAtOnceWithoutAFade) {
  game_.KeyAt(600, platform::kKeySpace);
  const uint64_t start = Host().NowMs();
  EXPECT_EQ(Modes().RunLogo(), 0);
  EXPECT_LT(Host().NowMs() - start, 700u);
  EXPECT_EQ(HostPixel(640, 360), 0x2040C0u);  // left as it was
  EXPECT_TRUE(ChannelFileName(engine(), kChannelFirstEffect).empty());  // the line stopped
}

}  // namespace
}  // namespace tul::test
