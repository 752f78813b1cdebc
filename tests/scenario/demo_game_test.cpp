// The bundled demo game's title and subroutines played headless.
#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "scenario/scenario_support.h"

namespace tul::test {
namespace {

TEST(DemoGameScenarioTest, TitleLoopRunsWithoutMessages) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.Start();
  while (game.host().NowMs() < 5000) game.RunFrame();
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  EXPECT_FALSE(game.Ended());
  Engine& e = game.engine();
  EXPECT_EQ(e.script.file_name, "TITLE");
  EXPECT_EQ(game.Int("round"), 3);
  EXPECT_EQ(game.Int("shown"), 3);  // once per round after the set-up subroutine
  EXPECT_EQ(game.host().TitleUtf8(), "TULデモ － 終章");
  // Idling in the title loop: one loop frame, no call frames.
  EXPECT_EQ(e.script.call_stack.Size(), 2u);
  EXPECT_EQ(e.script.call_stack.Tail()->name, "wh");
  EXPECT_EQ(e.text.wait_state, PND_TIMER);
}

}  // namespace
}  // namespace tul::test
