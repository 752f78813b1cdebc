// What the window's menus, keys and system commands do: the menu commands,
// the screen-mode switch and the screenshot key.
#pragma once

#include <filesystem>

#include "platform/host.h"
#include "shell/engine.h"

namespace tul {

// Runs the command of a menu item unless the item is grey or another command
// is still running (the screens it opens pump messages themselves). 0.
int RunMenuCommand(Engine& engine, int id);

// The question of back-to-title and of quitting: while it is open 112 and 113
// are grey and a mode counts as running; afterwards mode-running is what it was.
template <typename Ask>
auto AskConfirmation(Engine& engine, Ask ask) {
  const bool was_running = engine.flags.mode_running;
  engine.flags.mode_busy = true;
  engine.flags.mode_running = true;
  const auto answer = ask();
  engine.flags.mode_running = was_running;
  engine.flags.mode_busy = false;
  return answer;
}

// Switches the screen mode: nothing when it is the current one; between the
// two full-screen modes through a window with a 100 ms pause. A full screen
// that cannot be entered leaves the game windowed and says so once; false then.
bool SwitchScreenMode(Engine& engine, platform::ScreenMode target);

// Saves the presented picture as a PNG named by date and time in
// `screenshots/` beside the save folder. The file written, or empty.
std::filesystem::path SaveScreenshot(Engine& engine);

}  // namespace tul
