#include "persistence/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;
using platform::Links;
using platform::UniqueFd;

// A peer holds the lock for one transfer only: a whole save of the largest
// file, flushed to a slow disk, ends well within this. Not forever: a peer
// that hangs must not hang this run.
constexpr auto kLockWait = std::chrono::seconds(3);
constexpr auto kLockRetryDelay = std::chrono::milliseconds(10);

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The lock file of the folder `dir_fd`, a regular file never reached through a
// link; invalid when there is none and none can be made.
UniqueFd OpenLockFile(int dir_fd) {
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  UniqueFd fd(::openat(dir_fd, kLockFileName, O_RDWR | O_CREAT | flags, 0644));
  if (!fd.valid()) fd = UniqueFd(::openat(dir_fd, kLockFileName, O_RDONLY | flags));
  struct stat st;
  if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) return UniqueFd();
  return fd;
}

// The folder's lock file held locked (flock) for one transfer.
class FolderLock {
 public:
  enum State { kLocked, kBusy, kUnavailable };

  FolderLock(int dir_fd, bool exclusive) : fd_(OpenLockFile(dir_fd)) {
    if (!fd_.valid()) return;
    int op = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd_.get(), op) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      state_ = kBusy;
      if (std::chrono::steady_clock::now() >= deadline) return;
      std::this_thread::sleep_for(kLockRetryDelay);
    }
    state_ = kLocked;
  }
  // Closing the descriptor releases the lock.
  State state() const { return state_; }

 private:
  UniqueFd fd_;
  State state_ = kUnavailable;
};

}  // namespace

FileRead ReadWholeFile(const fs::path& path, size_t max_bytes, platform::Oversize oversize) {
  FileRead result;
  UniqueFd folder = platform::OpenFolder(FolderOf(path), Links::kRefuse);
  if (!folder.valid()) {
    if (errno == ENOENT) result.status = ReadStatus::kMissing;
    return result;
  }
  FolderLock lock(folder.get(), /*exclusive=*/false);
  // A read-only folder may have no lock file; writers only ever rename whole
  // files into place, so an unlocked read is whole all the same.
  if (lock.state() == FolderLock::kBusy) return result;

  platform::FileContents file = platform::ReadFileIn(folder.get(), path.filename(), Links::kRefuse, max_bytes, oversize);
  switch (file.result) {
    case platform::ReadResult::kOk:
      result.status = ReadStatus::kOk;
      result.bytes = std::move(file.bytes);
      result.modified_ns = file.modified_ns;
      break;
    case platform::ReadResult::kMissing:
      result.status = ReadStatus::kMissing;
      break;
    default:
      break;
  }
  return result;
}

bool ReplaceFile(const fs::path& path, std::span<const uint8_t> bytes) {
  UniqueFd folder = platform::OpenFolder(FolderOf(path), Links::kRefuse);
  if (!folder.valid()) return false;
  FolderLock lock(folder.get(), /*exclusive=*/true);
  if (lock.state() != FolderLock::kLocked) return false;
  return platform::WriteFileIn(folder.get(), path.filename().string(), bytes);
}

bool UnreadFiles::Holds(const fs::path& path) const {
  return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
}

}  // namespace tul::persistence
