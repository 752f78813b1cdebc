#include "scene/buttons.h"

#include "render/blend.h"
#include "scene/backlog.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/window_pictures.h"

namespace tul {

void DrawButtonCell(SceneContext& engine, const WindowPicture& pic, int x, int y, int cell, int destination, int source) {
  if (!pic.Loaded()) return;
  const int dst_index = destination >= kPreviousScene && destination <= kNormalLayer ? destination : kPresentedImage;
  const int src_index = source >= kPreviousScene && source <= kPresentedImage ? source : kSceneImage;
  CBuffer& dst = engine.scene.Image(dst_index);
  const platform::Rect r{x, y, pic.image.Width(), pic.CellHeight()};
  if (dst_index != src_index) CopyRect(dst, r.x, r.y, r.w, r.h, engine.scene.Image(src_index), r.x, r.y);
  const TextHandover& t = engine.text;
  if (t.wait_state == PND_BACKLOG) {
    TintBacklogArea(engine, dst, r);
    const BacklogState& b = engine.scene.backlog;
    const MessageWindow& bw = t.backlog_window;
    if (b.frame.Loaded()) DrawWindowPicture(dst, b.frame, bw.x + b.frame.x, bw.y + b.frame.y, 0, 255, r);
  } else if (t.wait_state != PND_BUTTON) {
    const MessageWindow* w = engine.text.CurrentWindow();
    if (w && w->state == kWindowShown) {
      const WindowPicture& frame = w->pictures.frame;
      DrawWindowPicture(dst, frame, w->x + frame.x, w->y + frame.y, 0, WindowOpacityAlpha(engine), r);
    }
  }
  DrawWindowPicture(dst, pic, r.x, r.y, cell, 255);
}

}  // namespace tul
