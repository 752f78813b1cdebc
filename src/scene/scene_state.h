// Scene state: the screen images, the message windows' pictures, the
// rectangles changed since the last presentation and the prompt animation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/buffer.h"
#include "resources/picture_decode.h"
#include "scene/dirty_rects.h"

namespace tul {

// The four screen images, by the index the window redraw names them with.
enum ScreenImageIndex : int {
  kPreviousScene = 0,
  kSceneImage = 1,
  kNormalLayer = 2,
  kPresentedImage = 3,
  kScreenImageCount = 4,
};

// A picture of a message window: the loaded record (its name is what a save
// keeps) and its pixels as a 32-bit image of stacked cells.
struct WindowPicture {
  PictureRecord record;
  CBuffer image;
  bool opaque = false;  // true colour without alpha: copied, or blended at a constant opacity
  int x = 0, y = 0;     // relative to the window
  int cells = 1;
  int cell = 0;

  bool Loaded() const { return !image.Empty(); }
  int CellHeight() const { return cells > 0 ? image.Height() / cells : image.Height(); }
};

struct WindowButton {
  WindowPicture picture;  // normal, highlighted and pressed cells
  std::string word;       // what a click does
  int state = 0;          // 3: disabled
  int shown_cell = 0;
  WindowPicture overlay;  // drawn over the window while the button is shown
};

enum : int { kButtonDisabled = 3 };

// The picture part of a message window; the layout part is the interpreter's
// MessageWindow record of the same index.
struct WindowPictures {
  WindowPicture frame;
  WindowPicture fp_icon;
  bool fp_follows_cursor = false;
  WindowPicture pp_icon;
  std::vector<WindowButton> buttons;
};

struct SceneState {
  std::array<CBuffer, kScreenImageCount> images;
  DirtyRects dirty;
  std::vector<WindowPictures> windows;

  uint64_t prompt_time = 0;  // animation time of the prompt icon
  int quote_depth = 0;       // opening minus closing quotation marks since the speaker was named
  bool windows_hidden_for_effect = false;

  CBuffer& Image(int index) { return images[static_cast<size_t>(index)]; }
  CBuffer& Presented() { return images[kPresentedImage]; }
};

}  // namespace tul
