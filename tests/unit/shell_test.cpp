#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/headless/headless_host.h"
#include "render/blend_tables.h"
#include "platform/instance_lock.h"
#include "script/interpreter.h"
#include "script/persistent_store.h"
#include "script/variables.h"
#include "shell/app_base.h"
#include "shell/main_loop.h"
#include "base/settings.h"
#include "platform/show_message.h"
#include "base/speakers.h"
#include "test_support.h"

namespace tul {
namespace {

using platform::HeadlessHost;

struct ShellFixture : ::testing::Test {
  ShellFixture() {
    host.SetLog(nullptr);
    test::WriteFile(dir.path() / "txt" / "START.TXT", "::START\r\nnop\r\npause\r\n::END\r\n");
  }
  EngineConfig Config() { return EngineConfig{dir.path(), dir.path() / "save"}; }
  test::TempDir dir;
  HeadlessHost host;
};

TEST(BlendTablesTest, ValuesAtChosenEntries) {
  BlendTables t;
  struct { int a, v, mul; } muls[] = {{0, 255, 0}, {255, 255, 255}, {127, 255, 127}, {128, 200, 100}, {0, 128, 0}, {1, 128, 1}};
  for (auto c : muls) EXPECT_EQ(t.Mul(c.a, c.v), c.mul) << c.a << "," << c.v;
  // Blend(a, s, d) = min(255, Mul(a, s) + Mul(255 - a, d)).
  EXPECT_EQ(t.Blend(255, 10, 200), 10 + 0);
  EXPECT_EQ(t.Blend(0, 10, 200), 0 + 200);
  EXPECT_EQ(t.Blend(128, 255, 255), 255);  // 128 + 127
  EXPECT_EQ(t.Blend(127, 255, 255), 255);  // 127 + 128
  EXPECT_EQ(t.Blend(100, 50, 60), 50 * 101 / 256 + 60 * 156 / 256);
  EXPECT_EQ(t.BlendRow(100)[50 * 256 + 60], t.Blend(100, 50, 60));
}

TEST(SettingsTest, FirstStartDefaults) {
  SystemSettings s;
  LoadDefaults(s);
  EXPECT_EQ(s.screen_mode, 0);
  EXPECT_EQ(s[kSetTextSpeed], 3);
  EXPECT_EQ(s[kSetAutoAdvance], 0);
  EXPECT_EQ(s[kSetWindowOpacity], 70);
  EXPECT_EQ(s[kSetMouseGlide], 0);
  EXPECT_EQ(s[kSetAdultContent], 1);
  EXPECT_EQ(s[kSetVoiceGroups], 3);
  EXPECT_EQ(s.font_face, Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(s.font_cell_width, s.font_height);
  // Per-speaker attenuations follow the voice keys.
  struct { const char* name; int group, atten; } speakers[] = {
      {"aa0001", 0, 16}, {"MA01", 24, 16}, {"ab", 1, 27}, {"dc", 5, 20}, {"ga12", 25, 20},
      {"ge01", 30, 17}, {"GB", 27, 13}, {"hq", 25 + 9 + 16, 27}, {"io9", 74, 27}, {"zz", 127, 20}, {"z", 127, 20}};
  for (auto c : speakers) {
    EXPECT_EQ(SpeakerIndexFor(c.name), c.group) << c.name;
    EXPECT_EQ(s.voice_char_attenuation[static_cast<size_t>(c.group)], c.atten) << c.name;
  }
  EXPECT_EQ(AutoAdvanceDeadline(s, 1000, 10), 1000u + 50 * 10 + 1000);
  s[kSetAutoMinSeconds] = 5;
  EXPECT_EQ(AutoAdvanceDeadline(s, 1000, 10), 6000u);
}

TEST_F(ShellFixture, LoopPacingOnTheVirtualClock) {
  Engine e(host, Config());
  e.last_loop_tick = host.NowMs();
  ASSERT_TRUE(PumpAndPace(e));
  EXPECT_EQ(host.SleptMs(), 1u);  // active and fast: 1 ms
  host.AdvanceClock(50);          // a slow iteration: yield only
  PumpAndPace(e);
  EXPECT_EQ(host.SleptMs(), 1u);
  host.SetActive(false);          // inactive: 30 ms
  PumpAndPace(e);
  EXPECT_EQ(host.SleptMs(), 31u);
  EXPECT_EQ(e.last_loop_tick, host.NowMs());
  e.flags.quit_requested = true;
  EXPECT_FALSE(PumpAndPace(e));
}

// The keys the input table hands to the choice display and the backlog.
struct KeyRecorder : ScriptPresenter {
  explicit KeyRecorder(Engine& engine) : e(engine) {}
  void PlayerKey(int key) override {
    keys.push_back(key);
    modes.push_back(e.text.display_mode);
  }
  Engine& e;
  std::vector<int> keys;
  std::vector<int> modes;  // the display mode when each key arrived
};

TEST_F(ShellFixture, ScriptPhaseRunsEveryOtherFrameWhileWaiting) {
  test::WriteFile(dir.path() / "txt" / "START.TXT", "::START\r\nnop\r\n%dbg+=1\r\n%dbg+=1\r\n%dbg+=1\r\nwait(100000)\r\n::END\r\n");
  Engine e(host, Config());
  InitEngineData(e);
  std::vector<int> dbg_after_frame;
  std::vector<int> toggle_after_frame;
  for (int frame = 0; frame < 7; ++frame) {
    FrameStep(e);
    dbg_after_frame.push_back(FindGlobal(e.script, "dbg")->Int());
    toggle_after_frame.push_back(e.script_phase_toggle);
    host.AdvanceClock(20);
  }
  // The toggle starts at 0: frame 1 runs the scene reset, frame 3 the statements
  // up to the wait (which leave the toggle set); while it waits, the step runs
  // every other frame.
  EXPECT_EQ(dbg_after_frame, (std::vector<int>{0, 0, 0, 3, 3, 3, 3}));
  EXPECT_EQ(toggle_after_frame[1], 0);
  EXPECT_NE(toggle_after_frame[5], toggle_after_frame[4]);
  EXPECT_NE(toggle_after_frame[6], toggle_after_frame[5]);
  // Composition at most once per 33 ms: of the script frames at 20, 60 and 100 ms
  // the first is too close to the start.
  EXPECT_EQ(e.scene.prompt_time, 2u);
}

TEST_F(ShellFixture, ReturnToTitleEndsTheScriptPhase) {
  test::WriteFile(dir.path() / "txt" / "START.TXT", "::START\r\nnop\r\n%dbg+=1\r\n%dbg+=1\r\npause\r\n::END\r\n");
  Engine e(host, Config());
  InitEngineData(e);
  e.phase = ScriptPhase::kRunning;
  e.flags.return_to_title = true;
  e.script_phase_toggle = 1;
  FrameStep(e);
  EXPECT_EQ(FindGlobal(e.script, "dbg")->Int(), 1);  // one statement, then the phase ended
  EXPECT_FALSE(e.flags.return_to_title);
}

TEST_F(ShellFixture, InputScanOrderAndActionOnRelease) {
  Engine e(host, Config());
  KeyRecorder recorder(e);
  e.presenter = &recorder;
  e.app_state = APP_ACTIVE;

  // Page Down together with Left: Left ends the scan, Page Down is ignored.
  host.SetKey(platform::kKeyPageDown, true);
  host.SetKey(platform::kKeyLeft, true);
  DispatchInput(e);
  EXPECT_TRUE(recorder.keys.empty());

  // Page Down alone acts once, on release; frames keep running while it is held.
  host.SetKey(platform::kKeyLeft, false);
  host.AddEvents({{host.NowMs() + 200, platform::InputEvent::kKeyRelease, platform::kKeyPageDown}});
  DispatchInput(e);
  EXPECT_EQ(recorder.keys, std::vector<int>{512});
  EXPECT_GE(host.NowMs(), 200u);
  EXPECT_GE(e.scene.prompt_time, 3u);  // the composition ran meanwhile

  // Up comes before Page Up in the table; each row sends its own code.
  host.SetKey(platform::kKeyPageUp, true);
  host.SetKey(platform::kKeyKp8, true);
  host.AddEvents({{host.NowMs() + 10, platform::InputEvent::kKeyRelease, platform::kKeyKp8},
                  {host.NowMs() + 10, platform::InputEvent::kKeyRelease, platform::kKeyPageUp}});
  DispatchInput(e);
  const struct {
    int key, code;
  } rows[] = {{platform::kKeyDown, 8}, {platform::kKeyUp, 4}, {platform::kKeyHome, 1024}, {platform::kKeyEnd, 2048}};
  for (const auto& row : rows) {
    host.SetKey(row.key, true);
    host.AddEvents({{host.NowMs() + 10, platform::InputEvent::kKeyRelease, row.key}});
    DispatchInput(e);
  }
  EXPECT_EQ(recorder.keys, (std::vector<int>{512, 4, 8, 4, 1024, 2048}));
}

TEST_F(ShellFixture, HeldCtrlSkipsEveryFrameAndEndsOnRelease) {
  Engine e(host, Config());
  KeyRecorder recorder(e);
  e.presenter = &recorder;
  e.app_state = APP_ACTIVE;
  e.phase = ScriptPhase::kEnded;  // no script: the frames while Ctrl is held do nothing else
  host.SetKey(platform::kKeyLCtrl, true);
  host.SetKey(platform::kKeyHome, true);  // seen by the skip dispatch while Ctrl is held
  host.AddEvents({{host.NowMs() + 5, platform::InputEvent::kKeyRelease, platform::kKeyHome},
                  {host.NowMs() + 50, platform::InputEvent::kKeyRelease, platform::kKeyLCtrl}});
  DispatchInput(e);
  ASSERT_EQ(recorder.keys, std::vector<int>{1024});
  EXPECT_EQ(recorder.modes[0], DISP_SKIP_HELD);  // Ctrl's row came first
  EXPECT_EQ(e.text.display_mode, DISP_NORMAL);   // and ended with the release
}

TEST_F(ShellFixture, DecideActsOnlyWhileTheGameRuns) {
  Engine e(host, Config());
  e.text.wait_state = PND_PAUSE;  // a click ends a pause
  host.SetMouseButton(0, true);
  host.AddEvents({{host.NowMs() + 5, platform::InputEvent::kMouseUp, 0}});
  e.app_state = APP_QUITTING;
  DispatchInput(e);
  EXPECT_EQ(e.text.wait_state, PND_PAUSE);
  e.app_state = APP_ACTIVE;
  host.SetMouseButton(0, true);
  host.AddEvents({{host.NowMs() + 5, platform::InputEvent::kMouseUp, 0}});
  DispatchInput(e);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
}

TEST_F(ShellFixture, SecondInstanceExitsSilently) {
  CAppBase first(host, Config());
  ASSERT_TRUE(first.StartUp());
  HeadlessHost other;
  other.SetLog(nullptr);
  CAppBase second(other, Config());
  EXPECT_FALSE(second.StartUp());
  EXPECT_TRUE(second.SecondInstance());
  EXPECT_TRUE(other.MessageBoxes().empty());
  // A copy that keeps its files in a save folder of its own shares nothing with the first.
  HeadlessHost own;
  own.SetLog(nullptr);
  CAppBase fourth(own, EngineConfig{dir.path(), dir.path() / "other-save"});
  EXPECT_TRUE(fourth.StartUp());
  fourth.ShutDown();
  first.ShutDown();
  CAppBase third(other, Config());
  EXPECT_TRUE(third.StartUp());  // the lock goes with the first copy
}

TEST_F(ShellFixture, StartUpFailureShowsItsMessage) {
  host.SetWindowFails(true);
  CAppBase app(host, Config());
  EXPECT_FALSE(app.StartUp());
  EXPECT_FALSE(app.SecondInstance());
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption_utf8, "TUL");
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "ウィンドウの作成に失敗しました。");
  app.ShutDown();
}

TEST_F(ShellFixture, QuitConfirmation) {
  CAppBase app(host, Config());
  ASSERT_TRUE(app.StartUp());
  Engine& e = app.root()->engine();
  // No confirmation screen yet: the system box asks; Cancel keeps running.
  host.SetNextAnswer(platform::MsgAnswer::kCancel);
  host.PostMessage({platform::kMsgClose, 0, 0, {}});
  EXPECT_TRUE(PumpAndPace(e));
  EXPECT_TRUE(PumpAndPace(e));
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption_utf8, "メッセージ");
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "終了してもよろしいですか？");
  // A close while a confirmation is open is refused without asking.
  e.flags.mode_busy = true;
  host.PostMessage({platform::kMsgClose, 0, 0, {}});
  EXPECT_TRUE(PumpAndPace(e));
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
  e.flags.mode_busy = false;
  // OK ends the loop within one iteration.
  host.PostMessage({platform::kMsgClose, 0, 0, {}});
  EXPECT_TRUE(PumpAndPace(e));
  EXPECT_EQ(e.app_state, APP_QUITTING);
  EXPECT_FALSE(PumpAndPace(e));
  EXPECT_EQ(e.app_state, APP_DESTROYED);
  app.ShutDown();
}

TEST_F(ShellFixture, ActivationFollowsTheWindow) {
  CAppBase app(host, Config());
  ASSERT_TRUE(app.StartUp());
  Engine& e = app.root()->engine();
  host.PostMessage({platform::kMsgActivate, 0, 0, {}});
  PumpAndPace(e);
  EXPECT_EQ(e.app_state, APP_INACTIVE);
  host.PostMessage({platform::kMsgActivate, 1, 0, {}});
  PumpAndPace(e);
  EXPECT_EQ(e.app_state, APP_ACTIVE);
  app.ShutDown();
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

TEST_F(ShellFixture, StartUpReflectsTheAdultOptionInMode01) {
  CAppBase app(host, Config());
  ASSERT_TRUE(app.StartUp());
  Engine& e = app.root()->engine();
  auto mode01 = QueryPersistent(e.script, "Mode01", kKindInt);
  ASSERT_TRUE(mode01);
  EXPECT_EQ(mode01->Int(), 1);  // adult content is on by default
  app.ShutDown();
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

TEST_F(ShellFixture, AStoredWindowOnA1280WideDesktopStartsInScaledFullScreen) {
  struct Case {
    int desktop_width;
    platform::ScreenMode mode;
  } cases[] = {{1280, platform::ScreenMode::kScaledFull},
               {1366, platform::ScreenMode::kWindowed},
               {1920, platform::ScreenMode::kWindowed}};
  for (const Case& c : cases) {
    HeadlessHost fake;
    fake.SetLog(nullptr);
    fake.SetDesktopWidth(c.desktop_width);
    CAppBase app(fake, Config());
    ASSERT_TRUE(app.StartUp());
    EXPECT_EQ(fake.Mode(), c.mode) << c.desktop_width;
    EXPECT_EQ(app.root()->engine().settings.screen_mode, static_cast<int>(c.mode)) << c.desktop_width;
    app.ShutDown();
  }
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or unsets it, for null) for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    had_ = old != nullptr;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::vector<fs::path> LockFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().filename().string().starts_with("_T_U_L_0_1_")) found.push_back(entry.path());
  return found;
}

TEST_F(ShellFixture, TheLockLivesInTheRuntimeFolderElseTheSaveFolderAndGoesAtExit) {
  test::TempDir runtime;
  for (bool with_runtime : {true, false}) {
    ScopedEnv env("XDG_RUNTIME_DIR", with_runtime ? runtime.path().c_str() : nullptr);
    const fs::path where = with_runtime ? runtime.path() : dir.path() / "save";
    CAppBase app(host, Config());
    ASSERT_TRUE(app.StartUp());
    EXPECT_EQ(LockFiles(where).size(), 1u) << where;
    app.ShutDown();
    EXPECT_TRUE(LockFiles(where).empty()) << where;
  }
}

TEST_F(ShellFixture, AnotherUsersLockFileIsReportedAndTheGameRuns) {
  test::TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  // A lock file left by someone else: there, mode 0600, not ours to open.
  const fs::path theirs = platform::InstanceLock::LockPathFor(dir.path(), dir.path() / "save", runtime.path());
  test::WriteFile(theirs, "");
  fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path err_file = runtime.path() / "stderr.txt";
  // Starts the game as a user other than the file's owner; answers whether it started.
  auto start_as_other_user = [&]() {
    const pid_t child = ::fork();
    if (child == 0) {
      // Root reads every file: the file stays root's and the game runs as nobody.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
      std::FILE* err = std::freopen(err_file.c_str(), "w", stderr);
      HeadlessHost own;
      own.SetLog(nullptr);
      CAppBase app(own, Config());
      const bool started = app.StartUp() && !app.SecondInstance();
      app.ShutDown();
      if (err) std::fclose(err);
      ::_exit(started ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  if (::geteuid() == 0) {
    for (const fs::path& p : {dir.path(), runtime.path()}) fs::permissions(p, fs::perms::all);
  } else {
    fs::permissions(theirs, fs::perms::none);  // the same as another user's file to us
  }
  EXPECT_EQ(start_as_other_user(), 0);
  std::vector<uint8_t> err = test::ReadFileBytes(err_file);
  const std::string text(err.begin(), err.end());
  EXPECT_NE(text.find("cannot open the lock file " + theirs.string()), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(theirs));  // not ours to remove either
}

TEST_F(ShellFixture, ASaveFolderGivenThatCannotBeWrittenStopsWithOneMessage) {
  test::WriteFile(dir.path() / "not-a-folder", "x");
  CAppBase app(host, EngineConfig{dir.path(), dir.path() / "not-a-folder" / "save"});
  EXPECT_FALSE(app.StartUp());
  EXPECT_FALSE(app.SecondInstance());
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8,
            "指定のフォルダ " + (dir.path() / "not-a-folder" / "save").string() + " が作成できません。");
  app.ShutDown();
}

}  // namespace
}  // namespace tul
