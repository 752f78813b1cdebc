#include "persistence/save_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/text_codec.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;

// Whether a file can be created in the folder: the only honest answer on
// read-only mounts, with ACLs or as root, where permission bits mislead.
bool CanWriteIn(const fs::path& dir) {
  std::string probe = (dir / ".write-probe-XXXXXX").string();
  int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool MakeWritableFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec) && CanWriteIn(dir);
}

// $XDG_DATA_HOME/tul/<game folder name>/save, $XDG_DATA_HOME defaulting to ~/.local/share.
fs::path UserSaveDir(const fs::path& game_dir, const std::string& xdg_data_home, const std::string& home) {
  fs::path base;
  if (!xdg_data_home.empty() && fs::path(xdg_data_home).is_absolute()) {
    base = xdg_data_home;
  } else if (!home.empty()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  std::error_code ec;
  fs::path game = fs::weakly_canonical(fs::absolute(game_dir, ec), ec);
  fs::path name = game.filename().empty() ? game.parent_path().filename() : game.filename();
  if (name.empty()) name = "game";
  return base / "tul" / name / "save";
}

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

SaveDir ResolveSaveDir(const fs::path& game_dir, const fs::path& override_dir, const std::string& xdg_data_home,
                       const std::string& home) {
  std::error_code ec;
  if (!override_dir.empty()) {
    // The player's own choice may be a link; the transfers open the folder
    // without following one, so it is named by where it leads.
    if (!fs::is_symlink(override_dir, ec)) return {override_dir, MakeWritableFolder(override_dir)};
    fs::path target = fs::canonical(override_dir, ec);
    if (ec) return {override_dir, false};
    return {target, MakeWritableFolder(target)};
  }

  fs::path in_game = game_dir / "save";
  fs::path refused;
  if (fs::is_symlink(in_game, ec)) {
    refused = in_game;
  } else if (MakeWritableFolder(in_game)) {
    return {in_game, true};
  }

  fs::path per_user = UserSaveDir(game_dir, xdg_data_home, home);
  if (!per_user.empty() && MakeWritableFolder(per_user)) return {per_user, true, refused};
  return {in_game, false, refused};
}

SaveDir ResolveSaveDir(const fs::path& game_dir, const fs::path& override_dir) {
  return ResolveSaveDir(game_dir, override_dir, EnvOrEmpty("XDG_DATA_HOME"), EnvOrEmpty("HOME"));
}

std::string SaveDirFailureMessage(const fs::path& dir) {
  return platform::Utf8ToCp932("指定のフォルダ " + dir.string() + " が作成できません。");
}

std::string SaveDirRefusedMessage(const fs::path& dir) {
  return platform::Utf8ToCp932("セーブフォルダ " + dir.string() + " はリンクのため使用しません。");
}

}  // namespace tul::persistence
