/*
 * Answers whether an input is held by asking the host at the moment of the call. Each IsInputDown
 * query first refreshes the stored cursor, and the Enter and Space results decide whether the next
 * refresh may move it. The wheel is the exception: it arrives as a message and stays pending until
 * ClearWheel.
 */
#include "shell/key_manager.h"

namespace tul {

using namespace platform;

void CKeyManager::RefreshCursor() {
  if (!enter_held_ && !space_held_) cursor_ = host_.CursorPos();
}

bool CKeyManager::IsKeyDown(int code) { return host_.IsKeyDown(code); }

bool CKeyManager::IsMouseButtonDown(int button) {
  bool on_screen = cursor_.x >= 0 && cursor_.x <= range_w_ && cursor_.y >= 0 && cursor_.y <= range_h_;
  // The test uses the stored cursor, so a click held while the mouse leaves the screen still
  // counts as held.
  return on_screen && host_.IsMouseButtonDown(button);
}

bool CKeyManager::IsInputDown(uint32_t mask, Point* where) {
  RefreshCursor();
  bool held = false;
  // The mask must be exactly one input; a combination of bits matches no case and gives false.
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
    default: held = false;
  }
  if (where) *where = cursor_;
  return held;
}

int CKeyManager::OnMessage(Engine&, const Message& msg) {
  // A newer wheel message replaces the pending one; the two are not added up.
  if (msg.id == kMsgMouseWheel) pending_wheel_ = static_cast<int64_t>(msg.wparam);
  return 0;
}

}  // namespace tul
