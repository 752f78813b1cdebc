// Where a run finds its game and keeps its saves, and the window's title.
#pragma once

#include <filesystem>
#include <string>

namespace tul {

struct EngineConfig {
  std::filesystem::path game_dir;
  std::filesystem::path save_dir;  // empty: GAME_DIR/save, or the per-user folder, chosen at start-up
  std::string title_sjis = "TUL";
};

}  // namespace tul
