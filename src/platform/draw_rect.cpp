#include "platform/draw_rect.h"

#include <algorithm>

namespace tul::platform {
namespace {

Rect Union(const Rect& a, const Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

int CDrawRect::Reset() {
  dest_ = src_ = Rect{};
  has_area_ = false;
  return 0;
}

void CDrawRect::AddRect(int dest_x, int dest_y, int src_x, int src_y, int width, int height) {
  const Rect dest{dest_x, dest_y, width, height}, src{src_x, src_y, width, height};
  if (!has_area_) {
    dest_ = dest;
    src_ = src;
    has_area_ = true;
    return;
  }
  dest_ = Union(dest_, dest);
  src_ = Union(src_, src);
}

void CDrawRect::Take(Rect& dest, Rect& src) {
  dest = dest_;
  src = src_;
  Reset();
}

CUBitBlt::~CUBitBlt() {
  if (!HasArea()) return;
  Rect dest, src;
  Take(dest, src);
  // The picture is presented where it is drawn: the source rectangle, moved to
  // the destination by the host's own picture offset.
  host_.Present(pixels_, stride_, src);
}

}  // namespace tul::platform
