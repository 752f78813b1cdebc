/*
 * Answers polled questions about keys, mouse buttons and the wheel, maps the cursor between the
 * client area and the virtual picture, and glides the system cursor to a target. CKeyManager
 * passes its queries to the host and keeps one stored cursor, frozen while Enter or Space input is
 * held. Glide state is shared under the CMouse section; Init chooses whether the thread or the
 * frame loop's StepDue advances it.
 */
#include "platform/key_manager.h"

#include <cmath>

namespace tul {

using namespace platform;

// Multiplies before dividing to keep precision: in a 1920 x 1080 picture at 0,0, client (960, 540)
// becomes (640, 360).
Point ClientToVirtual(const ScreenLayout& layout, Point p) {
  const Rect& r = layout.picture;
  switch (layout.mode) {
    case ScreenMode::kScaledFull:
      // An empty picture would divide by zero, so the point is returned unchanged.
      if (r.w <= 0 || r.h <= 0) return p;
      return {(p.x - r.x) * kScreenWidth / r.w, (p.y - r.y) * kScreenHeight / r.h};
    case ScreenMode::kCentredFull: return {p.x - r.x, p.y - r.y};
    case ScreenMode::kWindowed: break;
  }
  return p;
}

// Truncation can cost a pixel on the way back: at 1920 wide, client x 100 maps to 66, and 66 to
// 99.
Point VirtualToClient(const ScreenLayout& layout, Point p) {
  const Rect& r = layout.picture;
  switch (layout.mode) {
    case ScreenMode::kScaledFull: return {r.w * p.x / kScreenWidth + r.x, r.h * p.y / kScreenHeight + r.y};
    case ScreenMode::kCentredFull: return {p.x + r.x, p.y + r.y};
    case ScreenMode::kWindowed: break;
  }
  return p;
}

void CMouse::Begin(Point from, Point target) {
  CLock hold(Section());
  current_ = from;
  target_ = target;
  active_ = true;
  last_step_ = host_.NowMs();
}

bool CMouse::Active() {
  CLock hold(Section());
  return active_;
}

Point CMouse::Current() {
  CLock hold(Section());
  return current_;
}

namespace {

// Moves one coordinate by the step fraction of what remains; the last
// fraction of a pixel lands on the target.
int StepTowards(int current, int target) {
  // A distance of 100 shrinks to 54, 29, 16, 9, 5, 3, 2, then 0: from 2 the step is 0.932, under a
  // pixel.
  double step = (target - current) * CMouse::kStepFraction;
  if (std::fabs(step) >= 1.0) return current + static_cast<int>(step);
  return target;
}

}  // namespace

// Run and StepDue call this with the section held, so the same thread must be able to lock it
// twice.
void CMouse::Step() {
  CLock hold(Section());
  if (!active_) return;
  current_.x = StepTowards(current_.x, target_.x);
  current_.y = StepTowards(current_.y, target_.y);
  if (std::abs(target_.x - current_.x) < kStepFraction && std::abs(target_.y - current_.y) < kStepFraction) {
    current_ = target_;
    active_ = false;
  }
  host_.WarpCursor(current_);
}

void CMouse::StepDue(uint64_t now) {
  CLock hold(Section());
  while (active_ && now >= last_step_ + kStepMs) {
    // Advances by one step, not to `now`, so a late frame catches up: begun at 1000 and called at
    // 1070, it steps for 1033 and 1066.
    last_step_ += kStepMs;
    Step();
  }
}

void CMouse::Run() {
  uint32_t wait = kStepMs;
  do {
    Section().Lock();
    uint64_t t0 = host_.NowMs();
    Step();
    uint64_t elapsed = host_.NowMs() - t0;
    // The step's own time comes off the pause: 5 ms of work leaves 28, 33 or more leaves 1.
    wait = elapsed >= kStepMs ? 1 : static_cast<uint32_t>(kStepMs - elapsed);
    Section().Unlock();
  } while (!WaitForStop(wait));
}

int CKeyManager::Init(GlideDriver driver) {
  driver_ = driver;
  if (driver == GlideDriver::kThread && !mouse_.Running() && mouse_.Start() != 0) return 0;
  cursor_ = host_.CursorPos();
  return 1;
}

void CKeyManager::RefreshCursor() {
  // Only IsInputDown changes these flags, so the cursor stays frozen until a query of that input
  // finds it released.
  if (!enter_held_ && !space_held_) cursor_ = host_.CursorPos();
}

Point CKeyManager::CursorToVirtual() {
  RefreshCursor();
  return ClientToVirtual(layout_, cursor_);
}

void CKeyManager::WarpCursor(Point virtual_point) {
  cursor_ = VirtualToClient(layout_, virtual_point);
  host_.WarpCursor(cursor_);
}

void CKeyManager::GlideCursor(Point virtual_point) {
  if (glide_option != 1 || !host_.IsActive()) return;
  // Begin takes the glide's lock: a glide thread never sees half a target.
  mouse_.Begin(host_.CursorPos(), VirtualToClient(layout_, virtual_point));
}

bool CKeyManager::IsKeyDown(int code) { return host_.IsKeyDown(code); }

bool CKeyManager::IsMouseButtonDown(int button) {
  // Asked first: a click outside the range is used up, not kept for later.
  const bool down = host_.IsMouseButtonDown(button);
  bool on_screen = cursor_.x >= 0 && cursor_.x <= range_w_ && cursor_.y >= 0 && cursor_.y <= range_h_;
  return on_screen && down;
}

bool CKeyManager::IsInputDown(uint32_t mask, Point* where) {
  // Runs before the flags change: the query that sees the release still reports the frozen
  // position.
  RefreshCursor();
  bool held = false;
  // Compares the whole mask, so two inputs combined match no case and give false.
  switch (mask) {
    case INPUT_ENTER:
      held = IsKeyDown(kKeyEnter) || IsKeyDown(kKeyKpEnter) || IsMouseButtonDown(0);
      enter_held_ = held;
      break;
    case INPUT_SPACE:
      held = IsKeyDown(kKeySpace) || IsMouseButtonDown(1);
      space_held_ = held;
      break;
    case INPUT_UP: held = IsKeyDown(kKeyUp) || IsKeyDown(kKeyKp8); break;
    case INPUT_DOWN: held = IsKeyDown(kKeyDown) || IsKeyDown(kKeyKp2); break;
    case INPUT_LEFT: held = IsKeyDown(kKeyLeft) || IsKeyDown(kKeyKp4); break;
    case INPUT_RIGHT: held = IsKeyDown(kKeyRight) || IsKeyDown(kKeyKp6); break;
    case INPUT_SHIFT: held = IsKeyDown(kKeyRShift) || IsKeyDown(kKeyLShift); break;
    case INPUT_CTRL: held = IsKeyDown(kKeyRCtrl) || IsKeyDown(kKeyLCtrl); break;
    case INPUT_PAGEUP: held = IsKeyDown(kKeyPageUp); break;
    case INPUT_PAGEDOWN: held = IsKeyDown(kKeyPageDown); break;
    case INPUT_HOME: held = IsKeyDown(kKeyHome); break;
    case INPUT_END: held = IsKeyDown(kKeyEnd); break;
    case INPUT_WHEEL: held = pending_wheel_ != 0; break;
    case INPUT_Z: held = IsKeyDown(kKeyZ); break;
    case INPUT_X: held = IsKeyDown(kKeyX); break;
    case INPUT_C: held = IsKeyDown(kKeyC); break;
    case INPUT_V: held = IsKeyDown(kKeyV); break;
    case INPUT_START: held = IsKeyDown(kKeyPadStart); break;
    default: held = false;
  }
  if (where) *where = cursor_;
  return held;
}

// A later wheel message replaces the pending value, which lasts until ClearWheel. One notch down,
// 0xFFFF0000, is stored as -65536.
int CKeyManager::OnMessage(const Message& msg) {
  // The delta is the signed high half of a 32-bit value: a notch down is negative.
  if (msg.id == kMsgMouseWheel) pending_wheel_ = static_cast<int32_t>(static_cast<uint32_t>(msg.wparam));
  return 0;
}

}  // namespace tul
