#include "scene/multi_frame.h"

#include <vector>

#include "render/blend.h"
#include "scene/scene_context.h"

namespace tul {
namespace {

// One 32-bit frame seen as a buffer and blended at (x, y).
void BlendFrame(SceneContext& engine, CBuffer& dst, int x, int y, int width, int height, std::vector<uint8_t>& bgra,
                size_t offset, int alpha) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (width <= 0 || height <= 0 || offset > bgra.size() || bgra.size() - offset < bytes) return;
  CBuffer frame;
  frame.InitView(width, 32, height, bgra.data() + offset);
  frame.SetUseMmx(&engine.use_mmx);
  FadedAlphaBlit(dst, x, y, width, height, frame, 0, 0, alpha);
}

}  // namespace

// The first frame: the animation state and its playback come with the
// buttons, gauges and animations.
void DrawMultiFrame(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int alpha) {
  if (r.encoding == kAbmType2) {
    if (r.frame_images.empty() || r.groups.empty()) return;
    FrameImage& body = r.frame_images.front();
    const PictureGroup& g = r.groups.front();
    BlendFrame(engine, dst, x + g.x, y + g.y, body.width, body.height, body.bgra, 0, alpha);
    return;
  }
  BlendFrame(engine, dst, x, y, r.width, r.height, r.pixels, 0, alpha);
}

}  // namespace tul
