#include "shell/main_loop.h"

#include "media/sound_channels.h"
#include "shell/engine.h"

namespace tul {

using platform::Message;

namespace {

constexpr uint64_t kSlowIterationMs = 33;
constexpr uint32_t kInactiveSleepMs = 30;
constexpr uint64_t kComposeIntervalMs = 33;

// Runs a handler of a later part when it is there.
template <typename Fn, typename... Args>
void Call(const Fn& fn, Engine& engine, Args... args) {
  if (fn) fn(engine, args...);
}

bool WaitingForPlayer(Engine& engine) {
  if (!engine.input.wait_state) return false;
  uint32_t state = engine.input.wait_state(engine);
  return state == PND_PPROMPT || state == PND_FPROMPT || state == PND_SLCT;
}

// Rows Z and X: the save (0) or load (1) screen.
void OpenScreenRow(Engine& engine, uint32_t mask, int kind) {
  if (!WaitingForPlayer(engine)) return;
  if (!engine.input.any_window_shown || !engine.input.any_window_shown(engine)) return;
  uint32_t state = engine.input.wait_state(engine);
  WaitForRelease(engine, mask, false);
  bool enabled = kind == 0 ? engine.flags.save_enabled : engine.flags.load_enabled;
  if (enabled) Call(engine.input.open_screen, engine, kind);
  // Saving glides back only when the screen opened; loading glides in any case.
  if (state == PND_SLCT && (enabled || kind == 1)) Call(engine.input.glide_to_current, engine);
}

// The input table in scan order; `skipping` leaves out the Shift and Ctrl rows.
void ScanInputs(Engine& engine, bool skipping) {
  CKeyManager& keys = engine.keys;
  if (keys.IsInputDown(INPUT_ENTER)) {
    // Decide acts only while the game runs normally (not before start-up ends, not while quitting).
    if (engine.app_state != APP_NONE && engine.app_state != APP_QUITTING) {
      Call(engine.input.enter_pressed, engine);
      WaitForRelease(engine, INPUT_ENTER, false);
      Call(engine.input.decide, engine, 1);
    }
    return;
  }
  if (keys.IsInputDown(INPUT_SPACE)) {
    WaitForRelease(engine, INPUT_SPACE, false);
    Call(engine.input.cancel, engine);
    return;
  }
  if (keys.IsInputDown(INPUT_UP)) {
    WaitForRelease(engine, INPUT_UP, false);
    Call(engine.input.key, engine, 4);
    return;
  }
  if (keys.IsInputDown(INPUT_DOWN)) {
    WaitForRelease(engine, INPUT_DOWN, false);
    Call(engine.input.key, engine, 8);
    return;
  }
  // Left, Right and Shift do nothing here but end the scan.
  if (keys.IsInputDown(INPUT_LEFT) || keys.IsInputDown(INPUT_RIGHT)) return;
  if (!skipping) {
    if (keys.IsInputDown(INPUT_SHIFT)) return;
    if (keys.IsInputDown(INPUT_CTRL)) {
      Call(engine.input.key, engine, 128);
      WaitForRelease(engine, INPUT_CTRL, true);
      Call(engine.input.skip_released, engine);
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
      Call(engine.input.key, engine, row.key);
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
    Call(engine.input.start_skip, engine);
  }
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
  return !engine.flags.quit_requested;
}

void DispatchInput(Engine& engine) { ScanInputs(engine, false); }

bool RunIteration(Engine& engine) {
  if (!PumpAndPace(engine)) return false;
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

void FrameStep(Engine& engine) {
  engine.flags.in_script_step = true;
  engine.keys.StepGlide(engine.Now());
  engine.keys.RefreshCursor();
  if (int64_t wheel = engine.keys.PendingWheel()) {
    Call(engine.input.wheel, engine, wheel);
    engine.keys.ClearWheel();
  }
  Call(engine.frame.scene_update, engine);
  engine.flags.in_script_step = false;

  if (engine.script_phase_toggle != 1) {
    engine.script_phase_toggle = 1;
    return;
  }
  engine.script_phase_toggle = 0;

  do {
    engine.flags.continue_flag = false;
    engine.flags.in_script_step = true;
    Call(engine.script_step, engine);
    engine.flags.in_script_step = false;
    if (engine.flags.return_to_title || engine.app_state == APP_QUITTING ||
        engine.app_state == APP_DESTROYED) {
      engine.flags.return_to_title = false;
      engine.flags.continue_flag = false;
    }
  } while (engine.flags.continue_flag);

  uint64_t now = engine.Now();
  if (now - engine.last_compose_tick >= kComposeIntervalMs) {
    engine.last_compose_tick = now;
    UpdateSoundFrame(engine);  // fades and ducking run at the composition's pace
    Call(engine.frame.compose, engine);
  }
  if (engine.frame.text_due && engine.frame.text_due(engine)) {
    engine.script_phase_toggle = 1;
    Call(engine.frame.show_text, engine);
  }
  Call(engine.frame.present, engine);
}

}  // namespace tul
