// The window's menus, keys and screen modes, and a still screen, played
// headless: commands and keys arrive as the host's messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "persistence/global_file.h"
#include "platform/text_codec.h"
#include "scenario/scenario_support.h"
#include "script/persistent_store.h"
#include "shell/app_base.h"
#include "shell/main_loop.h"
#include "shell/menu_commands.h"
#include "shell/menu_model.h"

namespace tul::test {
namespace {

using platform::Message;
using platform::MsgAnswer;
using platform::ScreenMode;

// START pauses after %dbg=1; TITLE's START sets %dbg=2 and pauses.
class MenuGame : public ScenarioGame {
 public:
  // Each script leaves its own value in %dbg, so a test can tell how far the game got: 1 means
  // START is still at its pause, 2 means TITLE's START has run. Every test using this class
  // therefore begins at 1, with nothing left to run until a message arrives.
  MenuGame()
      : ScenarioGame(Scripts{{"START", "::START\nnop\n%dbg=1\npause\n^ret\n::END\n"},
                             {"TITLE", "::START\nnop\n%dbg=2\npause\n::END\n"}}) {
    host().SetLog(nullptr);
    Start();
    RunUntilBlocked();
  }
  // The message is only queued here and takes effect in the frames run below. Two frames settle
  // the command itself, but a script it sets going may need more, which is why the back-to-title
  // test also calls RunUntilBlocked.
  void Send(uint32_t id, uint64_t wparam = 0) {
    host().PostMessage(Message{id, wparam, 0, {}});
    // One message a frame: the frame after the one that took it has settled.
    RunFrame();
    RunFrame();
  }
  void Command(int id) { Send(platform::kMsgCommand, static_cast<uint64_t>(id)); }
};

// Key events at `at` ms from now, pressed and released 1 ms apart.
void QueueKeys(platform::HeadlessHost& host, std::initializer_list<std::pair<uint64_t, int>> keys) {
  // Two events come from each pair: a key at 40 becomes a press at now + 40 and a release at now +
  // 41. The callers keep their keys at least 40 ms apart in rising order, so one key is released
  // before the next goes down.
  std::vector<platform::InputEvent> events;
  for (const auto& [at, key] : keys) {
    platform::InputEvent down, up;
    // The offset is turned into an absolute time on the host's clock at the moment of the call, so
    // any time that passes between this call and the message that opens the menu eats into the
    // offsets.
    down.at_ms = host.NowMs() + at;
    down.kind = platform::InputEvent::kKeyPress;
    down.code = key;
    up = down;
    up.at_ms += 1;
    up.kind = platform::InputEvent::kKeyRelease;
    events.push_back(down);
    events.push_back(up);
  }
  host.AddEvents(events);
}

// Returns the first item with this id, or null when no column has it. The pointer leads into
// `menu` itself: with a temporary menu it may be used only inside the same full expression, as in
// Find(BuildMenu(...), id)->grey. Id 0 would find a separator.
const MenuItem* Find(const std::vector<MenuColumn>& menu, int id) {
  for (const MenuColumn& column : menu) {
    for (const MenuItem& item : column.items) {
      if (item.id == id) return &item;
    }
  }
  return nullptr;
}

TEST(MenuModelTest, BothMenusHoldTheirItemsInOrder) {
  const auto standard = BuildMenu(kMenuStandard, {});
  ASSERT_EQ(standard.size(), 2u);
  // Menu texts are held in CP932, so they are converted before being compared with the UTF-8
  // literals of this source.
  EXPECT_EQ(platform::Cp932ToUtf8(standard[0].title_sjis), "システム");
  ASSERT_EQ(standard[0].items.size(), 2u);
  EXPECT_EQ(standard[0].items[0].id, kCmdBackToTitle);
  EXPECT_EQ(standard[0].items[1].id, kCmdQuit);
  EXPECT_EQ(platform::Cp932ToUtf8(standard[1].items[0].text_sjis), "バージョン情報 ...");
  EXPECT_EQ(platform::Cp932ToUtf8(standard[1].items[1].text_sjis), "オフィシャルＨＰへ");
  // The fourth flag of the state is what puts the check mark on the toggle item; the first three
  // decide greying.
  const auto toggle = BuildMenu(kMenuWithAdultToggle, MenuState{false, false, false, true});
  ASSERT_EQ(toggle[0].items.size(), 4u);
  EXPECT_EQ(toggle[0].items[0].id, kCmdAdultContent);
  EXPECT_TRUE(toggle[0].items[0].checked);
  EXPECT_EQ(toggle[0].items[1].id, 0);  // the separator
  EXPECT_EQ(platform::Cp932ToUtf8(toggle[1].items[1].text_sjis), "オフシャルＨＰへ");
  EXPECT_EQ(Find(standard, kCmdAdultContent), nullptr);
}

// `state` is filled by position, and the two expected values belong to the back-to-title and quit
// items. `name` also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct GreyCase {
  const char* name;
  MenuState state;
  bool title_grey, quit_grey;
};

class MenuGrey : public testing::TestWithParam<GreyCase> {};

TEST_P(MenuGrey, FollowsModesTheLockAndTheConfirmation) {
  const GreyCase& c = GetParam();
  const auto menu = BuildMenu(kMenuWithAdultToggle, c.state);
  EXPECT_EQ(Find(menu, kCmdBackToTitle)->grey, c.title_grey) << c.name;
  EXPECT_EQ(Find(menu, kCmdQuit)->grey, c.quit_grey) << c.name;
  EXPECT_FALSE(Find(menu, kCmdVersion)->grey) << c.name;
  // The grey look and the command's acceptance are asked separately, since a command can arrive
  // without passing through the drawn menu. The two must agree for the same state.
  EXPECT_EQ(CommandEnabled(kMenuWithAdultToggle, c.state, kCmdBackToTitle), !c.title_grey) << c.name;
}

// A running mode or the menu lock alone greys just back to title; quit goes grey only with the
// confirmation flag. The last case sets the mode flag too, because AskConfirmation raises it while
// its question is open.
INSTANTIATE_TEST_SUITE_P(States, MenuGrey,
                         testing::Values(GreyCase{"playing", {false, false, false, false}, false, false},
                                         GreyCase{"mode", {true, false, false, false}, true, false},
                                         GreyCase{"menu_lock", {false, true, false, false}, true, false},
                                         GreyCase{"confirmation", {true, false, true, false}, true, true}),
                         [](const testing::TestParamInfo<GreyCase>& param) { return std::string(param.param.name); });

TEST(WindowMenuScenarioTest, TheConfirmationGreysBothItemsAndRestoresTheModeFlag) {
  MenuGame game;
  Engine& e = game.engine();
  MenuState during;
  // The state has to be captured inside the callback, because the flags are back to their old
  // values once AskConfirmation returns. The callback's result comes back as the answer.
  const bool answer = AskConfirmation(e, [&] {
    during = MenuStateOf(e);
    return true;
  });
  EXPECT_TRUE(answer);
  EXPECT_TRUE(during.mode_running);
  EXPECT_TRUE(Find(BuildMenu(e.menu, during), kCmdBackToTitle)->grey);
  EXPECT_TRUE(Find(BuildMenu(e.menu, during), kCmdQuit)->grey);
  EXPECT_FALSE(e.flags.mode_running);
  EXPECT_FALSE(Find(BuildMenu(e.menu, MenuStateOf(e)), kCmdQuit)->grey);
}

TEST(WindowMenuScenarioTest, BackToTitleAsksThenEntersTheTitlesStart) {
  MenuGame game;
  // The prepared answer serves one box only: the second command below sets none and is expected to
  // be accepted.
  game.host().SetNextAnswer(MsgAnswer::kCancel);
  game.Command(kCmdBackToTitle);
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 1);  // refused: nothing changed
  game.Command(kCmdBackToTitle);
  game.RunUntilBlocked();
  EXPECT_EQ(game.Int("dbg"), 2);
  EXPECT_EQ(game.engine().script.file_name, "TITLE");
  const auto boxes = game.Messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "メッセージ|タイトルに戻ります。よろしいですか？");
}

TEST(WindowMenuScenarioTest, BackToTitleIsRefusedWhileAModeRuns) {
  MenuGame game;
  game.engine().flags.mode_running = true;
  game.Command(kCmdBackToTitle);
  // The command is dropped before the question, so not even a box is recorded.
  EXPECT_TRUE(game.Messages().empty());
  // The mode flag is cleared first so that the second refusal rests on the menu lock alone.
  game.engine().flags.mode_running = false;
  game.engine().flags.menu_lock = true;
  game.Command(kCmdBackToTitle);
  EXPECT_TRUE(game.Messages().empty());
}

TEST(WindowMenuScenarioTest, TheAdultContentToggleSetsTheSettingTheCheckAndMode01) {
  MenuGame game;
  Engine& e = game.engine();
  // Only this menu has the toggle item; the standard one lacks it.
  e.menu = kMenuWithAdultToggle;
  // The option starts on (the settings' default); the first choice turns it off.
  ASSERT_EQ(e.settings[kSetAdultContent], 1);
  game.Command(kCmdAdultContent);
  EXPECT_EQ(e.settings[kSetAdultContent], 0);
  EXPECT_FALSE(Find(BuildMenu(e.menu, MenuStateOf(e)), kCmdAdultContent)->checked);
  EXPECT_EQ(static_cast<int32_t>(QueryPersistent(e.script, "Mode01", '%')->cell), 0);
  game.Command(kCmdAdultContent);
  EXPECT_EQ(e.settings[kSetAdultContent], 1);
  EXPECT_TRUE(Find(BuildMenu(e.menu, MenuStateOf(e)), kCmdAdultContent)->checked);
  auto stored = QueryPersistent(e.script, "Mode01", '%');
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(static_cast<int32_t>(stored->cell), 1);
  // global.dat holds it.
  std::vector<persistence::GlobalRecord> records;
  // The test never asks for a save, so finding the record here shows that the game wrote the file
  // while handling the toggle.
  persistence::LoadGlobalFile(e, records);
  auto it = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.name == "Mode01"; });
  ASSERT_NE(it, records.end());
  EXPECT_EQ(it->number, 1);
}

TEST(WindowMenuScenarioTest, VersionHomePageAndQuitCommands) {
  MenuGame game;
  game.Command(kCmdVersion);
  const auto boxes = game.Messages();
  ASSERT_EQ(boxes.size(), 1u);
  // A box is recorded as its title, a bar, then its text.
  EXPECT_EQ(boxes[0], "バージョン情報|Ver.1.00\n(C) TUL project\nTUL");
  EXPECT_FALSE(game.engine().flags.version_dialog_open);
  game.Command(kCmdHomePage);
  ASSERT_EQ(game.host().OpenedDocuments().size(), 1u);
  EXPECT_EQ(game.host().OpenedDocuments()[0], game.engine().config.home_page);
  // Cancelling keeps the game running, so the question can still be read from the record
  // afterwards.
  game.host().SetNextAnswer(MsgAnswer::kCancel);
  game.Command(kCmdQuit);
  game.RunFrame();
  EXPECT_EQ(game.Messages().back(), "メッセージ|終了してもよろしいですか？");
}

TEST(WindowMenuScenarioTest, ScreenKeysSwitchModesAndAFailedFullScreenStaysWindowedSayingSoOnce) {
  MenuGame game;
  Engine& e = game.engine();
  game.Send(platform::kMsgToggleScreen);
  EXPECT_EQ(game.host().Mode(), ScreenMode::kScaledFull);
  EXPECT_FALSE(e.menu_shown);
  // Alt shows the menu in full screen, until Escape closes it.
  QueueKeys(game.host(), {{50, platform::kKeyEscape}});
  const bool shown_before = e.menu_shown;
  // The menu runs a loop of its own inside this call and ends on the Escape queued above, so the
  // key must be queued before the message is sent.
  game.Send(platform::kMsgSysKeyUp, platform::kVkMenu);
  EXPECT_FALSE(shown_before);
  EXPECT_FALSE(e.menu_loop_running);
  EXPECT_EQ(game.host().Mode(), ScreenMode::kScaledFull);
  // With the menu closed, the same key now leaves full screen.
  game.Send(platform::kMsgKeyUp, platform::kVkEscape);
  EXPECT_EQ(game.host().Mode(), ScreenMode::kWindowed);
  game.Send(platform::kMsgSysCommand, platform::kSysMaximize);
  EXPECT_EQ(e.settings.screen_mode, 1);
  game.Send(platform::kMsgToggleScreen);
  EXPECT_EQ(e.settings.screen_mode, 0);

  game.host().SetFullScreenFails(true);
  // Both attempts fail, yet just one box may appear: the second failure is silent.
  game.Send(platform::kMsgToggleScreen);
  game.Send(platform::kMsgToggleScreen);
  EXPECT_EQ(game.host().Mode(), ScreenMode::kWindowed);
  EXPECT_EQ(e.settings.screen_mode, 0);
  EXPECT_EQ(game.Messages().size(), 1u);
}

TEST(WindowMenuScenarioTest, FromCentredToScaledPassesThroughAWindow) {
  MenuGame game;
  Engine& e = game.engine();
  // The monitor's usable modes were read at start-up.
  EXPECT_EQ(e.display_modes, (std::vector<platform::Size>{{1280, 720}, {1920, 1080}}));
  ASSERT_TRUE(SwitchScreenMode(e, ScreenMode::kCentredFull));
  const uint64_t before = game.host().NowMs();
  ASSERT_TRUE(SwitchScreenMode(e, ScreenMode::kScaledFull));
  // The host's clock advances by at least 100 ms during the switch, which is how the step through
  // a window shows up here. Repeating the current mode must cost no time at all.
  EXPECT_GE(game.host().NowMs() - before, 100u);
  const uint64_t again = game.host().NowMs();
  ASSERT_TRUE(SwitchScreenMode(e, ScreenMode::kScaledFull));  // the current mode: nothing
  EXPECT_EQ(game.host().NowMs(), again);
}

TEST(WindowMenuScenarioTest, LeavingTheGameInFullScreenMinimisesItAndComingBackRestoresIt) {
  // The application object follows activation: the program's own start-up on the game's folder.
  MenuGame files;
  // `files` only lends its game folder; the application gets a host and save folder of its own.
  // `saves` is declared before `app`, so the folder is removed only after the application is gone.
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  TempDir saves;
  EngineConfig config;
  config.game_dir = files.engine().config.game_dir;
  config.save_dir = saves.path();
  CAppBase app(host, config);
  ASSERT_TRUE(app.StartUp());
  Engine& e = app.root()->engine();
  // Does the work of MenuGame::Send for an engine that no ScenarioGame drives.
  auto send = [&](uint32_t id, uint64_t wparam) {
    host.PostMessage(Message{id, wparam, 0, {}});
    RunIteration(e);
    RunIteration(e);
  };
  send(platform::kMsgToggleScreen, 0);
  ASSERT_EQ(host.Mode(), ScreenMode::kScaledFull);
  host.SetActive(false);
  send(platform::kMsgActivate, 0);
  EXPECT_EQ(host.Mode(), ScreenMode::kWindowed);
  EXPECT_TRUE(host.Minimized());
  host.SetActive(true);
  // The full-screen mode given up on leaving is remembered and comes back with the restore
  // command.
  send(platform::kMsgSysCommand, platform::kSysRestore);
  EXPECT_EQ(host.Mode(), ScreenMode::kScaledFull);
  EXPECT_FALSE(host.Minimized());
  // While the version dialog is open, leaving does not end full screen.
  e.flags.version_dialog_open = true;
  send(platform::kMsgActivate, 0);
  EXPECT_EQ(host.Mode(), ScreenMode::kScaledFull);
}

TEST(WindowMenuScenarioTest, F12WritesTheScreenBesideTheSaveFolder) {
  MenuGame game;
  game.Send(platform::kMsgScreenshot);
  const auto dir = game.engine().config.save_dir.parent_path() / "screenshots";
  // Stops the test here if the folder is missing, since the directory iterator below would throw.
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int pngs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) pngs += entry.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
}

TEST(WindowMenuScenarioTest, AltInFullScreenOpensTheMenuForTheKeyboard) {
  MenuGame game;
  Engine& e = game.engine();
  game.Send(platform::kMsgToggleScreen);
  // Right to "ヘルプ" (the strip opens on the first column), Down to the version item, Enter.
  QueueKeys(game.host(), {{40, platform::kKeyDown}, {80, platform::kKeyRight}, {120, platform::kKeyDown}, {160, platform::kKeyEnter}});
  game.Send(platform::kMsgSysKeyUp, platform::kVkMenu);
  const auto boxes = game.Messages();
  ASSERT_EQ(boxes.size(), 1u);
  // Only the title before the bar is compared, so the version text can change without touching
  // this test.
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('|')), "バージョン情報");
  EXPECT_FALSE(e.menu_loop_running);
  EXPECT_FALSE(e.menu_shown);  // the drop-down strip is gone again
  EXPECT_EQ(game.host().Mode(), ScreenMode::kScaledFull);
}

TEST(WindowMenuScenarioTest, EscapeClosesTheMenuWithoutLeavingFullScreenAndAGreyItemIsNotChosen) {
  MenuGame game;
  Engine& e = game.engine();
  game.Send(platform::kMsgToggleScreen);
  e.flags.menu_lock = true;  // back to title is grey
  // Enter at 120 ms falls on the grey item and must leave the menu open, so the Escape at 160 ms
  // is used up by closing it and full screen stays.
  QueueKeys(game.host(), {{40, platform::kKeyDown}, {80, platform::kKeyDown}, {120, platform::kKeyEnter}, {160, platform::kKeyEscape}});
  game.Send(platform::kMsgSysKeyUp, platform::kVkMenu);
  // Runs well past the last key, so that a late question box would still be caught below.
  game.RunFor(300);
  EXPECT_TRUE(game.Messages().empty());
  EXPECT_EQ(game.host().Mode(), ScreenMode::kScaledFull);
  EXPECT_FALSE(e.menu_loop_running);
}

TEST(StillScreenScenarioTest, AtAPromptTheLoopSleepsAndOnlyThePromptIconIsUploaded) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.host().SetLog(nullptr);
  game.Start();
  Engine& e = game.engine();
  // The title's first button starts the story.
  while (e.text.wait_state != PND_BUTTON && game.host().NowMs() < 8000) game.RunFrame();
  game.Click(640, 332);
  game.RunFor(20);
  // The first page ends: its prompt animates.
  while (e.text.wait_state != PND_FPROMPT && game.host().NowMs() < 20000) game.RunFrame();
  // The loop above also ends at its time limit, so this tells a reached prompt from a timeout.
  ASSERT_EQ(e.text.wait_state, PND_FPROMPT);
  game.RunFor(200);
  // The host's counters run from its start, so their values are noted here and only the
  // differences are judged.
  const uint64_t start = game.host().NowMs();
  const uint64_t pixels = game.host().UploadedPixels();
  const uint64_t presents = game.host().PresentCount();
  int iterations = 0;
  while (game.host().NowMs() - start < 1000) {
    game.RunFrame();
    ++iterations;
  }
  // Frames at the composition's pace (and their script-phase partners), not every millisecond.
  EXPECT_LE(iterations, 80);
  // The lower bound shows that the icon still animates, the upper one that the loop sleeps: 80
  // passes in 1000 ms average 12.5 ms each, while waking every millisecond would give about 1000.
  EXPECT_GE(iterations, 25);
  // The animated icon's cells only: far less than one screen in a second.
  const uint64_t presented = game.host().PresentCount() - presents;
  EXPECT_LE(presented, 35u);
  EXPECT_LT(game.host().UploadedPixels() - pixels, static_cast<uint64_t>(platform::kScreenWidth) * platform::kScreenHeight / 8);
  // A click still reaches the game at once.
  const uint64_t clicked = game.host().NowMs();
  game.Click(640, 600);
  while (e.text.wait_state == PND_FPROMPT && game.host().NowMs() - clicked < 200) game.RunFrame();
  // The wait above gives up after 200 ms, so an ignored click fails here instead of hanging; the
  // tighter 50 ms limit then checks the delay.
  EXPECT_NE(e.text.wait_state, PND_FPROMPT);
  EXPECT_LT(game.host().NowMs() - clicked, 50u);
}

}  // namespace
}  // namespace tul::test
