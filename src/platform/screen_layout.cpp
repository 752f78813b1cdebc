/*
 * Integer geometry for fitting the picture into an area; both point mappings take the rectangle
 * PictureRectIn computes, while the mode list is filtered separately.
 */
#include "platform/screen_layout.h"

#include <algorithm>

namespace tul::platform {

Rect PictureRectIn(ScreenMode mode, Size area) {
  if (mode == ScreenMode::kCentredFull) {
    return Rect{(area.w - kScreenWidth) / 2, (area.h - kScreenHeight) / 2, kScreenWidth, kScreenHeight};
  }
  // Full width is tried first: 1920x1200 gives h = 1080, with 60 rows left above and below.
  int w = area.w, h = area.w * kScreenHeight / kScreenWidth;
  if (h >= area.h) {
    w = area.h * kScreenWidth / kScreenHeight;
    h = area.h;
  }
  return Rect{(area.w - w) / 2, (area.h - h) / 2, w, h};
}

Point AreaToPicture(const Rect& picture, Point p) {
  // An empty rectangle would divide by zero below.
  if (picture.w <= 0 || picture.h <= 0) return p;
  return Point{(p.x - picture.x) * kScreenWidth / picture.w, (p.y - picture.y) * kScreenHeight / picture.h};
}

Point PictureToArea(const Rect& picture, Point p) {
  return Point{picture.x + p.x * picture.w / kScreenWidth, picture.y + p.y * picture.h / kScreenHeight};
}

std::vector<Size> UsableDisplayModes(std::vector<Size> modes) {
  std::erase_if(modes, [](const Size& s) { return s.w < kScreenWidth || s.h < kScreenHeight || s.w < s.h; });
  std::sort(modes.begin(), modes.end(), [](const Size& a, const Size& b) { return a.h != b.h ? a.h < b.h : a.w < b.w; });
  // unique drops only neighbouring duplicates, so the sort must come first.
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  return modes;
}

}  // namespace tul::platform
