// The picture container: BMP headers whose bit count selects the encoding
// (8 indexed, 24 true colour, 32 alpha-run, 248 indexed alpha-run, 1/2/3 the
// multi-frame types), the alpha-run token streams and the multi-frame tables.
// Every reader here checks its input against the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/little_endian.h"

namespace tul {

constexpr size_t kPictureHeaderSize = 54;  // file header 14 + information header 40
constexpr size_t kPaletteSize = 1024;
constexpr size_t kAbmFrameTableOffset = 66;
// The loader's work buffer: no picture file, decompressed picture or pixel block may be larger.
constexpr size_t kPictureWorkBufferSize = 235931648;
// The second work buffer: no compressed (.cmp) file may be larger.
constexpr size_t kCompressedWorkBufferSize = 6553600;

enum PictureEncoding : int {
  kAbmType1 = 1,
  kAbmType2 = 2,
  kAbmType3 = 3,
  kIndexed8 = 8,
  kTrueColour24 = 24,
  kAlphaRun32 = 32,
  kIndexedAlphaRun248 = 248,
};

struct PictureHeader {
  uint32_t pixel_offset = 0;
  int width = 0;
  int height = 0;         // absolute
  bool top_down = false;  // stored height was negative
  int bit_count = 0;
  // Multi-frame types only.
  int sequences = 0;
  int frames = 0;
  uint32_t table_size = 0;
};

// The headers of a picture file, or nothing when the file is too short, the
// bit count unknown, or the stated size does not fit the work buffer.
std::optional<PictureHeader> ReadPictureHeader(const uint8_t* data, size_t size);

// Decodes an alpha-run stream of `pixels` pixels into 4 bytes per pixel (blue,
// green, red, alpha). False when the stream ends before the picture is complete.
bool DecodeAlphaRunStream(const uint8_t* src, size_t size, size_t pixels, uint8_t* bgra);
// True when an alpha-run stream holds at least `pixels` pixels (tokens only, nothing written).
bool AlphaRunStreamComplete(const uint8_t* src, size_t size, size_t pixels);
// Decodes an indexed alpha-run stream into one index and one alpha byte per pixel.
bool DecodeIndexedAlphaRunStream(const uint8_t* src, size_t size, size_t pixels, uint8_t* index,
                                 uint8_t* alpha);

// Encoders of the same streams. Pixels of alpha 0 are stored as transparent
// black (index 0 for the indexed form), the only transparent value the streams hold.
std::vector<uint8_t> EncodeAlphaRunStream(const uint8_t* bgra, size_t pixels);
std::vector<uint8_t> EncodeIndexedAlphaRunStream(const uint8_t* index, const uint8_t* alpha,
                                                 size_t pixels);

// One record of a multi-frame sequence table.
struct AbmSequence {
  int kind = 0;  // the second byte of word 0
  std::vector<uint16_t> frames;
};

// The multi-frame tables of a file whose header is `h`.
struct AbmTables {
  std::vector<uint32_t> frame_offsets;
  std::vector<uint16_t> table_words;  // the sequence table as stored
  std::vector<AbmSequence> sequences;
};
// Nothing when a table runs past the file or the sequence records past their table.
std::optional<AbmTables> ReadAbmTables(const uint8_t* data, size_t size, const PictureHeader& h);

// The 17-byte record in front of each type 2 frame.
struct AbmFrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  int group = 0;
};
constexpr size_t kAbmFrameRecordSize = 17;

}  // namespace tul
