// 32-bit pixel buffers (blue, green, red, alpha; rows top-down) and 8-bit index
// or mask buffers. A buffer owns its pixels, or is a view over memory owned by
// someone else (a decoded picture, a frame image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tul {

enum BufferKind : int {
  kBufferScreen = 0,  // the presented screen picture
  kBufferHeap = 1,
};

// The longest side a buffer may have (frame strips of the modes are tall).
constexpr int kMaxBufferSide = 1 << 20;

class CBuffer {
 public:
  CBuffer() = default;
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;
  CBuffer(CBuffer&& other) noexcept;
  CBuffer& operator=(CBuffer&& other) noexcept;
  ~CBuffer() { Release(); }

  // 0 on success; 1 when the pixels cannot be allocated. Zero-filled, of 32
  // bits per pixel or (a mask) of 8.
  int Create(int kind, int width, int height, const int* use_mmx, int bits = 32);
  // Frees owned pixels; a view is only cleared. Width and height become 0.
  void Release();
  // A view over pixels owned elsewhere (8, 24 or 32 bits per pixel).
  void InitView(int width, int bits, int height, uint8_t* pixels);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  int Bits() const { return bits_; }
  int BytesPerPixel() const { return bits_ / 8; }
  bool Empty() const { return pixels_ == nullptr; }
  bool IsView() const { return pixels_ != nullptr && storage_.empty(); }
  // Paired (SIMD) paths are used while the flag this points at is 1.
  bool UseMmx() const { return use_mmx_ && *use_mmx_ == 1; }
  void SetUseMmx(const int* flag) { use_mmx_ = flag; }

  uint8_t* Pixels() { return pixels_; }
  const uint8_t* Pixels() const { return pixels_; }
  uint8_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  uint32_t* Pixel32(int x, int y) { return reinterpret_cast<uint32_t*>(Row(y)) + x; }
  const uint32_t* Pixel32(int x, int y) const { return reinterpret_cast<const uint32_t*>(Row(y)) + x; }

 private:
  uint8_t* pixels_ = nullptr;
  std::vector<uint8_t> storage_;  // owned pixels (empty for views)
  int width_ = 0;
  int height_ = 0;
  int bits_ = 32;
  int stride_ = 0;
  const int* use_mmx_ = nullptr;
};

// Bytes per row: width x bytes per pixel rounded up to a multiple of 4.
constexpr int StrideFor(int width, int bits) { return ((width * (bits / 8)) + 3) & ~3; }

}  // namespace tul
