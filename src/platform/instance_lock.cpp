#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tul::platform {

namespace fs = std::filesystem;

namespace {

// FNV-1a over a folder's canonical name: stable across runs and builds.
void HashFolder(uint64_t& hash, const fs::path& dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(dir, ec);
  if (ec) canonical = fs::absolute(dir);
  for (unsigned char c : canonical.string() + '\n') {
    hash ^= c;
    hash *= 1099511628211ull;
  }
}

// The lock is held on what the path names now: a copy that ended between our
// open and our lock has removed the file we opened.
bool StillNamed(int fd, const fs::path& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

fs::path InstanceLock::LockDir(const fs::path& save_folder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return (runtime && *runtime) ? fs::path(runtime) : save_folder;
}

fs::path InstanceLock::LockPathFor(const fs::path& game_dir, const fs::path& save_dir, const fs::path& lock_dir) {
  uint64_t hash = 14695981039346656037ull;
  HashFolder(hash, game_dir);
  // Copies that keep their files in different save folders share nothing.
  if (!save_dir.empty()) HashFolder(hash, save_dir);
  char name[64];
  std::snprintf(name, sizeof name, "_T_U_L_0_1_-%016llx.lock", static_cast<unsigned long long>(hash));
  return lock_dir / name;
}

InstanceLock::Result InstanceLock::Acquire(const fs::path& game_dir, const fs::path& save_dir,
                                           const fs::path& lock_dir) {
  Release();
  error_.clear();
  const fs::path path = LockPathFor(game_dir, save_dir, lock_dir);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error_ = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
      return Result::kUnavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK) return Result::kHeldElsewhere;
      error_ = "cannot lock " + path.string() + ": " + std::strerror(err);
      return Result::kUnavailable;
    }
    if (StillNamed(fd, path)) {
      fd_ = fd;
      path_ = path;
      return Result::kAcquired;
    }
    ::close(fd);
  }
  error_ = "the lock file " + path.string() + " keeps being replaced";
  return Result::kUnavailable;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked: a copy that starts now makes a fresh file.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace tul::platform
