// Streaming Ogg Vorbis decoder over a loose file or an archive entry; decodes
// one second at a time into its own PCM buffer.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "media/pcm_format.h"
#include "base/thread.h"

namespace tul {

class CArc;

// One second of the largest playable format (96 kHz stereo 16-bit) fits.
constexpr size_t kPcmBufferBytes = 529200;

// The largest sound file opened: over an hour of music at a high bit rate.
// The opener reads the whole stream to find its pages; a larger one would hold
// the engine thread for too long.
constexpr uint64_t kMaxOggStreamBytes = 256u << 20;

// Whether `tail`, the last bytes of a stream (at least the largest page,
// 65,307 bytes, when the stream is longer), ends with a whole Ogg page whose
// checksum holds. A stream that does not makes the opener scan backwards over
// the whole stream, in time that grows with the square of its size.
bool EndsWithOggPage(const uint8_t* tail, size_t size);

// An archive entry read through positioned reads, so that streams on several
// threads never disturb one another.
struct ArchiveSource {
  const CArc* archive = nullptr;
  int entry = -1;
  uint32_t position = 0;
  uint32_t size = 0;
};

class COggStream {
 public:
  explicit COggStream(SoundReport report);
  ~COggStream();
  COggStream(const COggStream&) = delete;
  COggStream& operator=(const COggStream&) = delete;

  // The archive the next Open reads from; null: Open takes a loose file path.
  void SetArchive(CArc* archive) { archive_ = archive; }
  CArc* Archive() const { return archive_; }

  // 0 on success, -1 on failure (missing files and entries fail without a message).
  int Open(std::string_view name);
  // 1, or 0 when the decoder reports a failure.
  int Close();
  bool IsOpen() const { return open_; }

  // Decodes from byte `filled` of the PCM buffer up to one second (or up to
  // loop_end when stop_at_loop_end); the bytes now in the buffer.
  size_t Read(size_t filled, bool stop_at_loop_end, uint32_t loop_end);
  // 1 on success; 0 with a message.
  int SeekFrame(uint32_t frame);

  const uint8_t* Pcm() const { return pcm_.data(); }
  PcmFormat Format() const { return format_; }
  uint32_t FramePosition() const { return frame_position_; }
  void ResetFramePosition() { frame_position_ = 0; }

 private:
  static size_t ReadSource(void* dest, size_t size, size_t count, void* self);
  static int SeekSource(void* self, ogg_int64_t offset, int origin);
  static int CloseSource(void* self);
  static long TellSource(void* self);
  // The stream is small enough and ends with a whole page.
  bool StreamLooksWhole();

  SoundReport report_;
  CCriticalSection lock_;
  OggVorbis_File decoder_{};
  bool open_ = false;
  std::FILE* loose_ = nullptr;
  ArchiveSource source_;
  CArc* archive_ = nullptr;
  PcmFormat format_;
  uint32_t frame_position_ = 0;
  std::vector<uint8_t> pcm_;
};

}  // namespace tul
