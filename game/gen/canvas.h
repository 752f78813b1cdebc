// The drawing surface of the picture recipes: a BGRA canvas with coverage
// blending, soft discs, and the atomic write of a finished file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/file_bytes.h"

namespace tul::gamegen {

struct Colour {
  double b, g, r, a = 255;
};

inline Colour Mix(const Colour& x, const Colour& y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.b + (y.b - x.b) * t, x.g + (y.g - x.g) * t, x.r + (y.r - x.r) * t, x.a + (y.a - x.a) * t};
}

// A small deterministic generator for scattered details (stars, petals, lanterns):
// the same seed draws the same picture on every build.
class Scatter {
 public:
  explicit Scatter(uint32_t seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }

 private:
  uint32_t state_;
};

// A BGRA canvas, rows top-down.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  const std::vector<uint8_t>& Pixels() const { return px_; }
  uint8_t* Data() { return px_.data(); }

  // Paints `c` over pixel (x, y) with coverage `cover` (0..1).
  void Blend(int x, int y, const Colour& c, double cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || cover <= 0) return;
    uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const double a = c.a / 255 * std::min(cover, 1.0);
    const double under = p[3] / 255.0;
    const double out_a = a + under * (1 - a);
    const double ch[3] = {c.b, c.g, c.r};
    for (int k = 0; k < 3; ++k) {
      p[k] = static_cast<uint8_t>(std::lround(out_a > 0 ? (ch[k] * a + p[k] * under * (1 - a)) / out_a : 0));
    }
    p[3] = static_cast<uint8_t>(std::lround(out_a * 255));
  }
  template <typename Fn>
  void Each(Fn fn) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) fn(x, y);
  }
  // A soft disc: full inside r, fading out over `soft` pixels.
  void Disc(double cx, double cy, double r, double soft, const Colour& c) {
    const int x0 = static_cast<int>(cx - r - soft), x1 = static_cast<int>(cx + r + soft) + 1;
    const int y0 = static_cast<int>(cy - r - soft), y1 = static_cast<int>(cy + r + soft) + 1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        Blend(x, y, c, soft > 0 ? (r + soft - d) / soft : (d <= r ? 1 : 0));
      }
  }

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

// Signed distance from a pixel centre to a rounded rectangle (negative inside).
inline double RoundedDistance(int x, int y, double left, double top, double width, double height, double radius) {
  const double cx = left + width / 2, cy = top + height / 2;
  const double qx = std::max(std::abs(x + 0.5 - cx) - (width / 2 - radius), 0.0);
  const double qy = std::max(std::abs(y + 0.5 - cy) - (height / 2 - radius), 0.0);
  return std::hypot(qx, qy) - radius;
}

// A translucent panel with a light rim inside the given rectangle of `c`.
inline void Panel(Canvas& c, double left, double top, double width, double height, double radius, const Colour& upper,
           const Colour& lower, const Colour& rim) {
  for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(left + width); ++x) {
      const double d = RoundedDistance(x, y, left, top, width, height, radius);
      const double inside = std::clamp(0.5 - d, 0.0, 1.0);
      if (inside <= 0) continue;
      c.Blend(x, y, Mix(upper, lower, (y - top) / height), inside);
      c.Blend(x, y, rim, std::clamp(1.5 - std::abs(d + 2), 0.0, 1.0));
    }
}

// A filled triangle with anti-aliased edges (corners in order).
inline void Triangle(Canvas& c, double x0, double y0, double x1, double y1, double x2, double y2, const Colour& colour) {
  auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
    return ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
  };
  const int left = static_cast<int>(std::min({x0, x1, x2})) - 1, right = static_cast<int>(std::max({x0, x1, x2})) + 1;
  const int top = static_cast<int>(std::min({y0, y1, y2})) - 1, bottom = static_cast<int>(std::max({y0, y1, y2})) + 1;
  const double sign = edge(x0, y0, x1, y1, x2, y2) > 0 ? 1 : -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d = std::min({sign * edge(x0, y0, x1, y1, px, py), sign * edge(x1, y1, x2, y2, px, py),
                                 sign * edge(x2, y2, x0, y0, px, py)});
      c.Blend(x, y, colour, std::clamp(d + 0.5, 0.0, 1.0));
    }
}

inline bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (platform::WriteFileAtomically(path, bytes)) return true;
  std::fprintf(stderr, "tul_gamegen: cannot write %s\n", path.c_str());
  return false;
}


}  // namespace tul::gamegen
