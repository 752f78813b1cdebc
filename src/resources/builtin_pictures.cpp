#include "resources/builtin_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "resources/picture_writer.h"

namespace tul {
namespace {

// Coverage in 0..1 of a point (u, v) in the unit square of one frame.
using Shape = std::function<double(double u, double v)>;

constexpr int kSamples = 4;  // per axis, for smooth edges

// Draws `frames` frames of size x size stacked downwards; colour(u, v) gives
// blue, green, red. Coverage becomes alpha.
std::vector<uint8_t> Draw(int width, int height, int frames, const std::function<Shape(int frame)>& shape_of,
                          const std::function<void(double u, double v, uint8_t* bgr)>& colour) {
  const int frame_h = height / frames;
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4, 0);
  for (int f = 0; f < frames; ++f) {
    Shape shape = shape_of(f);
    for (int y = 0; y < frame_h; ++y) {
      for (int x = 0; x < width; ++x) {
        double cover = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            cover += shape((x + (sx + 0.5) / kSamples) / width, (y + (sy + 0.5) / kSamples) / frame_h);
        cover /= kSamples * kSamples;
        uint8_t* p = &px[((static_cast<size_t>(f) * frame_h + y) * width + x) * 4];
        const int a = std::clamp(static_cast<int>(std::lround(cover * 255)), 0, 255);
        if (a == 0) continue;
        colour((x + 0.5) / width, (y + 0.5) / frame_h, p);
        p[3] = static_cast<uint8_t>(a);
      }
    }
  }
  return WriteAlphaRun32(width, height, px.data());
}

// A petal: a pointed oval turning about its middle and tilting (its apparent
// width changes) over the 16 frames.
std::vector<uint8_t> Petals(int size) {
  auto shape_of = [](int f) -> Shape {
    const double turn = f * std::numbers::pi / 8;
    const double tilt = 0.55 + 0.45 * std::cos(f * std::numbers::pi / 8);
    return [=](double u, double v) {
      double x = u - 0.5, y = v - 0.5;
      double rx = x * std::cos(turn) + y * std::sin(turn);
      double ry = -x * std::sin(turn) + y * std::cos(turn);
      // Oval narrowing to a notch at one end.
      double half = 0.42, w = 0.22 * tilt * (1 - std::pow(std::abs(ry) / half, 2.2));
      if (std::abs(ry) > half || w <= 0) return 0.0;
      bool notch = ry > 0.3 && std::abs(rx) < (ry - 0.3) * 0.8;
      return (std::abs(rx) < w && !notch) ? 1.0 : 0.0;
    };
  };
  auto colour = [](double, double v, uint8_t* bgr) {
    bgr[0] = static_cast<uint8_t>(200 + 30 * v);
    bgr[1] = static_cast<uint8_t>(170 + 40 * v);
    bgr[2] = 255;
  };
  return Draw(size, size * 16, 16, shape_of, colour);
}

// A falling drop: a thin streak fading in from the top, a rounder head below.
std::vector<uint8_t> Drop(int width, int height) {
  auto shape_of = [=](int) -> Shape {
    return [=](double u, double v) {
      double x = (u - 0.5) * width;
      double head = 0.9;
      double r = width * 0.12;
      if (v > head) {
        double dy = (v - head) * height;
        return x * x + dy * dy < r * r ? 1.0 : 0.0;
      }
      return std::abs(x) < r * 0.6 ? v / head * 0.8 : 0.0;
    };
  };
  auto colour = [](double, double v, uint8_t* bgr) {
    bgr[0] = 255;
    bgr[1] = static_cast<uint8_t>(220 + 30 * v);
    bgr[2] = static_cast<uint8_t>(200 + 40 * v);
  };
  return Draw(width, height, 1, shape_of, colour);
}

// A flake: a soft disc whose alpha falls off towards the rim.
std::vector<uint8_t> Flake(int size) {
  auto shape_of = [](int) -> Shape {
    return [](double u, double v) {
      double d = std::hypot(u - 0.5, v - 0.5) / 0.45;
      return d >= 1 ? 0.0 : 1 - d * d;
    };
  };
  auto colour = [](double, double, uint8_t* bgr) { bgr[0] = bgr[1] = bgr[2] = 255; };
  return Draw(size, size, 1, shape_of, colour);
}

}  // namespace

std::optional<std::vector<uint8_t>> BuiltinPicture(std::string_view name) {
  if (name == "HANA01") return Petals(16);
  if (name == "HANA02") return Petals(24);
  if (name == "RAIN01") return Drop(16, 64);
  if (name == "RAIN02") return Drop(24, 128);
  if (name == "SNOW01") return Flake(16);
  if (name == "SNOW02") return Flake(24);
  return std::nullopt;
}

}  // namespace tul
