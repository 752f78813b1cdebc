// Small movies for the movie tests, written with the engine's own movie writer:
// flat grey frames whose level tells the frame number, and a steady tone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

#include "platform/movie_writer.h"

namespace tul::test {

constexpr int kClipFps = 25;  // 40 ms a frame
constexpr int kClipRate = 44100;
constexpr int kToneAmplitude = 8000;

// The grey level of frame k of a clip.
inline int ClipLevel(int frame) { return 16 + 9 * (frame % 25); }

struct ClipSpec {
  int width = 64, height = 48;  // 0: no video
  int frames = 25;
  int audio_rate = kClipRate;   // 0: no sound
  // A fine pattern around the grey level that changes every frame, so that the
  // pictures, not the sound, fill most of the file.
  bool textured = false;
  platform::MovieWriterSettings::Video video = platform::MovieWriterSettings::Video::kMpeg1;
  bool avi = false;
};

// Writes the clip; false when the writer failed.
inline bool WriteClip(const std::filesystem::path& path, const ClipSpec& spec = {}) {
  platform::MovieWriterSettings s;
  s.width = spec.width;
  s.height = spec.height;
  s.fps = kClipFps;
  s.video = spec.video;
  s.quality = 2;
  s.audio_rate = spec.audio_rate;
  s.avi = spec.avi;
  platform::MovieWriter w;
  std::filesystem::create_directories(path.parent_path());
  if (!w.Open(path, s)) return false;
  std::vector<uint8_t> picture(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) * 4);
  const int samples_per_frame = spec.audio_rate / kClipFps;
  std::vector<int16_t> tone;
  for (int k = 0; k < spec.frames; ++k) {
    if (spec.width > 0) {
      for (size_t i = 0; i < picture.size(); i += 4) {
        uint32_t hash = static_cast<uint32_t>(i / 4) * 2654435761u + static_cast<uint32_t>(k) * 97u;
        int texture = spec.textured ? static_cast<int>(hash >> 27) - 16 : 0;
        picture[i] = picture[i + 1] = picture[i + 2] = static_cast<uint8_t>(std::clamp(ClipLevel(k) + texture, 0, 255));
        picture[i + 3] = 255;
      }
      if (!w.AddFrame(picture.data())) return false;
    }
    if (spec.audio_rate > 0) {
      tone.clear();
      for (int i = 0; i < samples_per_frame; ++i) {
        double t = static_cast<double>(k * samples_per_frame + i) / spec.audio_rate;
        auto v = static_cast<int16_t>(kToneAmplitude * std::sin(2 * std::numbers::pi * 1000 * t));
        tone.push_back(v);
        tone.push_back(v);
      }
      if (!w.AddAudio(tone)) return false;
    }
  }
  return w.Finish();
}

// The mean green level of the 16x16 square at the picture's centre.
inline int CentreLevel(const std::vector<uint8_t>& bgra, int width, int height) {
  int sum = 0;
  for (int y = height / 2 - 8; y < height / 2 + 8; ++y) {
    for (int x = width / 2 - 8; x < width / 2 + 8; ++x) {
      sum += bgra.at((static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 + 1);
    }
  }
  return (sum + 128) / 256;
}

// The frame number whose level is nearest to a decoded grey level.
inline int FrameOfLevel(int level) {
  return static_cast<int>(std::lround((level - 16) / 9.0));
}

// The root mean square of interleaved samples.
inline double Rms(const std::vector<int16_t>& s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

}  // namespace tul::test
