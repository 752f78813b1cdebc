#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

fs::path InstanceLock::LockPathFor(const fs::path& game_dir, const fs::path& save_dir) {
  std::error_code ec;
  uint64_t hash = 14695981039346656037ull;
  HashFolder(hash, game_dir);
  // Copies that keep their files in different save folders share nothing.
  if (!save_dir.empty()) HashFolder(hash, save_dir);
  char name[64];
  std::snprintf(name, sizeof name, "_T_U_L_0_1_-%016llx.lock", static_cast<unsigned long long>(hash));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path dir = (runtime && *runtime) ? fs::path(runtime) : fs::temp_directory_path(ec);
  return dir / name;
}

bool InstanceLock::Acquire(const fs::path& game_dir, const fs::path& save_dir) {
  Release();
  fs::path path = LockPathFor(game_dir, save_dir);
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
