#include "scenario/scenario_support.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/main_loop.h"

namespace tul::test {

std::string ScriptBytes(const std::string& utf8) {
  std::string crlf;
  for (char ch : utf8) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return platform::Utf8ToCp932(crlf);
}

ScenarioGame::ScenarioGame(const Scripts& scripts) {
  for (const auto& [name, text] : scripts) WriteFile(dir_.path() / "txt" / (name + ".TXT"), ScriptBytes(text));
  std::filesystem::create_directories(dir_.path() / "save");
  host_.SetLog(nullptr);
  engine_ = std::make_unique<Engine>(host_, EngineConfig{dir_.path(), dir_.path() / "save"});
}

ScenarioGame::ScenarioGame(const std::filesystem::path& game_dir) {
  std::filesystem::create_directories(dir_.path() / "save");
  host_.SetLog(nullptr);
  engine_ = std::make_unique<Engine>(host_, EngineConfig{game_dir, dir_.path() / "save"});
}

void ScenarioGame::Start() { InitEngineData(*engine_); }

bool ScenarioGame::RunFrame() {
  const bool runs_script = engine_->script_phase_toggle == 1;
  FrameStep(*engine_);
  host_.SleepMs(1);
  return runs_script;
}

void ScenarioGame::RunPhase() {
  while (!RunFrame()) {
  }
}

int ScenarioGame::RunUntilBlocked(int limit) {
  int frames = 0;
  while (frames < limit && !Ended()) {
    uint32_t w = engine_->text.wait_state;
    if (w != PND_NONE && w != PND_TIMER && w != PND_MOVIE) break;
    RunFrame();
    ++frames;
  }
  return frames;
}

std::vector<std::string> ScenarioGame::Messages() const {
  std::vector<std::string> out;
  for (const auto& box : host_.MessageBoxes()) out.push_back(box.caption_utf8 + "|" + box.text_utf8);
  return out;
}

int32_t ScenarioGame::Int(const std::string& name) {
  ScriptNode* node = FindGlobal(engine_->script, platform::Utf8ToCp932(name));
  EXPECT_NE(node, nullptr) << name;
  return node ? node->Int() : 0;
}

std::string ScenarioGame::Text(const std::string& name) {
  ScriptNode* node = FindGlobal(engine_->script, platform::Utf8ToCp932(name));
  EXPECT_NE(node, nullptr) << name;
  return node ? platform::Cp932ToUtf8(node->text) : std::string();
}

bool ScenarioGame::Ended() const { return ScriptHasEnded(*engine_); }

}  // namespace tul::test
