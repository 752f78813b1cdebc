// Scene state: the screen images, the message windows' pictures, the
// rectangles changed since the last presentation and the prompt animation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/buffer.h"
#include "scene/backlog.h"
#include "scene/choices.h"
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

struct SceneState {
  std::array<CBuffer, kScreenImageCount> images;
  DirtyRects dirty;

  uint64_t prompt_time = 0;  // animation time of the prompt icon
  int quote_depth = 0;       // opening minus closing quotation marks since the speaker was named
  bool windows_hidden_for_effect = false;

  ChoiceDisplay choices;
  BacklogState backlog;

  CBuffer& Image(int index) { return images[static_cast<size_t>(index)]; }
  CBuffer& Presented() { return images[kPresentedImage]; }
};

}  // namespace tul
