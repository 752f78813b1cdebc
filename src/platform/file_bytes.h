// Whole-file reads, and whole-file writes that never leave a half-written file:
// the bytes go to a fresh temporary file beside the target, are flushed to disk
// and renamed over it.
//
// Game folders come from strangers, so neither path may be turned against the
// player: a read opens only regular files (a FIFO or a device would block or
// never end), a write creates its temporary file exclusively and never through
// a symbolic link, and it never renames onto a name that is a link or anything
// but a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tul::platform {

// Suffix of the temporary files a write goes through ("NAME.XXXXXX.tmp").
inline constexpr char kTempSuffix[] = ".tmp";

// An open file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// Whether the last part of a name may be a symbolic link.
enum class Links { kFollow, kRefuse };

// Opens a folder for the transfers of its files (`Links::kRefuse`: fails when
// the folder itself is a symbolic link; the folders above it may be links).
UniqueFd OpenFolder(const std::filesystem::path& dir, Links links);

// Opens an existing regular file for reading without blocking on it: a FIFO,
// a device, a folder, and with `Links::kRefuse` a symbolic link, are refused
// (errno EINVAL for the kinds, ELOOP for a link). `dir_fd` may be AT_FDCWD.
UniqueFd OpenRegularFile(int dir_fd, const std::filesystem::path& name, Links links);

// The same as a stdio stream ("rb"), or null.
std::FILE* OpenRegularFileStream(const std::filesystem::path& path);

enum class ReadResult {
  kOk,
  kMissing,     // no such file
  kTooLarge,    // more than the limit (and the caller did not ask for a prefix)
  kNotRegular,  // a FIFO, a device, a folder or a refused link
  kFailed,      // an I/O error
};

struct FileContents {
  ReadResult result = ReadResult::kFailed;
  std::vector<uint8_t> bytes;
  int64_t modified_ns = 0;  // last write, nanoseconds since 1970 (UTC)
};

// What a read does with a file longer than its limit.
enum class Oversize { kRefuse, kReadPrefix };

// Reads the regular file `name` of the folder `dir_fd` whole, or its first
// `limit` bytes with `Oversize::kReadPrefix`.
FileContents ReadFileIn(int dir_fd, const std::filesystem::path& name, Links links, size_t limit, Oversize oversize);

// The bytes of a regular file of at most `limit` bytes, or nothing.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, size_t limit);

// Replaces `name` in the folder `dir_fd` with `bytes`: a fresh temporary file
// of a unique name, written, flushed and renamed over it. False, with the old
// file untouched and no temporary file left, when any step failed or `name`
// exists as anything but a regular file.
bool WriteFileIn(int dir_fd, const std::string& name, std::span<const uint8_t> bytes);

// The same for a path; its folder may be reached through links.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace tul::platform
