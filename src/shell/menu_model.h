// The window's menus as one model: the engine draws it (a strip above the
// picture in a window, a drop-down in full screen) and runs its commands.
#pragma once

#include <string>
#include <vector>

namespace tul {

struct Engine;

enum MenuCommand : int {
  kCmdVersion = 111,
  kCmdBackToTitle = 112,
  kCmdQuit = 113,
  kCmdHomePage = 33001,
  kCmdAdultContent = 33003,
};

// The loaded menu and the alternative with the adult-content toggle.
enum MenuId : int { kMenuStandard = 101, kMenuWithAdultToggle = 102 };

struct MenuItem {
  int id = 0;  // 0: a separator
  std::string text_sjis;
  bool grey = false;
  bool checked = false;
};

struct MenuColumn {
  std::string title_sjis;
  std::vector<MenuItem> items;
};

// What the grey and check states follow.
struct MenuState {
  bool mode_running = false;
  bool menu_lock = false;
  bool confirmation_open = false;
  bool adult_content = false;
};

MenuState MenuStateOf(const Engine& engine);
// The menu's columns with the states applied.
std::vector<MenuColumn> BuildMenu(MenuId menu, const MenuState& state);
// True when the command's item is there and not grey.
bool CommandEnabled(MenuId menu, const MenuState& state, int id);

}  // namespace tul
