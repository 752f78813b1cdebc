// Movie decoding on FFmpeg: a container read through our own byte reader,
// video converted to BGRA at the movie's size, sound resampled to the
// mixer's interleaved stereo 16-bit format. Every read and decode call is
// bounded in time, so a truncated or hostile file ends the movie instead of
// hanging the thread that decodes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

struct AVFrame;  // the library's, known only to the decoder's source

namespace tul::platform {

// Where a movie's bytes come from. Calls come from the decoding thread only.
class MovieInput {
 public:
  virtual ~MovieInput() = default;
  // Bytes read into buf (0 at the end), or -1 on a read error.
  virtual int Read(uint8_t* buf, int size) = 0;
  // The new position after seeking as lseek does (SEEK_SET, SEEK_CUR, SEEK_END), or -1.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  // The total size in bytes, or -1 when unknown.
  virtual int64_t Size() = 0;
};

// A loose file.
class FileMovieInput : public MovieInput {
 public:
  // Null when the path is no readable regular file.
  static std::unique_ptr<FileMovieInput> Open(const std::filesystem::path& path);
  ~FileMovieInput() override;
  int Read(uint8_t* buf, int size) override;
  int64_t Seek(int64_t offset, int whence) override;
  int64_t Size() override { return size_; }

 private:
  FileMovieInput(std::FILE* f, int64_t size) : file_(f), size_(size) {}
  std::FILE* file_;
  int64_t size_;
};

// Bytes held by the caller, which keeps them alive while the decoder reads.
class MemoryMovieInput : public MovieInput {
 public:
  explicit MemoryMovieInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int Read(uint8_t* buf, int size) override;
  int64_t Seek(int64_t offset, int whence) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

enum class MovieOpenResult {
  kOk,
  kMissing,      // no such file
  kNotMovie,     // no container the engine plays, or unreadable
  kNoVideo,      // a container without a video stream
  kTooLarge,     // a frame larger than kMaxMovieSide on a side
  kUnsupported,  // a video codec without a decoder
};

// The largest frame side: the frame size comes from the file and sizes the frame buffers.
constexpr int kMaxMovieSide = 4096;

struct MovieFrame {
  std::vector<uint8_t> bgra;  // width * height * 4 bytes, rows top-down
  int64_t pts_ms = 0;         // from the start of the movie
};

// FFmpeg's own log stays quiet: the engine reports failures itself.
void QuietLibraryLog();

class MovieDecoder {
 public:
  MovieDecoder();
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Opens a movie; audio_rate 0 leaves the sound undecoded.
  MovieOpenResult Open(const std::filesystem::path& path, int audio_rate);
  MovieOpenResult Open(std::unique_ptr<MovieInput> input, int audio_rate);
  void Close();
  bool IsOpen() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int64_t DurationMs() const { return duration_ms_; }  // -1 when unknown
  int64_t FrameDurationUs() const { return frame_us_; }
  bool HasAudio() const;

  enum class Result { kOk, kEnd, kBlocked };
  // The next video frame in display order. Sound met on the way waits for TakeAudio.
  Result NextVideo(MovieFrame& frame);
  // Decodes until at least `frames` sound frames wait, the sound ends, or so many
  // video packets wait that reading on for sound would hold too much (kBlocked).
  Result FillAudio(size_t frames);
  size_t AudioFrames() const { return audio_.size() / 2; }
  // Appends the waiting sound (interleaved stereo 16-bit at the open rate) to `out`.
  void TakeAudio(std::vector<int16_t>& out);
  bool VideoEnded() const { return video_ended_; }
  bool AudioEnded() const { return !HasAudio() || audio_ended_; }

  // Restarts at `ms`: the next frame is the first shown at or after it. False when
  // the stream cannot seek; the decoder is then at its end.
  bool Seek(int64_t ms);

  // Safe from any thread: the running and every later read gives up until the next Open.
  void Interrupt() { interrupted_.store(true); }

 private:
  struct Av;
  enum class Packet { kVideo, kAudio, kEnd };
  static int InterruptCallback(void* self);
  MovieOpenResult OpenStreams(int audio_rate);
  // Each public call starts the clock of its time bound; GivenUp: the bound is
  // past or Interrupt was called.
  void StartCall();
  bool GivenUp() const;
  Packet ReadPacket();
  bool ReceiveVideo(MovieFrame& frame);
  int64_t FrameTimeMs(const AVFrame& f) const;
  void DecodeAudioPacket(bool flush);
  void ConvertAudio();
  bool ConvertVideo(MovieFrame& frame);
  void FlushDecoders();

  std::unique_ptr<Av> av_;
  std::unique_ptr<MovieInput> input_;
  std::atomic<bool> interrupted_{false};
  int64_t deadline_ms_ = 0;
  int width_ = 0, height_ = 0;
  int64_t duration_ms_ = -1;
  int64_t frame_us_ = 40000;
  int audio_rate_ = 0;
  int64_t skip_before_ms_ = 0;  // after a seek: frames and sound before this are dropped
  bool from_start_ = true;      // the next frame is the first of the movie
  int64_t last_pts_ms_ = -1;
  bool video_ended_ = false, audio_ended_ = false, video_flushed_ = false;
  std::vector<int16_t> audio_;
};

}  // namespace tul::platform
