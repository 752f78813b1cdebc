// One running copy per game: an exclusive lock on a file named after the game
// folder (and the save folder, when one is given instead of the game's own),
// held for the whole run and removed at its end. The file lives in the user's
// runtime folder, or in the save folder when there is none, so that no other
// user's file can be in the way.
#pragma once

#include <filesystem>
#include <string>

namespace tul::platform {

class InstanceLock {
 public:
  enum class Result {
    kAcquired,
    kHeldElsewhere,  // another copy plays this game
    kUnavailable,    // no lock file could be made or locked (Error() says why)
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire(const std::filesystem::path& game_dir, const std::filesystem::path& save_dir,
                 const std::filesystem::path& lock_dir);
  // Removes the lock file and unlocks.
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

  // $XDG_RUNTIME_DIR when set, else the save folder.
  static std::filesystem::path LockDir(const std::filesystem::path& save_folder);
  // "_T_U_L_0_1_-" and a hash of the folders, in lock_dir.
  static std::filesystem::path LockPathFor(const std::filesystem::path& game_dir,
                                           const std::filesystem::path& save_dir,
                                           const std::filesystem::path& lock_dir);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace tul::platform
