// One running copy per game: an exclusive lock on a file named after the game
// folder (and the save folder, when one is given instead of the game's own),
// held for the whole run.
#pragma once

#include <filesystem>
#include <string>

namespace tul::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another copy holds the lock for this game folder (or no lock
  // file can be made).
  bool Acquire(const std::filesystem::path& game_dir, const std::filesystem::path& save_dir = {});
  void Release();
  bool Held() const { return fd_ >= 0; }

  // The lock file of a game: "_T_U_L_0_1_" and a hash of the folders, in
  // $XDG_RUNTIME_DIR or the temporary folder.
  static std::filesystem::path LockPathFor(const std::filesystem::path& game_dir,
                                           const std::filesystem::path& save_dir = {});

 private:
  int fd_ = -1;
};

}  // namespace tul::platform
