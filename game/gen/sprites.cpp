// The demo game's sprites: three characters standing in a dress and coats,
// and a small emblem shown as a system sprite, drawn in code with soft edges
// and written as alpha-run pictures.
#include <algorithm>
#include <cmath>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

constexpr int kCharacterWidth = 360, kCharacterHeight = 560;

struct Look {
  Colour hair, skin, cloth, trim, eyes;
  double hair_length;  // how far below the chin the hair falls
};

// Coverage of a shape given its signed distance (negative inside), one pixel soft.
double Cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

// A trapezoid from `top` to `bottom`, `top_half` and `bottom_half` wide on
// either side of the centre line.
double TrapezoidDistance(int x, int y, double cx, double top, double bottom, double top_half, double bottom_half) {
  const double t = std::clamp((y + 0.5 - top) / (bottom - top), 0.0, 1.0);
  const double half = top_half + (bottom_half - top_half) * t;
  const double dx = std::abs(x + 0.5 - cx) - half;
  const double dy = std::max(top - (y + 0.5), y + 0.5 - bottom);
  return std::max(dx, dy);
}

Canvas Character(const Look& look) {
  Canvas c(kCharacterWidth, kCharacterHeight);
  const double cx = kCharacterWidth / 2.0;
  // Hair behind the head, then the body, the neck, the head and the face.
  c.Each([&](int x, int y) {
    c.Blend(x, y, look.hair, Cover(RoundedDistance(x, y, cx - 92, 40, 184, 150 + look.hair_length, 70)));
  });
  c.Each([&](int x, int y) {
    const double body = TrapezoidDistance(x, y, cx, 250, kCharacterHeight - 2, 62, 150);
    c.Blend(x, y, look.cloth, Cover(body));
    // A band of trim at the waist and the hem.
    if ((y > 330 && y < 346) || y > kCharacterHeight - 26) c.Blend(x, y, look.trim, Cover(body + 2));
  });
  c.Each([&](int x, int y) { c.Blend(x, y, look.skin, Cover(RoundedDistance(x, y, cx - 20, 200, 40, 60, 8))); });
  c.Disc(cx, 150, 78, 1.5, look.skin);
  // The fringe over the forehead.
  c.Each([&](int x, int y) {
    if (y < 150) c.Blend(x, y, look.hair, Cover(RoundedDistance(x, y, cx - 84, 62, 168, 60, 30)));
  });
  for (const double side : {-1.0, 1.0}) {
    c.Disc(cx + side * 28, 160, 10, 1.5, look.eyes);
    c.Disc(cx + side * 25, 156, 3.5, 1, Colour{255, 255, 255});
  }
  c.Each([&](int x, int y) {
    c.Blend(x, y, Colour{90, 90, 200}, Cover(RoundedDistance(x, y, cx - 12, 196, 24, 5, 2.5)));
  });
  return c;
}

// A round emblem with a star, for the upper corner of the screen.
Canvas Emblem() {
  Canvas c(96, 96);
  c.Disc(48, 48, 44, 2, Colour{80, 40, 30, 210});
  c.Disc(48, 48, 40, 1.5, Colour{120, 200, 240, 230});
  c.Each([&](int x, int y) {
    const double dx = x + 0.5 - 48, dy = y + 0.5 - 48;
    const double angle = std::atan2(dy, dx), r = std::hypot(dx, dy);
    const double star = 16 + 12 * std::cos(5 * angle);
    c.Blend(x, y, Colour{255, 255, 255}, std::clamp(star - r + 0.5, 0.0, 1.0));
  });
  return c;
}

bool WriteAlpha(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteAlphaRun32(c.Width(), c.Height(), c.Pixels().data()));
}

}  // namespace

bool GenerateSpritePictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  // Colours are blue, green, red.
  const Look mina{{40, 50, 120}, {205, 222, 250}, {170, 90, 60}, {235, 225, 210}, {120, 70, 40}, 170};
  const Look sora{{60, 45, 35}, {190, 210, 240}, {70, 140, 90}, {40, 90, 60}, {60, 110, 50}, 30};
  // The lighthouse keeper: grey hair, a navy coat with brass trim.
  const Look haru{{170, 170, 175}, {175, 200, 230}, {90, 50, 40}, {60, 170, 210}, {50, 50, 60}, 0};
  return WriteAlpha(grp / "mina.bmp", Character(mina)) && WriteAlpha(grp / "sora.bmp", Character(sora)) &&
         WriteAlpha(grp / "haru.bmp", Character(haru)) &&
         WriteAlpha(grp / "emblem.bmp", Emblem());
}

}  // namespace tul::gamegen
