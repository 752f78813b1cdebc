/*
 * Turns key and mouse events into at most one answer per release. A press arms a key or marks a
 * button as pressed, and the matching release turns that into an answer through AnswerOf. An armed
 * key takes precedence: mouse presses and releases do nothing until it comes up. SetLayout has to
 * supply the painted rectangles before the mouse can hit anything.
 */
#include "platform/message_box_controller.h"

#include <algorithm>

namespace tul::platform {

MessageBoxController::MessageBoxController(MsgButtons buttons)
    : buttons_(buttons), count_(MessageBoxButtonCount(buttons)) {}

MsgAnswer MessageBoxController::AnswerOf(int index) const {
  // Indices outside the button row still give an answer: zero and below mean the left button,
  // anything higher the right one.
  const bool first = index <= 0;
  switch (buttons_) {
    case MsgButtons::kOk: return MsgAnswer::kOk;
    case MsgButtons::kOkCancel: return first ? MsgAnswer::kOk : MsgAnswer::kCancel;
    case MsgButtons::kYesNo: return first ? MsgAnswer::kYes : MsgAnswer::kNo;
    case MsgButtons::kOkOrHide: return first ? MsgAnswer::kOk : MsgAnswer::kHide;
  }
  return MsgAnswer::kOk;
}

MsgAnswer MessageBoxController::EscapeAnswer() const {
  return AnswerOf(buttons_ == MsgButtons::kOkOrHide ? 0 : count_ - 1);  // Escape never hides a message
}

void MessageBoxController::MoveFocus(int step) {
  // The remainder of a negative number is negative in C++, so the count is added before a second
  // remainder: from 0 with step -1 and two buttons, -1 becomes 1.
  state_.focused = ((state_.focused + step) % count_ + count_) % count_;
}

void MessageBoxController::KeyDown(int code, bool repeat) {
  switch (code) {
    case kKeyLeft: MoveFocus(-1); break;
    case kKeyRight:
    case kKeyTab: MoveFocus(1); break;
    case kKeyEnter:
    case kKeyKpEnter:
    case kKeySpace:
    case kKeyEscape:
      if (!repeat && armed_key_ < 0) armed_key_ = code;
      break;
    default: break;
  }
  // Moving the focus while Enter or Space is held moves the pressed look too, since KeyUp answers
  // for the focus at release. Escape presses no button.
  if (armed_key_ >= 0 && armed_key_ != kKeyEscape) state_.pressed = state_.focused;
}

std::optional<MsgAnswer> MessageBoxController::KeyUp(int code) {
  // Only the release of the key that armed the box answers: keys the box does
  // not use (Alt of Alt+F4, letters) come as -1 and never match "none armed".
  if (armed_key_ < 0 || code != armed_key_) return std::nullopt;
  armed_key_ = -1;
  state_.pressed = -1;
  return code == kKeyEscape ? EscapeAnswer() : AnswerOf(state_.focused);
}

int MessageBoxController::HitTest(Point p) const {
  // Before SetLayout the count is 0, so no button is hit.
  const int n = std::min(layout_.count, count_);
  for (int i = 0; i < n; ++i) {
    const Rect& r = layout_.buttons[static_cast<size_t>(i)];
    if (Contains(r, p)) return i;
  }
  return -1;
}

void MessageBoxController::MouseMove(Point p) { state_.hovered = HitTest(p); }

void MessageBoxController::MouseDown(Point p, int button) {
  state_.hovered = HitTest(p);
  if (button != 0 || state_.hovered < 0 || armed_key_ >= 0) return;
  state_.pressed = state_.focused = state_.hovered;
}

std::optional<MsgAnswer> MessageBoxController::MouseUp(Point p, int button) {
  state_.hovered = HitTest(p);
  if (button != 0 || armed_key_ >= 0) return std::nullopt;
  const int pressed = state_.pressed;
  state_.pressed = -1;
  // Dragging off the button before release cancels the press.
  if (pressed >= 0 && pressed == state_.hovered) return AnswerOf(pressed);
  return std::nullopt;
}

}  // namespace tul::platform
