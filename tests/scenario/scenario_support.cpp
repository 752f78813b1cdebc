#include "scenario/scenario_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text_codec.h"
#include "resources/picture_writer.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/app_base.h"
#include "shell/main_loop.h"

namespace tul::test {

std::vector<uint8_t> Solid(int w, int h, uint32_t rgb, uint8_t alpha) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = rgb & 0xFF, px[i + 1] = rgb >> 8 & 0xFF, px[i + 2] = rgb >> 16 & 0xFF, px[i + 3] = alpha;
  }
  return px;
}

std::string ScriptBytes(const std::string& utf8) {
  std::string crlf;
  for (char ch : utf8) {
    // The input must hold bare LF: a text that already has CR LF would come out as CR CR LF.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  return platform::Utf8ToCp932(crlf);
}

ScenarioGame::ScenarioGame(const Scripts& scripts) {
  for (const auto& [name, text] : scripts) WriteFile(dir_.path() / "txt" / (name + ".TXT"), ScriptBytes(text));
  std::filesystem::create_directories(dir_.path() / "save");
  host_.SetLog(nullptr);
  root_ = std::make_unique<CTulBase>(host_, EngineConfig{dir_.path(), dir_.path() / "save"});
}

ScenarioGame::ScenarioGame(const std::filesystem::path& game_dir) {
  std::filesystem::create_directories(dir_.path() / "save");
  host_.SetLog(nullptr);
  root_ = std::make_unique<CTulBase>(host_, EngineConfig{game_dir, dir_.path() / "save"});
}

ScenarioGame::~ScenarioGame() {
  // Exit is paired with a start that succeeded: when StartRoot fails, the assertion leaves Start
  // before started_ is set.
  if (started_) root_->Exit();
}

void ScenarioGame::Start() {
  ASSERT_TRUE(StartRoot(*root_, nullptr));
  started_ = true;
}

bool ScenarioGame::RunFrame() {
  // Read before the frame runs, because the frame may change the toggle.
  const bool runs_script = engine().script_phase_toggle == 1;
  if (script_only_) {
    RunScriptPhaseOfFrame(engine());
    host_.SleepMs(1);
  } else {
    RunIteration(engine());
  }
  return runs_script;
}

void ScenarioGame::RunFor(uint64_t ms) {
  const uint64_t end = host_.NowMs() + ms;
  // Runs whole iterations even after RunScriptPhaseOnly, and stops early when an iteration answers
  // false.
  while (host_.NowMs() < end && RunIteration(engine())) {
  }
}

void ScenarioGame::Click(int x, int y) {
  using platform::InputEvent;
  const uint64_t now = host_.NowMs();
  InputEvent move{now, InputEvent::kMouseMove};
  move.pos = {x, y};
  host_.AddEvents({move, InputEvent{now, InputEvent::kMouseDown, 0}, InputEvent{now + 2, InputEvent::kMouseUp, 0}});
}

void ScenarioGame::At(uint64_t ms, platform::InputEvent ev) {
  ev.at_ms = host_.NowMs() + ms;
  host_.AddEvents({ev});
}

void ScenarioGame::MoveAt(uint64_t ms, platform::Point p) {
  platform::InputEvent ev{0, platform::InputEvent::kMouseMove};
  ev.pos = p;
  At(ms, ev);
}

void ScenarioGame::ClickAt(uint64_t ms, platform::Point p) {
  MoveAt(ms, p);
  At(ms + 30, platform::InputEvent{0, platform::InputEvent::kMouseDown, 0});
  At(ms + 32, platform::InputEvent{0, platform::InputEvent::kMouseUp, 0});
}

void ScenarioGame::KeyAt(uint64_t ms, int key, uint64_t hold) {
  At(ms, platform::InputEvent{0, platform::InputEvent::kKeyPress, key});
  At(ms + hold, platform::InputEvent{0, platform::InputEvent::kKeyRelease, key});
}

void ScenarioGame::MoveMouse(int x, int y) {
  platform::InputEvent move{host_.NowMs(), platform::InputEvent::kMouseMove};
  move.pos = {x, y};
  host_.AddEvents({move});
}

void ScenarioGame::Wheel(int delta) {
  host_.AddEvents({platform::InputEvent{host_.NowMs(), platform::InputEvent::kWheel, delta}});
}

void ScenarioGame::Press(int key) { Hold(key, 2); }

void ScenarioGame::Hold(int key, uint64_t ms) {
  using platform::InputEvent;
  const uint64_t now = host_.NowMs();
  host_.AddEvents({InputEvent{now, InputEvent::kKeyPress, key}, InputEvent{now + ms, InputEvent::kKeyRelease, key}});
}

void ScenarioGame::RunPhase() {
  while (!RunFrame()) {
  }
}

int ScenarioGame::RunUntilBlocked(int limit) {
  int frames = 0;
  while (frames < limit && !Ended()) {
    uint32_t w = engine().text.wait_state;
    // Timer and movie waits can end as frames go by, so they do not count as blocked; a pause
    // does.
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
  ScriptNode* node = FindGlobal(engine().script, platform::Utf8ToCp932(name));
  EXPECT_NE(node, nullptr) << name;
  // The failed expectation does not stop the test, so a missing variable still needs a value to
  // return.
  return node ? node->Int() : 0;
}

std::string ScenarioGame::Text(const std::string& name) {
  ScriptNode* node = FindGlobal(engine().script, platform::Utf8ToCp932(name));
  EXPECT_NE(node, nullptr) << name;
  return node ? platform::Cp932ToUtf8(node->text) : std::string();
}

bool ScenarioGame::Ended() const { return ScriptHasEnded(root_->engine()); }

void WriteQuestion(const std::filesystem::path& game, const std::string& name, int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = px[i + 1] = px[i + 2] = 0x80;
    px[i + 3] = 0xFF;
  }
  for (int y = 472; y < h; ++y)
    for (int x = 0; x < std::min(w, 512); ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      const uint8_t level = static_cast<uint8_t>(y < 552 ? 160 : y < 632 ? 240 : 80);
      p[0] = x < 256 ? 0 : level;
      p[1] = x < 256 ? level : 0;
      p[2] = 0;
    }
  WriteFile(game / "GRP" / name, WriteAlphaRun32(w, h, px.data()));
}

}  // namespace tul::test
