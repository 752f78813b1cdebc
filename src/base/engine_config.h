// Where a run finds its game and keeps its saves, and the window's title.
#pragma once

#include <filesystem>
#include <string>

namespace tul {

struct EngineConfig {
  std::filesystem::path game_dir;
  std::filesystem::path save_dir;  // empty: GAME_DIR/save, or the per-user folder, chosen at start-up
  std::string title_sjis = "TUL";
  // The product's own texts: the version dialog's notice and the home page of the help menu.
  std::string notice_sjis = "(C) TUL project";
  std::string home_page = "https://tul-engine.example/";
};

}  // namespace tul
