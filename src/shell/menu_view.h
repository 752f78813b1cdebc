// The menus drawn by the engine: the strip above the picture in a window, a
// strip over the picture's top in full screen, and the drop-down list of one
// column; the menu loop that works them with the mouse and the keyboard.
#pragma once

#include <vector>

#include "platform/host.h"
#include "render/anti_font.h"
#include "render/buffer.h"
#include "shell/menu_model.h"

namespace tul {

struct Engine;

constexpr int kMenuStripHeight = 24;

// Where the columns and the items of an open column lie (picture coordinates
// for full screen; the strip's y is 0 .. kMenuStripHeight in both modes).
struct MenuGeometry {
  std::vector<platform::Rect> columns;
  std::vector<platform::Rect> items;  // of the open column; separators have height kSeparator
  platform::Rect drop_down;
};

class CMenuPainter {
 public:
  explicit CMenuPainter(platform::Host& host);
  MenuGeometry Layout(const std::vector<MenuColumn>& menu, int open_column);
  // The strip into the top rows of `target` (1280 wide) with the open column marked.
  void PaintStrip(CBuffer& target, const std::vector<MenuColumn>& menu, int open_column);
  // The open column's list into `target`, its top at `top`; the hovered item lit.
  void PaintDropDown(CBuffer& target, const std::vector<MenuColumn>& menu, int open_column, int hovered, int top);

 private:
  void UseFont();
  CAntiFont font_;
};

// Shows the menu strip in windowed mode (nothing in full screen).
void ShowMenuStrip(Engine& engine);
// Opens the menu with `column` dropped down (-1: the strip only, in full
// screen) and works it until an item is chosen or it is closed; then the
// chosen command runs. The click that closed it does not reach the game.
void RunMenuLoop(Engine& engine, int column);
// The frame loop's look at the menu: a click on the strip (windowed) or on
// the picture's top rows (full screen) opens it, and so does Alt in full screen.
void PollMenu(Engine& engine);

}  // namespace tul
