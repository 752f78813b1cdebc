// The demo game's menus and animated faces: the script buttons of the menu,
// the backlog view's five buttons, and two faces as multi-frame pictures, one
// that blinks and one ("T1face") whose mouth speaks with the voice.
#include <algorithm>
#include <cmath>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

double Cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// Three cells stacked (normal, highlighted, pressed) of a rounded panel.
Canvas ThreeCellPanel(int width, int height, const Colour (&faces)[3]) {
  Canvas c(width, height * 3);
  for (int cell = 0; cell < 3; ++cell) {
    const double top = cell * height;
    c.Each([&](int x, int y) {
      if (y < top || y >= top + height) return;
      const double d = RoundedDistance(x, y, 2, top + 2, width - 4, height - 4, height / 3.0);
      c.Blend(x, y, Colour{240, 235, 230}, Cover(d));
      c.Blend(x, y, faces[cell], Cover(d + 3));
    });
  }
  return c;
}

// A sign on each cell of a three-cell panel: an arrow up (dir -1), down (+1),
// a double arrow (-2, +2) or a cross (0).
void Sign(Canvas& c, int height, int dir) {
  const double cx = c.Width() / 2.0;
  for (int cell = 0; cell < 3; ++cell) {
    const double cy = cell * height + height / 2.0;
    c.Each([&](int x, int y) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d = 1e9;
      if (dir == 0) {
        d = std::min(std::abs(dx - dy), std::abs(dx + dy)) / std::sqrt(2.0) - 1.5;
        d = std::max(d, std::max(std::abs(dx), std::abs(dy)) - 8);
      } else {
        const int n = std::abs(dir);
        for (int k = 0; k < n; ++k) {
          const double oy = dy * (dir > 0 ? 1 : -1) - (k - (n - 1) / 2.0) * 8;
          // A chevron: |x| = 10 - y for y in -2 .. 2.
          const double v = std::abs(std::abs(dx) + oy - 4) - 1.8;
          d = std::min(d, std::max(v, std::abs(dx) - 10));
        }
      }
      c.Blend(x, y, Colour{255, 255, 255}, Cover(d));
    });
  }
}

bool WriteAlpha(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteAlphaRun32(c.Width(), c.Height(), c.Pixels().data()));
}

constexpr int kFaceWidth = 200, kFaceHeight = 240;
struct Area {
  int x, y, w, h;
};
constexpr Area kMouth{70, 160, 60, 30}, kEyes{40, 95, 120, 30};

enum class Eyes { kOpen, kShut };
enum class Mouth { kClosed, kOpen, kWide };

Canvas Face(const Colour& hair, const Colour& skin, Eyes eyes, Mouth mouth) {
  Canvas c(kFaceWidth, kFaceHeight);
  const double cx = kFaceWidth / 2.0;
  c.Disc(cx, 118, 96, 1.5, hair);
  c.Disc(cx, 128, 80, 1.5, skin);
  c.Each([&](int x, int y) {
    if (y < 100) c.Blend(x, y, hair, Cover(RoundedDistance(x, y, cx - 84, 30, 168, 64, 30)));
  });
  const Colour dark{60, 40, 40};
  for (const double side : {-1.0, 1.0}) {
    const double ex = cx + side * 32, ey = 110;
    if (eyes == Eyes::kOpen) {
      c.Disc(ex, ey, 10, 1.5, dark);
      c.Disc(ex - 3, ey - 4, 3.5, 1, Colour{255, 255, 255});
    } else {
      c.Each([&](int x, int y) {
        c.Blend(x, y, dark, Cover(RoundedDistance(x, y, ex - 11, ey - 1, 22, 4, 2)));
      });
    }
  }
  const double mouth_h = mouth == Mouth::kClosed ? 4 : mouth == Mouth::kOpen ? 12 : 20;
  c.Each([&](int x, int y) {
    c.Blend(x, y, Colour{70, 60, 170}, Cover(RoundedDistance(x, y, cx - 16, 175 - mouth_h / 2, 32, mouth_h, mouth_h / 2)));
  });
  return c;
}

std::vector<uint8_t> Crop(const Canvas& c, const Area& a) {
  std::vector<uint8_t> out;
  for (int y = a.y; y < a.y + a.h; ++y) {
    const auto row = c.Pixels().begin() + (static_cast<ptrdiff_t>(y) * c.Width() + a.x) * 4;
    out.insert(out.end(), row, row + a.w * 4);
  }
  return out;
}

AbmFrameInput Part(const Canvas& c, const Area& a, int group) { return {{a.x, a.y, a.w, a.h, group}, Crop(c, a)}; }

// A face of kind 2: the body (frame 0); with `speaks`, the mouth group's open
// and wide frames in a lip-sync sequence; the eyes shut in a blink sequence.
std::vector<uint8_t> AnimatedFace(const Colour& hair, const Colour& skin, bool speaks) {
  AbmInput in;
  in.type = kAbmType2;
  in.width = kFaceWidth;
  in.height = kFaceHeight;
  const Canvas body = Face(hair, skin, Eyes::kOpen, Mouth::kClosed);
  in.frames.push_back({{0, 0, kFaceWidth, kFaceHeight, 0}, body.Pixels()});
  in.sequences.push_back({0, {0}});
  if (speaks) {
    in.frames.push_back(Part(Face(hair, skin, Eyes::kOpen, Mouth::kOpen), kMouth, 1));
    in.frames.push_back(Part(Face(hair, skin, Eyes::kOpen, Mouth::kWide), kMouth, 1));
    in.sequences.push_back({2, {1, 2, 2, 1}});
  }
  const uint16_t shut = static_cast<uint16_t>(in.frames.size());
  in.frames.push_back(Part(Face(hair, skin, Eyes::kShut, Mouth::kClosed), kEyes, speaks ? 2 : 1));
  in.sequences.push_back({1, {0, shut, shut}});
  return WriteAbm(in);
}

}  // namespace

bool GenerateMenuPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  // Colours are blue, green, red.
  const Colour menu[3] = {{110, 60, 40, 255}, {180, 120, 60, 255}, {60, 170, 240, 255}};
  const Colour log[3] = {{70, 50, 40, 255}, {140, 100, 60, 255}, {60, 170, 240, 255}};
  bool ok = WriteAlpha(grp / "menu_btn.abm", ThreeCellPanel(320, 64, menu));
  static constexpr int kLogSigns[5] = {-1, 1, -2, 2, 0};  // previous, next, oldest, newest, close
  for (int i = 0; i < 5; ++i) {
    Canvas c = ThreeCellPanel(64, 40, log);
    Sign(c, 40, kLogSigns[i]);
    ok = ok && WriteAlpha(grp / ("log_btn" + std::to_string(i) + ".abm"), c);
  }
  return ok && Write(grp / "T1face.abm", AnimatedFace({60, 45, 35}, {190, 210, 240}, true)) &&
         Write(grp / "face2.abm", AnimatedFace({40, 50, 120}, {205, 222, 250}, false));
}

}  // namespace tul::gamegen
