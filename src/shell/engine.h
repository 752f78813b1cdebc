// The engine record: all game state of one run, the layers' contexts stacked
// from the persistence layer's up to the modes', and what the shell itself
// keeps. Only the shell and the program see it whole; a test builds a fresh
// one on a headless host.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "modes/mode_context.h"
#include "render/buffer.h"
#include "shell/menu_model.h"

namespace tul {

class CMenuPainter;

struct Engine : ModeContext {
  Engine(platform::Host& host, EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  CBuffer screen;  // the 1280x720 screen buffer
  int processor_class = 1;
  uint64_t last_compose_tick = 0;
  uint64_t last_loop_tick = 0;
  // The window's menu: which one, whether it shows (always in a window, after
  // Alt in full screen), and the re-entrancy guards of its commands and keys.
  MenuId menu = kMenuStandard;
  bool menu_shown = true;
  bool command_running = false;
  bool escape_running = false;
  bool screen_mode_failure_told = false;
  bool menu_loop_running = false;
  // The monitor's modes that can show the picture, read at start-up (the configuration screen offers them).
  std::vector<platform::Size> display_modes;
  bool menu_requested = false;   // Alt alone: the menu opens for the keyboard
  bool menu_edge_armed = false;  // full screen: the cursor come to the top edge opens the menu
  std::unique_ptr<CMenuPainter> menu_painter;  // made when a menu is first drawn
};

}  // namespace tul
