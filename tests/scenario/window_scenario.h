// A game of one message window for scenario tests of what the player does
// in it: the window at (100, 400), its pictures, and the pixels that reached
// the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "shell/engine.h"

namespace tul::test {

// One window at (100, 400), 5 characters a line, 4 lines a page, font 20;
// `frame` gives it a 600 x 150 frame picture.
class WindowScenario {
 public:
  WindowScenario(const std::string& body, int speed, bool frame = false) {
    std::string script = "::START\nnop\nfnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\n"
                         "wnd(0,TXT,10,10,4,0,4,5)\nwnd(0,ADD,0,0,600,150,0)\n";
    if (frame) {
      std::vector<uint8_t> blue(600 * 150 * 4);
      for (size_t i = 0; i < blue.size(); i += 4) blue[i] = 160;
      WriteFile(dir_.path() / "GRP" / "frame.bmp", WriteBmp24(600, 150, blue.data()));
      script += "wnd(0,FRM,\"frame\",0,0)\n";
    }
    script += "wndon(1)\n" + body + "^ret\n::END\n";
    WriteFile(dir_.path() / "txt" / "START.TXT", ScriptBytes(script));
    game_ = std::make_unique<ScenarioGame>(dir_.path());
    game_->Start();
    Engine& e = game_->engine();
    e.settings[kSetTextSpeed] = speed;
    e.settings[kSetWindowOpacity] = 100;
    e.settings.skip_read_only = 1;
  }

  ScenarioGame& game() { return *game_; }
  Engine& engine() { return game_->engine(); }
  MessageWindow& window() { return engine().text.windows.at(0); }

  // Frames until the wait state is `state` (or the limit); answers whether it was reached.
  bool RunUntilWait(uint32_t state, int limit = 3000) {
    for (int i = 0; i < limit && !game_->Ended(); ++i) {
      if (engine().text.wait_state == state && engine().text.effects.HeadKind() != 0) return true;
      game_->RunFrame();
    }
    return engine().text.wait_state == state;
  }
  // Text pixels drawn into the engine's presented image (not yet given to the host).
  int DrawnTextPixels() {
    const CBuffer& s = engine().scene.Presented();
    int n = 0;
    for (int y = 405; y < 520; ++y)
      for (int x = 105; x < 260; ++x) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Pixel32(x, y));
        n += p[0] > 200 && p[1] > 200 && p[2] > 200;
      }
    return n;
  }
  // A pixel of the picture the host was given, 0xRRGGBB.
  uint32_t HostPixel(int x, int y) {
    const uint8_t* p = game_->host().Frame().data() + (static_cast<size_t>(y) * platform::kScreenWidth + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  // Text pixels (all channels bright) that reached the host in the rows y0..y1.
  int TextPixels(int y0 = 405, int y1 = 520) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 105; x < 260; ++x) {
        const uint32_t p = HostPixel(x, y);
        n += (p >> 16) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
      }
    return n;
  }

 private:
  TempDir dir_;
  std::unique_ptr<ScenarioGame> game_;
};

}  // namespace tul::test
