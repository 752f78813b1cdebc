// The lasting screen effects: "fall" (weather), "filter" (the scrolling
// overlay), "mono" (the colour filters) and "raster". The state the
// transitions and effects keep between composition steps lives here, one
// record in the scene.
#pragma once

#include <string_view>

#include "render/buffer.h"
#include "resources/picture_decode.h"
#include "scene/transition_kinds.h"

namespace tul {

struct SceneContext;
struct ScriptState;

struct EffectsState {
  KernelTransitionState kernel;  // the running kernel transition's own state
  int wipe_step = 0;             // steps done of a blind or strip wipe
  int sprite_step = 0;           // steps done of a stepped sprite effect
  PictureRecord mask;            // the full-screen rule mask of "ud 2" (8-bit, 1280x720)
  int colour_filter = 0;         // "mono": 0 none, 1-8, applied to every later sprite picture
  CBuffer turning;               // "ef" 30: the turning sprite alone on a clear screen

  // Fresh progress for a new task.
  void StartTask() {
    kernel = KernelTransitionState{};
    wipe_step = sprite_step = 0;
  }
};

// Filter `filter` (0 none) over a picture's colours: the palette of the
// indexed kinds, else the 4-byte pixels of every frame.
void ApplyColourFilter(int filter, PictureRecord& picture);

// "filter 1": the overlay picture NAME.abm fades in, moving by (dx, dy) a
// composition step. False (the overlay as it was) when the picture is missing
// or cannot be made, which the latter reports.
bool ShowOverlay(SceneContext& engine, std::string_view name, int dx, int dy);

// Attaches fall, filter, mono and raster.
bool InstallEffectCommands(ScriptState& state);

}  // namespace tul
