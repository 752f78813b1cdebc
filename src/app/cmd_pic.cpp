// `tul pic`: engine pictures to PNG and back.
#include <algorithm>
#include <cstdio>
#include <map>

#include "app/commands.h"
#include "platform/game_files.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "platform/file_bytes.h"
#include "resources/huffman.h"
#include "resources/picture_decode.h"
#include "resources/picture_writer.h"

namespace tul::app {
namespace {

// Converts between the engine's picture formats and PNG. Decoding reads the file, expands it first
// if it is a .cmp, and has FrameOf cut one frame out of the decoded record as packed BGRA for the
// PNG writer. Encoding goes the other way: EncodeAs turns the PNG's RGBA into BGRA, prepares a
// palette or a list of frames where the format needs one, and calls that format's writer. Helpers
// report trouble through an error string, which Decode and Encode turn into one line and exit code
// 1 with Fail.
int RunPic(const std::vector<std::string>& args);

CommandRegistration reg(
    "pic",
    "  tul pic decode FILE OUT.png [--frame K]\n"
    "  tul pic encode IN.png OUT --format bmp8|bmp24|ar32|ar248|abm1|abm2|abm3 [--frames N] [--cmp]\n"
    "    (multi-frame formats take N frames stacked downwards in IN.png, played as one sequence;\n"
    "     abm2 frames cover the whole picture in one group; a .cmp FILE is expanded)",
    RunPic,
    "  --frame K            decode: frame K of a multi-frame picture (default 0)\n"
    "  --format F           encode: the engine format to write\n"
    "  --frames N           encode: IN.png holds N frames stacked downwards\n"
    "  --cmp                encode: Huffman-compress the result into a .cmp container");

using platform::RgbaImage;

// Swaps the first and third byte of every pixel (BGRA <-> RGBA).
std::vector<uint8_t> SwapRedBlue(const uint8_t* px, size_t pixels) {
  // The caller must supply pixels * 4 readable bytes. The swap is its own inverse, so the same
  // call serves both directions: 10 20 30 255 becomes 30 20 10 255 and back.
  std::vector<uint8_t> out(px, px + pixels * 4);
  for (size_t i = 0; i < out.size(); i += 4) std::swap(out[i], out[i + 2]);
  return out;
}

// Goes by the file name alone; the contents are not looked at.
bool IsCmp(const std::string& path) {
  return platform::FoldAscii(std::filesystem::path(path).extension().string()) == ".cmp";
}

// Accepts 0 to 65535 and leaves `out` untouched on failure, so the caller's default survives. The
// upper bound also keeps every frame number within the uint16_t that EncodeAs stores in the
// sequence.
bool ParseInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    long v = std::stol(s, &used);
    // stol stops at the first character that is no digit, so "12x" gives 12 with used == 2;
    // comparing with the length refuses it. Text without a number, or one too large for a long,
    // throws and ends in the catch.
    if (used != s.size() || v < 0 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// Frame k of a decoded record as BGRA pixels (width x height x 4 bytes).
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// Expects k >= 0, which ParseInt ensures. How the pixels are found depends on the encoding,
// because the record stores each kind differently.
bool FrameOf(const PictureRecord& r, int k, Frame& out, std::string& error) {
  if (k >= r.frames) {
    error = "no frame " + std::to_string(k) + " (the picture has " + std::to_string(r.frames) + ")";
    return false;
  }
  const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  out.width = r.width;
  out.height = r.height;
  switch (r.encoding) {
    // Colour and alpha are held apart here: each pixel is an index into four-byte palette entries,
    // so index 5 reads its colour at byte 20, and the fourth byte comes from the alpha plane.
    case kIndexedAlphaRun248:
      out.bgra.resize(pixels * 4);
      for (size_t i = 0; i < pixels; ++i) {
        std::copy_n(&r.palette[4 * r.pixels[i]], 3, &out.bgra[i * 4]);
        out.bgra[i * 4 + 3] = r.alpha[i];
      }
      return true;
    // Each frame of this type has a size of its own, which replaces the picture's size set above.
    case kAbmType2: {
      const FrameImage& f = r.frame_images[static_cast<size_t>(k)];
      if (f.width == 0 || f.height == 0) {
        error = "frame " + std::to_string(k) + " is empty";
        return false;
      }
      out.width = f.width;
      out.height = f.height;
      out.bgra = f.bgra;
      return true;
    }
    default: {
      // The frames lie one after the other at four bytes a pixel: frame 2 of a 10x5 picture starts
      // at byte 2 * 50 * 4 = 400.
      auto first = r.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(k) * pixels * 4);
      out.bgra.assign(first, first + static_cast<std::ptrdiff_t>(pixels * 4));
      return true;
    }
  }
}

int Decode(const std::string& in_path, const std::string& out_path, int frame) {
  auto bytes = platform::ReadFileBytes(in_path, IsCmp(in_path) ? kCompressedWorkBufferSize : kPictureWorkBufferSize);
  if (!bytes) return Fail(in_path + ": cannot read");
  if (IsCmp(in_path)) {
    // From here on the expanded bytes stand in for the file's, so the picture decoder treats both
    // kinds of file alike.
    bytes = HuffmanDecode(bytes->data(), bytes->size());
    if (!bytes) return Fail(in_path + ": not a valid compressed file");
  }
  PictureRecord record;
  if (!DecodePictureInto(record, bytes->data(), bytes->size(), false, true)) {
    return Fail(in_path + ": not a valid picture");
  }
  Frame image;
  std::string error;
  if (!FrameOf(record, frame, image, error)) return Fail(in_path + ": " + error);
  if (!platform::WritePngBgra(out_path, image.bgra.data(), image.width, image.height, image.width * 4, false)) {
    return Fail(out_path + ": cannot write");
  }
  return 0;
}

// A palette of the picture's colours; entry 0 is black, which transparent
// pixels of the indexed alpha-run form use.
bool BuildPalette(const std::vector<uint8_t>& bgra, std::vector<uint8_t>& palette,
                  std::vector<uint8_t>& index, std::string& error) {
  palette.assign(kPaletteSize, 0);
  // Black is entered beforehand, so opaque black shares entry 0 and the first other colour gets
  // entry 1.
  std::map<uint32_t, int> slots{{0u, 0}};
  index.resize(bgra.size() / 4);
  for (size_t i = 0; i < index.size(); ++i) {
    const uint8_t* p = &bgra[i * 4];
    // The colour under a fully transparent pixel is dropped and takes up no entry.
    if (p[3] == 0) {
      index[i] = 0;
      continue;
    }
    uint32_t key = p[0] | p[1] << 8 | p[2] << 16;
    // The size is read before the insertion, so it is the number of the next free entry. If the
    // colour is already known, emplace changes nothing and `it` points to its existing entry.
    auto [it, added] = slots.emplace(key, static_cast<int>(slots.size()));
    if (added) {
      // 255 colours besides black fill entries 1 to 255; the next one would get 256, which does
      // not fit the one-byte index.
      if (it->second > 255) {
        error = "more than 256 colours (black included)";
        return false;
      }
      std::copy(p, p + 3, &palette[static_cast<size_t>(it->second) * 4]);
    }
    index[i] = static_cast<uint8_t>(it->second);
  }
  return true;
}

std::vector<uint8_t> AlphaPlane(const std::vector<uint8_t>& bgra) {
  std::vector<uint8_t> alpha(bgra.size() / 4);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = bgra[i * 4 + 3];
  return alpha;
}

// The file bytes of `format`, or empty with an error.
std::vector<uint8_t> EncodeAs(const std::string& format, const RgbaImage& png, int frames, std::string& error) {
  const std::vector<uint8_t> bgra = SwapRedBlue(png.rgba.data(), png.rgba.size() / 4);
  const int w = png.width, h = png.height;
  if ((format == "bmp8" || format == "bmp24") && w % 4 != 0) {
    // The loaders read these rows both with and without padding; only widths
    // that need none are read alike.
    error = format + " needs a width that is a multiple of 4";
    return {};
  }
  if (format == "bmp24") return WriteBmp24(w, h, bgra.data());
  if (format == "ar32") return WriteAlphaRun32(w, h, bgra.data());
  if (format == "bmp8" || format == "ar248") {
    std::vector<uint8_t> palette, index;
    if (!BuildPalette(bgra, palette, index, error)) return {};
    if (format == "bmp8") return WriteBmp8(w, h, palette.data(), index.data());
    return WriteAlphaRun248(w, h, palette.data(), index.data(), AlphaPlane(bgra).data());
  }
  if (format != "abm1" && format != "abm2" && format != "abm3") {
    error = "unknown format " + format;
    return {};
  }
  // ParseInt lets 0 through, so the test for frames < 1 has to come before the remainder, which
  // would otherwise divide by zero.
  if (frames < 1 || h % frames != 0) {
    error = "the picture's height is not a multiple of the frame count";
    return {};
  }
  AbmInput in;
  // The check above leaves only "abm1" to "abm3", so the fourth character is the digit 1, 2 or 3.
  in.type = format[3] - '0';
  in.width = w;
  in.height = h / frames;
  AbmSequence all;
  // A 100x300 picture with 3 frames gives frames of 100x100 and 40000 bytes; frame 1 is then bytes
  // 40000 to 79999.
  const size_t frame_bytes = static_cast<size_t>(w) * static_cast<size_t>(in.height) * 4;
  for (int f = 0; f < frames; ++f) {
    AbmFrameInput frame;
    frame.rect = {0, 0, w, in.height, 0};
    frame.bgra.assign(bgra.begin() + static_cast<std::ptrdiff_t>(f * frame_bytes),
                      bgra.begin() + static_cast<std::ptrdiff_t>((f + 1) * frame_bytes));
    in.frames.push_back(std::move(frame));
    all.frames.push_back(static_cast<uint16_t>(f));
  }
  in.sequences.push_back(all);
  auto out = WriteAbm(in);
  if (out.empty()) error = "cannot write these frames";
  return out;
}

// The formats that store colours only.
bool DropsAlpha(const std::string& format) { return format == "bmp8" || format == "bmp24" || format == "abm1"; }

// Any alpha below 255 counts, so partly transparent pixels cause the warning too.
bool HasTransparency(const RgbaImage& png) {
  for (size_t i = 3; i < png.rgba.size(); i += 4)
    if (png.rgba[i] != 255) return true;
  return false;
}

int Encode(const std::string& in_path, const std::string& out_path, const std::string& format, int frames,
           bool cmp) {
  RgbaImage png;
  std::string error;
  if (!platform::ReadPng(in_path, png, error)) return Fail(in_path + ": " + error);
  auto bytes = EncodeAs(format, png, frames, error);
  if (bytes.empty()) return Fail(in_path + ": " + error);
  // Only a warning: the file is still written and the exit code stays 0. In bmp8 fully transparent
  // pixels turn black, since BuildPalette gives them entry 0.
  if (DropsAlpha(format) && HasTransparency(png)) {
    std::fprintf(stderr, "tul: %s: warning: %s keeps no alpha; its transparent pixels are written opaque\n",
                 in_path.c_str(), format.c_str());
  }
  // The output name is left as given, but Decode expands only names ending in .cmp, so the result
  // needs that extension to be read back.
  if (cmp) bytes = HuffmanEncode(bytes.data(), bytes.size());
  if (!platform::WriteFileAtomically(out_path, bytes)) return Fail(out_path + ": cannot write");
  return 0;
}

int RunPic(const std::vector<std::string>& args) {
  // Never null, because the registration above enters "pic" before main runs.
  const Command& self = *FindCommand("pic");
  if (args.size() < 3) return UsageError(self);
  std::string format;
  int frame = 0, frames = 1;
  bool cmp = false;
  for (size_t i = 3; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    // A missing or malformed value makes the condition false, and the option then falls through to
    // the usage error.
    if (args[i] == "--frame" && has_value && ParseInt(args[i + 1], frame)) {
      ++i;
    } else if (args[i] == "--frames" && has_value && ParseInt(args[i + 1], frames)) {
      ++i;
    } else if (args[i] == "--format" && has_value) {
      format = args[++i];
    } else if (args[i] == "--cmp") {
      cmp = true;
    } else {
      return UsageError(self);
    }
  }
  if (args[0] == "decode" && format.empty() && !cmp) return Decode(args[1], args[2], frame);
  if (args[0] == "encode" && !format.empty()) return Encode(args[1], args[2], format, frames, cmp);
  return UsageError(self);
}

}  // namespace
}  // namespace tul::app
