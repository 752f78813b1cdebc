/*
 * Decodes a PNG file into packed RGBA bytes with libpng's simplified API: the header is read
 * first, its size is checked, and only then is the pixel buffer allocated and filled.
 */
#include "platform/png_reader.h"

#include <png.h>

#include <cstring>

namespace tul::platform {

bool ReadPng(const std::filesystem::path& path, RgbaImage& out, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message;
    return false;
  }
  // Set after the header read, which stores the file's own format here; libpng then converts
  // palette, grey or 16-bit pictures.
  image.format = PNG_FORMAT_RGBA;
  // Pictures of the engine are at most the loaders' work buffer.
  if (image.width == 0 || image.height == 0 || static_cast<uint64_t>(image.width) * image.height > (1u << 26)) {
    png_image_free(&image);
    error = "picture too large";
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace tul::platform
