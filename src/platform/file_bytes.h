// Whole-file reads, and whole-file writes that never leave a half-written file:
// the bytes go to a temporary file beside the target, are flushed to disk and
// renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tul::platform {

// Suffix of the temporary file a write goes through.
inline constexpr char kTempSuffix[] = ".tmp";

// The bytes of a regular file of at most `limit` bytes, or nothing.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, size_t limit);

// Replaces the file with `bytes`; false (and the old file untouched) when the
// temporary file, the write, the flush or the rename failed.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace tul::platform
