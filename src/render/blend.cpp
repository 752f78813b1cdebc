/*
 * Copies, blends, fills and tints rectangles of 32-bit pixels, one row at a time. Two-buffer
 * operations mostly pass through ForEachRowPair, which clips once and hands each row pair to a
 * small function. The heavier row arithmetic sits in tables of function pointers, one per
 * instruction set. ActiveBlendKernels picks a table on first use and keeps it for the life of the
 * process, and that choice is the only lasting state. Within a table, the destination's flag and
 * the clipped width decide between the paired and the scalar form.
 */
#include "render/blend.h"

#include "render/blend_kernels.h"
#include "render/blend_rows.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tul {

// Changes the area in place, even when it returns false, so a caller must not use it after a
// failure. With dx = -3, sx = -5 and w = 10 the destination step gives dx = 0, sx = -2, w = 7, and
// the source step then gives dx = 2, sx = 0, w = 5.
bool ClipBlit(const CBuffer& dst, const CBuffer& src, BlitArea& a) {
  if (dst.Empty() || src.Empty()) return false;
  // The negative start is zeroed last because the other two updates read it. The destination goes
  // before the source: the source step can only raise dx, so neither start is negative afterwards.
  if (a.dx < 0) { a.sx -= a.dx; a.w += a.dx; a.dx = 0; }
  if (a.dy < 0) { a.sy -= a.dy; a.h += a.dy; a.dy = 0; }
  if (a.sx < 0) { a.dx -= a.sx; a.w += a.sx; a.sx = 0; }
  if (a.sy < 0) { a.dy -= a.sy; a.h += a.sy; a.sy = 0; }
  // A start beyond the right edge makes the width negative here; the final test turns that into
  // false.
  a.w = std::min({a.w, dst.Width() - a.dx, src.Width() - a.sx});
  a.h = std::min({a.h, dst.Height() - a.dy, src.Height() - a.sy});
  return a.w > 0 && a.h > 0;
}

namespace {

// Calls row(d, s, w) for each clipped row pair of 32-bit pixels.
template <typename RowFn>
void ForEachRowPair(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    RowFn row) {
  // The row function is called only with a width above 0, and rows run from top to bottom.
  BlitArea a{dx, dy, sx, sy, w, h};
  if (!ClipBlit(dst, src, a)) return;
  for (int y = 0; y < a.h; ++y) {
    row(dst.Pixel32(a.dx, a.dy + y), src.Pixel32(a.sx, a.sy + y), a.w);
  }
}

// Callers pass the clipped width, so the same blit can change form at a screen edge: 8 pixels wide
// runs paired, but cut to 7 it runs scalar.
bool Paired(const CBuffer& dst, int w) { return dst.UseMmx() && (w & 1) == 0; }

#if defined(__SSE2__)
// The vector operations BlendRows is written in, for four pixels at a time. Avx2 offers the same
// names, so an operation the shared rows need must exist in both with the same meaning.
struct Sse2 {
  using Reg = __m128i;
  static constexpr int kPixels = 4;
  static Reg Zero() { return _mm_setzero_si128(); }
  static Reg Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Lo(Reg v, Reg z) { return _mm_unpacklo_epi8(v, z); }
  static Reg Hi(Reg v, Reg z) { return _mm_unpackhi_epi8(v, z); }
  // Packing saturates signed lanes to bytes: -5 becomes 0 and 300 becomes 255.
  static Reg Pack(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
  static Reg Add(Reg a, Reg b) { return _mm_add_epi16(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
  // Keeps the low 16 bits of the product. A halved alpha times a colour difference is at most 127
  // * 255 = 32385 and fits a signed lane; 255 * 255 = 65025 would not.
  static Reg Mul(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
  // The arithmetic shift rounds towards minus infinity, so -1 stays -1 instead of becoming 0.
  static Reg Asr7(Reg a) { return _mm_srai_epi16(a, 7); }
  static Reg Asr1(Reg a) { return _mm_srai_epi16(a, 1); }
  // The logical shift reads the lane as unsigned, so a product of 65025 gives 254 and not a
  // negative number.
  static Reg Lsr8(Reg a) { return _mm_srli_epi16(a, 8); }
  static Reg Lsr1(Reg a) { return _mm_srli_epi16(a, 1); }
  static Reg Min(Reg a, Reg b) { return _mm_min_epi16(a, b); }
  static Reg Max(Reg a, Reg b) { return _mm_max_epi16(a, b); }
  static Reg Set(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static Reg Set32(int v) { return _mm_set1_epi32(v); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  // The first operand is the one inverted: the result is ~a & b, so the arguments cannot be
  // swapped.
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
  // After unpacking, alpha is the last of each pixel's four lanes; selector 0xFF copies lane 3
  // over all four, first in the low half, then in the high half.
  static Reg BroadcastAlpha(Reg v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
  static Reg AlphaOfLo(Reg v) { return BroadcastAlpha(Lo(v, Zero())); }
  static Reg AlphaOfHi(Reg v) { return BroadcastAlpha(Hi(v, Zero())); }
  // The mask covers the top 16 bits of each 64-bit pixel, which is its alpha lane.
  static Reg WithAlpha(Reg a, Reg b) {
    const Reg alpha = _mm_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull));
    return _mm_or_si128(_mm_andnot_si128(alpha, a), _mm_and_si128(alpha, b));
  }
  // Each pixel compares equal only when its alpha byte is 0, whatever its colours; 0xFFFF means
  // all four did.
  static bool AllAlphaZero(Reg v) {
    Reg a = _mm_and_si128(v, Set32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, Zero())) == 0xFFFF;
  }
  // Reads exactly four bytes, one per pixel, at any alignment. Bytes a b c d become aabbccdd and
  // then aaaabbbbccccdddd, so each covers its pixel's four channels.
  static Reg SpreadBytes(const uint8_t* m) {
    uint32_t bytes;
    std::memcpy(&bytes, m, 4);
    Reg b = _mm_cvtsi32_si128(static_cast<int>(bytes));
    Reg two = _mm_unpacklo_epi8(b, b);
    return _mm_unpacklo_epi16(two, two);
  }
  static Reg LoadBytes(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void StoreBytes(void* p, Reg v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static Reg AddSat8(Reg a, Reg b) { return _mm_adds_epu8(a, b); }
  static Reg SubSat8(Reg a, Reg b) { return _mm_subs_epu8(a, b); }
  static Reg MulHi(Reg a, Reg b) { return _mm_mulhi_epi16(a, b); }
  static Reg Shl1(Reg a) { return _mm_slli_epi16(a, 1); }
  static Reg Shl7(Reg a) { return _mm_slli_epi16(a, 7); }
  static Reg WidenLo(Reg v) { return _mm_unpacklo_epi8(v, Zero()); }
  static Reg WidenHi(Reg v) { return _mm_unpackhi_epi8(v, Zero()); }
  static Reg PackInOrder(Reg lo, Reg hi) { return _mm_packus_epi16(lo, hi); }
  static Reg Set64(uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
  static bool AllZero(Reg v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, Zero())) == 0xFFFF; }
  // No masked loads and stores: a row's last pixels take the one-pixel loop.
  static constexpr bool kMaskedTail = false;
  // This and the store below touch no memory, so pixels sent through them would be lost;
  // kMaskedTail must stay false as long as they are empty.
  static Reg MaskedLoad32(const uint32_t*, int) { return Zero(); }
  static void MaskedStore32(uint32_t*, Reg, int) {}
  // The width is not needed because each column is read singly; every entry of cols must lie
  // inside the row.
  static Reg Gather(const uint32_t* row, int, const int* cols) {
    return _mm_setr_epi32(static_cast<int>(row[cols[0]]), static_cast<int>(row[cols[1]]),
                          static_cast<int>(row[cols[2]]), static_cast<int>(row[cols[3]]));
  }
};

void Sse2Paired(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Sse2>::Paired(o, d, s, n, b);
}
void Sse2Scalar(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  BlendRows<Sse2>::Scalar(o, d, s, n, b);
}
void Sse2Rule(const uint8_t* p, const uint8_t* q, const uint8_t* m, uint8_t* o, int n, int t) {
  BlendRows<Sse2>::Rule(p, q, m, o, n, t);
}
#endif

void PlainStampWeights(const uint8_t* coverage, int n, uint16_t* weights, bool paired) {
  StampWeightPixels(coverage, n, weights, paired);
}
void PlainStamps(uint32_t* px, int n, const StampRow* rows, int count, ptrdiff_t offset) {
  StampPixels(px, 0, n, rows, count, offset);
}

// The casts give byte access to the channels, but n still counts pixels.
void PlainPaired(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  PairedPixels(reinterpret_cast<uint8_t*>(o), reinterpret_cast<const uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), n, b);
}
void PlainScalar(uint32_t* o, const uint32_t* d, const uint32_t* s, int n, const RowBlend& b) {
  ScalarPixels(reinterpret_cast<uint8_t*>(o), reinterpret_cast<const uint8_t*>(d), reinterpret_cast<const uint8_t*>(s), n, b);
}

const BlendKernels* Sse2BlendKernels() {
#if defined(__SSE2__)
  // The initialisers go by position, and the paired and scalar entries share a type, so swapping
  // them would compile without complaint.
  static const BlendKernels sse2{"sse2",
                                 Sse2Paired,
                                 Sse2Scalar,
                                 Sse2Rule,
                                 BlendRows<Sse2>::Saturate,
                                 BlendRows<Sse2>::Gather,
                                 BlendRows<Sse2>::KeepAlpha,
                                 BlendRows<Sse2>::StampWeights,
                                 BlendRows<Sse2>::Stamps,
                                 BlendRows<Sse2>::CoverageRow};
  return &sse2;
#else
  return nullptr;
#endif
}

// The processor is asked at run time because the AVX2 rows are built in even where the rest
// targets older processors; running them there would stop the program on an illegal instruction.
bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2") && Avx2BlendKernels() != nullptr;
#else
  return false;
#endif
}

// The list always starts with the portable table, so back() is valid. The tables are statics, so
// the reference outlives the vector.
const BlendKernels& ChooseKernels() {
  auto all = AvailableBlendKernels();
  return *all.back();
}

// Blend with the source alpha scaled by fade/256 (256: the plain alpha).
void AlphaBlend(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy, int fade) {
  const BlendKernels& k = ActiveBlendKernels();
  // True selects the source's own alpha, scaled by fade; the constant in the last field serves the
  // other mode. Fade 128 turns an alpha of 200 into 100.
  const RowBlend b{true, fade, 0};
  // The destination row is passed as both output and background, so the kernels must work in
  // place.
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    (Paired(dst, n) ? k.paired : k.scalar)(d, d, s, n, b);
  });
}

}  // namespace

void CopyRect(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [](uint32_t* d, const uint32_t* s, int n) {
    std::memmove(d, s, static_cast<size_t>(n) * 4);
  });
}

void AlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  // The scale is 256 because 255 would dim an opaque pixel: 255 * 255 / 256 gives 254.
  AlphaBlend(dst, dx, dy, w, h, src, sx, sy, 256);
}

void ConstAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int g) {
  g = std::clamp(g, 0, 255);
  const BlendKernels& k = ActiveBlendKernels();
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    if (Paired(dst, n)) {
      // The paired form counts in 128ths, hence the halved g. At g = 255 that is 127/128, so white
      // over black ends at 253, where the scalar form gives 254.
      k.paired(d, d, s, n, RowBlend{false, 256, g >> 1});
    } else {
      k.scalar(d, d, s, n, RowBlend{false, 256, g});
    }
  });
}

void FadedAlphaBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                    int f) {
  f = std::max(f, 0);
  // 255 is raised to 256 so that full strength leaves the source alpha unchanged; 254 stays 254.
  AlphaBlend(dst, dx, dy, w, h, src, sx, sy, f >= 255 ? 256 : f);
}

void AddBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    // The first flag selects addition, the second whether alpha saturates along with the colours.
    ActiveBlendKernels().saturate(d, s, n, true, Paired(dst, n));
  });
}

void SubBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    ActiveBlendKernels().saturate(d, s, n, false, Paired(dst, n));
  });
}

void ShiftBrightness(const CBuffer& src, CBuffer& out, int delta) {
  BlitArea a{0, 0, 0, 0, out.Width(), out.Height()};
  // Only the area common to both buffers is written; the rest of out keeps its pixels.
  if (!ClipBlit(out, src, a)) return;
  const int q = std::min(std::abs(delta), 255);
  // With q at most 255 the multiplication never carries between bytes: 0x20 gives 0x00202020, with
  // a zero alpha byte.
  const uint32_t level = static_cast<uint32_t>(q) * 0x010101u;
  std::vector<uint32_t> row(static_cast<size_t>(a.w), level);
  for (int y = 0; y < a.h; ++y) {
    uint32_t* d = out.Pixel32(0, y);
    std::memcpy(d, src.Pixel32(0, y), static_cast<size_t>(a.w) * 4);
    // Saturation works in place, so the source row has to be copied first. A delta of 0 subtracts
    // nothing and leaves a plain copy.
    ActiveBlendKernels().saturate(d, row.data(), a.w, delta > 0, false);
  }
}

void ShapeBlit(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy, uint8_t level) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) {
      const int a = static_cast<int>(s[i] >> 24);
      // Alpha 0 would leave the pixel as it is, so skipping it only saves work.
      if (a == 0) continue;
      uint32_t out = d[i] & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // No clamp is needed, since the alpha is below 256 and the result stays between c and
        // level. With c = 200, level = 0 and a = 128 the product is -25600, the shift gives -100,
        // and 100 remains.
        const int c = static_cast<int>((d[i] >> shift) & 0xFF);
        // An arithmetic shift floors the negative products as well.
        out |= static_cast<uint32_t>(c + ((a * (level - c)) >> 8)) << shift;
      }
      d[i] = out;
    }
  });
}

void FillColour(CBuffer& dst, int x, int y, int w, int h, uint32_t colour) {
  // Rows are addressed as 4-byte pixels, so other depths are left alone. Colour 0x00112233 is
  // stored as the value 0x00332211.
  if (dst.Empty() || dst.Bits() != 32) return;
  int x0 = std::max(0, x), y0 = std::max(0, y);
  int x1 = std::min(dst.Width(), x + w), y1 = std::min(dst.Height(), y + h);
  if (x0 >= x1 || y0 >= y1) return;
  // Stored blue, green, red, alpha 0 from 0x00BBGGRR.
  const uint32_t pixel = ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
  for (int row = y0; row < y1; ++row) {
    // Black, the clear of every scene reset, is a plain memset.
    if (pixel == 0) {
      std::memset(dst.Pixel32(x0, row), 0, static_cast<size_t>(x1 - x0) * 4);
    } else {
      std::fill_n(dst.Pixel32(x0, row), x1 - x0, pixel);
    }
  }
}

void ShiftChannels(CBuffer& dst, int x, int y, int w, int h, int blue, int green, int red) {
  if (dst.Empty() || dst.Bits() != 32) return;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(dst.Width(), x + w), y1 = std::min(dst.Height(), y + h);
  if (x0 >= x1 || y0 >= y1) return;
  // One lookup row per channel: the sums are computed once, not per pixel.
  std::array<std::array<uint8_t, 256>, 3> lut;
  // The order must match the bytes in memory, blue first, because the loop below uses the same
  // index for both.
  const int amounts[3] = {blue, green, red};
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) lut[c][v] = static_cast<uint8_t>(std::clamp(v + amounts[c], 0, 255));
  }
  for (int row = y0; row < y1; ++row) {
    uint8_t* p = reinterpret_cast<uint8_t*>(dst.Pixel32(x0, row));
    for (int i = 0; i < x1 - x0; ++i, p += 4) {
      p[0] = lut[0][p[0]];
      p[1] = lut[1][p[1]];
      p[2] = lut[2][p[2]];
    }
  }
}

void TableBlend(CBuffer& dst, int dx, int dy, int w, int h, const CBuffer& src, int sx, int sy,
                const uint8_t* table) {
  ForEachRowPair(dst, dx, dy, w, h, src, sx, sy, [&](uint32_t* d, const uint32_t* s, int n) {
    uint8_t* db = reinterpret_cast<uint8_t*>(d);
    const uint8_t* sb = reinterpret_cast<const uint8_t*>(s);
    // Without a branch: the bytes are random enough to defeat a predictor.
    for (int i = 0; i < n * 4; ++i) {
      // The table needs 65536 entries, and alpha bytes go through it too. Source 2 over
      // destination 5 reads entry 517. The entry is read even when the bytes are equal.
      const uint8_t blended = table[sb[i] * 256 + db[i]];
      db[i] = sb[i] == db[i] ? db[i] : blended;
    }
  });
}

void FadeBlend(const CBuffer& a, const CBuffer& b, CBuffer& out, double x) {
  if (a.Empty() || b.Empty() || out.Empty()) return;
  // One pass: each output row is A's row with B's blended in, as the copy
  // followed by ConstAlphaBlit would leave it.
  const int w = std::min({a.Width(), b.Width(), out.Width()});
  const int h = std::min({a.Height(), b.Height(), out.Height()});
  // At x = 1 the product 256 is limited to 255, so b never replaces a completely.
  const int g = std::clamp(static_cast<int>(x * 256), 0, 255);
  const BlendKernels& k = ActiveBlendKernels();
  for (int y = 0; y < h; ++y) {
    if (Paired(out, w)) {
      k.paired(out.Pixel32(0, y), a.Pixel32(0, y), b.Pixel32(0, y), w, RowBlend{false, 256, g >> 1});
    } else {
      k.scalar(out.Pixel32(0, y), a.Pixel32(0, y), b.Pixel32(0, y), w, RowBlend{false, 256, g});
    }
  }
}

const BlendKernels& PortableBlendKernels() {
  static const BlendKernels plain{"portable",     PlainPaired,     PlainScalar,       RulePixels,
                                  SaturatePixels, GatherPixels,    KeepAlphaPixels,   PlainStampWeights,
                                  PlainStamps,    CoveragePixels};
  return plain;
}

// Ordered from the plainest to the widest form; ChooseKernels relies on the last being the
// preferred one.
std::vector<const BlendKernels*> AvailableBlendKernels() {
  std::vector<const BlendKernels*> all{&PortableBlendKernels()};
  if (Sse2BlendKernels()) all.push_back(Sse2BlendKernels());
  if (HasAvx2()) all.push_back(Avx2BlendKernels());
  return all;
}

const BlendKernels& ActiveBlendKernels() {
  // The static is initialised once, even when several threads arrive together.
  static const BlendKernels& chosen = ChooseKernels();
  return chosen;
}

const char* PairedPathName() { return ActiveBlendKernels().name; }

}  // namespace tul
