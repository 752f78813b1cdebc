// The changed-rectangle accumulator and its scope-bound presenter.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace tul::platform {

// Accumulates the rectangles drawn in one frame as one destination and one
// source rectangle, each the union of what was added.
class CDrawRect {
 public:
  virtual ~CDrawRect() = default;
  virtual int Reset();
  // The first call sets both rectangles; later calls enlarge each to the union.
  virtual void AddRect(int dest_x, int dest_y, int src_x, int src_y, int width, int height);
  // Copies both rectangles out and resets.
  virtual void Take(Rect& dest, Rect& src);
  bool HasArea() const { return has_area_; }

 private:
  Rect dest_, src_;
  bool has_area_ = false;
};

// Presents what was added, once, when it goes out of scope.
class CUBitBlt : public CDrawRect {
 public:
  CUBitBlt(Host& host, const uint8_t* pixels, int stride) : host_(host), pixels_(pixels), stride_(stride) {}
  ~CUBitBlt() override;
  CUBitBlt(const CUBitBlt&) = delete;
  CUBitBlt& operator=(const CUBitBlt&) = delete;

 private:
  Host& host_;
  const uint8_t* pixels_;
  int stride_;
};

}  // namespace tul::platform
