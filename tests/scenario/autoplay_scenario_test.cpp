// The player that plays by itself, driving games through the host's event
// queue as `tul play --headless --autoplay` does.
#include <gtest/gtest.h>

#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scenario/window_scenario.h"
#include "shell/autoplay.h"
#include "shell/engine.h"

namespace tul::test {
namespace {

// Plays `ms` of virtual time, one autoplay step per loop iteration.
void Autoplay(ScenarioGame& game, AutoPlayer& player, uint64_t ms) {
  const uint64_t end = game.host().NowMs() + ms;
  while (game.host().NowMs() < end && !game.engine().flags.quit_requested) {
    game.RunFrame();
    player.Step(game.engine());
  }
}

struct DemoRun {
  AutoPlayer::Counts counts;
  int title_visits = 0;  // returns to the title from the story
  bool auto_advance_toggled = false;
  std::vector<uint8_t> last_frame;
};

DemoRun PlayDemo(uint64_t seed, uint64_t ms) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.Start();
  AutoPlayer player(game.host(), seed, ms);
  DemoRun run;
  bool in_story = false;
  const int auto_advance = game.engine().settings[kSetAutoAdvance];
  const uint64_t end = game.host().NowMs() + ms;
  while (game.host().NowMs() < end && !game.engine().flags.quit_requested) {
    game.RunFrame();
    player.Step(game.engine());
    const std::string& file = game.engine().script.file_name;
    if (file == "PROLOGUE") in_story = true;
    if (in_story && file == "TITLE") {
      ++run.title_visits;
      in_story = false;
    }
    run.auto_advance_toggled |= game.engine().settings[kSetAutoAdvance] != auto_advance;
  }
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  run.counts = player.counts();
  run.last_frame = game.host().Frame();
  return run;
}

TEST(AutoplayScenarioTest, PlaysTheDemoThroughItsSceneAgainAndAgainTheSameWayForOneSeed) {
  const DemoRun run = PlayDemo(7, 180000);
  // Every pass through the story ends back at the title.
  EXPECT_GE(run.title_visits, 2);
  // The window's buttons were clicked: the automatic advance went on or off.
  EXPECT_GT(run.counts.clicks, 0u);
  EXPECT_TRUE(run.auto_advance_toggled);
  EXPECT_GT(run.counts.keys, 0u);
  EXPECT_GT(run.counts.resident_first_half, 0u);
  EXPECT_GT(run.counts.resident_second_half, 0u);

  const DemoRun again = PlayDemo(7, 180000);
  EXPECT_EQ(again.counts.clicks, run.counts.clicks);
  EXPECT_EQ(again.counts.keys, run.counts.keys);
  EXPECT_EQ(again.title_visits, run.title_visits);
  EXPECT_EQ(again.last_frame, run.last_frame);
  const DemoRun other = PlayDemo(8, 180000);
  EXPECT_NE(other.counts.clicks * 1000 + other.counts.keys, run.counts.clicks * 1000 + run.counts.keys);
}

TEST(AutoplayScenarioTest, AGameWhoseScriptEndsStartsAgainAtTheTitle) {
  ScenarioGame game({{"START", "::START\nnop\nvar %plays\n^go(TITLE)\n::END\n"},
                     // Back-to-title passes over the line after the entry label.
                     {"TITLE", "::START\n\n%plays+=1\nwait(100)\n^ret\n::END\n"}});
  game.Start();
  AutoPlayer player(game.host(), 1, 1000);
  Autoplay(game, player, 1000);
  EXPECT_GE(game.Int("plays"), 5);
  EXPECT_EQ(player.counts().restarts, static_cast<uint64_t>(game.Int("plays") - 1));
}

TEST(AutoplayScenarioTest, AQuestionIsAnsweredNoSoThePlayerStaysInTheGame) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nwait(100000)\n::END\n"}});
  game.Start();
  AutoPlayer player(game.host(), 1, 1000);
  game.host().PostMessage({platform::kMsgClose, 0, 0, {}});
  Autoplay(game, player, 500);
  ASSERT_EQ(game.Messages().size(), 1u);  // the quit question, asked once
  EXPECT_FALSE(game.engine().flags.quit_requested);
  EXPECT_EQ(game.engine().app_state, APP_ACTIVE);
}

// Counts in %a, %b and %c how often each of three answers came back in reg.
constexpr char kCountAnswers[] =
    "^if(%reg==0)\n%a+=1\n^endi\n^if(%reg==1)\n%b+=1\n^endi\n^if(%reg==2)\n%c+=1\n^endi\n";

void ExpectEveryAnswerAndClicks(ScenarioGame& game, const AutoPlayer& player) {
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  EXPECT_GT(game.Int("a"), 0);
  EXPECT_GT(game.Int("b"), 0);
  EXPECT_GT(game.Int("c"), 0);
  EXPECT_GE(game.Int("a") + game.Int("b") + game.Int("c"), 50);
  EXPECT_GT(player.counts().clicks, 0u);  // some by clicks on them, the others by Up, Down and Enter
}

TEST(AutoplayScenarioTest, ChoicesAreTakenAtRandom) {
  WindowScenario s(std::string("var %a,%b,%c,%n\n^wh(%n<100000)\n%n+=1\nあいう\n/はい/いいえ/たぶん//\n") + kCountAnswers +
                       "^endw\n",
                   0);
  AutoPlayer player(s.game().host(), 3, 60000);
  Autoplay(s.game(), player, 60000);
  ExpectEveryAnswerAndClicks(s.game(), player);
}

TEST(AutoplayScenarioTest, ScriptButtonsAreTakenAtRandom) {
  TempDir dir;
  const std::vector<uint8_t> grey(100 * 90 * 4, 128);
  WriteFile(dir.path() / "GRP" / "b.bmp", WriteBmp24(100, 90, grey.data()));
  WriteFile(dir.path() / "txt" / "START.TXT",
            ScriptBytes(std::string("::START\nnop\nvar %a,%b,%c,%n\nwnd(1)\nbtn(3,0)\nbtnset(0,\"b\",100,100)\n"
                                    "btnset(1,\"b\",100,200)\nbtnset(2,\"b\",100,300)\n^wh(%n<100000)\n%n+=1\n"
                                    "btnenable(0)\n") +
                        kCountAnswers + "^endw\n^ret\n::END\n"));
  ScenarioGame game(dir.path());
  game.Start();
  AutoPlayer player(game.host(), 3, 60000);
  Autoplay(game, player, 60000);
  ExpectEveryAnswerAndClicks(game, player);
}

}  // namespace
}  // namespace tul::test
