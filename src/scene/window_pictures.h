// Loading and drawing the pictures of the message windows: frames, prompt
// icons, window buttons and their overlays.
#pragma once

#include <string_view>

#include "render/buffer.h"
#include "scene/scene_state.h"
#include "script/text_handover.h"

namespace tul {

struct SceneContext;

// What a window picture may be: no wider than the screen; a frame or a
// button no taller than its cells of one screen height each; an icon's strip
// of square cells no taller than kMaxIconStripHeight. A larger picture is
// refused by the loader with its message.
inline constexpr int kMaxWindowPictureWidth = platform::kScreenWidth;
inline constexpr int kMaxWindowCellHeight = platform::kScreenHeight;
inline constexpr int kMaxIconStripHeight = 8192;
// All window pictures together (every window's frame, icons and buttons, each
// counted as its decoded record and its 32-bit image) stay within this; a
// picture that would go over it is refused with the loader's message.
inline constexpr size_t kWindowPictureBudget = size_t{128} << 20;
// Buttons one window holds; a further one is refused with a message.
inline constexpr size_t kMaxWindowButtons = 32;

// Loads a picture through the picture loader (which reports failures) as
// `cells` stacked cells, or, with cells 0, as square cells counted from its
// height. On failure the picture is left empty.
bool LoadWindowPicture(SceneContext& engine, WindowPicture& pic, std::string_view name, int cells);
// The memory the loaded window pictures take, as the budget counts it.
size_t WindowPictureBytes(const SceneContext& engine);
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
