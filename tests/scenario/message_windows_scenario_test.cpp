// Message windows played headless: the window commands, text revealed at the
// text speeds, prompts, clicks, the hide toggle, skipping and speaker names.
#include <gtest/gtest.h>

#include "persistence/read_marks_file.h"
#include "platform/text_codec.h"
#include "render/blend.h"
#include "media/sound_writer.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scenario/window_scenario.h"
#include "scene/message_windows.h"
#include "scene/window_pictures.h"
#include "script/interpreter.h"

namespace tul::test {
namespace {

std::string Sjis8(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

int Advance(Engine& e) { return e.text.font.char_width; }

TEST(MessageWindowsScenarioTest, PromptWaitingAtEachTextSpeed) {
  for (int speed = 0; speed <= 4; ++speed) {
    WindowScenario s("あいう\n%dbg=1\nwait(100000)\n", speed);
    Engine& e = s.engine();
    const bool waited = s.RunUntilWait(PND_PPROMPT, 2000);
    if (speed < 4) {
      EXPECT_TRUE(waited) << speed;
      EXPECT_EQ(s.game().Int("dbg"), 0) << speed;
      EXPECT_EQ(e.text.pending_log, Sjis8("あいう\\n")) << speed;
      EXPECT_GT(s.TextPixels(), 0) << speed;
    } else {
      EXPECT_FALSE(waited);
      EXPECT_EQ(s.game().Int("dbg"), 1);  // the fastest speed never waits at a line's end
    }
  }
}

TEST(MessageWindowsScenarioTest, SlowSpeedsShowOneCharacterAtATime) {
  WindowScenario slow("あいう\n", 0);
  Engine& e = slow.engine();
  ASSERT_TRUE(slow.RunUntilWait(PND_TEXT));
  const uint64_t start = e.Now();
  ASSERT_TRUE(slow.RunUntilWait(PND_PPROMPT));
  EXPECT_GE(e.Now() - start, 2u * 90u);  // 90 ms between characters at speed 0

  // Speed 3: the whole line in the frame that reads it, waiting at its end.
  WindowScenario whole("あいう\n", 3);
  Engine& w = whole.engine();
  while (w.text.wait_state == PND_NONE && !whole.game().Ended()) whole.game().RunFrame();
  EXPECT_EQ(w.text.wait_state, PND_PPROMPT);
  EXPECT_EQ(w.text.pending_log, Sjis8("あいう\\n"));
}

TEST(MessageWindowsScenarioTest, ClickRevealsTheRestOfTheLine) {
  WindowScenario s("あいうえおかき\n", 0);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_TEXT));
  while (s.window().column == 0) s.game().RunFrame();
  EXPECT_EQ(s.window().column, 1);
  AdvanceRequest(e, 1);
  EXPECT_EQ(e.text.display_mode, DISP_REVEAL);
  s.game().RunPhase();  // one text step shows everything left
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  EXPECT_EQ(e.text.display_mode, DISP_NORMAL);
  EXPECT_EQ(e.text.pending_log, Sjis8("あいうえおかき\\n"));
  // Five on the first line, two on the second; the prompt's new line follows.
  EXPECT_EQ(s.window().line, 2);
  EXPECT_EQ(s.window().cursor_y, 10 + 2 * 24);
  AdvanceRequest(e, 1);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
}

TEST(MessageWindowsScenarioTest, ImmediateCodeContinuesWithoutAClick) {
  WindowScenario s("あい\\i\n%dbg=1\nうえ\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(s.game().Int("dbg"), 1);
  EXPECT_EQ(e.text.pending_log, Sjis8("あい\\iうえ\\n"));
  // The second text went on where the first stopped: four characters on the first line.
  EXPECT_EQ(s.window().line, 1);
  EXPECT_EQ(s.engine().text.windows[0].cursor_x, 10);
  EXPECT_EQ(s.engine().text.windows[0].pictures.pp_icon.x, 10 + 4 * Advance(e));
}

TEST(MessageWindowsScenarioTest, PageCodeWaitsAndTheClickClearsThePage) {
  WindowScenario s("あい\n\nう\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
  EXPECT_TRUE(e.flags.save_enabled);  // a full page may be saved
  EXPECT_GT(s.DrawnTextPixels(), 0);
  AdvanceRequest(e, 1);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
  EXPECT_TRUE(e.text.pending_log.empty());
  EXPECT_EQ(s.window().cursor_y, 10);
  EXPECT_EQ(s.DrawnTextPixels(), 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(e.text.pending_log, Sjis8("う\\n"));
}

TEST(MessageWindowsScenarioTest, PlayersToggleHidesAndTheFirstClickShowsAgain) {
  WindowScenario s("あいう\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  ASSERT_GT(s.DrawnTextPixels(), 0);
  ToggleWindows(e);
  EXPECT_EQ(s.window().state, kWindowHiddenByPlayer);
  EXPECT_EQ(s.DrawnTextPixels(), 0);
  // An automatic advance neither shows the window nor moves on.
  AdvanceRequest(e, 0);
  EXPECT_EQ(s.window().state, kWindowHiddenByPlayer);
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  AdvanceRequest(e, 1);  // the first click only shows the window again, with its page
  EXPECT_EQ(s.window().state, kWindowShown);
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  EXPECT_GT(s.DrawnTextPixels(), 0);
  ToggleWindows(e);
  ToggleWindows(e);  // the toggle alternates
  EXPECT_EQ(s.window().state, kWindowShown);
  AdvanceRequest(e, 1);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
}

TEST(MessageWindowsScenarioTest, SkippingStopsAtUnreadText) {
  const std::string body = "あ\nnop\nい\nnop\nう\n%dbg=1\nwait(100000)\n";
  {
    WindowScenario s(body, 3);
    Engine& e = s.engine();
    ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
    StartSkip(e);
    EXPECT_EQ(e.text.display_mode, DISP_SKIP);
    // The next line has never been read: skipping ends there and its prompt waits.
    ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
    EXPECT_EQ(e.text.display_mode, DISP_NORMAL);
    EXPECT_EQ(s.game().Int("dbg"), 0);
  }
  {
    WindowScenario s(body, 3);
    Engine& e = s.engine();
    ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
    RecordReadMark(e).SetInt(1000);  // read before, to beyond the end
    StartSkip(e);
    for (int i = 0; i < 500 && s.game().Int("dbg") == 0; ++i) s.game().RunFrame();
    EXPECT_EQ(s.game().Int("dbg"), 1);
    EXPECT_EQ(e.text.display_mode, DISP_SKIP);
    StartSkip(e);  // the skip key toggles
    EXPECT_EQ(e.text.display_mode, DISP_NORMAL);
  }
}

TEST(MessageWindowsScenarioTest, HeldSkipResolvesThePromptAndEndsOnRelease) {
  WindowScenario s("あ\n%dbg=1\nwait(100000)\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // The held key keeps the frames running inside the input table until its release.
  s.game().Hold(platform::kKeyLCtrl, 100);
  s.game().RunFrame();
  EXPECT_GE(e.Now(), 100u);
  EXPECT_EQ(s.game().Int("dbg"), 1);  // the prompt was resolved
  EXPECT_TRUE(s.game().Ended());      // and the timed wait ended at once while skipping
  EXPECT_EQ(e.text.display_mode, DISP_NORMAL);  // the release ended held skipping
  e.text.display_mode = DISP_NOSKIP;
  s.game().Hold(platform::kKeyLCtrl, 100);
  s.game().RunFrame();
  EXPECT_EQ(e.text.display_mode, DISP_NOSKIP);  // skipping switched off by the script
}

TEST(MessageWindowsScenarioTest, SpeakerNameInBracketsWithoutAFrame) {
  WindowScenario s("[花子]あい\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // 【花子】 fills the first line; the text starts on the second.
  EXPECT_EQ(e.text.windows[0].pictures.pp_icon.y, 10 + 24);
  EXPECT_EQ(Sjis8("花子"), e.text.speaker_name);
}

TEST(MessageWindowsScenarioTest, SpeakerNameInThePlateWithAFrame) {
  WindowScenario s("[花子]「あい」\n", 3, true);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(e.text.windows[0].pictures.pp_icon.y, 10);  // the text on the first line
  EXPECT_TRUE(e.text.speaker_name.empty());    // the closing bracket ended the speech
  EXPECT_EQ(s.window().width, 600);
  // The frame is drawn under the text.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(e.scene.Presented().Pixel32(650, 540));
  EXPECT_EQ(p[0], 160);
}

TEST(MessageWindowsScenarioTest, WindowCommandsAndTheirMessages) {
  WindowScenario s("wnd(0)\nwnd(2,POS,1,1)\nwnd(3,3)\nwnd(-1,POS,7,8)\ncls(9)\n%dbg=1\nwait(100000)\n", 3);
  Engine& e = s.engine();
  while (s.game().Int("dbg") == 0 && !s.game().Ended()) s.game().RunFrame();
  const auto messages = s.game().Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "デバッグ|wnd 数指定に 0 以下は渡せません。");
  EXPECT_EQ(messages[1], "デバッグ|wnd に存在しないウィンドウ番号 2 が指定されました。");
  EXPECT_EQ(messages[2], "デバッグ|cls に存在しないウィンドウ番号 9 が指定されました。");
  ASSERT_EQ(e.text.windows.size(), 3u);  // selector 3 made a new set
  for (const MessageWindow& w : e.text.windows) {
    EXPECT_EQ(w.x, 7);  // index -1 applies to every window
    EXPECT_EQ(w.y, 8);
    EXPECT_EQ(w.state, kWindowHiddenByScript);
  }
  EXPECT_EQ(e.text.current_window, 0);

  ScenarioGame none(Scripts{{"START", "::START\nnop\nwndon\nwndoff(10)\n%dbg=1\nwait(100000)\n::END\n"}});
  none.Start();
  while (none.Int("dbg") == 0 && !none.Ended()) none.RunFrame();
  const auto reported = none.Messages();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], "デバッグ|カレントウィンドウが指定されていません。");
  EXPECT_EQ(reported[1], reported[0]);
}

// A small file can hold a huge picture: window pictures are bounded by what
// their slot shows, all of them together by a budget, and a window's buttons
// by a count.
TEST(MessageWindowsScenarioTest, WindowPicturesAreBoundedBySlotBudgetAndCount) {
  TempDir dir;
  auto bmp = [&](const char* name, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0x40);
    WriteFile(dir.path() / "GRP" / (std::string(name) + ".bmp"), WriteBmp24(w, h, pixels.data()));
  };
  bmp("wide", kMaxWindowPictureWidth + 1, 1);
  bmp("tall", 1, kMaxIconStripHeight + 1);
  bmp("full", platform::kScreenWidth, platform::kScreenHeight);
  bmp("button", 40, 60);
  // Each picture counts as its decoded record and its image, 4 bytes a pixel each.
  const size_t buttons_bytes = kMaxWindowButtons * 2 * 4 * 40 * 60;
  const size_t per_frame = size_t{2} * 4 * platform::kScreenWidth * platform::kScreenHeight;
  const int fitting = static_cast<int>((kWindowPictureBudget - buttons_bytes) / per_frame);
  const int windows = fitting + 2;
  std::string script = "::START\nnop\nwnd(" + std::to_string(windows) + ")\nwnd(0,FRM,\"wide\",0,0)\n" +
                       "wnd(0,FP,\"tall\",0,0)\n";
  for (size_t i = 0; i <= kMaxWindowButtons; ++i) script += "wnd(0,BTN,\"button\",\"save\",0,0)\n";
  for (int i = 0; i < windows; ++i) script += "wnd(" + std::to_string(i) + ",FRM,\"full\",0,0)\n";
  WriteFile(dir.path() / "txt" / "START.TXT", ScriptBytes(script + "pause\n^ret\n::END\n"));
  ScenarioGame game(dir.path());
  game.Start();
  game.RunUntilBlocked();

  const Engine& e = game.engine();
  EXPECT_FALSE(e.text.windows[0].pictures.fp_icon.Loaded());
  EXPECT_EQ(e.text.windows[0].pictures.buttons.size(), kMaxWindowButtons);
  int frames = 0;
  for (const MessageWindow& w : e.text.windows) frames += w.pictures.frame.Loaded();
  EXPECT_EQ(frames, fitting);
  EXPECT_LE(WindowPictureBytes(e), kWindowPictureBudget);
  std::vector<std::string> expected = {"ファイルオープンエラー|不正なグラフィック指定：wide",
                                       "ファイルオープンエラー|不正なグラフィック指定：tall",
                                       "デバッグ|ウィンドウ 0 のボタンは 32 個までです。"};
  for (int i = fitting; i < windows; ++i) expected.push_back("ファイルオープンエラー|不正なグラフィック指定：full");
  EXPECT_EQ(game.Messages(), expected);
}

TEST(MessageWindowsScenarioTest, FadesShowAndHideTheWindow) {
  WindowScenario s("wndoff(50)\n%dbg=1\nwait(10)\nwndon(-5)\n%dbg=2\n", 3, true);
  Engine& e = s.engine();
  auto frame_blue = [&] { return reinterpret_cast<const uint8_t*>(e.scene.Presented().Pixel32(650, 540))[0]; };
  while (e.text.windows.empty() || s.window().state != kWindowShown) s.game().RunFrame();
  EXPECT_EQ(frame_blue(), 160);
  while (s.game().Int("dbg") == 0) s.game().RunFrame();
  EXPECT_EQ(s.window().state, kWindowHiddenByScript);
  EXPECT_EQ(frame_blue(), 0);
  // A negative duration takes the default instead of never ending.
  while (s.game().Int("dbg") == 1) s.game().RunFrame();
  EXPECT_EQ(s.window().state, kWindowShown);
  EXPECT_EQ(frame_blue(), 160);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
}

TEST(MessageWindowsScenarioTest, VoiceWithoutItsVariableIsReportedOnce) {
  WindowScenario s("\\cA01あい\n", 0);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  const auto messages = s.game().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "デバッグ|cvコマンドが未使用です。");
  EXPECT_EQ(e.text.pending_log, Sjis8("\\cA01あい\\n"));  // the text after the name is shown
}

TEST(MessageWindowsScenarioTest, AutoModeButtonAdvancesWithoutAClick) {
  WindowScenario s("あ\nnop\nい\n%dbg=1\nwait(100000)\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // A button of three 40 x 20 cells at (500, 10) in the window.
  WindowButton b;
  ASSERT_EQ(b.picture.image.Create(kBufferHeap, 40, 60, nullptr), 0);
  FillColour(b.picture.image, 0, 0, 40, 60, 0x00FF00);
  b.picture.cells = 3;
  b.picture.x = 500;
  b.picture.y = 10;
  b.word = "automode";
  e.text.windows[0].pictures.buttons.push_back(std::move(b));
  e.settings[kSetAutoMsPerChar] = 100;
  e.settings[kSetAutoExtraSeconds] = 0;
  e.host.WarpCursor({620, 420});
  s.game().RunFrame();
  AdvanceRequest(e, 1);  // the click hits the button: auto mode on, the text stays
  EXPECT_EQ(e.settings[kSetAutoAdvance], 1);
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  e.host.WarpCursor({0, 0});
  // The next line's deadline passes and the interpreter advances by itself.
  for (int i = 0; i < 2000 && s.game().Int("dbg") == 0; ++i) s.game().RunFrame();
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(MessageWindowsScenarioTest, PromptIconCyclesItsCellsAndIsErasedByTheClick) {
  WindowScenario s("あ\n%dbg=1\nwait(100000)\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // Two 10 x 10 cells: red above green.
  WindowPicture& icon = e.text.windows[0].pictures.pp_icon;
  ASSERT_EQ(icon.image.Create(kBufferHeap, 10, 20, nullptr), 0);
  FillColour(icon.image, 0, 0, 10, 10, 0x0000FF);
  FillColour(icon.image, 0, 10, 10, 10, 0x00FF00);
  icon.cells = 2;
  icon.opaque = true;
  const int x = 100 + icon.x + 5, y = 400 + icon.y + 5;
  auto pixel = [&] { return *e.scene.Presented().Pixel32(x, y) & 0xFFFFFF; };
  bool red = false, green = false;
  for (int i = 0; i < 400; ++i) {
    s.game().RunFrame();
    red |= pixel() == 0xFF0000;  // BGRA in memory: red is the third byte
    green |= pixel() == 0x00FF00;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(green);
  AdvanceRequest(e, 1);
  EXPECT_EQ(pixel(), 0u);  // restored from the scene
}

}  // namespace
}  // namespace tul::test

namespace tul::test {
namespace {

TEST(MessageWindowsScenarioTest, PagePromptInsideALineWaitsThere) {
  WindowScenario s("あい\\pうえ\n", 0);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(s.window().column, 2);  // stopped at the code, before うえ
  AdvanceRequest(e, 1);
  EXPECT_EQ(e.text.wait_state, PND_TEXT);  // the script waits for the rest of the line
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));  // the end of the line
  EXPECT_EQ(e.text.pending_log, Sjis8("あい\\pうえ\\n"));
  EXPECT_FALSE(s.game().Ended());
}

}  // namespace
}  // namespace tul::test

// Through the main loop as the player drives it: clicks and keys queued as the
// host's events, and what reached the host's picture.
namespace tul::test {
namespace {

TEST(MessageWindowsScenarioTest, ClickAndEnterAdvanceThroughTheInputTable) {
  WindowScenario s("あいう\n%dbg=1\nえお\n%dbg=2\nwait(100000)\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().RunFor(50);
  EXPECT_EQ(s.game().Int("dbg"), 0);  // the prompt waits for the player
  s.game().Click(300, 300);
  s.game().RunFor(20);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(s.game().Int("dbg"), 1);
  s.game().Press(platform::kKeyEnter);
  s.game().RunFor(20);
  EXPECT_EQ(s.game().Int("dbg"), 2);
}

TEST(MessageWindowsScenarioTest, VoiceCodeDoesNotTakeACharacterStep) {
  WindowScenario s("var $cv\n$cv=\"v\"\nあ\\cA01い\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_TEXT));
  std::vector<uint64_t> shown;
  for (int i = 0; i < 2000 && s.engine().text.wait_state != PND_PPROMPT; ++i) {
    const int column = s.window().column;
    s.game().RunFrame();
    if (s.window().column > column) shown.push_back(s.engine().Now());
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1] - shown[0], 90u);  // the voice code and い in one step
}

TEST(MessageWindowsScenarioTest, NameLabelAloneContinuesOnACodeLine) {
  WindowScenario s("[ミナ]\n\\nあい\n", 3);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_EQ(s.engine().text.pending_log, Sjis8("[ミナ]\\nあい\\n"));
}

TEST(MessageWindowsScenarioTest, RevealedTextReachesTheHost) {
  WindowScenario s("あいう\n", 0);
  ASSERT_EQ(s.TextPixels(), 0);
  const uint64_t before = s.game().host().PresentCount();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_GT(s.game().host().PresentCount(), before);
  EXPECT_GT(s.TextPixels(405, 430), 0);  // the first row, on the host's picture
}

TEST(MessageWindowsScenarioTest, SpeedZeroShowsACharacterEvery90Ms) {
  WindowScenario s("あいうえ\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_TEXT));
  std::vector<uint64_t> shown;  // when each character appeared
  for (int i = 0; i < 2000 && s.engine().text.wait_state != PND_PPROMPT; ++i) {
    const int column = s.window().column;
    s.game().RunFrame();
    if (s.window().column > column) shown.push_back(s.engine().Now());
  }
  ASSERT_EQ(shown.size(), 4u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], 90u) << i;
}

TEST(MessageWindowsScenarioTest, PageOverflowingFourLinesWrapsToTheFirst) {
  // 21 characters at five a line: the 21st goes back to the first row.
  WindowScenario s("あいうえおかきくけこさしすせそたちつてとな\n", 3);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  EXPECT_GT(s.TextPixels(410 + 3 * 24, 410 + 4 * 24), 0);  // the fourth row
  EXPECT_EQ(s.TextPixels(410 + 4 * 24 + 2, 410 + 5 * 24), 0);  // nothing below the page
  EXPECT_EQ(s.window().line, 1);  // the 21st on row 0, then the prompt's new line
}

TEST(MessageWindowsScenarioTest, PromptIconCellsLast66Ms) {
  WindowScenario s("あ\nwait(100000)\n", 3);
  Engine& e = s.engine();
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // Three 10 x 10 cells: red, green, blue from the top.
  WindowPicture& icon = e.text.windows[0].pictures.pp_icon;
  ASSERT_EQ(icon.image.Create(kBufferHeap, 10, 30, nullptr), 0);
  FillColour(icon.image, 0, 0, 10, 10, 0x0000FF);
  FillColour(icon.image, 0, 10, 10, 10, 0x00FF00);
  FillColour(icon.image, 0, 20, 10, 10, 0xFF0000);
  icon.cells = 3;
  icon.opaque = true;
  const int x = 100 + icon.x + 5, y = 400 + icon.y + 5;
  std::vector<uint64_t> changes;
  uint32_t last = s.HostPixel(x, y);
  for (int i = 0; i < 600; ++i) {
    s.game().RunFrame();
    if (s.HostPixel(x, y) != last) {
      last = s.HostPixel(x, y);
      changes.push_back(e.Now());
    }
  }
  // The animation is stepped by the composition, every 33 ms or the frame after.
  ASSERT_GE(changes.size(), 5u);
  for (size_t i = 2; i < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], 66u) << i;
    EXPECT_LT(changes[i] - changes[i - 1], 99u) << i;
  }
}

// A prompt with nothing moving on the screen lets the loop sleep for long
// stretches, in front or in the background; an animated prompt icon keeps the
// 33 ms composition. Either way a click is answered in the next frames.
TEST(MessageWindowsScenarioTest, StillPromptSleepsUntilSomethingIsDue) {
  struct Case {
    const char* name;
    bool icon, background;
    int min_frames, max_frames;  // in 3 s
  };
  for (const Case& c : {Case{"nothing animates", false, false, 1, 30}, Case{"in the background", false, true, 1, 30},
                        Case{"the icon animates", true, false, 150, 400}}) {
    WindowScenario s("あ\n%dbg=1\n", 3);
    Engine& e = s.engine();
    ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT)) << c.name;
    if (c.icon) {
      WindowPicture& icon = e.text.windows[0].pictures.pp_icon;
      ASSERT_EQ(icon.image.Create(kBufferHeap, 10, 20, nullptr), 0);
      icon.cells = 2;
    }
    // The window goes to the background and back, as the program's activation handler records it.
    auto activate = [&](bool on) {
      s.game().host().SetActive(on);
      e.app_state = on ? APP_ACTIVE : APP_INACTIVE;
    };
    if (c.background) activate(false);
    const uint64_t end = e.Now() + 3000;
    int frames = 0;
    for (; e.Now() < end && frames < 10000; ++frames) s.game().RunFrame();
    EXPECT_GE(frames, c.min_frames) << c.name;
    EXPECT_LE(frames, c.max_frames) << c.name;
    EXPECT_EQ(e.text.wait_state, PND_PPROMPT) << c.name;
    if (c.background) activate(true);
    s.game().Click(300, 300);
    for (int i = 0; i < 6; ++i) s.game().RunFrame();
    EXPECT_EQ(s.game().Int("dbg"), 1) << c.name;
  }
}

}  // namespace
}  // namespace tul::test

// The text task ends with its line: what follows a clicked-away text line
// keeps its own wait, and the old line is never shown again.
namespace tul::test {
namespace {

struct AfterTextCase {
  const char* name;
  const char* before;     // lines before the text line
  const char* statement;  // what follows the click
  int speed;
  uint32_t holds;        // the wait the statement sets, kept after the click
  uint64_t lasts_ms;     // how long it holds without input (0: until a click)
};

class AfterTextLine : public testing::TestWithParam<AfterTextCase> {};

TEST_P(AfterTextLine, KeepsItsOwnWait) {
  const AfterTextCase& c = GetParam();
  WindowScenario s(std::string(c.before) + "bgmon(\"song\",0)\nあいう\n" + c.statement + "\n%dbg=1\nwait(100000)\n", c.speed);
  {
    PcmFormat f{44100, 2, 16};
    WriteFile(s.engine().config.game_dir / "bgm" / "song.wav", EncodeWave(std::vector<uint8_t>(f.BytesPerSecond() * 3, 0), f));
  }
  Engine& e = s.engine();
  if (c.speed < 4) {
    ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
    s.game().Click(300, 300);
  }
  // The statement's wait, not a page prompt, until it ends by itself.
  for (int i = 0; i < 200 && e.text.wait_state != c.holds; ++i) s.game().RunFrame();
  ASSERT_EQ(e.text.wait_state, c.holds) << c.name;
  const uint64_t start = e.Now();
  const int row = s.window().line;
  bool clicked = false;
  while (s.game().Int("dbg") == 0 && e.Now() - start < 3000) {
    s.game().RunFrame();
    ASSERT_NE(e.text.wait_state, PND_PPROMPT) << c.name << " at " << e.Now() - start;
    ASSERT_NE(e.text.wait_state, PND_FPROMPT) << c.name;
    // One click ends it (a still screen's frames are far apart: the first past 500 ms).
    if (c.lasts_ms == 0 && !clicked && e.Now() - start >= 500) {
      clicked = true;
      s.game().Click(300, 300);
    }
  }
  EXPECT_EQ(s.game().Int("dbg"), 1) << c.name;
  EXPECT_EQ(s.window().line, row) << c.name;  // the old line was not drawn again
  if (c.lasts_ms > 0) {
    EXPECT_GE(e.Now() - start, c.lasts_ms - 34) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, AfterTextLine,
    testing::Values(AfterTextCase{"Wait", "", "wait(1000)", 0, PND_TIMER, 1000},
                    AfterTextCase{"WaitAtSpeed4", "", "wait(1000)", 4, PND_TIMER, 1000},
                    AfterTextCase{"WaitInMode2", "mode(2)\n", "wait(1000)", 0, PND_TIMER, 1000},
                    AfterTextCase{"Pause", "", "pause", 0, PND_PAUSE, 0},
                    AfterTextCase{"MusicFade", "", "bgmoff(0,1000)", 0, PND_SOUNDFADE, 1000}),
    [](const testing::TestParamInfo<AfterTextCase>& p) { return std::string(p.param.name); });

TEST(MessageWindowsScenarioTest, LongWaitAfterATextLineIsNotEndedByAClick) {
  WindowScenario s("あいう\nwait(100000)\n%dbg=1\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  s.game().RunFor(500);
  EXPECT_EQ(s.engine().text.wait_state, PND_TIMER);
  const int row = s.window().line;
  s.game().Click(300, 300);
  s.game().RunFor(500);
  EXPECT_EQ(s.engine().text.wait_state, PND_TIMER);
  EXPECT_EQ(s.game().Int("dbg"), 0);
  EXPECT_EQ(s.window().line, row);
}

TEST(MessageWindowsScenarioTest, CommandTextIsNeverShown) {
  WindowScenario s("あいう\ndebug(\"K1\")\ncls(0)\nwait(300)\n■■■\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  s.game().RunFor(20);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // cls keeps the page's log; the command's argument text is never shown.
  EXPECT_EQ(s.engine().text.pending_log, Sjis8("あいう\\n■■■\\n"));
}

TEST(MessageWindowsScenarioTest, HiddenWindowDoesNotWaitForAClick) {
  WindowScenario s("あいう\nwndoff(300)\n%dbg=1\nwait(100000)\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  for (int i = 0; i < 2000 && s.game().Int("dbg") == 0; ++i) s.game().RunFrame();
  EXPECT_EQ(s.game().Int("dbg"), 1);
  s.game().RunFor(200);
  EXPECT_EQ(s.engine().text.wait_state, PND_TIMER);
  EXPECT_EQ(s.TextPixels(), 0);  // the old text is not drawn without its window
}

TEST(MessageWindowsScenarioTest, ChoiceAfterATextLineWaitsForItsPick) {
  WindowScenario s("あいう\n/はい/いいえ//\n%dbg=1\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  s.game().RunFor(300);
  EXPECT_EQ(s.engine().text.wait_state, PND_SLCT);
  s.game().Click(300, 300);
  s.game().RunFor(300);
  EXPECT_EQ(s.engine().text.wait_state, PND_SLCT);  // a click away from the choices picks nothing
  EXPECT_EQ(s.game().Int("dbg"), 0);
}

TEST(MessageWindowsScenarioTest, TextInAMacroEndsWithItsLine) {
  WindowScenario s("^macro(\"say\")\nあいう\nwait(1000)\n^endm\nsay\n%dbg=1\nwait(100000)\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  s.game().RunFor(600);
  EXPECT_EQ(s.engine().text.wait_state, PND_TIMER);
  s.game().RunFor(600);
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(MessageWindowsScenarioTest, BackToTitleAfterATextLineRunsTheTitle) {
  WindowScenario s("あいう\nbacktitle\n", 0);
  WriteFile(s.engine().config.game_dir / "txt" / "TITLE.TXT", ScriptBytes("::START\nnop\n%dbg=7\nwait(1000)\n%dbg=8\npause\n::END\n"));
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  s.game().Click(300, 300);
  s.game().RunFor(1500);
  EXPECT_EQ(s.game().Int("dbg"), 8);
  EXPECT_EQ(s.engine().text.wait_state, PND_PAUSE);
}

}  // namespace
}  // namespace tul::test

