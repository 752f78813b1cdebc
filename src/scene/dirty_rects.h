// The rectangles of the presented image changed since the last presentation.
#pragma once

#include <vector>

#include "platform/host.h"
#include "render/buffer.h"

namespace tul {

// True when rectangle b lies wholly inside rectangle a.
bool Contains(const platform::Rect& a, const platform::Rect& b);

class DirtyRects {
 public:
  // Adds a rectangle, clipped to the 1280x720 screen; empty ones are dropped.
  void Add(int x, int y, int w, int h);
  void AddAll() { Add(0, 0, platform::kScreenWidth, platform::kScreenHeight); }
  bool Empty() const { return rects_.empty(); }
  const std::vector<platform::Rect>& Rects() const { return rects_; }
  // Presents every rectangle of `image` and forgets them.
  void Flush(platform::Host& host, const CBuffer& image);
  void Clear() { rects_.clear(); }
  // While something else covers the whole client area (a movie of "avi"),
  // Flush keeps the rectangles for when it has gone.
  void SetCovered(bool covered) { covered_ = covered; }

 private:
  std::vector<platform::Rect> rects_;
  bool covered_ = false;
};

}  // namespace tul
