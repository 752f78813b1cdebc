// Reader of RIFF WAVE files: the format chunk and the sample data, read in pieces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "media/pcm_format.h"

namespace tul {

struct WaveFormat {
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t bytes_per_second = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  std::vector<uint8_t> extra;  // the bytes after the 18-byte record (not PCM only)

  PcmFormat Pcm() const { return PcmFormat{static_cast<int>(rate), channels, bits}; }
  // Plain PCM in a format the mixer converts, with a consistent block size.
  bool Playable() const;
};

class CWaveReader {
 public:
  CWaveReader() = default;
  ~CWaveReader() { Close(); }
  CWaveReader(const CWaveReader&) = delete;
  CWaveReader& operator=(const CWaveReader&) = delete;

  // Opens a file and reads its format; false (and closed) unless it is a RIFF
  // WAVE file with a format chunk of at least 16 bytes.
  bool Open(const std::filesystem::path& path);
  // The same over an open stream, which the reader then owns.
  bool Open(std::FILE* file);
  // Positions at the start of the data chunk; false when there is none.
  bool StartData();
  // Reads up to `size` bytes of sample data; fewer at the end of the data.
  size_t Read(uint8_t* dest, size_t size);
  void Close();

  bool IsOpen() const { return file_ != nullptr; }
  const WaveFormat& Format() const { return format_; }
  uint64_t DataLeft() const { return data_left_; }

 private:
  // Finds a chunk from `from` on within the RIFF body; its body's offset and size.
  bool FindChunk(const char id[4], uint64_t from, uint64_t& body, uint32_t& size);
  bool ReadAt(uint64_t pos, void* dest, size_t count);

  std::FILE* file_ = nullptr;
  uint64_t end_ = 0;  // end of the RIFF body, bounded by the file size
  WaveFormat format_;
  uint64_t data_left_ = 0;
};

}  // namespace tul
