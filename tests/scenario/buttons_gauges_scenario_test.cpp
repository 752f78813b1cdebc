// Script buttons and gauges played headless: a pick by click, by the keys and
// Enter, the right-click value, the wait's end; a gauge's bar for each tint
// against its formula, the directions that draw nothing, and bars that would
// leave the gauge or the screen.
#include <gtest/gtest.h>

#include "render/blend.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scene/buttons.h"
#include "script/command_dispatch.h"
#include "script/lexer.h"
#include "script/variables.h"
#include "shell/engine.h"

namespace tul::test {
namespace {

// A 100 x 90 button picture: cells red, green and blue.
std::vector<uint8_t> ThreeCells() {
  std::vector<uint8_t> px(100 * 90 * 4);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 100; ++x) px[static_cast<size_t>((y * 100 + x) * 4 + 2 - y / 30)] = 255;  // blue, green, red, alpha
  return px;
}

uint32_t HostPixel(ScenarioGame& g, int x, int y) {
  const uint8_t* p = g.host().Frame().data() + (static_cast<size_t>(y) * platform::kScreenWidth + x) * 4;
  return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Three buttons at y 100, 200 and 300 (x 100), a right click worth 9.
class ButtonScenario {
 public:
  explicit ButtonScenario(const std::string& after = "") {
    const std::vector<uint8_t> px = ThreeCells();
    WriteFile(dir_.path() / "GRP" / "b.bmp", WriteBmp24(100, 90, px.data()));
    WriteFile(dir_.path() / "txt" / "START.TXT",
              ScriptBytes("::START\nnop\nwnd(1)\nfnt(20,0xFFFFFF,0,0)\nbtn(4,0)\nbtnset(0,\"b\",100,100)\n"
                          "btnset(1,\"b\",100,200,\"ラベル\",10,5)\nbtnset(2,\"b\",100,300)\nrbtn(9)\nbtnenable(0)\n%dbg=1\n" +
                          after + "wait(100000)\n^ret\n::END\n"));
    game_ = std::make_unique<ScenarioGame>(dir_.path());
    game_->Start();
    game_->RunFor(100);
    EXPECT_EQ(engine().text.wait_state, PND_BUTTON);
  }
  ScenarioGame& game() { return *game_; }
  Engine& engine() { return game_->engine(); }
  int Cell(int i) { return engine().scene.buttons.set.at(static_cast<size_t>(i)).picture.cell; }

 private:
  TempDir dir_;
  std::unique_ptr<ScenarioGame> game_;
};

TEST(ButtonsScenarioTest, HoverHighlightsAndAClickPicksTheButton) {
  ButtonScenario s;
  s.game().MoveMouse(150, 215);
  s.game().RunFor(50);
  EXPECT_EQ(s.Cell(1), 1);
  EXPECT_EQ(HostPixel(s.game(), 150, 215), 0x00FF00u);  // the highlighted cell, presented at once
  EXPECT_EQ(HostPixel(s.game(), 150, 110), 0xFF0000u);  // the others normal
  s.game().Click(150, 215);
  s.game().RunFor(100);
  EXPECT_EQ(s.game().Int("dbg"), 1);
  EXPECT_EQ(s.game().Int("reg"), 1);
}

TEST(ButtonsScenarioTest, KeysMoveTheCursorRoundTheButtonsAndEnterPicks) {
  ButtonScenario s;
  s.game().MoveMouse(900, 600);
  s.game().RunFor(50);
  struct Step {
    int key;
    int on;
  } steps[] = {{platform::kKeyDown, 0}, {platform::kKeyDown, 1}, {platform::kKeyDown, 2},
               {platform::kKeyDown, 0}, {platform::kKeyUp, 2},   {platform::kKeyUp, 1}};
  for (const Step& step : steps) {
    s.game().Press(step.key);
    s.game().RunFor(50);
    EXPECT_EQ(s.engine().keys.Cursor().x, 150);
    EXPECT_EQ(s.engine().keys.Cursor().y, 100 + 100 * step.on + 15) << step.on;
  }
  s.game().Press(platform::kKeyEnter);
  s.game().RunFor(100);
  EXPECT_EQ(s.game().Int("reg"), 1);
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(ButtonsScenarioTest, RightClickReturnsItsValueAndResetOfAllClearsIt) {
  ButtonScenario s("btnreset(2)\nbtnreset(-1)\nbtnenable(0)\n%dbg=2\n");
  platform::InputEvent down{s.game().host().NowMs(), platform::InputEvent::kMouseDown, 1};
  platform::InputEvent up{s.game().host().NowMs() + 2, platform::InputEvent::kMouseUp, 1};
  s.game().host().AddEvents({down, up});
  s.game().RunFor(100);
  EXPECT_EQ(s.game().Int("reg"), 9);
  EXPECT_EQ(s.engine().scene.buttons.right_click_value, -1);  // after btnreset(-1); btnreset(2) kept it
  EXPECT_EQ(s.engine().text.wait_state, PND_BUTTON);
  EXPECT_EQ(s.Cell(2), kButtonOff);
  s.game().host().AddEvents({platform::InputEvent{s.game().host().NowMs(), platform::InputEvent::kMouseDown, 1},
                             platform::InputEvent{s.game().host().NowMs() + 2, platform::InputEvent::kMouseUp, 1}});
  s.game().RunFor(100);
  EXPECT_EQ(s.engine().text.wait_state, PND_BUTTON);  // no value: the wait goes on
}

TEST(ButtonsScenarioTest, ButtonWithoutAPictureIsNeverReachedAndBtndisableEndsTheWait) {
  ButtonScenario s;
  Engine& e = s.engine();
  e.scene.buttons.set[3].picture.width = 100;  // a size but no picture
  e.scene.buttons.set[3].picture.height = 90;
  s.game().MoveMouse(900, 600);
  for (int i = 0; i < 4; ++i) {
    s.game().Press(platform::kKeyDown);
    s.game().RunFor(50);
    EXPECT_LT(e.keys.Cursor().y, 400);
  }
  Cursor c{"btndisable"};
  ExecContext ctx;
  RunKeywordStatement(e, ctx, c);
  EXPECT_EQ(e.text.wait_state, PND_NONE);
}

// A gauge of 200 x 20 at (100, 50), maximum 200, half full, red, with `tint`,
// over a scene image of grey 0x404040.
class GaugeScenario {
 public:
  GaugeScenario(int tint, const std::string& extra = "") {
    game_ = std::make_unique<ScenarioGame>(Scripts{
        {"START", "::START\nnop\nwait(100)\ngg(2,0)\ngg(0,SIZE,200,20)\ngg(0,POS,100,50)\ngg(0,MAX,200)\ngg(0,PER,50)\n"
                  "gg(0,COLOR,0xFF0000)\ngg(0,TRANS," + std::to_string(tint) + ")\n" + extra + "ggon(0)\n%dbg=1\nwait(100000)\n::END\n"}});
    game_->Start();
    game_->RunFor(50);
    CBuffer& image = engine().scene.Image(kSceneImage);
    FillColour(image, 0, 0, image.Width(), image.Height(), 0x404040);
    game_->RunFor(200);
    EXPECT_EQ(game_->Int("dbg"), 1);
  }
  Engine& engine() { return game_->engine(); }
  uint32_t Scene(int x, int y) { return *engine().scene.Image(kSceneImage).Pixel32(x, y) & 0xFFFFFF; }
  ScenarioGame& game() { return *game_; }

 private:
  std::unique_ptr<ScenarioGame> game_;
};

TEST(GaugesScenarioTest, TheBarFollowsItsFormulaForEachTint) {
  struct Case {
    int tint;
    uint32_t rgb;  // 0xRRGGBB
  } cases[] = {{0, 0xFF0000}, {50, 0xBF4040}, {-50, 0x400000}};
  for (const Case& c : cases) {
    GaugeScenario s(c.tint);
    auto rgb = [&](int x, int y) { return s.Scene(x, y); };
    EXPECT_EQ(rgb(100, 50), c.rgb) << c.tint;
    EXPECT_EQ(rgb(199, 71), c.rgb) << c.tint;     // 100 columns, height + 2 rows
    EXPECT_EQ(rgb(200, 60), 0x404040u) << c.tint;  // half the width
    EXPECT_EQ(rgb(150, 72), 0x404040u) << c.tint;
    EXPECT_EQ(s.engine().scene.gauges.set[0].value, 100);
    EXPECT_EQ(s.engine().scene.gauges.set[0].state, 1);
  }
}

TEST(GaugesScenarioTest, DirectionsOneToThreeDrawNothingAndKeepTheState) {
  for (int dir = 1; dir <= 4; ++dir) {
    GaugeScenario s(0, "gg(0,DIR," + std::to_string(dir) + ")\n");
    EXPECT_EQ(s.Scene(150, 60), 0x404040u) << dir;
    EXPECT_EQ(s.engine().scene.gauges.set[0].state, 0) << dir;
    EXPECT_EQ(s.game().Messages().size(), dir == 4 ? 1u : 0u) << dir;  // only above 3 is reported
  }
}

TEST(GaugesScenarioTest, BarsStayInsideTheGaugeAndTheScreen) {
  struct Case {
    std::string extra;
    int x;          // a column to look at, row 60
    bool filled;
  } cases[] = {
      {"gg(0,MAX,0)\n", 100, false},                            // no maximum: nothing
      {"gg(0,VALUE,900)\n", 299, true},                         // above the maximum: the whole gauge
      {"gg(0,VALUE,900)\n", 300, false},                        // and no further
      {"gg(0,POS,1200,50)\ngg(0,VALUE,900)\n", 1279, true},     // off the right edge: clipped
  };
  for (const Case& c : cases) {
    GaugeScenario s(0, c.extra);
    EXPECT_EQ(s.Scene(c.x, 60) != 0x404040u, c.filled) << c.extra;
  }
}

TEST(GaugesScenarioTest, GaugeIndexesOutsideTheSetAreReported) {
  GaugeScenario s(0, "gg(5,SIZE,10,10)\nggoff(7)\n");
  EXPECT_EQ(s.game().Messages().size(), 2u);
}

}  // namespace
}  // namespace tul::test
