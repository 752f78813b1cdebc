// Reading PNG files as RGBA pixels (rows top-down, 4 bytes per pixel: red,
// green, blue, alpha) for the author tools; writing is in png_writer.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tul::platform {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// False and a reason when the file cannot be read as PNG.
bool ReadPng(const std::filesystem::path& path, RgbaImage& out, std::string& error);

}  // namespace tul::platform
