// The answer logic of a message box drawn in the game window: keyboard focus,
// hover and press of its buttons, fed with the host's events in the engine's
// key codes and screen coordinates. Buttons act on release, so that neither a
// key nor a mouse button held down when the box closes reaches the game.
#pragma once

#include <optional>

#include "platform/host.h"
#include "platform/message_box_painter.h"

namespace tul::platform {

class MessageBoxController {
 public:
  explicit MessageBoxController(MsgButtons buttons);

  const MessageBoxState& State() const { return state_; }
  // The button rectangles the painter reported.
  void SetLayout(const MessageBoxLayout& layout) { layout_ = layout; }

  // Enter, Space and Escape arm on press and answer on release; Left, Right
  // and Tab move the focus (with key repeat).
  void KeyDown(int code, bool repeat);
  std::optional<MsgAnswer> KeyUp(int code);
  // Button 0 is the left one; the others are ignored.
  void MouseMove(Point p);
  void MouseDown(Point p, int button);
  std::optional<MsgAnswer> MouseUp(Point p, int button);
  // The window's close button, and Escape: Cancel, No, or OK when alone or
  // beside the offer to hide the message.
  MsgAnswer EscapeAnswer() const;
  MsgAnswer AnswerOf(int index) const;

 private:
  int HitTest(Point p) const;
  void MoveFocus(int step);

  MsgButtons buttons_;
  int count_;
  MessageBoxLayout layout_;
  MessageBoxState state_;
  int armed_key_ = -1;
};

}  // namespace tul::platform
