// Decoding of picture files already in memory into the engine's picture
// records, 32-bit buffers and the modes' parts pictures. Nothing here looks
// for files or shows messages (see picture_loader.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/buffer.h"
#include "resources/picture_format.h"

namespace tul {

// One group of a type 2 picture: a sequence's frames share a rectangle.
struct PictureGroup {
  int entry_count = 0;  // frames in the sequence of the same number
  int zero = 0;
  int flag = 0;         // active: 1 unless the sequence is of kind 2 (lip-sync, switched by the voice)
  int position = 0;     // the entry shown next
  int pause = 0;        // draws left of a blink's rest
  int x = 0, y = 0, width = 0, height = 0;
};

struct FrameImage {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// One scene picture: a sprite, a window frame, an icon or a button. The
// loader fills the picture (name, encoding, size, planes, multi-frame tables);
// the scene keeps where and how it is drawn.
struct PictureRecord {
  std::string name;  // as given to the loader; a sprite with an empty name is not shown
  std::array<uint8_t, kPictureHeaderSize> headers{};
  bool mask_resized = false;  // a full-screen mask that was stretched to 1280x720
  int encoding = 0;           // bit count after conversion (8 expanded becomes 24)
  int width = 0, height = 0;
  int frames = 0, sequences = 0;
  // All frames, width x height x 4 bytes each (1 byte per pixel for 8 and 248).
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 1024 bytes, indexed pictures kept indexed
  std::vector<uint8_t> alpha;    // width x height, filled for 248
  std::vector<uint16_t> sequence_table;
  std::vector<PictureGroup> groups;      // type 2
  std::vector<FrameImage> frame_images;  // type 2: the frames, then the background patches
  uint16_t current_sequence = 0;         // played by types 1 and 3
  uint16_t position = 0;                 // its entry shown next

  // The scene's part.
  uint8_t red = 0, green = 0, blue = 0;  // a gauge's colour; cleared by the loader
  uint8_t background_flag = 0;           // 1 after bgon / cgon, 0 after chon
  uint8_t character_flag = 0;            // 1 after chon, 0 after bgon / cgon
  int16_t x = 0, y = 0;                  // top-left corner on the screen
  int8_t cells_minus1 = 0;               // cells are bands of height / (cells_minus1 + 1), from the top
  int8_t cell = 0;                       // the cell drawn
  int8_t blend = 0;                      // blend mode of a 32-bit picture (0 alpha, 1 add, 2 black, 3 white, 4 subtract)
  uint8_t sprite_class = 0;              // 0 normal, 1-3 system; kClassHidden while the player hides the windows
  int8_t anchor = 0;                     // what x means: 0 left edge, 1 centre, 2 right edge

  // The drawing kind: the encoding, with the indexed alpha-run form as -8.
  int Kind() const { return encoding == kIndexedAlphaRun248 ? -8 : encoding; }
};

// The flag a system sprite's class carries while the player hides the windows.
constexpr uint8_t kClassHidden = 0x80;

// Decodes a picture file into `record` (its name is left alone). A full-screen
// mask (`mask`) of another size is stretched to 1280x720; `expand_indexed`
// turns an 8-bit picture into true colour. The pixel block is reused when the
// encoding and size stay the same and the picture has a single frame. False
// when the file is malformed; the record is then unchanged.
bool DecodePictureInto(PictureRecord& record, const uint8_t* data, size_t size, bool mask,
                       bool expand_indexed);

// Decodes an alpha-run picture (bit count 32 or 248) into a 32-bit buffer of
// the picture's size. False for other bit counts, another size or bad data;
// the buffer is then unchanged.
bool DecodeAlphaRun(const uint8_t* data, size_t size, CBuffer& buffer);

// Copies an 8-bit (through its palette, alpha kept) or 24-bit picture with
// standard padded rows into a 32-bit buffer, clipped to the buffer.
bool ConvertPictureToBuffer(const uint8_t* data, size_t size, CBuffer& buffer);

// A picture of the program modes: every encoding decoded into one buffer
// (multi-frame types 1 and 3 as frames stacked downwards).
struct PartsPicture {
  CBuffer buffer;
  int encoding = 0;
  int frames = 0, sequences = 0;
  std::vector<FrameImage> frame_images;  // type 2
  std::vector<PictureGroup> groups;
  std::vector<uint16_t> sequence_table;
};

// Decodes `bytes` (taken over and freed) into `parts`. False for bad data.
bool DecodePartsPicture(PartsPicture& parts, std::vector<uint8_t> bytes, const int* use_mmx);

}  // namespace tul
