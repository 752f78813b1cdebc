// The engine draws the host's message boxes inside the game window (the
// desktop's own box cannot show Japanese text everywhere). The host runs the
// box's event loop; the engine's painter turns the box into a picture.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host.h"

namespace tul::platform {

constexpr int kMaxMessageBoxButtons = 2;

// Buttons from left to right: OK | OK, Cancel | Yes, No | OK, hide this message.
inline int MessageBoxButtonCount(MsgButtons buttons) { return buttons == MsgButtons::kOk ? 1 : 2; }

struct MessageBoxContent {
  std::string_view caption_sjis;
  std::string_view text_sjis;
  MsgButtons buttons = MsgButtons::kOk;
  MsgIcon icon = MsgIcon::kNone;
};

// What the player is doing with the buttons (indices, -1 for none).
struct MessageBoxState {
  int focused = 0;
  int hovered = -1;
  int pressed = -1;
  bool operator==(const MessageBoxState&) const = default;
};

// Where the buttons were drawn, for hit testing (screen coordinates).
struct MessageBoxLayout {
  int count = 0;
  std::array<Rect, kMaxMessageBoxButtons> buttons{};
};

class MessageBoxPainter {
 public:
  virtual ~MessageBoxPainter() = default;

  // Draws the box over a darkened copy of `shown` (the picture on screen) into
  // `out`; both are kScreenWidth x kScreenHeight BGRA with the given strides.
  // False when nothing could be drawn (the host then falls back to its own box).
  virtual bool Paint(const MessageBoxContent& content, const MessageBoxState& state, const uint8_t* shown,
                     int shown_stride, uint8_t* out, int out_stride, MessageBoxLayout& layout) = 0;
};

}  // namespace tul::platform
