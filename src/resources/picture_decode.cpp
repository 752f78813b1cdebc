/*
 * Turns the bytes of a picture file into pixels for three kinds of target: a scene's
 * PictureRecord, a 32-bit CBuffer and a PartsPicture. Each entry point reads the header first,
 * then picks a row, stream or frame helper by bit count. Uncompressed rows go through ForEachRow,
 * alpha-run data through the stream decoders, and multi-frame pictures also need the tables from
 * ReadAbmTables. DecodePictureInto and DecodePartsPicture decode into local storage and hand it
 * over at the end, so malformed data leaves the target as it was.
 */
#include "resources/picture_decode.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "render/scale.h"

namespace tul {
namespace {

constexpr int kMaskWidth = 1280;
constexpr int kMaskHeight = 720;

size_t PixelCount(const PictureHeader& h) {
  return static_cast<size_t>(h.width) * static_cast<size_t>(h.height);
}

bool IsMultiFrame(int encoding) { return encoding >= kAbmType1 && encoding <= kAbmType3; }

// `bytes` bytes at `offset`, or null when they are not all in the file.
const uint8_t* DataAt(const uint8_t* data, size_t size, uint64_t offset, uint64_t bytes) {
  // Offsets come from the file, so the test subtracts instead of adding: offset + bytes could wrap
  // round and pass, while size - offset cannot go below zero once offset <= size holds.
  if (offset > size || bytes > size - offset) return nullptr;
  return data + offset;
}

// The palette is looked for straight after the 54 header bytes, whatever pixel_offset says, and
// must be complete.
const uint8_t* Palette(const uint8_t* data, size_t size) {
  return DataAt(data, size, kPictureHeaderSize, kPaletteSize);
}

// Calls row(y, source) for each output row y (top-down) of a picture whose
// `rows` rows of `row_bytes` bytes lie `stride` apart from `offset`, flipping
// bottom-up pictures. False when the rows are not all in the file.
template <typename RowFn>
bool ForEachRow(const PictureHeader& h, const uint8_t* data, size_t size, uint64_t offset,
                size_t row_bytes, size_t stride, int rows, RowFn row) {
  // Nothing to draw counts as success. This also keeps rows - 1 below from turning into a huge
  // unsigned span.
  if (rows <= 0) return true;
  // The rows read are the first `rows` stored ones (top-down) or the last ones.
  uint64_t first = h.top_down ? 0 : static_cast<uint64_t>(h.height - rows);
  // The last row counts only its own bytes, so a file may lack the padding after it: 3 rows of 6
  // bytes with a stride of 8 need 2 * 8 + 6 = 22 bytes, not 24.
  uint64_t span = static_cast<uint64_t>(rows - 1) * stride + row_bytes;
  const uint8_t* base = DataAt(data, size, offset + first * stride, span);
  if (base == nullptr) return false;
  for (int y = 0; y < rows; ++y) {
    // Bottom-up, the top of the picture is stored last. With height 10 and rows 4, `first` is 6
    // and output row 0 takes row 3 of the span, stored row 9; so a clipped picture keeps its upper
    // rows in either orientation.
    size_t stored = h.top_down ? static_cast<size_t>(y) : static_cast<size_t>(rows - 1 - y);
    row(y, base + stored * stride);
  }
  return true;
}

size_t PaddedStride(size_t row_bytes) { return (row_bytes + 3) & ~size_t{3}; }

// Palette entries are 4 bytes each, so the largest index, 255, ends at byte 1023, inside a full
// palette. With `keep_alpha` the alpha already in `out` survives; otherwise the pixel becomes
// opaque.
void ExpandIndexRow(const uint8_t* index, int width, const uint8_t* palette, uint8_t* out,
                    bool keep_alpha) {
  for (int x = 0; x < width; ++x, out += 4) {
    const uint8_t* c = palette + 4 * index[x];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    if (!keep_alpha) out[3] = 255;
  }
}

void ExpandTrueColourRow(const uint8_t* bgr, int width, uint8_t* out, bool keep_alpha) {
  for (int x = 0; x < width; ++x, out += 4, bgr += 3) {
    out[0] = bgr[0];
    out[1] = bgr[1];
    out[2] = bgr[2];
    if (!keep_alpha) out[3] = 255;
  }
}

// The alpha-run stream of a frame starting at `offset`, running to the end of the file.
bool DecodeStreamAt(const uint8_t* data, size_t size, uint64_t offset, size_t pixels, uint8_t* out) {
  if (offset > size) return false;
  return DecodeAlphaRunStream(data + offset, size - static_cast<size_t>(offset), pixels, out);
}

// Alpha-run picture (32 or 248) decoded into 4 bytes per pixel.
bool DecodeAlphaRunPixels(const PictureHeader& h, const uint8_t* data, size_t size, uint8_t* out) {
  const size_t pixels = PixelCount(h);
  if (h.bit_count == kAlphaRun32) return DecodeStreamAt(data, size, h.pixel_offset, pixels, out);
  const uint8_t* palette = Palette(data, size);
  if (palette == nullptr || h.pixel_offset > size) return false;
  std::vector<uint8_t> index(pixels), alpha(pixels);
  if (!DecodeIndexedAlphaRunStream(data + h.pixel_offset, size - h.pixel_offset, pixels,
                                   index.data(), alpha.data()))
    return false;
  for (size_t i = 0; i < pixels; ++i, out += 4) {
    const uint8_t* c = palette + 4 * index[i];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = alpha[i];
  }
  return true;
}

// Types 1 and 3: every frame into its width x height x 4 part of `block`.
bool DecodeStackedFrames(const PictureHeader& h, const AbmTables& t, const uint8_t* data,
                         size_t size, uint8_t* block) {
  if (h.top_down) return true;  // such frames are not decoded; the block stays zero
  const size_t pixels = PixelCount(h);
  for (int f = 0; f < h.frames; ++f) {
    // Frame f starts f * pixels * 4 bytes into the block, so the caller must have sized it for
    // h.frames frames.
    uint8_t* out = block + static_cast<size_t>(f) * pixels * 4;
    uint32_t at = t.frame_offsets[static_cast<size_t>(f)];
    // Only the first frame of type 1 is stored raw, as 3 bytes per pixel without row padding; it
    // comes out opaque. The later frames, and each frame of type 3, are alpha-run streams.
    if (h.bit_count == kAbmType1 && f == 0) {
      const uint8_t* raw = DataAt(data, size, at, static_cast<uint64_t>(pixels) * 3);
      if (raw == nullptr) return false;
      ExpandTrueColourRow(raw, static_cast<int>(pixels), out, false);
    } else if (!DecodeStreamAt(data, size, at, pixels, out)) {
      return false;
    }
  }
  return true;
}

// The group's rectangle is clipped to the image. If it starts beyond the right edge, x1 - x0 is
// negative, and the clamp to 0 keeps it from becoming a huge length.
void ClearArea(FrameImage& image, const PictureGroup& g) {
  int x0 = std::max(0, g.x), y0 = std::max(0, g.y);
  int x1 = std::min(image.width, g.x + g.width), y1 = std::min(image.height, g.y + g.height);
  for (int y = y0; y < y1; ++y) {
    std::memset(image.bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x0)) * 4, 0,
                static_cast<size_t>(std::max(0, x1 - x0)) * 4);
  }
}

// The patch has the full size of the group's rectangle; where `from` does not cover it, it stays
// transparent black. From a source 100 wide, a group at x 95 of width 10 gets 5 pixels per row.
FrameImage CopyArea(const FrameImage& from, const PictureGroup& g) {
  FrameImage patch;
  patch.width = g.width;
  patch.height = g.height;
  patch.bgra.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height) * 4, 0);
  int x0 = std::max(0, g.x), y0 = std::max(0, g.y);
  int x1 = std::min(from.width, g.x + g.width), y1 = std::min(from.height, g.y + g.height);
  for (int y = y0; y < y1 && x0 < x1; ++y) {
    std::memcpy(patch.bgra.data() + (static_cast<size_t>(y - g.y) * static_cast<size_t>(g.width) + static_cast<size_t>(x0 - g.x)) * 4,
                from.bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x0)) * 4,
                static_cast<size_t>(x1 - x0) * 4);
  }
  return patch;
}

// Type 2: one image per frame, one group per sequence, background patches of
// groups 1 and later cut from frame 0, and those areas cleared in the frames
// of sequence 0 (except group 3, which stays drawn over the base).
bool DecodeGroupedFrames(const PictureHeader& h, const AbmTables& t, const uint8_t* data,
                         size_t size, std::vector<FrameImage>& images,
                         std::vector<PictureGroup>& groups) {
  const int seqs = h.sequences;
  if (seqs == 0) return false;
  groups.assign(static_cast<size_t>(seqs), PictureGroup{});
  images.clear();
  images.reserve(static_cast<size_t>(h.frames + seqs));
  int group = 0;
  int previous_byte = -1;
  for (int f = 0; f < h.frames; ++f) {
    uint32_t at = t.frame_offsets[static_cast<size_t>(f)];
    const uint8_t* rec = DataAt(data, size, at, kAbmFrameRecordSize);
    if (rec == nullptr) return false;
    AbmFrameRect r{ReadI32(rec), ReadI32(rec + 4), ReadI32(rec + 8), ReadI32(rec + 12), rec[16]};
    // Negative origins are refused first, so h.width - r.x cannot overflow, whereas r.x + r.width
    // could with values from the file. Past this test the frame lies wholly inside the picture.
    if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.width > h.width - r.x ||
        r.height > h.height - r.y)
      return false;
    // Groups are numbered by changes of the byte, not by its value: bytes 5, 5, 9, 5 give groups
    // 0, 0, 1, 2. Frames of one group must therefore be stored next to each other.
    if (previous_byte >= 0 && r.group != previous_byte) ++group;
    previous_byte = r.group;
    if (group >= seqs) return false;
    PictureGroup& g = groups[static_cast<size_t>(group)];
    // Each frame overwrites the rectangle, so the last frame of a group decides it.
    g.x = r.x;
    g.y = r.y;
    g.width = r.width;
    g.height = r.height;
    FrameImage image;
    image.width = r.width;
    image.height = r.height;
    image.bgra.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4, 0);
    if (!DecodeStreamAt(data, size, static_cast<uint64_t>(at) + kAbmFrameRecordSize,
                        image.bgra.size() / 4, image.bgra.data()))
      return false;
    images.push_back(std::move(image));
  }
  // Patches have to be cut before the clearing below, which may wipe the same areas in frame 0.
  // The patch of group g ends up at images[h.frames + g - 1].
  for (int g = 1; g < seqs; ++g) images.push_back(CopyArea(images[0], groups[static_cast<size_t>(g)]));
  const auto& base_frames = t.sequences[0].frames;
  for (int g = 1; g < seqs; ++g) {
    if (g == 3) continue;
    for (uint16_t f : base_frames) {
      // An entry of h.frames or more names no frame; without this test it would reach the patches
      // or run past the vector.
      if (f < h.frames) ClearArea(images[f], groups[static_cast<size_t>(g)]);
    }
  }
  for (int g = 0; g < seqs; ++g) {
    const AbmSequence& s = t.sequences[static_cast<size_t>(g)];
    groups[static_cast<size_t>(g)].entry_count = static_cast<int>(s.frames.size());
    groups[static_cast<size_t>(g)].flag = s.kind != 2;
  }
  return true;
}

// Index rows (width bytes, no padding) of an 8-bit picture into `out`,
// top-down; a full-screen mask of another size is stretched.
bool DecodeIndexRows(const PictureHeader& h, const uint8_t* data, size_t size, bool stretch,
                     uint8_t* out) {
  const size_t w = static_cast<size_t>(h.width);
  if (stretch) {
    const uint8_t* rows = DataAt(data, size, h.pixel_offset, PixelCount(h));
    if (rows == nullptr) return false;
    // The stretch reads its source bottom-up; a top-down mask is walked backwards.
    std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(w);
    const uint8_t* bottom = rows;
    // In a top-down file the bottom row is the last stored one, so the walk starts at (height - 1)
    // * width and steps back by the width.
    if (h.top_down) {
      bottom = rows + (PixelCount(h) - w);
      stride = -stride;
    }
    ScaleIndexed(out, kMaskWidth, kMaskWidth, kMaskHeight, bottom, stride, h.width, h.height);
    return true;
  }
  return ForEachRow(h, data, size, h.pixel_offset, w, w, h.height,
                    [&](int y, const uint8_t* row) { std::memcpy(out + static_cast<size_t>(y) * w, row, w); });
}

}  // namespace

bool DecodePictureInto(PictureRecord& record, const uint8_t* data, size_t size, bool mask,
                       bool expand_indexed) {
  auto header = ReadPictureHeader(data, size);
  if (!header) return false;
  const PictureHeader& h = *header;
  PictureRecord next;
  std::memcpy(next.headers.data(), data, kPictureHeaderSize);
  const bool resized = mask && (h.width != kMaskWidth || h.height != kMaskHeight);
  next.mask_resized = resized;
  // From here on next.encoding is what the record will hold and h.bit_count what the file holds.
  // An 8-bit picture being expanded counts as true colour, so it is not stretched even as a mask.
  next.encoding = (expand_indexed && h.bit_count == kIndexed8) ? kTrueColour24 : h.bit_count;
  // Only an indexed mask can be stretched; other pictures keep their own size.
  const bool stretch = resized && next.encoding == kIndexed8;
  next.width = stretch ? kMaskWidth : h.width;
  next.height = stretch ? kMaskHeight : h.height;
  const bool multi = IsMultiFrame(next.encoding);
  next.frames = multi ? h.frames : 1;
  next.sequences = multi ? h.sequences : 0;
  const size_t pixels = static_cast<size_t>(next.width) * static_cast<size_t>(next.height);

  const bool indexed = next.encoding == kIndexed8 || next.encoding == kIndexedAlphaRun248;
  const uint8_t* palette = nullptr;
  // The palette is required by the stored form but kept by the final one: an 8-bit picture
  // expanded to 24 uses it for its colours and leaves next.palette empty.
  if (h.bit_count == kIndexed8 || h.bit_count == kIndexedAlphaRun248) {
    palette = Palette(data, size);
    if (palette == nullptr) return false;
    if (indexed) next.palette.assign(palette, palette + kPaletteSize);
  }
  try {
    if (indexed) {
      next.pixels.assign(pixels, 0);
      next.alpha.assign(pixels, 0);
    } else {
      // Types 1 and 3 get one block for all frames: 4 frames of 100 x 50 take 100 * 50 * 4 * 4 =
      // 80000 bytes. Type 2 gets a single blank picture, since its frames go into frame_images.
      next.pixels.assign(pixels * 4 * static_cast<size_t>(next.encoding == kAbmType2 ? 1 : next.frames), 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  std::optional<AbmTables> tables;
  if (multi) {
    tables = ReadAbmTables(data, size, h);
    if (!tables) return false;
  }
  const size_t w = static_cast<size_t>(h.width);
  bool ok = false;
  switch (next.encoding) {
    case kIndexed8:
      ok = DecodeIndexRows(h, data, size, stretch, next.pixels.data());
      break;
    case kTrueColour24:
      if (h.bit_count == kIndexed8) {
        ok = ForEachRow(h, data, size, h.pixel_offset, w, w, h.height, [&](int y, const uint8_t* row) {
          ExpandIndexRow(row, h.width, palette, next.pixels.data() + static_cast<size_t>(y) * w * 4, false);
        });
      } else {
        ok = ForEachRow(h, data, size, h.pixel_offset, w * 3, w * 3, h.height, [&](int y, const uint8_t* row) {
          ExpandTrueColourRow(row, h.width, next.pixels.data() + static_cast<size_t>(y) * w * 4, false);
        });
      }
      break;
    case kAlphaRun32:
      ok = DecodeAlphaRunPixels(h, data, size, next.pixels.data());
      break;
    case kIndexedAlphaRun248:
      // The offset test must stay in front: && stops there, before size - h.pixel_offset could
      // wrap.
      ok = h.pixel_offset <= size &&
           DecodeIndexedAlphaRunStream(data + h.pixel_offset, size - h.pixel_offset, pixels,
                                       next.pixels.data(), next.alpha.data());
      break;
    case kAbmType1:
    case kAbmType3:
      ok = DecodeStackedFrames(h, *tables, data, size, next.pixels.data());
      break;
    case kAbmType2:
      ok = DecodeGroupedFrames(h, *tables, data, size, next.frame_images, next.groups);
      break;
  }
  // This is the last exit with false. From here on `record` is changed, so a new check that can
  // fail belongs above this line.
  if (!ok) return false;
  if (multi) next.sequence_table = tables->table_words;

  // Same encoding and size, single frame: the pixel block stays where it is.
  const bool reuse = !multi && record.encoding == next.encoding && record.width == next.width &&
                     record.height == next.height && record.pixels.size() == next.pixels.size() &&
                     record.alpha.size() == next.alpha.size();
  // Copying into the existing vectors keeps their storage, so a pointer to the pixels taken
  // earlier still holds after a reload; moving would replace it.
  if (reuse) {
    std::copy(next.pixels.begin(), next.pixels.end(), record.pixels.begin());
    std::copy(next.alpha.begin(), next.alpha.end(), record.alpha.begin());
  } else {
    record.pixels = std::move(next.pixels);
    record.alpha = std::move(next.alpha);
  }
  // Fields are assigned one by one because the name and the scene's part (position, flags, blend,
  // cell) must survive; assigning `next` as a whole would reset them.
  record.headers = next.headers;
  record.mask_resized = next.mask_resized;
  record.encoding = next.encoding;
  record.width = next.width;
  record.height = next.height;
  record.frames = next.frames;
  record.sequences = next.sequences;
  record.palette = std::move(next.palette);
  record.sequence_table = std::move(next.sequence_table);
  record.groups = std::move(next.groups);
  record.frame_images = std::move(next.frame_images);
  record.current_sequence = 0;
  record.position = 0;
  return true;
}

bool DecodeAlphaRun(const uint8_t* data, size_t size, CBuffer& buffer) {
  auto h = ReadPictureHeader(data, size);
  if (!h || (h->bit_count != kAlphaRun32 && h->bit_count != kIndexedAlphaRun248)) return false;
  if (buffer.Bits() != 32 || buffer.Width() != h->width || buffer.Height() != h->height) return false;
  const size_t pixels = PixelCount(*h);
  // 32-bit rows are contiguous; a stream known to be complete decodes in place.
  if (h->bit_count == kAlphaRun32) {
    // The stream is walked once without writing, so one that is cut short is refused before the
    // first pixel of the buffer changes.
    if (h->pixel_offset > size ||
        !AlphaRunStreamComplete(data + h->pixel_offset, size - h->pixel_offset, pixels))
      return false;
    return DecodeAlphaRunPixels(*h, data, size, buffer.Pixels());
  }
  // The indexed form has no such dry run, so it is decoded aside and copied once it has succeeded.
  std::vector<uint8_t> decoded(pixels * 4);
  if (!DecodeAlphaRunPixels(*h, data, size, decoded.data())) return false;
  std::memcpy(buffer.Pixels(), decoded.data(), decoded.size());
  return true;
}

bool ConvertPictureToBuffer(const uint8_t* data, size_t size, CBuffer& buffer) {
  auto header = ReadPictureHeader(data, size);
  if (!header || buffer.Empty() || buffer.Bits() != 32) return false;
  const PictureHeader& h = *header;
  // A larger picture loses its right and lower parts; in a larger buffer the pixels outside the
  // picture are not touched.
  const int w = std::min(h.width, buffer.Width());
  const int rows = std::min(h.height, buffer.Height());
  if (h.bit_count == kIndexed8) {
    const uint8_t* palette = Palette(data, size);
    if (palette == nullptr) return false;
    // Only the clipped width is read from each row, but the stride is that of the full one: with a
    // picture 5 wide and a buffer 3 wide, 3 bytes are read every 8.
    return ForEachRow(h, data, size, h.pixel_offset, static_cast<size_t>(w),
                      PaddedStride(static_cast<size_t>(h.width)), rows,
                      [&](int y, const uint8_t* row) { ExpandIndexRow(row, w, palette, buffer.Row(y), true); });
  }
  if (h.bit_count != kTrueColour24) return false;
  return ForEachRow(h, data, size, kPictureHeaderSize, static_cast<size_t>(w) * 3,
                    PaddedStride(static_cast<size_t>(h.width) * 3), rows,
                    [&](int y, const uint8_t* row) { ExpandTrueColourRow(row, w, buffer.Row(y), true); });
}

bool DecodePartsPicture(PartsPicture& parts, std::vector<uint8_t> bytes, const int* use_mmx) {
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  auto header = ReadPictureHeader(data, size);
  if (!header) return false;
  const PictureHeader& h = *header;
  const bool multi = IsMultiFrame(h.bit_count);
  const bool stacked = h.bit_count == kAbmType1 || h.bit_count == kAbmType3;
  // Stacked frames make one tall picture: 4 frames of height 100 give 400 rows, with frame f
  // starting at row f * 100.
  const int out_height = stacked ? h.height * h.frames : h.height;
  const size_t w = static_cast<size_t>(h.width);

  std::vector<uint8_t> pixels;
  std::vector<FrameImage> images;
  std::vector<PictureGroup> groups;
  std::optional<AbmTables> tables;
  try {
    pixels.assign(w * static_cast<size_t>(out_height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (multi) {
    tables = ReadAbmTables(data, size, h);
    if (!tables) return false;
  }
  bool ok = false;
  switch (h.bit_count) {
    case kIndexed8: {
      const uint8_t* palette = Palette(data, size);
      ok = palette != nullptr &&
           ForEachRow(h, data, size, h.pixel_offset, w, w, h.height, [&](int y, const uint8_t* row) {
             ExpandIndexRow(row, h.width, palette, pixels.data() + static_cast<size_t>(y) * w * 4, false);
           });
      break;
    }
    case kTrueColour24:
      ok = ForEachRow(h, data, size, h.pixel_offset, w * 3, PaddedStride(w * 3), h.height,
                      [&](int y, const uint8_t* row) {
                        ExpandTrueColourRow(row, h.width, pixels.data() + static_cast<size_t>(y) * w * 4, false);
                      });
      break;
    case kAlphaRun32:
    case kIndexedAlphaRun248:
      ok = DecodeAlphaRunPixels(h, data, size, pixels.data());
      break;
    case kAbmType1:
    case kAbmType3:
      ok = DecodeStackedFrames(h, *tables, data, size, pixels.data());
      break;
    case kAbmType2:
      ok = DecodeGroupedFrames(h, *tables, data, size, images, groups);
      break;
  }
  if (!ok) return false;

  // A single-frame picture of unchanged size reuses the buffer; a multi-frame one has it created
  // anew each time. The other fields of `parts` are still untouched if Create fails.
  if (multi || parts.buffer.Width() != h.width || parts.buffer.Height() != out_height) {
    if (parts.buffer.Create(kBufferHeap, h.width, out_height, use_mmx) != 0) return false;
  }
  // For type 2 the block is still all zero, so this blanks the buffer; the frames themselves are
  // in `images`.
  for (int y = 0; y < out_height; ++y)
    std::memcpy(parts.buffer.Row(y), pixels.data() + static_cast<size_t>(y) * w * 4, w * 4);
  parts.encoding = h.bit_count;
  parts.frames = multi ? h.frames : 1;
  parts.sequences = multi ? h.sequences : 0;
  parts.frame_images = std::move(images);
  parts.groups = std::move(groups);
  parts.sequence_table = multi ? tables->table_words : std::vector<uint16_t>{};
  return true;
}

}  // namespace tul
