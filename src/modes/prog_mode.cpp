/*
 * Runs a mode modally on the engine thread: messages, input, painting and brightness fades. After
 * Join, Run calls Enter and then Loop, which pumps, updates and handles one input per pass until
 * running_ is 0. The waits go through PumpAndWait, so a close reaches OnMessage during a fade or a
 * held key, and callers have to stop when it answers false. ModeRun and the run functions set
 * engine flags around a run and restore them afterwards.
 */
#include "modes/prog_mode.h"

#include <algorithm>

#include "media/sound_channels.h"
#include "render/blend.h"

namespace tul {

using platform::Message;
using platform::Rect;

namespace {

// The inputs a mode reacts to, in the order they are polled.
struct InputRow {
  uint32_t mask;
  void (IProgMode::*handler)();
};
// The order is also the priority: with Enter and Space both held, a pass handles only decide.
constexpr InputRow kInputOrder[] = {
    {INPUT_ENTER, &IProgMode::OnDecide}, {INPUT_SPACE, &IProgMode::OnCancel}, {INPUT_UP, &IProgMode::OnUp},
    {INPUT_DOWN, &IProgMode::OnDown},    {INPUT_LEFT, &IProgMode::OnLeft},    {INPUT_RIGHT, &IProgMode::OnRight},
    {INPUT_CTRL, &IProgMode::OnCtrl},
};

bool FullScreen(const CKeyManager& keys) { return keys.Layout().mode != platform::ScreenMode::kWindowed; }

}  // namespace

// The hook list holds a plain pointer to the mode, which must not stay there after its end.
IProgMode::~IProgMode() { engine_.hooks.Remove(this); }

int IProgMode::OnMessage(const Message& msg) {
  switch (msg.id) {
    case platform::kMsgPaint:
      PaintAll();
      // The whole screen has just been painted, so no waiting rectangle is left to show.
      engine_.scene.dirty.Clear();
      break;
    case platform::kMsgClose:
      result_ = -1;
      running_ = 0;
      // Kept beyond the run: Join tests it and refuses the next start.
      close_requested_ = true;
      break;
    default:
      break;
  }
  return 0;
}

int IProgMode::Run() {
  cursor_ = {0, 0};
  Enter();
  Loop();
  return result_;
}

void IProgMode::Paint(const Rect& r) {
  // Tests the result and not running_, so a mode that ended with an ordinary answer can still
  // paint its last picture.
  if (result_ == -1) return;
  std::lock_guard guard(lock_);
  const CBuffer& screen = Screen();
  engine_.host.Present(screen.Pixels(), screen.Stride(), r);
}

bool IProgMode::PumpAndWait() {
  // The main loop's pump: one message to the hooks (this mode among them), the
  // pacing, the time limit and the stop signals.
  if (!engine_.pump->PumpAndPace() && running_) Leave(-1);
  last_tick_ = engine_.Now();
  return running_ != 0;
}

void IProgMode::StoreCursor() { cursor_ = ClientToVirtual(engine_.keys.Layout(), engine_.keys.Cursor()); }

bool IProgMode::Held(uint32_t mask) { return engine_.keys.IsInputDown(mask); }

int IProgMode::Loop() {
  while (PumpAndWait()) {
    Update();
    UpdateSoundFrame(engine_);
    // A handler of this pass that ended the run leaves the inputs alone.
    if (!running_) break;
    bool acted = false;
    for (const InputRow& row : kInputOrder) {
      if (!Held(row.mask)) continue;
      // Stored before the handler, which thus works with the position at this poll and not that of
      // the last pass.
      StoreCursor();
      (this->*row.handler)();
      acted = true;
      break;
    }
    if (!acted) StoreCursor();
    if (present_flag_ && FullScreen(engine_.keys)) PresentDirty();
  }
  return result_;
}

void IProgMode::PresentDirty() {
  DirtyRects& dirty = engine_.scene.dirty;
  if (dirty.Empty()) return;
  Rect u = dirty.Rects().front();
  for (const Rect& r : dirty.Rects()) {
    // The far edges are taken before x and y move. {10, 10, 20, 20} with {50, 5, 10, 10} gives
    // right 60 and bottom 30, so {10, 5, 50, 25}.
    const int right = std::max(u.x + u.w, r.x + r.w), bottom = std::max(u.y + u.h, r.y + r.h);
    u.x = std::min(u.x, r.x);
    u.y = std::min(u.y, r.y);
    u.w = right - u.x;
    u.h = bottom - u.y;
  }
  dirty.Clear();
  Paint(u);  // the rectangles are clipped to the screen already
}

bool IProgMode::Join() {
  if (close_requested_) return false;
  engine_.hooks.Add(this);
  return true;
}

bool IProgMode::HoldStep(uint64_t began, uint64_t hold_ms) {
  // Pumps at least once, so messages are handled even when drawing took longer than the hold.
  do {
    if (!PumpAndWait()) return false;
  } while (engine_.Now() < began + hold_ms);
  return true;
}

bool IProgMode::BrightnessStep(const CBuffer& source, int r, uint64_t hold_ms) {
  const uint64_t began = engine_.Now();
  // Each factor r has a row of 256 bytes, one for each source value; row 2 starts at byte 512.
  const uint8_t* row = engine_.Tables().mul.data() + static_cast<size_t>(r) * 256;
  CBuffer& screen = Screen();
  const int height = std::min(screen.Height(), source.Height());
  const size_t bytes = static_cast<size_t>(std::min(screen.Width(), source.Width())) * 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = source.Row(y);
    uint8_t* d = screen.Row(y);
    for (size_t i = 0; i < bytes; ++i) d[i] = row[s[i]];
  }
  PaintAll();
  return HoldStep(began, hold_ms);
}

bool IProgMode::BrightnessSteps(const CBuffer& source, int first, int step) {
  if (EffectSkip()) return true;
  // The last factor is first + 6 * step and must still be a row of the table: 32 by 32 ends at
  // 224.
  for (int i = 0, r = first; i < 7; ++i, r += step) {
    if (!BrightnessStep(source, r)) return false;
    if (Held(INPUT_CTRL)) break;
  }
  return true;
}

void IProgMode::WaitRelease(uint32_t mask) {
  // Once the run has ended this pumps at most once, as PumpAndWait then answers false.
  while (Held(mask) && PumpAndWait()) {
  }
}

CBuffer& IProgMode::SaveScreenToWork() {
  CBuffer& work = engine_.work;
  // One buffer serves all modes and is kept between runs. A mode nested in another that saved its
  // screen here would overwrite that copy.
  if (work.Empty()) work.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, &engine_.use_mmx);
  CopyRect(work, 0, 0, work.Width(), work.Height(), Screen(), 0, 0);
  return work;
}

ModeRun::ModeRun(ModeContext& engine, IProgMode& mode)
    : engine_(engine), mode_(mode), was_running_(engine.flags.mode_running), closed_before_(mode.CloseRequested()) {
  engine_.flags.mode_running = true;
}

ModeRun::~ModeRun() {
  // Removed before the close is posted, so this mode does not receive it again.
  engine_.hooks.Remove(&mode_);
  // A run refused because of an earlier close does not ask again.
  if (mode_.CloseRequested() && !closed_before_) engine_.host.PostMessage(Message{platform::kMsgClose});
  engine_.flags.mode_running = was_running_;
}

int RunWithBusyCleared(ModeContext& engine, IProgMode& mode) {
  const bool busy = engine.flags.in_script_step;
  engine.flags.in_script_step = false;
  const int result = mode.Run();
  // Puts back the earlier value, which need not have been true.
  engine.flags.in_script_step = busy;
  return result;
}

int RunOverGameScreen(ModeContext& engine, IProgMode& mode, CBuffer& backup) {
  CBuffer& screen = engine.scene.Presented();
  CopyRect(backup, 0, 0, backup.Width(), backup.Height(), screen, 0, 0);
  const int result = RunWithBusyCleared(engine, mode);
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), backup, 0, 0);
  engine.host.Present(screen.Pixels(), screen.Stride(), {0, 0, screen.Width(), screen.Height()});
  return result;
}

}  // namespace tul
