/*
 * Builds complete picture files as byte vectors in memory; nothing is read from or written to disk
 * and no state is kept between calls. Each public writer makes its header block with Headers, adds
 * a palette where the format has one, then the pixel data, and hands the vector to Finish, which
 * puts in the total size. The run-length forms encode their stream first, because its length goes
 * into the header. WriteAbm is the only writer that checks its input and can return an empty
 * vector.
 */
#include "resources/picture_writer.h"

#include <cstring>

namespace tul {
namespace {

// Low byte first, whatever the machine's byte order: 0x01020304 is appended as 04 03 02 01.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The two standard headers; the file size is filled in by Finish.
std::vector<uint8_t> Headers(int width, int height, int bit_count, uint32_t pixel_offset,
                             uint32_t image_size) {
  // The block starts zeroed, so the fields not set below, such as the compression, read as 0.
  std::vector<uint8_t> out(kPictureHeaderSize, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 10, pixel_offset);
  PutU32(out, 14, 40);
  PutU32(out, 18, static_cast<uint32_t>(width));
  // A negative height is stored in two's complement, -2 as 0xFFFFFFFE, which in a BMP marks rows
  // that run top-down. WriteRawMask relies on this.
  PutU32(out, 22, static_cast<uint32_t>(height));
  PutU16(out, 26, 1);
  PutU16(out, 28, static_cast<uint32_t>(bit_count));
  PutU32(out, 34, image_size);
  PutU32(out, 38, 2835);  // 72 dpi
  PutU32(out, 42, 2835);
  return out;
}

// Must come after the last append, since the size it stores at byte 2 is the vector's length at
// this moment.
std::vector<uint8_t> Finish(std::vector<uint8_t> out) {
  PutU32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

void AppendPalette(std::vector<uint8_t>& out, const uint8_t* palette) {
  out.insert(out.end(), palette, palette + kPaletteSize);
}

// Both sides are widened before the multiplication, so the product is not formed in int.
size_t PixelCount(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

std::vector<uint8_t> WriteBmp8(int width, int height, const uint8_t* palette, const uint8_t* index) {
  // Rounds the row up to a multiple of 4: width 5 gives 8 & ~3 = 8, so three bytes of padding;
  // width 8 gives 11 & ~3 = 8, so none.
  const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
  const uint32_t offset = kPictureHeaderSize + kPaletteSize;
  auto out = Headers(width, height, kIndexed8, offset, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
  PutU32(out, 46, 256);
  AppendPalette(out, palette);
  // The input is top-down and a positive height means bottom-up, so the last row is written first.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = index + static_cast<size_t>(y) * static_cast<size_t>(width);
    out.insert(out.end(), row, row + width);
    out.resize(out.size() + stride - static_cast<size_t>(width), 0);
  }
  return Finish(std::move(out));
}

std::vector<uint8_t> WriteRawMask(int width, int height, const uint8_t* index) {
  const size_t bytes = PixelCount(width, height);
  // The height is negated because the rows go out in the order they come in. They are also not
  // padded: a 5x2 mask is exactly 10 bytes of data.
  auto out = Headers(width, -height, kIndexed8, kPictureHeaderSize, static_cast<uint32_t>(bytes));
  out.insert(out.end(), index, index + bytes);
  return Finish(std::move(out));
}

std::vector<uint8_t> WriteBmp24(int width, int height, const uint8_t* bgra) {
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  // Padding is counted on the three-byte pixels: width 5 is 15 bytes in a row of 16, width 4 is 12
  // and needs none.
  const size_t stride = (row_bytes + 3) & ~size_t{3};
  auto out = Headers(width, height, kTrueColour24, kPictureHeaderSize, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = bgra + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    // Copies blue, green and red of each pixel and leaves its alpha out.
    for (int x = 0; x < width; ++x) out.insert(out.end(), row + x * 4, row + x * 4 + 3);
    out.resize(out.size() + stride - row_bytes, 0);
  }
  return Finish(std::move(out));
}

std::vector<uint8_t> WriteAlphaRun32(int width, int height, const uint8_t* bgra) {
  // The stream runs over the pixels in their top-down input order; unlike WriteBmp24, no row is
  // reversed although the height is stored positive.
  auto stream = EncodeAlphaRunStream(bgra, PixelCount(width, height));
  auto out = Headers(width, height, kAlphaRun32, kPictureHeaderSize, static_cast<uint32_t>(stream.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  return Finish(std::move(out));
}

std::vector<uint8_t> WriteAlphaRun248(int width, int height, const uint8_t* palette,
                                      const uint8_t* index, const uint8_t* alpha) {
  auto stream = EncodeIndexedAlphaRunStream(index, alpha, PixelCount(width, height));
  auto out = Headers(width, height, kIndexedAlphaRun248, kPictureHeaderSize + kPaletteSize,
                     static_cast<uint32_t>(stream.size()));
  AppendPalette(out, palette);
  out.insert(out.end(), stream.begin(), stream.end());
  return Finish(std::move(out));
}

std::vector<uint8_t> WriteAbm(const AbmInput& in) {
  const size_t frames = in.frames.size();
  // The frame and sequence counts are stored in 16-bit fields, hence the limit of 0xFFFF. A file
  // without sequences is allowed, one without frames is not.
  if (frames == 0 || frames > 0xFFFF || in.sequences.size() > 0xFFFF) return {};
  if (in.type < kAbmType1 || in.type > kAbmType3 || in.width <= 0 || in.height <= 0) return {};
  for (const auto& f : in.frames) {
    // A type 2 frame has its own size, and a zero side is accepted if its pixel vector is empty
    // too. The other types need every frame at the full picture size.
    int w = in.type == kAbmType2 ? f.rect.width : in.width;
    int h = in.type == kAbmType2 ? f.rect.height : in.height;
    if (w < 0 || h < 0 || f.bgra.size() != PixelCount(w, h) * 4) return {};
  }
  // One record per sequence: a zero byte, the kind, a 16-bit frame count and the 16-bit frame
  // numbers. Kind 2 with frames 0 and 1 becomes 00 02 02 00 00 00 01 00.
  std::vector<uint8_t> table;
  for (const auto& s : in.sequences) {
    table.push_back(0);
    table.push_back(static_cast<uint8_t>(s.kind));
    table.push_back(static_cast<uint8_t>(s.frames.size()));
    table.push_back(static_cast<uint8_t>(s.frames.size() >> 8));
    for (uint16_t f : s.frames) {
      table.push_back(static_cast<uint8_t>(f));
      table.push_back(static_cast<uint8_t>(f >> 8));
    }
  }
  // The frame data starts after the fixed part, one 4-byte offset per frame and the sequence
  // table.
  const size_t data_at = kAbmFrameTableOffset + 4 * frames + table.size();
  auto out = Headers(in.width, in.height, in.type, static_cast<uint32_t>(data_at), 0);
  out.resize(kAbmFrameTableOffset, 0);
  PutU16(out, 56, static_cast<uint32_t>(in.sequences.size()));
  PutU16(out, 58, static_cast<uint32_t>(frames));
  PutU32(out, 62, static_cast<uint32_t>(table.size()));
  // Reserves the frame offsets as zeros, so that the sequence table appended next ends exactly at
  // data_at. The loop below fills the offsets in.
  out.resize(data_at - table.size(), 0);
  out.insert(out.end(), table.begin(), table.end());
  for (size_t k = 0; k < frames; ++k) {
    const AbmFrameInput& f = in.frames[k];
    // Taken before anything of frame k is appended, so the offset points at its first byte: the
    // rect for type 2, the pixels otherwise.
    PutU32(out, kAbmFrameTableOffset + 4 * k, static_cast<uint32_t>(out.size()));
    // The first frame of type 1 is stored as plain three-byte pixels without row padding; its
    // later frames are alpha-run streams.
    if (in.type == kAbmType1 && k == 0) {
      for (size_t p = 0; p < f.bgra.size(); p += 4) out.insert(out.end(), &f.bgra[p], &f.bgra[p] + 3);
      continue;
    }
    size_t pixels = f.bgra.size() / 4;
    if (in.type == kAbmType2) {
      AppendU32(out, static_cast<uint32_t>(f.rect.x));
      AppendU32(out, static_cast<uint32_t>(f.rect.y));
      AppendU32(out, static_cast<uint32_t>(f.rect.width));
      AppendU32(out, static_cast<uint32_t>(f.rect.height));
      out.push_back(static_cast<uint8_t>(f.rect.group));
    }
    auto stream = EncodeAlphaRunStream(f.bgra.data(), pixels);
    out.insert(out.end(), stream.begin(), stream.end());
  }
  return Finish(std::move(out));
}

}  // namespace tul
