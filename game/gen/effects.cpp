// The pictures of the transitions and the overlay: a spiral rule mask (a
// small 8-bit ramp the engine stretches to the screen) and a soft mist tile.
#include <cmath>
#include <numbers>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// Grey levels turning once about the centre while they grow outwards.
std::vector<uint8_t> SpiralMask(int w, int h) {
  std::vector<uint8_t> index(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / w, dy = (y + 0.5 - h / 2.0) / h;
      const double turn = (std::atan2(dy, dx) + std::numbers::pi) / (2 * std::numbers::pi);
      const double r = std::hypot(dx, dy) / 0.71;
      index[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::fmod(turn * 0.35 + r * 0.65, 1.0) * 255);
    }
  }
  return index;
}

// White mist whose density waves softly across a tile that repeats seamlessly.
Canvas MistTile() {
  Canvas c(256, 128);
  c.Each([&](int x, int y) {
    const double u = 2 * std::numbers::pi * x / 256, v = 2 * std::numbers::pi * y / 128;
    const double density = 0.5 + 0.25 * std::sin(u + 0.5 * std::sin(v)) + 0.25 * std::sin(2 * v + u);
    c.Blend(x, y, Colour{255, 250, 250, 90 * density}, 1.0);
  });
  return c;
}

}  // namespace

bool GenerateEffectPictures(const std::filesystem::path& stage) {
  const std::filesystem::path grp = stage / "GRP";
  std::vector<uint8_t> palette(1024);
  for (int i = 0; i < 256; ++i) {
    for (int ch = 0; ch < 3; ++ch) palette[static_cast<size_t>(i) * 4 + ch] = static_cast<uint8_t>(i);
  }
  const std::vector<uint8_t> mask = SpiralMask(320, 180);
  const Canvas mist = MistTile();
  return Write(grp / "spiral.msk", WriteBmp8(320, 180, palette.data(), mask.data())) &&
         Write(grp / "mist.abm", WriteAlphaRun32(mist.Width(), mist.Height(), mist.Pixels().data()));
}

}  // namespace tul::gamegen
