// Whole-file reads and atomic whole-file writes for the loaders and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tul {

// The bytes of a regular file of at most `limit` bytes, or nothing.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path, size_t limit);

// Writes a temporary file beside `path`, flushes it and renames it into place
// (files of the author tools; the save folder has its own locked transfers).
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace tul
