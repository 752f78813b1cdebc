// The three raster kernels of the `raster` command: sideways sway, band
// ripple and jitter of the normal layer into the raster output image.
#pragma once

#include "render/buffer.h"

namespace tul {

enum RasterMode : int { kRasterReset = 0, kRasterRun = 1, kRasterStop = 2 };

// Amplitude and phase shared by the kernels, and their step counters.
struct RasterState {
  int amplitude = 0;
  int phase = 0;
  int ripple_step = 0;
  int jitter_step = 0;
};

// The sway table: round(32 + 32 sin(2 pi i / 64)) for i in 0..64.
int SwayTable(int i);

// Each writes the whole output and returns 1 when stopping has finished
// (mode 2 and amplitude 0 after the call), else 0. `step` is set in the calls
// of the 32 ms composition step.
int RasterSway(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& state);
int RasterRipple(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& state);
int RasterJitter(const CBuffer& src, CBuffer& out, int mode, bool step, RasterState& state);

}  // namespace tul
