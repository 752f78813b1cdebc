// Writes small movies with FFmpeg's own encoders: MPEG-1 or MPEG-2 video and
// MP2 sound in an MPEG program stream or an AVI file. The demo game's movie and the movie
// tests' fixtures are made with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tul::platform {

struct MovieWriterSettings {
  enum class Video { kMpeg1, kMpeg2 };
  int width = 0, height = 0;  // 0: no video stream
  int fps = 25;               // one of MPEG's frame rates (24, 25, 30, 50, 60)
  Video video = Video::kMpeg1;
  int quality = 4;            // fixed quantiser, 1 (best) to 31
  int audio_rate = 0;         // stereo MP2 at 32000, 44100 or 48000 Hz; 0: no sound
  bool avi = false;           // an AVI file instead of a program stream
};

class MovieWriter {
 public:
  MovieWriter();
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  bool Open(const std::filesystem::path& path, const MovieWriterSettings& settings);
  // One picture of width * height BGRA pixels, rows top-down.
  bool AddFrame(const uint8_t* bgra);
  // Interleaved stereo samples, any amount; the last block is padded with silence.
  bool AddAudio(std::span<const int16_t> stereo);
  // Flushes the encoders and closes the file; false when anything failed on the way.
  bool Finish();

 private:
  struct Av;
  std::unique_ptr<Av> av_;
  bool failed_ = false;
};

}  // namespace tul::platform
