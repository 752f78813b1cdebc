// The scene the frame benchmarks compose: a background "bg" and three
// sprites PREFIX1 ... PREFIX3 side by side from a scratch game folder, and one
// shown message window with the outlined 24-pixel font.
#pragma once

#include <string>

#include "scene/message_windows.h"
#include "scene/sprites.h"
#include "shell/engine.h"

namespace tul::bench {

inline void SetUpBenchScene(Engine& engine, const std::string& prefix, int sprite_y) {
  InitSceneData(engine);
  CreateSpriteSet(engine.scene.sprites, 4);
  LoadSpritePicture(engine, engine.scene.sprites.set[0], "bg", kSlotBackground);
  for (int i = 1; i <= 3; ++i) {
    PictureRecord& r = engine.scene.sprites.set[static_cast<size_t>(i)];
    LoadSpritePicture(engine, r, prefix + std::to_string(i), kSlotCharacter);
    r.x = static_cast<int16_t>(40 + (i - 1) * 420);
    r.y = static_cast<int16_t>(sprite_y);
  }
  FontDesc desc;
  desc.height = 24;
  desc.face = std::string(kDefaultFontFace);
  engine.font.SetFont(desc);
  engine.text.font = FontMetrics{24, engine.font.CellWidth(), 0xFFFFFF, 2u << 24 | 0x402010};
  CreateWindowSet(engine, 1);
  MessageWindow& w = engine.text.windows[0];
  w.x = 90, w.y = 420, w.width = 1100, w.height = 290;
  w.origin_x = 70, w.origin_y = 60;
  w.chars_per_line = 30, w.lines_per_page = 4, w.line_spacing = 10;
  w.state = kWindowShown;
}

}  // namespace tul::bench
