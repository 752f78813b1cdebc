// The screen transitions of "ud" as pictures: which effect-queue kind each
// type starts, how far a timed kind has come at a moment, and the picture of
// one step drawn from the old and the new scene (and the rule mask). Nothing
// here keeps time or touches the engine; the effect step does.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "render/buffer.h"
#include "render/transitions.h"

namespace tul {

// Effect-queue kinds of the screen transitions.
enum TransitionKind : int {
  kTaskCut = 5,
  kTaskCrossFade = 6,
  kTaskRule = 7,
  kTaskFirstWipe = 9,
  kTaskLastWipe = 16,
  kTaskFirstKernel = 17,
  kTaskLastKernel = 37,
  kTaskFadeOutBlack = 71,
  kTaskFadeInBlack = 72,
  kTaskFadeOutWhite = 73,
  kTaskFadeInWhite = 74,
};

// The highest "ud" type.
constexpr int kLastUdType = 39;

// The kind "ud" type `type` starts (cut for 0, 3-9 and 14); -1 for other types.
int UdKind(int type);

constexpr bool IsStepWipe(int kind) { return kind >= kTaskFirstWipe && kind <= kTaskLastWipe; }
// The kinds drawn by a kernel from the previous scene and the normal layer.
constexpr bool IsKernelTransition(int kind) {
  return kind == kTaskCrossFade || kind == kTaskRule || (kind >= kTaskFirstKernel && kind <= kTaskLastKernel);
}
// The rule and the two-phase kinds count on a doubled scale and end after half the duration.
constexpr bool UsesDoubledProgress(int kind) {
  return kind == kTaskRule || kind == 29 || kind == 30 || (kind >= 32 && kind <= 36);
}
// The kinds that stop on their own last picture instead of the scene.
constexpr bool EndsOnOwnPicture(int kind) { return kind == 17 || kind == 19 || kind == 21; }

// Progress of a kernel transition after `elapsed` of `duration` ms (0 means
// 1000): floor(256 e / d), or on the doubled scale 2 floor(512 e / d).
int TransitionProgress(int kind, uint32_t elapsed, uint32_t duration);
// The progress at which the kind is complete: 256, or 512 on the doubled scale.
int FinalProgress(int kind);
// Whether progress p ends the kind (kind 19 only past its final value).
bool ProgressDone(int kind, int p);

// The pictures of a kernel transition: the old scene, the new one, the 8-bit
// full-screen rule mask (kind 7 only), and the image the step is drawn into.
struct TransitionPictures {
  const CBuffer& old_picture;
  const CBuffer& new_picture;
  const CBuffer* mask = nullptr;
  CBuffer& out;
};

// What a kernel transition keeps from one step to the next.
struct KernelTransitionState {
  TransitionState kernels;
  Rect covered;        // kind 19: what the shrinking old picture covered in the last step
  bool first = true;   // kind 19: no step drawn yet
};

// The picture of kernel kind `kind` at progress p (below its final value).
void DrawKernelStep(int kind, int p, const TransitionPictures& pictures, KernelTransitionState& state);
// The last picture of a kind: the extra last frame of kinds 17 and 21, the
// new picture alone for kind 19; the others do not draw one (the scene follows).
void DrawKernelEnd(int kind, const TransitionPictures& pictures, KernelTransitionState& state);

// Step `step` (from 0) of the blind or strip wipe `kind` over `steps` steps:
// only that step's columns or rows of `incoming` are copied onto `out`. True
// when the wipe is complete after this step.
bool DrawWipeStep(int kind, int step, int steps, const CBuffer& incoming, CBuffer& out);
// The step count of a wipe: 12 for none, zero or negative, at most the lines
// the wipe sweeps (more steps would draw nothing).
int WipeSteps(int kind, int requested);

}  // namespace tul
