// The base of every program mode: a full-screen sub-program that runs modally
// on the engine thread with its own loop. While it runs it is one of the
// window's hooks (it sees the paint and close messages), it pumps, paces,
// polls the input and draws into the presented image itself.
#pragma once

#include <cstdint>
#include <mutex>

#include "modes/mode_context.h"
#include "platform/host.h"
#include "platform/win_hooks.h"

namespace tul {

// A control on a mode's screen: where it stands, its normal look in the parts
// sheet and the step down the sheet to its hover and pressed looks.
struct SheetControl {
  platform::Rect r;
  platform::Point source;
  int look_step;
};

// On a mode's screen both edges of a control belong to it.
inline bool OnControl(const platform::Rect& r, platform::Point p) {
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

class IProgMode : public IWinHook {
 public:
  static constexpr uint64_t kStepHoldMs = 15;

  explicit IProgMode(ModeContext& engine) : engine_(engine) {}
  ~IProgMode() override;
  IProgMode(const IProgMode&) = delete;
  IProgMode& operator=(const IProgMode&) = delete;

  // Paint: the screen shown again; close: the run ends with -1 and the mode
  // refuses later runs. Always 0, so the other hooks see the message too.
  int OnMessage(const platform::Message& msg) override;
  // Cursor at the origin, Enter, Loop; the result.
  virtual int Run();
  // Shows a rectangle of the presented image, unless the run ended by a close.
  virtual void Paint(const platform::Rect& r);
  // Pump, Update, the sounds' frame, one input handler, the full-screen present.
  virtual int Loop();
  virtual void Enter() {}
  virtual void Update() {}
  virtual void OnDecide() {}  // Enter or the left button
  virtual void OnCancel() {}  // Space or the right button
  virtual void OnUp() {}
  virtual void OnDown() {}
  virtual void OnLeft() {}
  virtual void OnRight() {}
  virtual void OnCtrl() {}

  bool CloseRequested() const { return close_requested_; }
  bool Running() const { return running_ != 0; }
  int Result() const { return result_; }
  platform::Point CursorPosition() const { return cursor_; }

 protected:
  // Steps 1 and 2 of a start routine: false (the run refused) after a close
  // ended an earlier run; otherwise the mode joins the window's hooks.
  bool Join();
  // One pass of pacing: a message dispatched, the sleep; answers running
  // (0 also once the engine is to stop, which ends the run as a close does).
  bool PumpAndWait();
  void PaintAll() { Paint({0, 0, platform::kScreenWidth, platform::kScreenHeight}); }
  // Every byte of the screen := MulTable(r, the byte of `source`), painted and
  // held until `hold_ms` (15 unless told) after the step began. False when the
  // pump ended the run.
  bool BrightnessStep(const CBuffer& source, int r, uint64_t hold_ms = kStepHoldMs);
  // Seven such steps from r = first by `step`, skipped with the effect-skip
  // setting; Ctrl ends them early. False when the pump ended the run.
  bool BrightnessSteps(const CBuffer& source, int first, int step);
  // The same hold after a step drawn by the caller.
  bool HoldStep(uint64_t began, uint64_t hold_ms = kStepHoldMs);
  // Pumps until the input is released (or the run ends).
  void WaitRelease(uint32_t mask);
  // Ends the run with a result.
  void Leave(int result) {
    result_ = result;
    running_ = 0;
  }
  bool Held(uint32_t mask);
  // The poll stores the cursor mapped from the client area to the picture.
  void StoreCursor();
  bool EffectSkip() const { return engine_.settings.effect_skip == 1; }
  CBuffer& Screen() { return engine_.scene.Presented(); }
  // The root's work buffer holding a copy of the screen (created on first use).
  CBuffer& SaveScreenToWork();

  ModeContext& engine_;
  int running_ = 0;
  int result_ = 0;
  platform::Point cursor_{0, 0};
  bool close_requested_ = false;
  bool present_flag_ = false;  // the mode presents through the full-screen path itself
  std::recursive_mutex lock_;  // held while painting
  uint64_t last_tick_ = 0;

 private:
  void PresentDirty();
};

// The protocol of every root operation that runs a mode: mode-running set for
// its duration (the earlier value back afterwards, for a dialog nested in a
// mode), the mode out of the hook list at the end, and a close that came
// during the run posted again so that the quit question follows the mode.
class ModeRun {
 public:
  ModeRun(ModeContext& engine, IProgMode& mode);
  ~ModeRun();
  ModeRun(const ModeRun&) = delete;
  ModeRun& operator=(const ModeRun&) = delete;

 private:
  ModeContext& engine_;
  IProgMode& mode_;
  bool was_running_;
  bool closed_before_;
};

// Runs the mode with the root's busy flag cleared, restoring it afterwards.
int RunWithBusyCleared(ModeContext& engine, IProgMode& mode);
// The same for a screen drawn over the game: the game's picture is kept in
// `backup` (a screen-sized surface of the mode's) and put back and presented
// when the mode ends.
int RunOverGameScreen(ModeContext& engine, IProgMode& mode, CBuffer& backup);

}  // namespace tul
