// Small games played headless: scripts written in UTF-8 with LF line ends are
// stored as the engine reads them (CP932, CR LF) in txt/, the engine is
// started as the program starts it on a HeadlessHost and driven through the
// main loop's iterations (pump, input table, frame), with clicks and keys
// queued as the host's events.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "shell/tul_base.h"
#include "test_support.h"

namespace tul::test {

// A w x h picture of one colour, four bytes a pixel in B, G, R, A order:
// `rgb` is 0xRRGGBB (a higher byte is ignored).
std::vector<uint8_t> Solid(int w, int h, uint32_t rgb, uint8_t alpha = 255);

using Scripts = std::map<std::string, std::string>;

class ScenarioGame {
 public:
  // name -> script text (UTF-8, LF)
  explicit ScenarioGame(const Scripts& scripts);
  // An existing game folder; saves go to a folder of the test's own.
  explicit ScenarioGame(const std::filesystem::path& game_dir);

  ~ScenarioGame();

  Engine& engine() { return root_->engine(); }
  platform::HeadlessHost& host() { return host_; }

  // The program's start-up on the engine (system files, the first script
  // START, sound, the window hooks); the logo pictures are not loaded.
  void Start();
  // One iteration of the main loop; answers whether the script phase ran.
  bool RunFrame();
  // Frames up to and including the next one that runs the script phase.
  void RunPhase();
  // Frames until the script waits on something other than a timer or ended, at most `limit`.
  int RunUntilBlocked(int limit = 10000);
  // Makes `presenter` the engine's (a test double); the game keeps it until
  // the engine has shut down.
  template <typename T>
  T& UsePresenter(std::unique_ptr<T> presenter) {
    T& p = *presenter;
    presenter_ = std::move(presenter);
    engine().presenter = &p;
    return p;
  }
  // From now on a frame runs the script phase alone (no input, text display,
  // composition or presentation), for tests of the interpreter's side.
  void RunScriptPhaseOnly() { script_only_ = true; }
  // Iterations until the clock has moved `ms` on.
  void RunFor(uint64_t ms);

  // Input through the host's event queue, starting now: a left click at
  // (x, y) (released 2 ms later), a key pressed and released, a key held.
  void Click(int x, int y);
  // Input `ms` from now: an event, the mouse moved, a click there (pressed
  // 30 ms after the move, released 2 ms later), a key held for `hold` ms.
  void At(uint64_t ms, platform::InputEvent ev);
  void MoveAt(uint64_t ms, platform::Point p);
  void ClickAt(uint64_t ms, platform::Point p);
  void KeyAt(uint64_t ms, int key, uint64_t hold = 2);
  void MoveMouse(int x, int y);
  // One wheel step: +1 towards the player (up), -1 away.
  void Wheel(int delta);
  void Press(int key);
  void Hold(int key, uint64_t ms);

  // Message texts shown so far (UTF-8), "caption|text" each.
  std::vector<std::string> Messages() const;
  // A global integer or string variable (fails the test when it is missing).
  int32_t Int(const std::string& name);
  std::string Text(const std::string& name);  // UTF-8
  bool Ended() const;

 private:
  TempDir dir_;
  platform::HeadlessHost host_;
  std::unique_ptr<CTulBase> root_;
  std::unique_ptr<ScriptPresenter> presenter_;
  bool started_ = false;
  bool script_only_ = false;
};

// The colour chosen pixels showed at chosen times (ms from its creation),
// whichever loop showed them.
class FrameSampler : public platform::FrameListener {
 public:
  struct Probe {
    uint64_t at;
    platform::Point where;
  };
  FrameSampler(platform::HeadlessHost& host, std::vector<Probe> probes)
      : host_(host), start_(host.NowMs()), probes_(std::move(probes)), seen_(probes_.size(), 0xFFFFFFFFu) {
    host.AddFrameListener(this);
  }
  ~FrameSampler() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    for (size_t i = 0; i < probes_.size(); ++i) {
      if (now > start_ + probes_[i].at) continue;
      const uint8_t* p = host_.Frame().data() + (static_cast<size_t>(probes_[i].where.y) * 1280 + probes_[i].where.x) * 4;
      seen_[i] = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
  }
  uint32_t Seen(size_t i) const { return seen_[i]; }

 private:
  platform::HeadlessHost& host_;
  uint64_t start_;
  std::vector<Probe> probes_;
  std::vector<uint32_t> seen_;
};

// Calls each probe once, on the first present or sleep at or after its
// time (from the probes' construction): a look into a mode while it runs.
class Probes : public platform::FrameListener {
 public:
  Probes(platform::HeadlessHost& host, std::vector<std::pair<uint64_t, std::function<void()>>> probes)
      : host_(host), start_(host.NowMs()), probes_(std::move(probes)), done_(probes_.size(), false) {
    host.AddFrameListener(this);
  }
  ~Probes() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    for (size_t i = 0; i < probes_.size(); ++i) {
      if (done_[i] || now < start_ + probes_[i].first) continue;
      done_[i] = true;
      probes_[i].second();
    }
  }

 private:
  platform::HeadlessHost& host_;
  uint64_t start_;
  std::vector<std::pair<uint64_t, std::function<void()>>> probes_;
  std::vector<bool> done_;
};

// UTF-8 with LF line ends as CP932 with CR LF.
std::string ScriptBytes(const std::string& utf8);

// A question picture of the yes/no dialog in GRP/: an opaque grey body, yes
// buttons green and no buttons blue in their three states (brighter when
// hovered, darker when pressed).
void WriteQuestion(const std::filesystem::path& game, const std::string& name, int w = 744, int h = 712);

}  // namespace tul::test
