// The sprite and screen effects of "ef" (moves, fades, slides, shakes, the
// decaying shakes, squash and stretch, the diagonal slide and the turn) and
// "efex" (moves registered as parallel tasks, then played together), with
// their step in the composition.
#pragma once

namespace tul {

struct SceneContext;
struct ScriptState;

// Effect-queue kinds: the effects of "ef", the plays of "efex" and the moves it registers.
enum SpriteEffectKind : int {
  kTaskFirstSpriteEffect = 39,
  kTaskLastSpriteEffect = 64,
  kTaskFirstPlay = 65,
  kTaskLastPlay = 67,
  kTaskFirstMove = 68,
  kTaskLastMove = 70,
};

// The kind "ef" selector `selector` starts; 0 for a selector that starts nothing.
int SpriteEffectKind(int selector);

// The sprite-effect handler of the composition step (kinds 39-67); true when
// it changed the screen.
bool SpriteEffectStep(SceneContext& engine);

// Attaches ef and efex.
bool InstallSpriteEffectCommands(ScriptState& state);

}  // namespace tul
