/*
 * Turns BGRA rows into an RGBA PNG in memory, then hands the finished bytes to
 * WriteFileAtomically, so a failed encoding leaves the target file alone. libpng pushes its output
 * through AppendBytes into one growing vector, whose address travels as the io pointer.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <vector>

#include "platform/file_bytes.h"

namespace tul::platform {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Kept apart from the file handling: libpng reports errors by longjmp, and
// nothing with a lifetime of its own may live in this frame.
bool EncodeRows(std::vector<uint8_t>* out, const uint8_t* bgra, int width, int height, int stride, bool opaque,
                uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls below returns here with a nonzero value, and both structs are then
  // freed; png_destroy_write_struct accepts a null info.
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying, so the offset of a late row in a large picture does not overflow
    // int.
    const uint8_t* src = bgra + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      row[x * 4 + 0] = src[x * 4 + 2];
      row[x * 4 + 1] = src[x * 4 + 1];
      row[x * 4 + 2] = src[x * 4 + 0];
      row[x * 4 + 3] = opaque ? 255 : src[x * 4 + 3];
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngBgra(const std::filesystem::path& path, const uint8_t* bgra, int width, int height,
                  int stride, bool opaque) {
  if (width <= 0 || height <= 0) return false;
  // Scratch space for one converted row, owned by this frame and reused for each row.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  std::vector<uint8_t> png;
  return EncodeRows(&png, bgra, width, height, stride, opaque, row.data()) && WriteFileAtomically(path, png);
}

}  // namespace tul::platform
