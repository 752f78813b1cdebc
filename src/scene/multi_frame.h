// Drawing the multi-frame pictures (kinds 1, 2 and 3) of the sprites.
#pragma once

#include "render/buffer.h"
#include "resources/picture_decode.h"

namespace tul {

struct SceneContext;

// Draws the current frame of a multi-frame picture with its top-left corner at
// (x, y) into `dst` at opacity `alpha`, clipped to `dst`. Kinds 1 and 3 hold
// their frames stacked in the pixel plane, kind 2 its body and parts as frame
// images placed by their groups.
void DrawMultiFrame(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int alpha);

}  // namespace tul
