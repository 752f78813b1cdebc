// The lasting screen effects and the sprite effects: "fall" (weather),
// "filter" (the scrolling overlay), "mono" (the colour filters), "raster",
// and "ef" with its step in the composition. The state the transitions and
// effects keep between composition steps lives here, one record in the scene.
#pragma once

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

  // Fresh progress for a new task.
  void StartTask() {
    kernel = KernelTransitionState{};
    wipe_step = sprite_step = 0;
  }
};

// Effect-queue kinds of the sprite effects of "ef".
enum SpriteEffectKind : int { kTaskFirstSpriteEffect = 39, kTaskLastSpriteEffect = 64 };

// Filter `filter` (0 none) over a picture's colours: the palette of the
// indexed kinds, else the 4-byte pixels of every frame.
void ApplyColourFilter(int filter, PictureRecord& picture);

// The sprite-effect handler of the composition step (kinds 39-64); true when
// it changed the screen.
bool SpriteEffectStep(SceneContext& engine);

// Attaches ef, fall, filter, mono and raster.
bool InstallEffectCommands(ScriptState& state);

}  // namespace tul
