// One composition step of each family of screen transition (the kernel step
// the effect step runs for the kind at mid progress) on 1280x720 pictures,
// beside memcpy of one screen and pixman's OVER of one screen in the same run.
// Each step has a 32 ms budget; the goal is 3 ms here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_screens.h"
#include "render/blend.h"
#include "scene/transition_kinds.h"

#if TUL_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace tul::bench {
namespace {

struct Pictures {
  CBuffer old_picture = RandomScreen(1, true);
  CBuffer new_picture = RandomScreen(2, true);
  CBuffer out = RandomScreen(3, true);
  CBuffer mask;
  std::vector<uint8_t> mask_bytes = std::vector<uint8_t>(static_cast<size_t>(kScreenW) * kScreenH);
  Pictures() {
    for (size_t i = 0; i < mask_bytes.size(); ++i) mask_bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    mask.InitView(kScreenW, 8, kScreenH, mask_bytes.data());
  }
};

void BM_KernelStep(benchmark::State& state) {
  static Pictures pics;
  const int kind = static_cast<int>(state.range(0));
  const TransitionPictures t{pics.old_picture, pics.new_picture, &pics.mask, pics.out};
  KernelTransitionState s;
  const int p = FinalProgress(kind) / 2 - 2;
  for (auto _ : state) {
    DrawKernelStep(kind, p, t, s);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
// 6 cross-fade, 7 rule, 18 zoom, 22 rotate-zoom, 24 circle, 29 mosaic, 37 circle grid.
BENCHMARK(BM_KernelStep)->ArgName("kind")->Arg(6)->Arg(7)->Arg(18)->Arg(22)->Arg(24)->Arg(29)->Arg(37)->Unit(benchmark::kMillisecond);

void BM_WipeStep(benchmark::State& state) {
  static Pictures pics;
  int step = 0;
  for (auto _ : state) {
    if (DrawWipeStep(9, step, 12, pics.new_picture, pics.out)) step = -1;
    ++step;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WipeStep)->Name("WipeStep/blinds12")->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
  static Pictures pics;
  for (auto _ : state) {
    std::memcpy(pics.out.Pixels(), pics.old_picture.Pixels(), static_cast<size_t>(kScreenW) * kScreenH * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Name("ref/memcpy")->Unit(benchmark::kMillisecond);

#if TUL_HAVE_PIXMAN
void BM_PixmanOver(benchmark::State& state) {
  static Pictures pics;
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH,
                                               reinterpret_cast<uint32_t*>(pics.new_picture.Pixels()), pics.new_picture.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH,
                                               reinterpret_cast<uint32_t*>(pics.out.Pixels()), pics.out.Stride());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOver)->Name("ref/pixman_over")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace tul::bench

BENCHMARK_MAIN();
