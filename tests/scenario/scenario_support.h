// Small games played headless: scripts written in UTF-8 with LF line ends are
// stored as the engine reads them (CP932, CR LF) in txt/, the engine is
// started on a HeadlessHost and its frames are run one by one.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul::test {

using Scripts = std::map<std::string, std::string>;

class ScenarioGame {
 public:
  // name -> script text (UTF-8, LF)
  explicit ScenarioGame(const Scripts& scripts);
  // An existing game folder; saves go to a folder of the test's own.
  explicit ScenarioGame(const std::filesystem::path& game_dir);

  Engine& engine() { return *engine_; }
  platform::HeadlessHost& host() { return host_; }

  // The engine's script-side start (the first script is START).
  void Start();
  // One frame of the frame loop and a 1 ms sleep; answers whether the script phase ran.
  bool RunFrame();
  // Frames up to and including the next one that runs the script phase.
  void RunPhase();
  // Frames until the script waits on something other than a timer or ended, at most `limit`.
  int RunUntilBlocked(int limit = 10000);

  // Message texts shown so far (UTF-8), "caption|text" each.
  std::vector<std::string> Messages() const;
  // A global integer or string variable (fails the test when it is missing).
  int32_t Int(const std::string& name);
  std::string Text(const std::string& name);  // UTF-8
  bool Ended() const;

 private:
  TempDir dir_;
  platform::HeadlessHost host_;
  std::unique_ptr<Engine> engine_;
};

// UTF-8 with LF line ends as CP932 with CR LF.
std::string ScriptBytes(const std::string& utf8);

}  // namespace tul::test
