// Input as a player gives it, played through the whole engine: events enter the
// headless host's queue at their times and the real loop (pump, input table,
// frame step) handles them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text_codec.h"
#include "scenario/scenario_support.h"
#include "script/variables.h"
#include "shell/app_base.h"

namespace tul::test {
namespace {

using platform::InputEvent;

// A window that shows one line, then `%dbg=1` once the line is clicked away.
constexpr char kClickScript[] =
    "::START\nnop\nfnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\n"
    "wnd(0,TXT,10,10,4,0,4,5)\nwnd(0,ADD,0,0,600,150,0)\nwndon(1)\nあいう\n%dbg=1\nwait(100000)\n^ret\n::END\n";

class PlayedGame {
 public:
  explicit PlayedGame(const std::string& script) {
    WriteFile(dir_.path() / "txt" / "START.TXT", ScriptBytes(script));
    host_.SetLog(nullptr);
  }
  platform::HeadlessHost& host() { return host_; }

  // Plays until `until_ms` on the engine clock; `each` runs after every loop
  // iteration. Answers the value of dbg (-1 while it does not exist) at each
  // of the times asked for in `probes`.
  std::vector<int> Play(uint64_t until_ms, const std::vector<uint64_t>& probes,
                        const std::function<void(Engine&)>& each = {}) {
    std::vector<int> seen(probes.size(), -1);
    CAppBase app(host_, EngineConfig{dir_.path(), dir_.path() / "save"});
    EXPECT_TRUE(app.StartUp());
    host_.SetTimeLimit(until_ms);
    app.MainLoop([&](Engine& e, uint64_t) {
      if (each) each(e);
      for (size_t i = 0; i < probes.size(); ++i) {
        if (e.Now() < probes[i] || seen[i] != -1) continue;
        ScriptNode* dbg = FindGlobal(e.script, "dbg");
        seen[i] = dbg ? dbg->Int() : 0;
      }
    });
    app.ShutDown();
    return seen;
  }

 private:
  TempDir dir_;
  platform::HeadlessHost host_;
};

TEST(InputScenarioTest, ClicksAndTapsShorterThanAFrameAdvanceTheText) {
  struct Case {
    const char* what;
    InputEvent::Kind down, up;
    int code;
  } cases[] = {
      {"left button", InputEvent::kMouseDown, InputEvent::kMouseUp, 0},
      {"Enter", InputEvent::kKeyPress, InputEvent::kKeyRelease, platform::kKeyEnter},
  };
  for (const Case& c : cases) {
    PlayedGame game(kClickScript);
    // Pressed and let go in the same millisecond, as `xdotool click` or a fast tap does.
    game.host().AddEvents({{3000, c.down, c.code}, {3000, c.up, c.code}});
    EXPECT_EQ(game.Play(4000, {2900, 3500}), (std::vector<int>{0, 1})) << c.what;
  }
}

TEST(InputScenarioTest, TheClickThatActivatesTheWindowIsSwallowed) {
  PlayedGame game(kClickScript);
  bool activated = false;
  // At 3000 a click held for 100 ms brings the window back to the front: the
  // activation and the press reach the engine in the same pump, as a window
  // system delivers them. The click at 4000 is the player's.
  auto click_to_activate = [&](Engine& e) {
    if (activated || e.Now() < 3000) return;
    activated = true;
    e.host.PostMessage({platform::kMsgActivate, 1, 0, {}});
    game.host().AddEvents({{e.Now(), InputEvent::kMouseDown, 0}, {e.Now() + 100, InputEvent::kMouseUp, 0}});
  };
  game.host().AddEvents({{4000, InputEvent::kMouseDown, 0}, {4050, InputEvent::kMouseUp, 0}});
  EXPECT_EQ(game.Play(5000, {2900, 3700, 4500}, click_to_activate), (std::vector<int>{0, 0, 1}));
}

}  // namespace
}  // namespace tul::test
