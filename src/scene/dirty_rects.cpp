/*
 * Collects the changed parts of the presented image as screen-clipped rectangles, none lying
 * inside another, until a flush hands each to the host.
 */
#include "scene/dirty_rects.h"

#include <algorithm>

namespace tul {
namespace {

// Past this many pieces one bounding rectangle is cheaper to present.
constexpr size_t kMaxPieces = 32;

platform::Rect Union(const platform::Rect& a, const platform::Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool Contains(const platform::Rect& a, const platform::Rect& b) {
  return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

void DirtyRects::Add(int x, int y, int w, int h) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Clipping works on the edges, so x 1200 with width 200 ends at 1280 and keeps a width of 80.
  const int x1 = std::min(x + w, platform::kScreenWidth), y1 = std::min(y + h, platform::kScreenHeight);
  if (x1 <= x0 || y1 <= y0) return;
  platform::Rect r{x0, y0, x1 - x0, y1 - y0};
  for (const platform::Rect& held : rects_) {
    if (Contains(held, r)) return;
  }
  std::erase_if(rects_, [&](const platform::Rect& held) { return Contains(r, held); });
  // With 32 pieces held, the new one is merged with them into one bounding box, which may take in
  // unchanged pixels.
  if (rects_.size() >= kMaxPieces) {
    for (const platform::Rect& held : rects_) r = Union(r, held);
    rects_.clear();
  }
  rects_.push_back(r);
}

void DirtyRects::Flush(platform::Host& host, const CBuffer& image) {
  if (covered_) return;
  // An empty image presents nothing, yet the pieces are still dropped.
  if (!image.Empty()) {
    for (const platform::Rect& r : rects_) host.Present(image.Pixels(), image.Stride(), r);
  }
  rects_.clear();
}

}  // namespace tul
