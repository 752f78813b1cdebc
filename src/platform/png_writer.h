// PNG writing for screenshots and the picture tools.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tul::platform {

// Writes a BGRA picture (stride in bytes) as an RGBA PNG, atomically. With
// opaque set, the alpha channel is written as 255.
bool WritePngBgra(const std::filesystem::path& path, const uint8_t* bgra, int width, int height,
                  int stride, bool opaque);

}  // namespace tul::platform
