// Full-screen transition kernels. Each is called once per frame with the
// progress x (0..1); A is the outgoing picture, B the incoming one. Kernels
// that take one picture call it A. Buffers are 32-bit and of one size
// (1280x720 in the engine); centred kernels turn about (640, 360).
#pragma once

#include <cstdint>

#include "render/buffer.h"

namespace tul {

// State kept between calls of the kernels that animate on their own.
struct TransitionState {
  double wave_phase = 0;   // WaveH, radians
  uint32_t rand_seed = 1;  // SmearH / SmearV runs
};

// The generator of the smear runs: the classic 15-bit linear congruential one.
int NextRandom(TransitionState& state);

// Per pixel w = clamp(floor((m - trunc(512 x) + 256) / 2), 0, 128) from the
// 8-bit rule mask; output = p + floor(w * (q - p) / 128). Q shows at x = 0.
void RuleBlend(const CBuffer& p, const CBuffer& q, const CBuffer& mask, CBuffer& out, double x);
// 4x4 blocks take P or Q by a 16-level ordered pattern.
void DitherDissolve(const CBuffer& p, const CBuffer& q, CBuffer& out, double x);
void Mosaic(const CBuffer& a, CBuffer& out, double x);
void BlurH(const CBuffer& a, CBuffer& out, double x);
void WaveH(const CBuffer& a, CBuffer& out, double x, TransitionState& state);
void SqueezeV(const CBuffer& a, CBuffer& out, double x);
void SqueezeH(const CBuffer& a, CBuffer& out, double x);
void SmearH(const CBuffer& a, CBuffer& out, double x, TransitionState& state);
void SmearV(const CBuffer& a, CBuffer& out, double x, TransitionState& state);
void SplitBlendV(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);
void SplitBlendH(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);
// B inside the circle of radius r about the centre, A outside.
void CircleWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, int r);
// 1024 small circles of B, radius trunc((1 - x) * 9), moving along their paths.
void CircleGrid(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);

struct CirclePath {
  int x0, y0, x1, y1;  // on an 800 x 600 grid
};
constexpr int kCirclePaths = 1024;
// The start and end centres of CircleGrid's circles.
CirclePath CircleGridPath(int i);

// Each output pixel takes the source pixel at its position rotated about
// (cx, cy) by `degrees` (1/128 fixed point); copied, or mixed as scalar
// AlphaBlit without touching d_a. Pixels whose source is outside stay.
void Rotate(CBuffer& dst, const CBuffer& src, double degrees, int cx, int cy, bool blend);
// The centred zoom of scale s combined with a rotation by `degrees`.
void RotateZoom(CBuffer& dst, const CBuffer& src, double s, double degrees);
void FanWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);
void ClockWipe(const CBuffer& a, const CBuffer& b, CBuffer& out, double x);
// Boundary column offset of the hand at angle phi for distance n from the centre row.
int WipeOffset(int n, float phi);

}  // namespace tul
