// The engine record: all game state of one run, the layers' contexts stacked
// from the persistence layer's up to the modes', and what the shell itself
// keeps. Only the shell and the program see it whole; a test builds a fresh
// one on a headless host.
#pragma once

#include <cstdint>

#include "modes/mode_context.h"
#include "render/buffer.h"

namespace tul {

struct Engine : ModeContext {
  Engine(platform::Host& host, EngineConfig config);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  CBuffer screen;  // the 1280x720 screen buffer
  int processor_class = 1;
  uint64_t last_compose_tick = 0;
  uint64_t last_loop_tick = 0;
};

}  // namespace tul
