// Blends, scaling, transitions and picture decoding on full-screen 1280x720
// buffers, each beside references measured in the same run: the pixman
// operation of the same shape (OVER for AlphaBlit, OVER with a constant mask
// for ConstAlphaBlit and FadeBlend, OVER through an a8 mask for RuleBlend,
// nearest-neighbour SRC for ScaleRect, ADD for AddBlit), memcpy of one screen,
// zlib's inflate of the same data. The "paired" and "scalar" rows are the two
// paths with their own rounding; both run on vectors. Items are pixels
// (Mpix/s); decoders count output bytes (MB/s), beside memcpy of a screen.
#include <benchmark/benchmark.h>

#include "bench_screens.h"

#include <cmath>
#include <cstring>
#include <random>

#include "render/blend.h"
#include "render/blend_tables.h"
#include "render/raster.h"
#include "render/scale.h"
#include "render/transitions.h"
#include "resources/huffman.h"
#include "resources/picture_decode.h"
#include "resources/picture_writer.h"

#if TUL_HAVE_PIXMAN
#include <pixman.h>
#endif
#if TUL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace tul {
namespace {

// Times drawing and decoding on full-screen pictures. Most benchmarks are registered by macro,
// while the transitions and decoders are registered from main, because they are built from lambdas
// and prepared files. Each one makes its inputs before the timed loop, repeats one operation on
// the same buffers and afterwards reports pixels or bytes from the iteration count. The references
// use matching input shapes and constants, so a change to a rectangle, weight or mask has to be
// made on both sides to keep the rows comparable.
constexpr int kW = 1280, kH = 720;
// 921,600 pixels, which is 3,686,400 bytes at four bytes each.
constexpr int64_t kPixels = int64_t{kW} * kH;
using bench::RandomScreen;

// A sprite-like picture: opaque middle, transparent border, soft edge between.
std::vector<uint8_t> SpritePixels() {
  std::vector<uint8_t> px(static_cast<size_t>(kPixels) * 4);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
      // Distance from the centre, scaled so that the middle of each screen edge lies at about 1;
      // the shape is an ellipse as wide as the screen's proportions.
      double d = std::hypot((x - 640) / 640.0, (y - 360) / 360.0);
      // Alpha falls linearly from 255 at 0.6 to 0 at 0.8. At x = 1088, y = 360 the distance is
      // 0.7, giving 0.1 / 0.2 * 255 = 127 after truncation.
      int a = d < 0.6 ? 255 : d > 0.8 ? 0 : static_cast<int>((0.8 - d) / 0.2 * 255);
      // The divisors keep the ramps within a byte: at most 1279 / 5 = 255, 719 / 3 = 239 and 1998
      // / 8 = 249. Fully transparent pixels get zero colour as well.
      p[0] = static_cast<uint8_t>(a ? x / 5 : 0);
      p[1] = static_cast<uint8_t>(a ? y / 3 : 0);
      p[2] = static_cast<uint8_t>(a ? (x + y) / 8 : 0);
      p[3] = static_cast<uint8_t>(a);
    }
  }
  return px;
}

CBuffer SpriteBuffer() {
  CBuffer b;
  b.Create(kBufferHeap, kW, kH, nullptr);
  auto px = SpritePixels();
  // One block copy works because the buffer's rows lie back to back, kW * 4 bytes apart, just as
  // in the vector.
  std::memcpy(b.Pixels(), px.data(), px.size());
  return b;
}

// For benchmarks that cover the whole screen; call it after the loop, when the iteration count is
// final. Those working on a smaller rectangle count their own items.
void Pixels(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kPixels); }

// kPaired reaches the destination alone, since that buffer's switch picks the path. The
// destination keeps its result from one iteration to the next; restoring it would add a screen
// copy to the timed work.
template <bool kPaired>
void BM_AlphaBlit(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, kPaired), src = SpriteBuffer();
  for (auto _ : state) {
    AlphaBlit(dst, 0, 0, kW, kH, src, 0, 0);
    // Handing out the pointer makes the compiler assume the pixels are read, so the blit cannot be
    // dropped as unused.
    benchmark::DoNotOptimize(dst.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_AlphaBlit<true>)->Name("AlphaBlit/paired");
BENCHMARK(BM_AlphaBlit<false>)->Name("AlphaBlit/scalar");

template <bool kPaired>
void BM_ConstAlphaBlit(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, kPaired), src = RandomScreen(2, false);
  for (auto _ : state) {
    // The weight 100 is matched by the constant mask in BM_PixmanOverConst.
    ConstAlphaBlit(dst, 0, 0, kW, kH, src, 0, 0, 100);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_ConstAlphaBlit<true>)->Name("ConstAlphaBlit/paired");
BENCHMARK(BM_ConstAlphaBlit<false>)->Name("ConstAlphaBlit/scalar");

template <bool kPaired>
void BM_FadeBlend(benchmark::State& state) {
  // The switch goes to the output here, as the two inputs are just read.
  CBuffer a = RandomScreen(1, false), b = RandomScreen(2, false), out = RandomScreen(3, kPaired);
  for (auto _ : state) {
    FadeBlend(a, b, out, 0.4);
    benchmark::DoNotOptimize(out.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_FadeBlend<true>)->Name("FadeBlend/paired");
BENCHMARK(BM_FadeBlend<false>)->Name("FadeBlend/scalar");

template <bool kPaired>
void BM_RuleBlend(benchmark::State& state) {
  CBuffer p = RandomScreen(1, false), q = RandomScreen(2, false), out = RandomScreen(3, kPaired);
  std::vector<uint8_t> mask_bytes(static_cast<size_t>(kPixels));
  // A horizontal ramp repeated on each row: five pixels per level, from 0 at the left to 1279 / 5
  // = 255 at the right. BM_PixmanOverMask builds the same one.
  for (size_t i = 0; i < mask_bytes.size(); ++i) mask_bytes[i] = static_cast<uint8_t>(i % 1280 / 5);
  CBuffer mask;
  // The mask is a view of mask_bytes at 8 bits per pixel, so the vector has to outlive it.
  mask.InitView(kW, 8, kH, mask_bytes.data());
  for (auto _ : state) {
    RuleBlend(p, q, mask, out, 0.5);
    benchmark::DoNotOptimize(out.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_RuleBlend<true>)->Name("RuleBlend/paired");
BENCHMARK(BM_RuleBlend<false>)->Name("RuleBlend/scalar");

// The 640 x 360 centre onto the whole screen: colours copied (alpha kept), or
// blended by the source alpha.
template <bool kBlend>
void BM_ScaleRect(benchmark::State& state) {
  // Blending needs a source with varied alpha, hence the sprite; the plain copy takes random
  // bytes.
  CBuffer src = kBlend ? SpriteBuffer() : RandomScreen(1, false), dst = RandomScreen(2, false);
  for (auto _ : state) {
    // A 2x enlargement in both directions. The sprite's distance reaches about 0.707 in the
    // corners of this region, where alpha is 118, so the blend row meets opaque and partly
    // transparent pixels but no fully transparent ones.
    ScaleRect(dst, 0, 0, kW, kH, src, 320, 180, 640, 360, kBlend);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_ScaleRect<false>)->Name("ScaleRect/copy");
BENCHMARK(BM_ScaleRect<true>)->Name("ScaleRect/blend");

// The saturating blits read two pictures and write one, as memory delivers
// them. The "in_cache" rows work on a 256 x 128 corner of the screens (128 KB
// of each, both inside the core's 512 KB cache), where the arithmetic counts.
constexpr int kCacheW = 256, kCacheH = 128;

// The rectangle defaults to the full screen; the buffers are full-screen in either case, so the
// corner's rows are still a whole screen row apart.
template <bool kPaired, bool kAdd, int kRectW = kW, int kRectH = kH>
void BM_Saturate(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, kPaired), src = RandomScreen(2, false);
  for (auto _ : state) {
    (kAdd ? AddBlit : SubBlit)(dst, 0, 0, kRectW, kRectH, src, 0, 0);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  // Counts the rectangle and not the screen: 256 * 128 = 32,768 pixels for the in-cache rows.
  state.SetItemsProcessed(state.iterations() * kRectW * kRectH);
}
BENCHMARK(BM_Saturate<true, true>)->Name("AddBlit/paired");
BENCHMARK(BM_Saturate<false, true>)->Name("AddBlit/scalar");
BENCHMARK(BM_Saturate<true, true, kCacheW, kCacheH>)->Name("AddBlit/paired/in_cache");
BENCHMARK(BM_Saturate<false, true, kCacheW, kCacheH>)->Name("AddBlit/scalar/in_cache");
BENCHMARK(BM_Saturate<true, false>)->Name("SubBlit/paired");
BENCHMARK(BM_Saturate<false, false>)->Name("SubBlit/scalar");

void BM_TableBlend(benchmark::State& state) {
  // Static, so the tables are built once even when the library calls this function again with more
  // iterations.
  static const BlendTables tables;
  CBuffer dst = RandomScreen(1, false), src = RandomScreen(2, false);
  for (auto _ : state) {
    TableBlend(dst, 0, 0, kW, kH, src, 0, 0, tables.BlendRow(100));
    benchmark::DoNotOptimize(dst.Pixels());
  }
  Pixels(state);
}
BENCHMARK(BM_TableBlend)->Name("TableBlend");

// The transition kernels at mid progress, full screen, pictures A and B into the output.
template <typename Kernel>
void Transition(benchmark::State& state, Kernel kernel) {
  // The output has the paired switch on for each transition. Kernels that work from one picture
  // ignore b, but it is still made, so they all share one signature.
  CBuffer a = RandomScreen(1, false), b = RandomScreen(2, false), out = RandomScreen(3, true);
  for (auto _ : state) {
    kernel(a, b, out);
    benchmark::DoNotOptimize(out.Pixels());
  }
  Pixels(state);
}

// Must run before the benchmarks are started, since it adds them at run time. The two state
// objects are static because the lambdas use them long after this function has returned. They are
// also shared: WaveH, SmearH and SmearV use one, the three Raster kernels the other, so their
// contents carry over between iterations and between rows.
void RegisterTransitions() {
  static TransitionState ts;
  static RasterState rs;
  auto add = [](const char* name, auto kernel) {
    // The kernel is captured by value, because the parameter is gone by the time the benchmark
    // runs.
    benchmark::RegisterBenchmark(name, [kernel](benchmark::State& st) { Transition(st, kernel); });
  };
  add("DitherDissolve", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { DitherDissolve(a, b, o, 0.5); });
  add("Mosaic", [](const CBuffer& a, const CBuffer&, CBuffer& o) { Mosaic(a, o, 0.5); });
  add("BlurH", [](const CBuffer& a, const CBuffer&, CBuffer& o) { BlurH(a, o, 0.5); });
  add("WaveH", [](const CBuffer& a, const CBuffer&, CBuffer& o) { WaveH(a, o, 0.01, ts); });
  add("SqueezeV", [](const CBuffer& a, const CBuffer&, CBuffer& o) { SqueezeV(a, o, 0.5); });
  add("SqueezeH", [](const CBuffer& a, const CBuffer&, CBuffer& o) { SqueezeH(a, o, 0.5); });
  add("SmearH", [](const CBuffer& a, const CBuffer&, CBuffer& o) { SmearH(a, o, 0.5, ts); });
  add("SmearV", [](const CBuffer& a, const CBuffer&, CBuffer& o) { SmearV(a, o, 0.5, ts); });
  add("SplitBlendV", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { SplitBlendV(a, b, o, 0.25); });
  add("SplitBlendH", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { SplitBlendH(a, b, o, 0.25); });
  add("CircleWipe", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { CircleWipe(a, b, o, 400); });
  add("CircleGrid", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { CircleGrid(a, b, o, 0.5); });
  // Rotate and RotateZoom take the destination first, unlike the other kernels here. 640, 360 is
  // the centre of the screen.
  add("Rotate", [](const CBuffer& a, const CBuffer&, CBuffer& o) { Rotate(o, a, 30, 640, 360, false); });
  add("RotateZoom", [](const CBuffer& a, const CBuffer&, CBuffer& o) { RotateZoom(o, a, 1.5, 30); });
  add("FanWipe", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { FanWipe(a, b, o, 0.5); });
  add("ClockWipe", [](const CBuffer& a, const CBuffer& b, CBuffer& o) { ClockWipe(a, b, o, 0.6); });
  add("RasterSway", [](const CBuffer& a, const CBuffer&, CBuffer& o) { RasterSway(a, o, 1, true, rs); });
  add("RasterRipple", [](const CBuffer& a, const CBuffer&, CBuffer& o) { RasterRipple(a, o, 1, true, rs); });
  add("RasterJitter", [](const CBuffer& a, const CBuffer&, CBuffer& o) { RasterJitter(a, o, 1, true, rs); });
}

void BM_Memcpy(benchmark::State& state) {
  CBuffer src = RandomScreen(1, false), dst = RandomScreen(2, false);
  for (auto _ : state) {
    std::memcpy(dst.Pixels(), src.Pixels(), static_cast<size_t>(kPixels) * 4);
    benchmark::DoNotOptimize(dst.Pixels());
    // Together with the line above, this forces each copy out to memory, so that repeated
    // identical copies cannot be merged.
    benchmark::ClobberMemory();
  }
  Pixels(state);
}
BENCHMARK(BM_Memcpy)->Name("ref/memcpy");

// The rows of the in-cache corner copied: the bytes one saturating blit writes there.
void BM_MemcpyInCache(benchmark::State& state) {
  CBuffer src = RandomScreen(1, false), dst = RandomScreen(2, false);
  for (auto _ : state) {
    // The corner has to be copied row by row: each row uses 1,024 bytes, but the next one starts
    // 5,120 bytes further on.
    for (int y = 0; y < kCacheH; ++y) std::memcpy(dst.Pixel32(0, y), src.Pixel32(0, y), size_t{kCacheW} * 4);
    benchmark::DoNotOptimize(dst.Pixels());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCacheW * kCacheH);
}
BENCHMARK(BM_MemcpyInCache)->Name("ref/memcpy/in_cache");

#if TUL_HAVE_PIXMAN
// OVER of a premultiplied copy of the same sprite onto the same kind of screen.
void BM_PixmanOver(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, false), src = SpriteBuffer();
  // Pixman's OVER expects colours already multiplied by alpha, while the sprite stores them plain.
  // A colour of 200 at alpha 127 becomes 200 * 127 / 255 = 99. This is done once, outside the
  // timing.
  for (int y = 0; y < kH; ++y) {
    uint8_t* p = src.Row(y);
    for (int x = 0; x < kW; ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
  }
  // The image wraps the buffer's own pixels without copying them, so the buffer must outlive it
  // and the later unref frees just the wrapper. The stride is given in bytes.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(src.Pixels()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.Pixels()), dst.Stride());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  Pixels(state);
}
BENCHMARK(BM_PixmanOver)->Name("ref/pixman_over");

// OVER with a constant mask: pixman's counterpart of ConstAlphaBlit.
void BM_PixmanOverConst(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, false), src = RandomScreen(2, false);
  // The x8 format makes pixman ignore the random fourth byte and treat the source as opaque, so
  // the mask alone sets the weight.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(src.Pixels()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.Pixels()), dst.Stride());
  // Pixman colours have 16 bits per channel. Multiplying by 257 widens an 8-bit value exactly, as
  // 255 * 257 = 65,535, so 100 becomes 25,700.
  pixman_color_t grey = {0, 0, 0, 100 * 257};
  pixman_image_t* m = pixman_image_create_solid_fill(&grey);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  pixman_image_unref(m);
  pixman_image_unref(s);
  pixman_image_unref(d);
  Pixels(state);
}
BENCHMARK(BM_PixmanOverConst)->Name("ref/pixman_over_const");

// OVER through an 8-bit mask: two pictures and a mask in, one out, the shape
// of RuleBlend's work.
void BM_PixmanOverMask(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, false), src = RandomScreen(2, false);
  std::vector<uint8_t> mask_bytes(static_cast<size_t>(kPixels));
  for (size_t i = 0; i < mask_bytes.size(); ++i) mask_bytes[i] = static_cast<uint8_t>(i % 1280 / 5);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(src.Pixels()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.Pixels()), dst.Stride());
  // One byte per pixel makes the stride kW bytes; pixman wants strides that are a multiple of
  // four, which 1280 is.
  pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(mask_bytes.data()), kW);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  pixman_image_unref(m);
  pixman_image_unref(s);
  pixman_image_unref(d);
  Pixels(state);
}
BENCHMARK(BM_PixmanOverMask)->Name("ref/pixman_over_mask");

// Nearest-neighbour 2x scale, pixman's counterpart of ScaleRect.
void BM_PixmanScale(benchmark::State& state) {
  CBuffer src = RandomScreen(1, false), dst = RandomScreen(2, false);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(src.Pixels()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.Pixels()), dst.Stride());
  pixman_transform_t t;
  // A pixman transform maps destination positions back to source positions, so a factor of 0.5
  // enlarges the picture twofold.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // The source offset is given before the transform: 640, 360 halves to 320, 180, the same
    // corner from which BM_ScaleRect reads.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 640, 360, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  Pixels(state);
}
BENCHMARK(BM_PixmanScale)->Name("ref/pixman_scale_nearest");

// ADD of one screen onto another: pixman's counterpart of AddBlit.
template <int kRectW = kW, int kRectH = kH>
void BM_PixmanAdd(benchmark::State& state) {
  CBuffer dst = RandomScreen(1, false), src = RandomScreen(2, false);
  // With alpha formats on both images the fourth byte is added along with the colours.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(src.Pixels()), src.Stride());
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.Pixels()), dst.Stride());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_ADD, s, nullptr, d, 0, 0, 0, 0, 0, 0, kRectW, kRectH);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  // As in BM_Saturate, the items follow the rectangle, so the in-cache rows of both can be
  // compared.
  state.SetItemsProcessed(state.iterations() * kRectW * kRectH);
}
BENCHMARK(BM_PixmanAdd<>)->Name("ref/pixman_add");
BENCHMARK(BM_PixmanAdd<kCacheW, kCacheH>)->Name("ref/pixman_add/in_cache");
#endif

std::vector<uint8_t> SpriteFile() {
  auto px = SpritePixels();
  return WriteAlphaRun32(kW, kH, px.data());
}

// The sprite's colours as indices of a grey palette, its alpha beside them.
struct IndexedSprite {
  // 256 entries of four bytes; the fourth byte of each entry stays 0.
  std::vector<uint8_t> palette = std::vector<uint8_t>(1024), index, alpha;
  IndexedSprite() {
    // Entry i holds i in its three colour bytes, so an index decodes to the grey of the same
    // value.
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i) * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<uint8_t>(i);
    auto px = SpritePixels();
    for (size_t i = 0; i < px.size(); i += 4) {
      // The index is the sprite's second byte, the vertical ramp y / 3, which is 0 where the
      // sprite is transparent.
      index.push_back(px[i + 1]);
      alpha.push_back(px[i + 3]);
    }
  }
};

// A decoder of a full-screen file; bytes are the 32-bit pixels it produces.
template <typename Decode>
void Decoder(benchmark::State& state, const std::vector<uint8_t>& file, Decode decode) {
  // Using the returned value keeps the decode call alive; the pixels themselves go to the buffer
  // or record that the decoder was given.
  for (auto _ : state) benchmark::DoNotOptimize(decode(file));
  // The rate counts the pixels produced and not the file read, so formats of different file sizes
  // can be compared; the file's size is reported beside it.
  state.SetBytesProcessed(state.iterations() * kPixels * 4);
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

// The files are made here, at registration, so this work is done at start-up even when a filter
// selects other benchmarks. They are static because the registered lambdas refer to them after the
// function has returned. The indexed sprite has to come before the two files written from it.
void RegisterDecoders() {
  static const std::vector<uint8_t> run32 = SpriteFile();
  static const IndexedSprite indexed;
  static const std::vector<uint8_t> run248 =
      WriteAlphaRun248(kW, kH, indexed.palette.data(), indexed.index.data(), indexed.alpha.data());
  static const std::vector<uint8_t> bmp24 = WriteBmp24(kW, kH, SpritePixels().data());
  static const std::vector<uint8_t> bmp8 = WriteBmp8(kW, kH, indexed.palette.data(), indexed.index.data());
  static const std::vector<uint8_t> abm = [] {
    AbmInput in;
    in.type = kAbmType3;
    in.width = kW, in.height = kH;
    // One frame, and below it one sequence that shows just that frame.
    in.frames.push_back({{}, SpritePixels()});
    in.sequences.push_back({0, {0}});
    return WriteAbm(in);
  }();
  static CBuffer out = [] {
    CBuffer b;
    b.Create(kBufferHeap, kW, kH, nullptr);
    return b;
  }();
  // The record is reused by each iteration and by the four DecodePicture rows, so a decode
  // normally starts with an earlier picture still in it.
  static PictureRecord record;
  auto into_buffer = [](const std::vector<uint8_t>& f) { return DecodeAlphaRun(f.data(), f.size(), out); };
  auto into_record = [](const std::vector<uint8_t>& f) {
    return DecodePictureInto(record, f.data(), f.size(), false, true);
  };
  auto add = [](const char* name, const std::vector<uint8_t>& file, auto decode) {
    // The file is captured by reference and the decoder by value, so a file passed to add must
    // have static lifetime; a local vector would be gone when the benchmark runs.
    benchmark::RegisterBenchmark(name, [&file, decode](benchmark::State& st) { Decoder(st, file, decode); });
  };
  add("DecodeAlphaRun/32", run32, into_buffer);
  add("DecodeAlphaRun/248", run248, into_buffer);
  add("DecodePicture/alpha_run_32", run32, into_record);
  add("DecodePicture/bmp24", bmp24, into_record);
  add("DecodePicture/bmp8_expanded", bmp8, into_record);
  add("DecodePicture/abm3", abm, into_record);
}

// The Huffman benchmarks expand the same full-screen picture file.
void BM_HuffmanDecode(benchmark::State& state) {
  auto file = SpriteFile();
  auto packed = HuffmanEncode(file.data(), file.size());
  for (auto _ : state) {
    auto out = HuffmanDecode(packed.data(), packed.size());
    benchmark::DoNotOptimize(out);
  }
  // The rate is measured in expanded bytes, as for zlib below.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  // Packed size over original size: 0.25 would mean the file shrank to a quarter.
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(file.size());
}
BENCHMARK(BM_HuffmanDecode)->Name("HuffmanDecode");

#if TUL_HAVE_ZLIB
void BM_ZlibInflate(benchmark::State& state) {
  auto file = SpriteFile();
  // The size goes in as the buffer's capacity, the worst case for this input, and compress2
  // replaces it with the length really used. The vector keeps its full size, so packed_size and
  // not packed.size() is the length to inflate.
  uLongf packed_size = compressBound(file.size());
  std::vector<uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, file.data(), file.size(), 6);
  std::vector<uint8_t> out(file.size());
  for (auto _ : state) {
    // uncompress reads this as the room available and overwrites it with the bytes written, so it
    // is set again for each call.
    uLongf out_size = out.size();
    uncompress(out.data(), &out_size, packed.data(), packed_size);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  state.counters["ratio"] = static_cast<double>(packed_size) / static_cast<double>(file.size());
}
BENCHMARK(BM_ZlibInflate)->Name("ref/zlib_inflate");
#endif

}  // namespace
}  // namespace tul

// Written out in place of the library's ready-made main because the run-time registrations have to
// happen before the benchmarks are run.
int main(int argc, char** argv) {
  tul::RegisterTransitions();
  tul::RegisterDecoders();
  benchmark::Initialize(&argc, argv);
  // Initialize removes the options it knows from argv; anything left over is reported and ends the
  // program with status 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
