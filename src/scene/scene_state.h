// Scene state: the screen images, the sprites, the lasting effects drawn over
// the normal layer, the rectangles changed since the last presentation and
// the prompt animation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/buffer.h"
#include "render/raster.h"
#include "render/weather.h"
#include "scene/backlog.h"
#include "scene/buttons.h"
#include "scene/choices.h"
#include "scene/dirty_rects.h"
#include "scene/effects.h"
#include "scene/gauges.h"
#include "scene/sprites.h"

namespace tul {

// The four screen images, by the index the window redraw names them with.
enum ScreenImageIndex : int {
  kPreviousScene = 0,
  kSceneImage = 1,
  kNormalLayer = 2,
  kPresentedImage = 3,
  kScreenImageCount = 4,
};

// The raster's phase: off, starting (the kernel's reset call next), running, stopping.
enum RasterPhase : int { kRasterOff = 0, kRasterStarting = 1, kRasterRunning = 2, kRasterStopping = 3 };

struct SceneState {
  std::array<CBuffer, kScreenImageCount> images;
  // A window fade's finished picture, kept from fade to fade: a fresh copy of
  // the screen for each would be cleared and faulted in every time.
  CBuffer window_fade_end;
  DirtyRects dirty;
  SpriteState sprites;

  // The lasting effects: weather and overlay over the normal layer, and the
  // raster that writes the layer into the scene image while it runs.
  WeatherSet weather{};
  ScrollOverlay overlay;
  RasterState raster;
  int raster_phase = kRasterOff;
  int raster_kind = 0;  // 0 sway, 1 ripple, 2 jitter
  EffectsState effects;  // the transitions' and effects' progress, the rule mask, the colour filter

  uint64_t prompt_time = 0;  // animation time of the prompt icon
  int quote_depth = 0;       // opening minus closing quotation marks since the speaker was named
  bool windows_hidden_for_effect = false;

  ChoiceDisplay choices;
  BacklogState backlog;
  ButtonState buttons;
  GaugeState gauges;

  // Set when the normal layer's pixels are the scene image's (nothing was
  // drawn over the layer there): the frame then copies no layer, and
  // images[kNormalLayer] is out of date. Image() of either of the two makes
  // the layer its own again first, so whoever may write them sees them
  // apart; ReadImage() reads without that.
  bool layer_in_scene_image = false;
  bool layer_stale = false;  // images[kNormalLayer] behind the scene image's copy
  CBuffer& Image(int index) {
    if (layer_in_scene_image && (index == kSceneImage || index == kNormalLayer)) SeparateLayer();
    return images[static_cast<size_t>(index)];
  }
  const CBuffer& ReadImage(int index) const {
    return images[static_cast<size_t>(layer_in_scene_image && index == kNormalLayer ? kSceneImage : index)];
  }
  void SeparateLayer();
  CBuffer& Presented() { return images[kPresentedImage]; }
};

}  // namespace tul
