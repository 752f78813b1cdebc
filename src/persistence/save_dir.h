// The folder that holds the settings, persistent values, read marks and save
// slots: GAME_DIR/save, the layout games ship with; the per-user data folder
// when GAME_DIR cannot be written; a folder given on the command line over both.
// A GAME_DIR/save that is a symbolic link is not used: a game could point it at
// any folder of the player's.
#pragma once

#include <filesystem>
#include <string>

namespace tul::persistence {

struct SaveDir {
  std::filesystem::path dir;  // the folder chosen (also when it could not be created)
  bool ok = false;            // it exists and can be written
  std::filesystem::path refused;  // GAME_DIR/save when it is a link (empty: not refused)
};

// Picks the save folder and creates it when missing. `override_dir` empty: not
// given. `xdg_data_home` and `home` are the environment's values (empty: unset).
SaveDir ResolveSaveDir(const std::filesystem::path& game_dir, const std::filesystem::path& override_dir,
                       const std::string& xdg_data_home, const std::string& home);
// The same with the values of the process environment.
SaveDir ResolveSaveDir(const std::filesystem::path& game_dir, const std::filesystem::path& override_dir);

// "指定のフォルダ %s が作成できません。" for the folder, in CP932; start-up shows it
// and carries on (every later transfer then reports its own failure).
std::string SaveDirFailureMessage(const std::filesystem::path& dir);
// "セーブフォルダ %s はリンクのため使用しません。" for a refused folder, in CP932.
std::string SaveDirRefusedMessage(const std::filesystem::path& dir);

}  // namespace tul::persistence
