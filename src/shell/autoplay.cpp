#include "shell/autoplay.h"

#include <algorithm>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/process_info.h"
#include "scene/message_windows.h"
#include "script/interpreter.h"
#include "script/system_commands.h"
#include "shell/engine.h"

namespace tul {

using platform::InputEvent;

namespace {

// A person's pace between two inputs, in virtual milliseconds.
constexpr uint64_t kMinPauseMs = 20;
constexpr uint64_t kMaxPauseMs = 300;
constexpr uint64_t kSampleIntervalMs = 250;

constexpr uint32_t kPrompts = PND_PPROMPT | PND_FPROMPT | PND_PAUSE;
constexpr uint32_t kPicks = PND_SLCT | PND_BUTTON;
// Waits that a click shortens: the text being revealed and a movie.
constexpr uint32_t kShortened = PND_TEXT | PND_MOVIE;

}  // namespace

uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

AutoPlayer::AutoPlayer(platform::HeadlessHost& host, uint64_t seed, uint64_t run_ms)
    : host_(host), rng_(seed), run_ms_(run_ms) {
  // A question is answered no: the player never quits nor leaves the game from one.
  host_.SetDefaultAnswer(platform::MsgAnswer::kNo);
  host_.AddFrameListener(this);
}

AutoPlayer::~AutoPlayer() { host_.RemoveFrameListener(this); }

void AutoPlayer::Shown(uint64_t now) {
  constexpr uint64_t kHeldByModeMs = 1000, kModeKeyPauseMs = 500;
  if (now < last_step_ms_ + kHeldByModeMs || now < next_mode_key_ms_) return;
  next_mode_key_ms_ = now + kModeKeyPauseMs;
  Key(platform::kKeySpace);
}

void AutoPlayer::Step(Engine& engine) {
  const uint64_t now = engine.Now();
  last_step_ms_ = now;
  if (now >= next_sample_ms_) {
    next_sample_ms_ = now + kSampleIntervalMs;
    if (now >= run_ms_ / 4) {
      size_t& peak = now < run_ms_ / 2 ? counts_.resident_first_half : counts_.resident_second_half;
      peak = std::max(peak, platform::ResidentBytes());
    }
  }
  if (ScriptHasEnded(engine)) {
    BackToTitle(engine);
    ++counts_.restarts;
    return;
  }
  if (now < next_action_ms_) return;
  next_action_ms_ = now + std::uniform_int_distribution<uint64_t>(kMinPauseMs, kMaxPauseMs)(rng_);
  // A still screen's loop sleeps until input: the next action wakes it on time.
  host_.AddEvents({{next_action_ms_, InputEvent::kWake}});
  Act(engine);
}

void AutoPlayer::Act(Engine& engine) {
  const uint32_t wait = engine.text.wait_state;
  if (wait & kPicks) {
    // Up and Down put the cursor on a choice or button; Enter picks what lies under it.
    if (Chance(0.15)) return Click(engine);
    if (Chance(0.5)) return Key(Chance(0.7) ? platform::kKeyDown : platform::kKeyUp);
    return Key(platform::kKeyEnter);
  }
  if (wait & kPrompts) {
    // Windows the player hid come back with the next Enter or click.
    Park();
    if (engine.text.display_mode == DISP_NORMAL && Chance(0.6)) return Key(platform::kKeyV);
    if (Chance(0.35)) return Click(engine);
    if (Chance(0.15)) return Hover(engine);
    if (Chance(0.1)) return Key(platform::kKeySpace);
    return Key(platform::kKeyEnter);
  }
  if ((wait & kShortened) && Chance(0.2)) {
    Park();
    Key(platform::kKeyEnter);
  }
}

// A press and its release in the same millisecond: a tap.
void AutoPlayer::Key(int code) {
  const uint64_t now = host_.NowMs();
  host_.AddEvents({InputEvent{now, InputEvent::kKeyPress, code, {}, {}},
                   InputEvent{now, InputEvent::kKeyRelease, code, {}, {}}});
  ++counts_.keys;
}

void AutoPlayer::Click(Engine& engine) {
  const std::vector<platform::Rect> rects = ClickableRects(engine);
  if (rects.empty()) return Key(platform::kKeyEnter);
  const platform::Rect r = rects[std::uniform_int_distribution<size_t>(0, rects.size() - 1)(rng_)];
  const platform::Point p{std::uniform_int_distribution<int>(r.x, r.x + std::max(r.w, 1) - 1)(rng_),
                          std::uniform_int_distribution<int>(r.y, r.y + std::max(r.h, 1) - 1)(rng_)};
  const uint64_t now = host_.NowMs();
  host_.AddEvents({InputEvent{now, InputEvent::kMouseMove, 0, p, {}},
                   InputEvent{now, InputEvent::kMouseDown, 0, {}, {}},
                   InputEvent{now, InputEvent::kMouseUp, 0, {}, {}}});
  ++counts_.clicks;
}

// The cursor rests on something clickable without a click: its hover look.
void AutoPlayer::Hover(Engine& engine) {
  const std::vector<platform::Rect> rects = ClickableRects(engine);
  if (rects.empty()) return;
  const platform::Rect r = rects[std::uniform_int_distribution<size_t>(0, rects.size() - 1)(rng_)];
  host_.AddEvents({InputEvent{host_.NowMs(), InputEvent::kMouseMove, 0, {r.x + r.w / 2, r.y + r.h / 2}, {}}});
}

void AutoPlayer::Park() {
  host_.AddEvents({InputEvent{host_.NowMs(), InputEvent::kMouseMove, 0, {-1, -1}, {}}});
}

}  // namespace tul
