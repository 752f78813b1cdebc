#include "persistence/atomic_file.h"

#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;

// A peer holds the lock for one transfer only; wait that long, not forever.
constexpr int kLockAttempts = 20;
constexpr auto kLockRetryDelay = std::chrono::milliseconds(5);

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting the error close() may bring (deferred write errors).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The folder's lock file held locked (flock) for one transfer.
class FolderLock {
 public:
  enum State { kLocked, kBusy, kUnavailable };

  FolderLock(const fs::path& folder, bool exclusive) : fd_(OpenLockFile(folder / kLockFileName)) {
    if (!fd_.valid()) return;
    int op = (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      if (::flock(fd_.get(), op) == 0) {
        state_ = kLocked;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      state_ = kBusy;
      std::this_thread::sleep_for(kLockRetryDelay);
    }
  }
  // Closing the descriptor releases the lock.
  State state() const { return state_; }

 private:
  static int OpenLockFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 ? fd : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }

  Fd fd_;
  State state_ = kUnavailable;
};

}  // namespace

FileRead ReadWholeFile(const fs::path& path, size_t max_bytes) {
  FileRead result;
  FolderLock lock(FolderOf(path), /*exclusive=*/false);
  // A read-only folder may have no lock file; writers only ever rename whole
  // files into place, so an unlocked read is whole all the same.
  if (lock.state() == FolderLock::kBusy) return result;

  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    result.status = errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
    return result;
  }
  std::vector<uint8_t> buffer(std::min<size_t>(max_bytes, 1 << 16));
  while (result.bytes.size() < max_bytes) {
    size_t want = std::min(buffer.size(), max_bytes - result.bytes.size());
    ssize_t n = ::read(fd.get(), buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileRead{};
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + n);
  }
  result.status = ReadStatus::kOk;
  return result;
}

bool ReplaceFile(const fs::path& path, std::span<const uint8_t> bytes) {
  fs::path folder = FolderOf(path);
  FolderLock lock(folder, /*exclusive=*/true);
  if (lock.state() != FolderLock::kLocked) return false;

  return platform::WriteFileAtomically(path, bytes);
}

}  // namespace tul::persistence
