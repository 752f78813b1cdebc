// The engine's picture of a message box: a window with a title bar, an icon
// drawn by code, the text wrapped in lines and the buttons, centred over a
// darkened copy of the picture on screen. Texts are Shift-JIS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box_painter.h"
#include "render/anti_font.h"
#include "render/buffer.h"

namespace tul {

struct WrappedLine {
  std::string sjis;
  int extent = 0;  // pixels from the line's start to the right edge of its last cell
};

// Splits text into lines at line feeds (CR LF or LF) and where the next
// character's cell would end beyond `width` pixels in the font's current size.
// At most max_lines lines; when text is left over the last one ends in "…".
// Other control characters are dropped.
std::vector<WrappedLine> WrapMessageText(const CAntiFont& font, std::string_view sjis, int width,
                                         int max_lines);

class CMessageBoxPainter : public platform::MessageBoxPainter {
 public:
  // The box keeps a font of its own, so that a box shown while the engine's
  // renderer is in use leaves that renderer's font and cache as they were.
  explicit CMessageBoxPainter(platform::Host& host);

  bool Paint(const platform::MessageBoxContent& content, const platform::MessageBoxState& state,
             const uint8_t* shown, int shown_stride, uint8_t* out, int out_stride,
             platform::MessageBoxLayout& layout) override;

  // The box's window in screen coordinates, as last painted.
  const platform::Rect& Box() const { return box_; }

 private:
  void UseFont(int height, int weight);
  void Darken(CBuffer& target);
  void DrawFrame(CBuffer& target, std::string_view caption_sjis);
  void DrawIcon(CBuffer& target, platform::MsgIcon icon, int x, int y);
  void DrawButton(CBuffer& target, const platform::Rect& r, std::string_view label_sjis, bool focused,
                  bool hovered, bool pressed);
  void DrawCentred(CBuffer& target, std::string_view sjis, const platform::Rect& r, uint32_t colour);
  void DrawLine(CBuffer& target, std::string_view sjis, int x, int y, uint32_t colour);

  CAntiFont font_;
  CBuffer shade_;  // a black strip blended over the picture
  platform::Rect box_;
};

}  // namespace tul
