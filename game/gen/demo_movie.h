// The demo game's movie: its file, its size and the frame counter drawn into
// every picture (one block per bit, lowest bit first, along the bottom left),
// so that a test can tell which frame is on show.
#pragma once

#include <cstdint>
#include <vector>

namespace tul::gamegen {

inline constexpr char kDemoMovieName[] = "opening.mpg";  // in the movie folder
inline constexpr char kDemoAviName[] = "opening.avi";    // the same pictures in the game folder, for "avi"
inline constexpr int kDemoMovieWidth = 640;
inline constexpr int kDemoMovieHeight = 360;
inline constexpr int kDemoMovieFps = 25;
inline constexpr int kDemoMovieFrames = 100;
inline constexpr int kDemoMovieToneHz = 523;  // with soft harmonics

inline constexpr int kCounterBits = 7;
inline constexpr int kCounterBlock = 16;
inline constexpr int kCounterLeft = 16, kCounterTop = 328, kCounterPitch = 24;

// The frame number the counter of a decoded BGRA picture shows.
inline int ReadFrameCounter(const std::vector<uint8_t>& bgra) {
  int n = 0;
  for (int b = 0; b < kCounterBits; ++b) {
    const int x = kCounterLeft + b * kCounterPitch + kCounterBlock / 2;
    const int y = kCounterTop + kCounterBlock / 2;
    if (bgra.at((static_cast<size_t>(y) * kDemoMovieWidth + static_cast<size_t>(x)) * 4 + 1) > 128) n |= 1 << b;
  }
  return n;
}

}  // namespace tul::gamegen
