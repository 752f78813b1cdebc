// Loading and drawing the pictures of the message windows: frames, prompt
// icons, window buttons and their overlays.
#pragma once

#include <string_view>

#include "render/buffer.h"
#include "scene/scene_state.h"
#include "script/text_handover.h"

namespace tul {

struct SceneContext;

// Loads a picture through the picture loader (which reports failures) as
// `cells` stacked cells, or, with cells 0, as square cells counted from its
// height. On failure the picture is left empty.
bool LoadWindowPicture(SceneContext& engine, WindowPicture& pic, std::string_view name, int cells);
void FreeWindowPicture(WindowPicture& pic);

// Draws one cell with its top-left corner at (x, y) at opacity `alpha`
// (0..255): true colour is copied or blended at that opacity, pictures with
// alpha blend by their own alpha faded by it. Only the part of the cell
// inside `clip` (screen coordinates) is drawn.
void DrawWindowPicture(CBuffer& dst, const WindowPicture& pic, int x, int y, int cell, int alpha,
                       const platform::Rect& clip = {0, 0, platform::kScreenWidth, platform::kScreenHeight});

// The window opacity setting as an alpha value.
int WindowOpacityAlpha(const SceneContext& engine);

}  // namespace tul
