#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tul::platform {

namespace fs = std::filesystem;

fs::path InstanceLock::LockPathFor(const fs::path& game_dir) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(game_dir, ec);
  if (ec) canonical = fs::absolute(game_dir);
  // FNV-1a: stable across runs and builds.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : canonical.string()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "_T_U_L_0_1_-%016llx.lock", static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path dir = (runtime && *runtime) ? fs::path(runtime) : fs::temp_directory_path(ec);
  return dir / name;
}

bool InstanceLock::Acquire(const fs::path& game_dir) {
  Release();
  fs::path path = LockPathFor(game_dir);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace tul::platform
