// The game pad played headless: `pad` lines of an input script enter the
// host's queue and the real loop acts on them as on the keys and the wheel
// they stand for.
#include <gtest/gtest.h>

#include <string>

#include "modes/program_modes.h"
#include "resources/picture_writer.h"
#include "scenario/window_scenario.h"
#include "scene/backlog.h"

namespace tul::test {
namespace {

// Presses and lets go of each button in turn, 100 ms apart, as an input
// script's lines; then plays on until the last has had time to act.
void Tap(WindowScenario& s, std::initializer_list<const char*> buttons, uint64_t settle = 100) {
  std::string lines;
  uint64_t at = s.game().host().NowMs();
  for (const char* button : buttons) {
    lines += std::to_string(at) + " pad down " + button + "\n" + std::to_string(at + 2) + " pad up " + button + "\n";
    at += 100;
  }
  std::string error;
  const auto events = platform::ParseInputScript(lines, error);
  ASSERT_TRUE(events) << error;
  s.game().host().AddEvents(*events);
  s.game().RunFor(at - s.game().host().NowMs() + settle);
}

constexpr char kOneLine[] = "あいう\n%dbg=1\nwait(100000)\n";

TEST(GamepadScenarioTest, AAdvancesTheTextAndBHidesTheWindowAsSpaceDoes) {
  WindowScenario s(kOneLine, 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  Tap(s, {"b"});
  EXPECT_EQ(s.window().state, kWindowHiddenByPlayer);
  EXPECT_EQ(s.TextPixels(), 0);
  Tap(s, {"b"});
  EXPECT_EQ(s.window().state, kWindowShown);
  EXPECT_GT(s.TextPixels(), 0);
  EXPECT_EQ(s.game().Int("dbg"), 0);
  Tap(s, {"a"});
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(GamepadScenarioTest, TheCrossMovesTheChoiceHighlightAndATakesIt) {
  WindowScenario s("/はい/いいえ/たぶん//\n%dbg=1\nwait(100000)\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_SLCT));
  s.game().MoveMouse(1000, 100);
  Tap(s, {"dpdown", "dpdown", "dpdown", "dpup"});
  EXPECT_EQ(s.engine().text.choice_selected, 1);
  Tap(s, {"a"});
  EXPECT_EQ(s.game().Int("dbg"), 1);
  EXPECT_EQ(s.game().Int("reg"), 1);
}

TEST(GamepadScenarioTest, TheShouldersOpenAndPageTheBacklog) {
  std::string pages;
  for (int i = 0; i < 3; ++i) pages += "あい\n\n";
  WindowScenario s(pages + "%dbg=1\nwait(100000)\n", 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
    Tap(s, {"a"});
  }
  ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
  const BacklogState& b = s.engine().scene.backlog;
  struct Step {
    const char* button;
    int page;  // -1: the view is closed
  } steps[] = {{"leftshoulder", 2}, {"leftshoulder", 1}, {"leftshoulder", 0}, {"rightshoulder", 1},
               {"rightshoulder", 2}, {"rightshoulder", -1}};
  for (const Step& step : steps) {
    Tap(s, {step.button});
    EXPECT_EQ(b.Open() ? b.current_page : -1, step.page) << step.button;
  }
  EXPECT_EQ(s.engine().text.wait_state, PND_FPROMPT);
  EXPECT_EQ(s.game().Int("dbg"), 0);  // paging is not advancing
}

// Notes whether the configuration screen was on show, its background presented.
class ConfigSeen : public platform::FrameListener {
 public:
  explicit ConfigSeen(WindowScenario& s) : s_(s) { s.game().host().AddFrameListener(this); }
  ~ConfigSeen() override { s_.game().host().RemoveFrameListener(this); }
  void Shown(uint64_t) override {
    ProgramModes& modes = static_cast<ProgramModes&>(*s_.engine().presenter);
    seen = seen || (modes.Config().Running() && s_.HostPixel(640, 100) == kBackground);
  }
  static constexpr uint32_t kBackground = 0x204060;
  bool seen = false;

 private:
  WindowScenario& s_;
};

void WriteConfigPictures(const std::filesystem::path& game) {
  auto solid = [](int w, int h, uint32_t bgra) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
      for (int k = 0; k < 4; ++k) px[i + static_cast<size_t>(k)] = static_cast<uint8_t>(bgra >> (8 * k));
    return px;
  };
  const auto grp = game / "GRP";
  for (const char* page : {"cfm_bk0.bmp", "cfm_bk1.bmp"}) {
    WriteFile(grp / page, WriteBmp24(1280, 720, solid(1280, 720, 0xFF000000u | ConfigSeen::kBackground).data()));
  }
  WriteFile(grp / "cfm_cp.abm", WriteAlphaRun32(704, 672, solid(704, 672, 0xFF808080u).data()));
  WriteFile(grp / "msgwnd1.abm", WriteAlphaRun32(1280, 288, solid(1280, 288, 0xFFFFFFFFu).data()));
}

TEST(GamepadScenarioTest, StartOpensTheConfigurationScreenAndBLeavesIt) {
  WindowScenario s(kOneLine, 0);
  WriteConfigPictures(s.engine().config.game_dir);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  ConfigSeen config(s);
  // A screen that B failed to leave ends with the run instead of holding the test.
  s.game().host().SetTimeLimit(s.game().host().NowMs() + 5000);
  Tap(s, {"start", "b"}, 300);
  EXPECT_TRUE(config.seen);
  EXPECT_FALSE(static_cast<ProgramModes&>(*s.engine().presenter).Config().Running());
  EXPECT_EQ(s.engine().text.wait_state, PND_PPROMPT);
  EXPECT_GT(s.TextPixels(), 0);  // the game screen is back
  EXPECT_EQ(s.game().Int("dbg"), 0);
  Tap(s, {"a"});  // and the game goes on
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(GamepadScenarioTest, BackSkipsTheText) {
  WindowScenario s("あ\n\nい\n\nう\n\n%dbg=1\nえ\n%dbg=2\n/はい/いいえ//\n", 0);
  s.engine().settings.skip_read_only = 0;
  ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
  Tap(s, {"back"}, 400);
  EXPECT_EQ(s.game().Int("dbg"), 2);  // three pages and a line without a click
  EXPECT_EQ(s.engine().text.wait_state, PND_SLCT);  // a choice ends skipping
}

}  // namespace
}  // namespace tul::test
