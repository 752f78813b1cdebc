// Whole-file transfers for the files in the save folder. A file is never
// rewritten in place: the new contents go to a temporary file beside it, are
// flushed to disk and renamed over the old one, so a crash or a full disk at
// any moment leaves either the old or the new file whole. Transfers in one
// folder are serialised by an advisory lock on a lock file in that folder
// (exclusive for writing, shared for reading), held for one transfer only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tul::persistence {

// Name of the lock file every transfer in a folder takes.
inline constexpr char kLockFileName[] = ".lock";

enum class ReadStatus {
  kOk,
  kMissing,  // the file does not exist (not an error)
  kFailed,   // the lock could not be taken or the file could not be read
};

struct FileRead {
  ReadStatus status = ReadStatus::kFailed;
  std::vector<uint8_t> bytes;
};

// Reads at most `max_bytes` from the start of the file.
FileRead ReadWholeFile(const std::filesystem::path& path, size_t max_bytes);

// Replaces the file with `bytes`. False when the lock, the temporary file,
// the write, the flush or the rename failed; the old file is then untouched.
bool ReplaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace tul::persistence
