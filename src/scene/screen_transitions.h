// Screen transitions: "ud" with its forty types, the fades "bout", "bin",
// "wout" and "win", and the step the composition runs for the transition at
// the head of the effect queue.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/text_handover.h"

namespace tul {

struct SceneContext;
struct ScriptState;

// Starts `task` as the running transition: every window hidden for the
// effect, the script waiting and saving and loading off (unless "mode" is
// set) until it ends, the effects' progress fresh.
void StartTransition(SceneContext& engine, const EffectTask& task);
// The same for a task already at the head of the queue (the parallel records kept).
void HoldForEffect(SceneContext& engine);
// The cut: the rebuilt scene shown at once.
void StartCut(SceneContext& engine);
// "ud" type `type` with its argument: a duration in milliseconds, a step
// count for the wipes (types 10-13, 15-18); `mask` names the rule mask of type 2.
void StartUd(SceneContext& engine, int type, int argument, std::string_view mask = {});
// The fades: kind 71 (to black), 72 (from black), 73 (to white), 74 (from white).
void StartFade(SceneContext& engine, int kind, int duration);
// The screen-transition handler of the composition step; true when it changed the screen.
bool TransitionStep(SceneContext& engine);
// The common end: the scene becomes the previous scene and the presented
// image, weather and overlay over it (moving them with `ambient_update`), the
// script goes on in the next frame.
void FinishTransition(SceneContext& engine, bool ambient_update = false);
// The end of any effect task: the wait released, the queue popped, saving and
// loading allowed again, the screen dirty.
void EndEffectTask(SceneContext& engine);
// True while transitions and effects are to finish at once: the skip modes, or EffectSkip.
bool EffectsFinishAtOnce(const SceneContext& engine);
// Milliseconds since `start` on the engine clock (wrapping like the clock's low word).
uint32_t ElapsedSince(SceneContext& engine, int32_t start);
// A duration argument: 0 or negative means 1000 ms.
int DurationOr1000(int ms);

// Attaches ud, bout, bin, wout and win.
bool InstallTransitionCommands(ScriptState& state);

}  // namespace tul
