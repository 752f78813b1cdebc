#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace tul::platform {
namespace {

namespace fs = std::filesystem;

// A name with unique-name retries this many times before giving up.
constexpr int kTempNameAttempts = 64;

int NoFollow(Links links) { return links == Links::kRefuse ? O_NOFOLLOW : 0; }

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// "NAME.XXXXXX.tmp" with six random letters or digits.
std::string TempName(const std::string& name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // Any name will do: the exclusive create retries on a taken one.
    uint64_t mix = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ ::getpid();
    for (uint8_t& r : random) r = static_cast<uint8_t>(mix >>= 7);
  }
  std::string temp = name + ".";
  for (uint8_t r : random) temp += kChars[r % (sizeof kChars - 1)];
  return temp + kTempSuffix;
}

// A new file that did not exist before, never reached through a link.
UniqueFd CreateTempFile(int dir_fd, const std::string& name, std::string& temp) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    temp = TempName(name);
    int fd = ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  return UniqueFd();
}

// The target may be missing or a regular file; a link, a FIFO or a folder is
// not replaced (a rename would put the player's data where the game chose).
bool MayReplace(int dir_fd, const std::string& name) {
  struct stat st;
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool WriteAndSync(UniqueFd fd, std::span<const uint8_t> bytes) {
  bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  return ::close(fd.Release()) == 0 && ok;
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

UniqueFd OpenFolder(const fs::path& dir, Links links) {
  std::string name = dir.empty() ? std::string(".") : dir.string();
  // A trailing slash would make the last part followed whatever the flags.
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return UniqueFd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | NoFollow(links)));
}

UniqueFd OpenRegularFile(int dir_fd, const fs::path& name, Links links) {
  // Looked at before opening: opening a device can have effects of its own.
  struct stat st;
  int stat_flags = links == Links::kRefuse ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(dir_fd, name.c_str(), &st, stat_flags) != 0) return UniqueFd();
  if (S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return UniqueFd();
  }
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  // O_NONBLOCK: should the name have become a FIFO since, the open returns.
  UniqueFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollow(links)));
  if (!fd.valid()) return fd;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* OpenRegularFileStream(const fs::path& path) {
  UniqueFd fd = OpenRegularFile(AT_FDCWD, path, Links::kFollow);
  if (!fd.valid()) return nullptr;
  std::FILE* file = ::fdopen(fd.get(), "rb");
  if (file) fd.Release();
  return file;
}

FileContents ReadFileIn(int dir_fd, const fs::path& name, Links links, size_t limit, Oversize oversize) {
  FileContents out;
  UniqueFd fd = OpenRegularFile(dir_fd, name, links);
  if (!fd.valid()) {
    out.result = errno == ENOENT ? ReadResult::kMissing
                 : errno == ELOOP || errno == EINVAL ? ReadResult::kNotRegular
                                                     : ReadResult::kFailed;
    return out;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return out;
  out.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > limit && oversize == Oversize::kRefuse) {
    out.result = ReadResult::kTooLarge;
    return out;
  }
  // The size is a hint: the file may change while it is read. One byte past
  // the limit tells a file that grew over it.
  size_t want = oversize == Oversize::kRefuse && limit < SIZE_MAX ? limit + 1 : limit;
  out.bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, limit)));
  size_t done = 0;
  while (done < want) {
    if (done == out.bytes.size()) out.bytes.resize(std::min(want, std::max<size_t>(done * 2, done + 4096)));
    ssize_t n = ::read(fd.get(), out.bytes.data() + done, out.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileContents{};
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.bytes.resize(done);
  if (done > limit) {
    out.bytes.clear();
    out.result = ReadResult::kTooLarge;
    return out;
  }
  out.result = ReadResult::kOk;
  return out;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& path, size_t limit) {
  FileContents file = ReadFileIn(AT_FDCWD, path, Links::kFollow, limit, Oversize::kRefuse);
  if (file.result != ReadResult::kOk) return std::nullopt;
  return std::move(file.bytes);
}

bool WriteFileIn(int dir_fd, const std::string& name, std::span<const uint8_t> bytes) {
  if (name.empty() || name.find('/') != std::string::npos || !MayReplace(dir_fd, name)) return false;
  std::string temp;
  UniqueFd fd = CreateTempFile(dir_fd, name, temp);
  if (!fd.valid()) return false;
  // Looked at again just before the rename: the window for a swap is small,
  // and the rename replaces a link itself, never what it points at.
  if (!WriteAndSync(std::move(fd), bytes) || !MayReplace(dir_fd, name) ||
      ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return false;
  }
  ::fsync(dir_fd);  // makes the rename itself durable
  return true;
}

bool WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes) {
  UniqueFd folder = OpenFolder(path.parent_path(), Links::kFollow);
  return folder.valid() && WriteFileIn(folder.get(), path.filename().string(), bytes);
}

}  // namespace tul::platform
