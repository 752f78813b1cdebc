// Whole-file transfers for the files in the save folder. A file is never
// rewritten in place: the new contents go to a temporary file beside it, are
// flushed to disk and renamed over the old one, so a crash or a full disk at
// any moment leaves either the old or the new file whole. Transfers in one
// folder are serialised by an advisory lock on a lock file in that folder
// (exclusive for writing, shared for reading), held for one transfer only.
//
// The save folder ships with the game, so nothing in it is trusted: the folder,
// its lock file and the files are opened without following symbolic links, and
// anything but a regular file is refused (see platform/file_bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/file_bytes.h"

namespace tul::persistence {

// Name of the lock file every transfer in a folder takes.
inline constexpr char kLockFileName[] = ".lock";

enum class ReadStatus {
  kOk,
  kMissing,  // the file does not exist (not an error)
  kFailed,   // the lock could not be taken, or the file could not be read, is
             // not a regular file or is over the limit
};

struct FileRead {
  ReadStatus status = ReadStatus::kFailed;
  std::vector<uint8_t> bytes;
  int64_t modified_ns = 0;  // last write, nanoseconds since 1970 (UTC)
};

// Reads the file whole; one over `max_bytes` fails, or with
// `Oversize::kReadPrefix` gives its first `max_bytes`.
FileRead ReadWholeFile(const std::filesystem::path& path, size_t max_bytes, platform::Oversize oversize);

// Replaces the file with `bytes`. False when the lock, the temporary file,
// the write, the flush or the rename failed; the old file is then untouched.
bool ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The files of the save folder a run could not read (held by another copy of
// the game, damaged, too large, not a regular file). The run never overwrites
// them, so the player's data waits for a run that can read it instead of
// being replaced by the defaults.
class UnreadFiles {
 public:
  void Add(const std::filesystem::path& path) { paths_.push_back(path); }
  bool Holds(const std::filesystem::path& path) const;

 private:
  std::vector<std::filesystem::path> paths_;
};

}  // namespace tul::persistence
