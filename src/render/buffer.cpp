/*
 * Switches a pixel buffer between owning zero-filled storage and viewing memory held elsewhere.
 * Create, InitView and move assignment release the old pixels first; a view is a non-null pixel
 * pointer with empty storage.
 */
#include "render/buffer.h"

#include <new>
#include <utility>

namespace tul {

CBuffer::CBuffer(CBuffer&& other) noexcept { *this = std::move(other); }

CBuffer& CBuffer::operator=(CBuffer&& other) noexcept {
  if (this == &other) return *this;
  Release();
  // Asked before the storage moves, since IsView tests for empty storage and an emptied owner
  // would pass for a view.
  bool view = other.IsView();
  storage_ = std::move(other.storage_);
  pixels_ = view ? other.pixels_ : (storage_.empty() ? nullptr : storage_.data());
  width_ = other.width_;
  height_ = other.height_;
  bits_ = other.bits_;
  stride_ = other.stride_;
  use_mmx_ = other.use_mmx_;
  other.pixels_ = nullptr;
  other.storage_.clear();
  other.width_ = other.height_ = other.stride_ = 0;
  return *this;
}

int CBuffer::Create(int /*kind*/, int width, int height, const int* use_mmx, int bits) {
  Release();
  // Sizes whose byte count would not fit an int stride are refused like a failed allocation.
  if (width <= 0 || height <= 0 || width > kMaxBufferSide || height > kMaxBufferSide) return 1;
  if (bits != 32 && bits != 8) return 1;
  bits_ = bits;
  stride_ = StrideFor(width, bits);
  try {
    storage_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // Reached only once the allocation has succeeded, so after a failure Empty() holds and both
  // sides are 0.
  pixels_ = storage_.data();
  width_ = width;
  height_ = height;
  use_mmx_ = use_mmx;
  return 0;
}

void CBuffer::Release() {
  storage_.clear();
  storage_.shrink_to_fit();
  pixels_ = nullptr;
  width_ = height_ = stride_ = 0;
}

void CBuffer::InitView(int width, int bits, int height, uint8_t* pixels) {
  Release();
  bits_ = bits;
  width_ = width;
  height_ = height;
  // The caller's rows must be padded this way: 5 pixels of 24 bits take 16 bytes, not 15.
  stride_ = StrideFor(width, bits);
  pixels_ = pixels;
}

}  // namespace tul
