// Where the 1280x720 picture lies on the desktop in each screen mode, the
// mapping of window coordinates onto it, and the desktop's display-mode list.
#pragma once

#include <vector>

#include "platform/host.h"

namespace tul::platform {

// The picture's rectangle in an area of that size: scaled into the largest
// 16:9 rectangle (windowed and scaled full screen) or unscaled and centred.
Rect PictureRectIn(ScreenMode mode, Size area);
// A point of the area -> the 1280x720 picture (outside points map outside it).
Point AreaToPicture(const Rect& picture, Point p);
// A point of the picture -> the area.
Point PictureToArea(const Rect& picture, Point p);

// The monitor's modes that can show the picture: at least 1280x720, not
// taller than wide, each size once, ordered by height and then width.
std::vector<Size> UsableDisplayModes(std::vector<Size> modes);

}  // namespace tul::platform
