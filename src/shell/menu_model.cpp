#include "shell/menu_model.h"

#include "platform/show_message.h"
#include "shell/engine.h"

namespace tul {

MenuState MenuStateOf(const Engine& engine) {
  MenuState s;
  s.mode_running = engine.flags.mode_running;
  s.menu_lock = engine.flags.menu_lock;
  s.confirmation_open = engine.flags.mode_busy;
  s.adult_content = engine.flags.adult_content;
  return s;
}

std::vector<MenuColumn> BuildMenu(MenuId menu, const MenuState& state) {
  // Back to title is grey while a screen or the logo runs, while the text
  // display locks the menu and while a confirmation is open; quitting only
  // while a confirmation is open.
  const bool title_grey = state.mode_running || state.menu_lock || state.confirmation_open;
  MenuColumn system{Sjis("システム"), {}};
  if (menu == kMenuWithAdultToggle) {
    system.items.push_back({kCmdAdultContent, Sjis("裸パッチをONにする"), false, state.adult_content});
    system.items.push_back({});
  }
  system.items.push_back({kCmdBackToTitle, Sjis("タイトルに戻る"), title_grey, false});
  system.items.push_back({kCmdQuit, Sjis("ゲームの終了"), state.confirmation_open, false});
  // The two menus spell the home page item differently; both are kept as they stand.
  MenuColumn help{Sjis("ヘルプ"),
                  {{kCmdVersion, Sjis("バージョン情報 ..."), false, false},
                   {kCmdHomePage, Sjis(menu == kMenuWithAdultToggle ? "オフシャルＨＰへ" : "オフィシャルＨＰへ"), false,
                    false}}};
  return {system, help};
}

bool CommandEnabled(MenuId menu, const MenuState& state, int id) {
  for (const MenuColumn& column : BuildMenu(menu, state)) {
    for (const MenuItem& item : column.items) {
      if (item.id == id && id != 0) return !item.grey;
    }
  }
  return false;
}

}  // namespace tul
