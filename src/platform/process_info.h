// What the running program knows of itself: where its executable lies (an
// installed copy finds its data beside it) and how much memory it holds.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tul::platform {

// The running executable's path; empty when the system does not say.
std::filesystem::path ExecutablePath();
// Resident memory of this process in bytes; 0 when the system does not say.
size_t ResidentBytes();

}  // namespace tul::platform
