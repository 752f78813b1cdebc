// The frame loop: one message and a short sleep per iteration, the input scan,
// and the fixed order of work inside one frame.
#pragma once

#include <cstdint>

#include "script/text_handover.h"  // the wait states the input table tests

namespace tul {

struct Engine;

// One message-pump step plus pacing; false once quit has been requested.
bool PumpAndPace(Engine& engine);
// Acts on the first held input of the input table, on its release.
void DispatchInput(Engine& engine);
// The same without the Shift and Ctrl rows; runs every frame while Ctrl is held.
void DispatchInputWhileSkipping(Engine& engine);
// Keeps frames running until the input of the mask is released. Returns 1.
int WaitForRelease(Engine& engine, uint32_t mask, bool skipping);
// One frame of engine work.
void FrameStep(Engine& engine);
// The toggle test and the script phase of a frame (its statements up to the
// first that waits, pumping the host now and then through a long run); false
// when the toggle skipped it.
bool RunScriptPhaseOfFrame(Engine& engine);
// While nothing runs per frame (a prompt, a pause, a timed wait, nothing
// revealed, skipped or gliding): the clock time the next frame has work (the
// next composition while anything animates or changed, the wait's end, the
// automatic advance; a quarter second on at the latest); 0 when it has work now.
uint64_t NextDueTime(Engine& engine);
// One iteration of the main loop: the pump, the input table and the frame.
// False once quit has been requested (nothing else runs then).
bool RunIteration(Engine& engine);

}  // namespace tul
