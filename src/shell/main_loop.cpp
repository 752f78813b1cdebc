#include "shell/main_loop.h"

#include <algorithm>

#include "media/sound_channels.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/menu_view.h"

namespace tul {

using platform::Message;

namespace {

constexpr uint64_t kSlowIterationMs = 33;
constexpr uint32_t kInactiveSleepMs = 30;
constexpr uint64_t kComposeIntervalMs = 33;
// The longest sleep of a still screen whose composition has nothing to do:
// what the engine thread receives without an event of its own (the sound
// thread's reports) waits at most this long.
constexpr uint64_t kIdleWakeMs = 250;
// A frame's statements run until one waits, so a loop that never waits would
// hold the frame for ever. Every this many statements of one phase the host is
// pumped and paced once: the window can be closed, and the time limit and the
// stop signals end the run. Normal frames run far fewer and are not touched.
constexpr int kStatementsPerPump = 4096;

bool WaitingForPlayer(Engine& engine) {
  const uint32_t state = engine.text.wait_state;
  return state == PND_PPROMPT || state == PND_FPROMPT || state == PND_SLCT;
}

// The waits in which no frame has work of its own: the player's turn, a
// pause, a timed wait. Text being revealed, fades and skipping run every frame.
bool StillWait(uint32_t state) {
  return state == PND_PPROMPT || state == PND_FPROMPT || state == PND_PAUSE || state == PND_TIMER ||
         state == PND_SLCT;
}

bool AnyWindowShown(const Engine& engine) {
  return std::any_of(engine.text.windows.begin(), engine.text.windows.end(),
                     [](const MessageWindow& w) { return w.state == kWindowShown; });
}

// The key handler: Ctrl starts held skipping; the arrow and page keys go to
// the choice display and the backlog.
void KeyRequest(Engine& engine, int key) {
  if (key == INPUT_CTRL) return StartSkipHeld(engine);
  engine.presenter->PlayerKey(key);
}

// Rows Z and X: the save (0) or load (1) screen.
void OpenScreenRow(Engine& engine, uint32_t mask, int kind) {
  if (!WaitingForPlayer(engine)) return;
  if (!AnyWindowShown(engine)) return;
  const uint32_t state = engine.text.wait_state;
  WaitForRelease(engine, mask, false);
  const bool enabled = kind == 0 ? engine.flags.save_enabled : engine.flags.load_enabled;
  if (enabled) engine.presenter->OpenSaveScreen(kind);
  // Saving glides back only when the screen opened; loading glides in any case.
  if (state == PND_SLCT && (enabled || kind == 1)) engine.presenter->GlideToCurrent();
}

// The pad's Start: the configuration screen, where its window word would open it.
void OpenConfigRow(Engine& engine) {
  if (!WaitingForPlayer(engine) || !AnyWindowShown(engine)) return;
  WaitForRelease(engine, INPUT_START, false);
  engine.presenter->OpenSystemScreen(ScriptPresenter::kConfigFunction, 0);
}

// The input table in scan order; `skipping` leaves out the Shift and Ctrl rows.
void ScanInputs(Engine& engine, bool skipping) {
  CKeyManager& keys = engine.keys;
  if (keys.IsInputDown(INPUT_ENTER)) {
    // Decide acts only while the game runs normally (not before start-up ends, not while quitting).
    if (engine.app_state != APP_NONE && engine.app_state != APP_QUITTING) {
      PressRequest(engine);
      WaitForRelease(engine, INPUT_ENTER, false);
      AdvanceRequest(engine, 1);
    }
    return;
  }
  if (keys.IsInputDown(INPUT_SPACE)) {
    WaitForRelease(engine, INPUT_SPACE, false);
    ToggleWindows(engine);
    return;
  }
  if (keys.IsInputDown(INPUT_UP)) {
    WaitForRelease(engine, INPUT_UP, false);
    KeyRequest(engine, 4);
    return;
  }
  if (keys.IsInputDown(INPUT_DOWN)) {
    WaitForRelease(engine, INPUT_DOWN, false);
    KeyRequest(engine, 8);
    return;
  }
  // Left, Right and Shift do nothing here but end the scan.
  if (keys.IsInputDown(INPUT_LEFT) || keys.IsInputDown(INPUT_RIGHT)) return;
  if (!skipping) {
    if (keys.IsInputDown(INPUT_SHIFT)) return;
    if (keys.IsInputDown(INPUT_CTRL)) {
      KeyRequest(engine, 128);
      WaitForRelease(engine, INPUT_CTRL, true);
      if (engine.text.display_mode == DISP_SKIP_HELD) engine.text.display_mode = DISP_NORMAL;
      return;
    }
  }
  static constexpr struct {
    uint32_t mask;
    int key;
  } kPageKeys[] = {{INPUT_PAGEUP, 256}, {INPUT_PAGEDOWN, 512}, {INPUT_HOME, 1024}, {INPUT_END, 2048}};
  for (const auto& row : kPageKeys) {
    if (keys.IsInputDown(row.mask)) {
      WaitForRelease(engine, row.mask, false);
      KeyRequest(engine, row.key);
      return;
    }
  }
  if (keys.IsInputDown(INPUT_Z)) return OpenScreenRow(engine, INPUT_Z, 0);
  if (keys.IsInputDown(INPUT_X)) return OpenScreenRow(engine, INPUT_X, 1);
  if (keys.IsInputDown(INPUT_C)) {
    if (!WaitingForPlayer(engine)) return;
    WaitForRelease(engine, INPUT_C, false);
    // One notch up, as the wheel would send it; the key manager keeps it for the backlog.
    engine.host.PostMessage(Message{platform::kMsgMouseWheel, 0x10000, 0, {}});
    return;
  }
  if (keys.IsInputDown(INPUT_V)) {
    if (!WaitingForPlayer(engine)) return;
    WaitForRelease(engine, INPUT_V, false);
    if (engine.text.display_mode != DISP_NOSKIP) StartSkip(engine);
    return;
  }
  if (keys.IsInputDown(INPUT_START)) OpenConfigRow(engine);
}

}  // namespace

bool PumpAndPace(Engine& engine) {
  Message msg;
  if (engine.host.PumpOne(msg)) engine.hooks.Dispatch(msg);
  uint64_t now = engine.Now();
  if (engine.host.IsActive()) {
    engine.host.SleepMs(now - engine.last_loop_tick <= kSlowIterationMs ? 1 : 0);
  } else {
    engine.host.SleepMs(kInactiveSleepMs);
  }
  engine.last_loop_tick = engine.Now();
  // The time limit and the stop signals end the run as a confirmed quit does,
  // without asking; every loop that waits goes through here and ends with it.
  if (engine.host.StopRequested()) {
    if (engine.app_state != APP_DESTROYED) engine.app_state = APP_QUITTING;
    engine.flags.quit_requested = true;
  }
  return !engine.flags.quit_requested;
}

void DispatchInput(Engine& engine) { ScanInputs(engine, false); }

uint64_t NextDueTime(Engine& engine) {
  const TextHandover& t = engine.text;
  // A window in the background keeps playing: its still screens sleep too.
  const bool playing = engine.app_state == APP_ACTIVE || engine.app_state == APP_INACTIVE;
  if (!playing || engine.flags.mode_running || IsSkipping(t.display_mode) ||
      !StillWait(t.wait_state) || t.full_redraw || t.window_redraw_requested || engine.keys.Mouse().Active() ||
      TextStepDue(engine)) {
    return 0;
  }
  const uint64_t now = engine.Now();
  // The long sleep follows a frame that ran its script phase: what the frame
  // before it started (a hover, the wake-up's input) is drawn first.
  const bool idle = engine.script_phase_toggle == 0 && CompositionIdle(engine);
  uint64_t due = idle ? now + kIdleWakeMs : engine.last_compose_tick + kComposeIntervalMs;
  if (t.wait_state == PND_TIMER) {
    due = std::min<uint64_t>(due, engine.interp.timer_start + engine.interp.timer_duration);
  }
  const SystemSettings& s = engine.settings;
  if (s[kSetAutoAdvance] == 1 && (t.wait_state == PND_PPROMPT || t.wait_state == PND_FPROMPT)) {
    if (s[kSetAutoNoWait] == 1) return 0;
    // The deadline is kept in 32 bits of the clock.
    const auto left = static_cast<int32_t>(static_cast<uint32_t>(s[kSetAutoDeadline]) - static_cast<uint32_t>(now));
    due = std::min<uint64_t>(due, now + static_cast<uint64_t>(std::max<int32_t>(left, 0)));
  }
  return due;
}

void SleepUntilDue(Engine& engine) {
  const uint64_t due = NextDueTime(engine);
  const uint64_t now = engine.Now();
  if (due <= now + 1) return;
  engine.host.WaitForInput(static_cast<uint32_t>(std::min<uint64_t>(due - now - 1, kIdleWakeMs)));
}

bool RunIteration(Engine& engine) {
  // A still screen sleeps until its next work is due or input arrives; the
  // pump's own short sleep follows as in every iteration.
  SleepUntilDue(engine);
  if (!PumpAndPace(engine)) return false;
  PollMenu(engine);
  DispatchInput(engine);
  FrameStep(engine);
  return true;
}

void DispatchInputWhileSkipping(Engine& engine) { ScanInputs(engine, true); }

int WaitForRelease(Engine& engine, uint32_t mask, bool skipping) {
  while (engine.keys.IsInputDown(mask) && PumpAndPace(engine)) {
    if (skipping) DispatchInputWhileSkipping(engine);
    FrameStep(engine);
  }
  return 1;
}

bool RunScriptPhaseOfFrame(Engine& engine) {
  if (engine.script_phase_toggle != 1) {
    engine.script_phase_toggle = 1;
    return false;
  }
  engine.script_phase_toggle = 0;
  int statements = 0;
  do {
    engine.flags.continue_flag = false;
    engine.flags.in_script_step = true;
    RunScriptPhase(engine);
    engine.flags.in_script_step = false;
    if (engine.flags.return_to_title || engine.app_state == APP_QUITTING ||
        engine.app_state == APP_DESTROYED) {
      engine.flags.return_to_title = false;
      engine.flags.continue_flag = false;
    }
    if (engine.flags.continue_flag && ++statements % kStatementsPerPump == 0 && !PumpAndPace(engine)) {
      engine.flags.continue_flag = false;  // quit: the phase ends where it stands
    }
  } while (engine.flags.continue_flag);
  return true;
}

void FrameStep(Engine& engine) {
  engine.flags.in_script_step = true;
  engine.keys.StepGlide(engine.Now());
  engine.keys.RefreshCursor();
  if (int64_t wheel = engine.keys.PendingWheel()) {
    engine.presenter->Wheel(wheel);
    engine.keys.ClearWheel();
  }
  SceneFrameUpdate(engine);
  engine.flags.in_script_step = false;

  if (!RunScriptPhaseOfFrame(engine)) return;

  uint64_t now = engine.Now();
  if (now - engine.last_compose_tick >= kComposeIntervalMs) {
    engine.last_compose_tick = now;
    ComposeStep(engine);
  }
  if (TextStepDue(engine)) {
    engine.script_phase_toggle = 1;
    ShowTextStep(engine);
  }
  if (!engine.presenter->PresentMovie(false)) PresentScene(engine);
}

}  // namespace tul
