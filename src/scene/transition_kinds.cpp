/*
 * Turns "ud" types into kinds and elapsed time into a progress number, and draws one step of a
 * transition at a time. Timed kinds go by the number from TransitionProgress, which ProgressDone
 * tests and DrawKernelStep draws; wipes count plain steps, and DrawWipeStep itself tells when they
 * are complete. Kind 19 and the wipes change only part of the output, so the same image must come
 * back with its contents kept. A KernelTransitionState serves one run and must start fresh for the
 * next.
 */
#include "scene/transition_kinds.h"

#include <algorithm>
#include <array>

#include "render/blend.h"
#include "render/scale.h"

namespace tul {
namespace {

constexpr int kDefaultDuration = 1000;
constexpr int kDefaultWipeSteps = 12;

// "ud" types 0..39 to kinds; 0 where the type is not a transition.
constexpr std::array<int, kLastUdType + 1> kUdKinds = {
    5,  6,  7,  5,  5,  5,  5,  5,  5,  5,   // 0-9
    9,  10, 11, 12, 5,  13, 14, 15, 16, 17,  // 10-19
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27,  // 20-29
    28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  // 30-39
};

// The result is a divisor in TransitionProgress, so it must not be 0.
uint32_t DurationOf(uint32_t duration) { return duration == 0 ? kDefaultDuration : duration; }

// The range test is needed because kind 14 mirrors x to w - x, which for x = 0 is one past the
// last column.
void CopyColumn(const CBuffer& from, CBuffer& out, int x) {
  if (x >= 0 && x < out.Width()) CopyRect(out, x, 0, 1, out.Height(), from, x, 0);
}
void CopyRowOf(const CBuffer& from, CBuffer& out, int y) {
  if (y >= 0 && y < out.Height()) CopyRect(out, 0, y, out.Width(), 1, from, 0, y);
}

// One kernel of the two-phase kinds over a single picture.
void TwoPhaseKernel(int kind, const CBuffer& src, CBuffer& out, double x, TransitionState& s) {
  // Kind 31 is absent because it runs in a single phase, straight from DrawKernelStep.
  switch (kind) {
    case 29: return Mosaic(src, out, x);
    case 30: return BlurH(src, out, x);
    case 32: return WaveH(src, out, x, s);
    case 33: return SqueezeV(src, out, x);
    case 34: return SqueezeH(src, out, x);
    case 35: return SmearV(src, out, x, s);
    case 36: return SmearH(src, out, x, s);
    default: return;
  }
}

// Kind 19: the new picture back where the old one was, then the old one
// shrunk; what it covers now is restored in the next step.
void ShrinkOld(int p, const TransitionPictures& t, KernelTransitionState& state) {
  // The first step cannot rely on what the output holds, so it copies everything; later ones
  // repair just the rectangle in state.covered.
  if (state.first) {
    CopyRect(t.out, 0, 0, t.out.Width(), t.out.Height(), t.new_picture, 0, 0);
    state.first = false;
  } else {
    const Rect& c = state.covered;
    CopyRect(t.out, c.x, c.y, c.w, c.h, t.new_picture, c.x, c.y);
  }
  // The scale falls to 0 at p = 255; p = 51 gives 204 / 255 = 0.8.
  state.covered = ZoomCentred(t.out, t.old_picture, (255 - p) / 255.0);
}

}  // namespace

int UdKind(int type) {
  if (type < 0 || type > kLastUdType) return -1;
  return kUdKinds[static_cast<size_t>(type)];
}

// At 250 of 1000 ms a doubled kind is at 2 * 128 = 256, where the new picture takes over, and at
// 500 ms it is at 512 and done; a plain kind is then at 128. The cap of 1 << 20 keeps the cast to
// int in range and lies above every final value.
int TransitionProgress(int kind, uint32_t elapsed, uint32_t duration) {
  const uint64_t d = DurationOf(duration);
  // Wide products: a long duration times the scale does not wrap.
  if (UsesDoubledProgress(kind)) return static_cast<int>(std::min<uint64_t>(2 * (512 * uint64_t{elapsed} / d), 1 << 20));
  return static_cast<int>(std::min<uint64_t>(256 * uint64_t{elapsed} / d, 1 << 20));
}

int FinalProgress(int kind) { return UsesDoubledProgress(kind) ? 512 : 256; }

// Kind 19 still draws at p = 256, which DrawKernelStep limits to 255.
bool ProgressDone(int kind, int p) { return kind == 19 ? p > 256 : p >= FinalProgress(kind); }

void DrawKernelStep(int kind, int p, const TransitionPictures& t, KernelTransitionState& state) {
  const CBuffer& a = t.old_picture;
  const CBuffer& b = t.new_picture;
  CBuffer& out = t.out;
  // The lower limit keeps 255.0 / c from dividing by zero, the upper one does the same for 256 -
  // c.
  const int c = std::clamp(p, 1, 255);  // the limited progress of kinds 17-28
  switch (kind) {
    case kTaskCrossFade: return FadeBlend(a, b, out, p / 256.0);
    case kTaskRule:
      // Without a mask the output stays as it was.
      if (t.mask != nullptr) RuleBlend(b, a, *t.mask, out, std::max(p, 1) / 512.0);
      return;
    case 17: ZoomCentred(out, a, 255.0 / (256 - c)); return;
    case 18: ZoomCentred(out, b, 255.0 / c); return;
    case 19: return ShrinkOld(c, t, state);
    case 20: ZoomCentred(out, b, c / 255.0); return;
    case 21: return RotateZoom(out, a, 255.0 / (256 - c), c * 360.0 / 255);
    case 22: return RotateZoom(out, b, 255.0 / c, c * 360.0 / 255);
    case 23: return CircleWipe(b, a, out, (255 - c) * 734 / 255);
    case 24: return CircleWipe(a, b, out, c * 734 / 255);
    case 25: return FanWipe(a, b, out, c / 256.0);
    case 26: return ClockWipe(a, b, out, c / 255.0);
    case 27: return SplitBlendV(a, b, out, c / 255.0);
    case 28: return SplitBlendH(a, b, out, c / 255.0);
    case 31: return DitherDissolve(b, a, out, p / 256.0);
    case 37: return CircleGrid(a, b, out, p / 256.0);
    default:
      if (!UsesDoubledProgress(kind)) return;
      // The old picture dissolves into the effect, the new one comes out of it.
      if (p < 256) return TwoPhaseKernel(kind, a, out, p / 256.0, state.kernels);
      // The strength runs back from 1 at p = 256 through 0.5 at 384 towards 0 at 512.
      return TwoPhaseKernel(kind, b, out, (512 - p) / 256.0, state.kernels);
  }
}

void DrawKernelEnd(int kind, const TransitionPictures& t, KernelTransitionState& state) {
  switch (kind) {
    case 17: ZoomCentred(t.out, t.old_picture, 255.0); return;
    case 19: return ShrinkOld(255, t, state);
    // 256 * 1.40625 is 360 degrees, the same turn and scale that c = 255 gives.
    case 21: return RotateZoom(t.out, t.old_picture, 255.0, 256 * 1.40625);
    default: return;
  }
}

int WipeSteps(int kind, int requested) {
  if (requested <= 0) return kDefaultWipeSteps;
  const bool columns = kind == 9 || kind == 10 || kind == 13 || kind == 14;
  return std::min(requested, columns ? platform::kScreenWidth : platform::kScreenHeight);
}

bool DrawWipeStep(int kind, int step, int steps, const CBuffer& incoming, CBuffer& out) {
  // At least 1, since the blinds take remainders by n.
  const int n = std::max(steps, 1);
  const int w = out.Width(), h = out.Height();
  switch (kind) {
    case 9:
    case 10: {  // blinds: every n-th column, sweeping right or left within each blind
      // The outer remainder turns n into 0 at step 0; with n = 12, kind 10 starts at columns 0,
      // 11, 10 and so on.
      for (int x = kind == 9 ? step % n : (n - step % n) % n; x < w; x += n) CopyColumn(incoming, out, x);
      return step + 1 >= n;
    }
    case 11:
    case 12: {
      for (int y = kind == 11 ? step % n : (n - step % n) % n; y < h; y += n) CopyRowOf(incoming, out, y);
      return step + 1 >= n;
    }
    case 13:
    case 14: {  // strips: the blinds open one after another from one edge
      // Here n is the spacing, not the number of steps. With n = 12, step 0 reaches column 132 and
      // step 1 column 145, so the front gains n + 1 columns a step.
      for (int k = 0; k <= step + n - 1; ++k) {
        const int x = step + k * n;
        if (x >= w) break;
        CopyColumn(incoming, out, kind == 13 ? x : w - x);
      }
      // A width of 1200 with n = 12 completes at step 100; the product is widened so that it
      // cannot overflow.
      return static_cast<int64_t>(step) * n >= w;
    }
    case 15:
    case 16: {
      for (int k = 0; k <= step + n - 1; ++k) {
        const int y = step + k * n;
        if (y >= h) break;
        CopyRowOf(incoming, out, kind == 15 ? y : h - y);
      }
      return static_cast<int64_t>(step) * n >= h;
    }
    // An unknown kind counts as complete at once, so a caller waiting for true does not wait
    // forever.
    default: return true;
  }
}

}  // namespace tul
