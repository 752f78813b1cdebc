// The SDL host the presentation benchmarks draw through: one window on SDL's
// dummy video driver (unless another driver is chosen), made on first use.
#pragma once

#include <cstdlib>
#include <memory>

#include "platform/sdl/sdl_host.h"

namespace tul::bench {

// Null when no window could be made.
inline platform::SdlHost* DummySdlHost() {
  static std::unique_ptr<platform::SdlHost> host = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto h = std::make_unique<platform::SdlHost>();
    if (!h->CreateWindow("TUL")) h.reset();
    return h;
  }();
  return host.get();
}

}  // namespace tul::bench
