// Screen transitions: "ud" and the step the composition runs for the
// transition at the head of the effect queue.
#pragma once

namespace tul {

struct SceneContext;
struct ScriptState;

// Starts a transition of effect-queue kind `kind` to the rebuilt scene: the
// scene rebuilt, every window hidden for the effect, the script waiting and
// saving and loading off until it ends.
void StartTransition(SceneContext& engine, int kind);
// The cut: the rebuilt scene shown at once.
void StartCut(SceneContext& engine);
// The screen-transition handler of the composition step; true when it changed the screen.
bool TransitionStep(SceneContext& engine);
// The common end: the scene becomes the previous scene and the presented
// image, weather and overlay over it, the script goes on.
void FinishTransition(SceneContext& engine);

// Attaches "ud".
bool InstallTransitionCommands(ScriptState& state);

}  // namespace tul
