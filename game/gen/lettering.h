// Captions lettered into the recipes' canvases with the engine's own text
// renderer (the default face, bold).
#pragma once

#include <string>
#include <string_view>

#include "gen/canvas.h"
#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "render/anti_font.h"

namespace tul::gamegen {

// Draws captions given in UTF-8 into a canvas.
class Lettering {
 public:
  Lettering() : font_(host_) {}
  void Draw(Canvas& c, std::string_view utf8, int x, int y, int height, uint32_t bgr = 0xFFFFFF) {
    FontDesc d;
    d.height = height;
    d.weight = 700;
    d.face = std::string(kDefaultFontFace);
    font_.SetFont(d);
    CBuffer view;
    view.InitView(c.Width(), 32, c.Height(), c.Data());
    const std::string text = platform::Utf8ToCp932(utf8);
    font_.DrawString(text, view, x, y, bgr, static_cast<int>(text.size()), false);
  }

 private:
  platform::HeadlessHost host_;
  CAntiFont font_;
};

}  // namespace tul::gamegen
