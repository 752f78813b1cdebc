// The button cells that the message windows, the backlog view and the script
// buttons draw over a restored background.
#pragma once

#include "script/text_handover.h"

namespace tul {

struct SceneContext;

// Draws cell `cell` of `pic` at (x, y) into the screen image `destination`
// over its rectangle copied from `source` (screen image indexes): in the
// backlog view the rectangle is tinted and the view's frame blended again;
// otherwise, unless a script button waits, the current window's part under it
// is restored and its frame blended again at the window opacity.
void DrawButtonCell(SceneContext& engine, const WindowPicture& pic, int x, int y, int cell, int destination, int source);

}  // namespace tul
