/*
 * Turns the bytes of a picture file into header fields, pixels and multi-frame tables, and turns
 * pixels back into token streams. Its functions keep no state between calls: the caller reads the
 * header first, picks a decoder by its bit count, and passes the header on when the tables are
 * needed. Both stream forms use two-byte tokens whose first byte is an alpha value, and the
 * encoders produce what the decoders accept. Input that ends early yields false or an empty
 * optional.
 */
#include "resources/picture_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tul {

namespace {

bool IsKnownBitCount(int bits) {
  switch (bits) {
    case kAbmType1: case kAbmType2: case kAbmType3: case kIndexed8: case kTrueColour24:
    case kAlphaRun32: case kIndexedAlphaRun248:
      return true;
    default:
      return false;
  }
}

bool IsMultiFrame(int bits) { return bits >= kAbmType1 && bits <= kAbmType3; }

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kPictureHeaderSize) return std::nullopt;
  PictureHeader h;
  h.pixel_offset = ReadU32(data + 10);
  int32_t width = ReadI32(data + 18);
  int32_t height = ReadI32(data + 22);
  h.bit_count = ReadU16(data + 28);
  if (!IsKnownBitCount(h.bit_count)) return std::nullopt;
  // A height of INT32_MIN has no positive int32_t counterpart, so it is refused before the
  // negation below could overflow.
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return std::nullopt;
  h.width = width;
  h.top_down = height < 0;
  h.height = height < 0 ? -height : height;
  // The product is formed in 64 bits because both sides can be near 2^31; even then, times 4, it
  // stays just under 2^64.
  uint64_t frame_bytes = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) * 4;
  if (frame_bytes > kPictureWorkBufferSize) return std::nullopt;
  if (IsMultiFrame(h.bit_count)) {
    if (size < kAbmFrameTableOffset) return std::nullopt;
    // The counts are 16-bit fields, so frames is at most 65535 and the product with frame_bytes,
    // already capped above, cannot overflow 64 bits.
    h.sequences = ReadU16(data + 56);
    h.frames = ReadU16(data + 58);
    h.table_size = ReadU32(data + 62);
    if (h.frames == 0) return std::nullopt;
    if (frame_bytes * static_cast<uint64_t>(h.frames) > kPictureWorkBufferSize) return std::nullopt;
  }
  return h;
}

// Each token is a control byte c and an argument. For c = 0 the argument counts zero components;
// for c = 255 it counts literal components that follow; otherwise it is one component of a pixel
// with alpha c. Counts are in components, not pixels, so a run may start or stop inside a pixel,
// and the token that supplies the third component also sets the alpha. For example 128 10 128 20
// 128 30 gives blue 10, green 20, red 30, alpha 128.
bool DecodeAlphaRunStream(const uint8_t* src, size_t size, size_t pixels, uint8_t* out) {
  const size_t total = pixels * 3;
  size_t done = 0;
  size_t pos = 0;
  int k = 0;  // component within the current pixel
  uint8_t* o = out;
  while (done < total) {
    // pos never passes size, so this unsigned subtraction cannot wrap.
    if (size - pos < 2) return false;
    const uint8_t c = src[pos];
    const uint8_t arg = src[pos + 1];
    pos += 2;
    if (c == 0 || c == 255) {
      // A run longer than the picture needs is cut here, which keeps the writes inside the output.
      size_t n = std::min<size_t>(arg, total - done);
      const uint8_t* in = src + pos;
      if (c == 255) {
        if (size - pos < n) return false;
        pos += arg;
        if (pos > size) pos = size;
      }
      done += n;
      // Finish the pixel in progress, then whole pixels, then the start of the next.
      while (n > 0 && k != 0) {
        o[k] = c ? *in++ : 0;
        --n;
        if (++k == 3) { o[3] = c; o += 4; k = 0; }
      }
      size_t whole = n / 3;
      if (c == 0) {
        std::memset(o, 0, whole * 4);
        o += whole * 4;
      } else {
        for (size_t i = 0; i < whole; ++i, o += 4, in += 3) {
          o[0] = in[0]; o[1] = in[1]; o[2] = in[2]; o[3] = 255;
        }
      }
      // One or two components can remain, and k is 0 at this point. With k = 2 and a run of 5, one
      // component finishes the pixel, three make a whole one, and the last is stored here, leaving
      // k = 1 for the next token.
      for (n -= whole * 3; n > 0; --n) o[k++] = c ? *in++ : 0;
    } else {
      o[k] = arg;
      ++done;
      if (++k == 3) { o[3] = c; o += 4; k = 0; }
    }
  }
  return true;
}

// Walks the tokens with the same rules as DecodeAlphaRunStream and must change together with it.
bool AlphaRunStreamComplete(const uint8_t* src, size_t size, size_t pixels) {
  const size_t total = pixels * 3;
  size_t done = 0;
  size_t pos = 0;
  while (done < total) {
    if (size - pos < 2) return false;
    const uint8_t c = src[pos];
    const size_t arg = src[pos + 1];
    pos += 2;
    if (c == 0) {
      // No clipping is needed because nothing is written; overshooting total simply ends the loop.
      done += arg;
    } else if (c == 255) {
      const size_t n = std::min(arg, total - done);
      if (size - pos < n) return false;
      done += n;
      pos = std::min(size, pos + arg);
    } else {
      ++done;
    }
  }
  return true;
}

// Here run lengths count pixels, since each pixel has a single index byte. The control byte
// doubles as the alpha of the whole run, so it can fill the alpha plane directly.
bool DecodeIndexedAlphaRunStream(const uint8_t* src, size_t size, size_t pixels, uint8_t* index,
                                 uint8_t* alpha) {
  size_t done = 0;
  size_t pos = 0;
  while (done < pixels) {
    if (size - pos < 2) return false;
    const uint8_t c = src[pos];
    const uint8_t arg = src[pos + 1];
    pos += 2;
    if (c == 0 || c == 255) {
      size_t n = std::min<size_t>(arg, pixels - done);
      if (c == 0) {
        std::memset(index + done, 0, n);
      } else {
        if (size - pos < n) return false;
        std::memcpy(index + done, src + pos, n);
        pos = std::min(size, pos + arg);
      }
      std::memset(alpha + done, c, n);
      done += n;
    } else {
      index[done] = arg;
      alpha[done] = c;
      ++done;
    }
  }
  return true;
}

namespace {

// Pixels per run token: 255 components are 85 whole pixels.
constexpr size_t kRunPixels = 85;

}  // namespace

std::vector<uint8_t> EncodeAlphaRunStream(const uint8_t* bgra, size_t pixels) {
  std::vector<uint8_t> out;
  out.reserve(pixels + 16);
  size_t i = 0;
  while (i < pixels) {
    const uint8_t a = bgra[i * 4 + 3];
    if (a == 0 || a == 255) {
      size_t run = 1;
      while (i + run < pixels && run < kRunPixels && bgra[(i + run) * 4 + 3] == a) ++run;
      out.push_back(a);
      // With run limited to 85 the count reaches at most 255; a run of 86 would be 258 and would
      // be stored as 2.
      out.push_back(static_cast<uint8_t>(run * 3));
      if (a == 255) {
        for (size_t p = i; p < i + run; ++p) out.insert(out.end(), bgra + p * 4, bgra + p * 4 + 3);
      }
      i += run;
    } else {
      // A partly transparent pixel costs six bytes, as its alpha is repeated before each of its
      // three components.
      for (int ch = 0; ch < 3; ++ch) {
        out.push_back(a);
        out.push_back(bgra[i * 4 + static_cast<size_t>(ch)]);
      }
      ++i;
    }
  }
  return out;
}

std::vector<uint8_t> EncodeIndexedAlphaRunStream(const uint8_t* index, const uint8_t* alpha,
                                                 size_t pixels) {
  std::vector<uint8_t> out;
  out.reserve(pixels / 2 + 16);
  size_t i = 0;
  while (i < pixels) {
    const uint8_t a = alpha[i];
    if (a == 0 || a == 255) {
      size_t run = 1;
      while (i + run < pixels && run < 255 && alpha[i + run] == a) ++run;
      out.push_back(a);
      out.push_back(static_cast<uint8_t>(run));
      if (a == 255) out.insert(out.end(), index + i, index + i + run);
      i += run;
    } else {
      out.push_back(a);
      out.push_back(index[i]);
      ++i;
    }
  }
  return out;
}

// Checks that the frame offsets and the sequence table lie inside the file before reading either.
// With 3 frames the sequence table starts at 66 + 12 = 78.
std::optional<AbmTables> ReadAbmTables(const uint8_t* data, size_t size, const PictureHeader& h) {
  const uint64_t table_at = kAbmFrameTableOffset + 4ull * static_cast<uint64_t>(h.frames);
  // The first test must come first, because the subtraction in the second would wrap if table_at
  // were beyond size.
  if (table_at > size || h.table_size > size - table_at) return std::nullopt;
  AbmTables t;
  t.frame_offsets.resize(static_cast<size_t>(h.frames));
  for (int f = 0; f < h.frames; ++f) {
    t.frame_offsets[static_cast<size_t>(f)] = ReadU32(data + kAbmFrameTableOffset + 4 * static_cast<size_t>(f));
    if (t.frame_offsets[static_cast<size_t>(f)] >= size) return std::nullopt;
  }
  const uint8_t* table = data + table_at;
  // The table is handled as 16-bit words; an odd last byte is dropped.
  size_t words = h.table_size / 2;
  t.table_words.resize(words);
  for (size_t w = 0; w < words; ++w) t.table_words[w] = ReadU16(table + 2 * w);
  size_t at = 0;
  // A record is a kind word, a count word and that many frame numbers. The bytes 00 02 03 00
  // followed by three words give kind 2 with three frames. The cursor moves only after its room is
  // checked, so words - at cannot wrap.
  for (int s = 0; s < h.sequences; ++s) {
    if (words - at < 2) return std::nullopt;
    AbmSequence seq;
    seq.kind = t.table_words[at] >> 8;
    size_t n = t.table_words[at + 1];
    at += 2;
    if (words - at < n) return std::nullopt;
    seq.frames.assign(t.table_words.begin() + static_cast<std::ptrdiff_t>(at),
                      t.table_words.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    t.sequences.push_back(std::move(seq));
  }
  return t;
}

}  // namespace tul
