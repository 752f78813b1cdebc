#include "platform/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>

namespace tul::platform {
namespace {

// Containers the engine plays; anything else (pictures, bare sound files) is no movie.
constexpr char kContainers[] = "mpeg,mpegts,mpegvideo,avi,mov,matroska,ogg,asf,flv";
constexpr int kIoBufferBytes = 32768;
// One read or decode call gives up after this long: a reader that stalls ends the movie.
constexpr int64_t kCallTimeoutMs = 1000;
// Video packets held back while sound is read ahead of the pictures.
constexpr size_t kMaxHeldVideoBytes = 16u << 20;
// Sound not yet taken: beyond this the oldest is dropped (the taker has stalled).
constexpr size_t kMaxAudioSeconds = 10;
// A movie's sound is resampled only within these bounds: the resampler's set-up
// grows with the rate it is given, and a damaged header can give it billions;
// a rate of a few hertz would be stretched hundreds of times over (no movie's
// sound is below the telephone's 8,000).
constexpr int kMinMovieSoundRate = 4000;
constexpr int kMaxMovieSoundRate = 384000;
constexpr int kMaxMovieSoundChannels = 8;

// A steady clock keeps the deadlines right when the system time is changed.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}


// FFmpeg's read callback must report the end as AVERROR_EOF, while MovieInput reports it as 0, so
// the two are translated here.
int ReadInput(void* opaque, uint8_t* buf, int size) {
  int n = static_cast<MovieInput*>(opaque)->Read(buf, size);
  if (n < 0) return AVERROR(EIO);
  return n == 0 ? AVERROR_EOF : n;
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<MovieInput*>(opaque);
  // FFmpeg may add AVSEEK_FORCE to whence; it has to be masked off before whence is compared or
  // passed on. AVSEEK_SIZE asks for the length and must not move the position.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    int64_t size = in->Size();
    return size < 0 ? AVERROR(ENOSYS) : size;
  }
  int64_t pos = in->Seek(offset, whence);
  return pos < 0 ? AVERROR(EIO) : pos;
}

// Resolves an lseek-style request to an absolute position, or -1 when it would be negative or
// overflow. With size 100, SEEK_END and -30 give 70, while SEEK_SET and -1 fail. A position past
// the end is allowed. An unknown size (-1) makes only SEEK_END fail, through the check on base.
int64_t SeekIn(int64_t pos, int64_t size, int64_t offset, int whence) {
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos : size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  // The limit is compared by subtraction because base + offset itself could overflow. Since base
  // is not negative here, a negative offset cannot overflow the sum.
  if (base < 0 || offset > INT64_MAX - base) return -1;
  int64_t to = base + offset;
  return to < 0 ? -1 : to;
}

// Returns an opened decoder that the caller must free, or null when there is no decoder or it will
// not open.
AVCodecContext* OpenCodec(const AVStream* st) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  // Bounds the picture area the decoder accepts, since a stream can declare a new size after its
  // header was checked. ReceiveVideo still checks both sides, as a long narrow picture can stay
  // below this area.
  ctx->max_pixels = static_cast<int64_t>(kMaxMovieSide) * kMaxMovieSide;
  ctx->thread_count = 1;
  if (avcodec_parameters_to_context(ctx, st->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

}  // namespace

// The log level is global to the process, so this affects other users of FFmpeg in it as well.
void QuietLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::unique_ptr<FileMovieInput> FileMovieInput::Open(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing. Directories and
  // devices are turned away here, before fopen.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return nullptr;
  }
  // The size is measured once; later seeks from the end count from this value.
  int64_t size = ftello(f);
  std::rewind(f);
  return std::unique_ptr<FileMovieInput>(new FileMovieInput(f, size));
}

FileMovieInput::~FileMovieInput() { std::fclose(file_); }

int FileMovieInput::Read(uint8_t* buf, int size) {
  size_t n = std::fread(buf, 1, static_cast<size_t>(std::max(size, 0)), file_);
  // A read that fails after delivering some bytes returns those bytes; -1 is given only when none
  // came.
  if (n == 0 && std::ferror(file_)) return -1;
  return static_cast<int>(n);
}

int64_t FileMovieInput::Seek(int64_t offset, int whence) {
  int64_t to = SeekIn(ftello(file_), size_, offset, whence);
  if (to < 0 || fseeko(file_, to, SEEK_SET) != 0) return -1;
  return to;
}

int MemoryMovieInput::Read(uint8_t* buf, int size) {
  // pos_ never exceeds the size, so the subtraction cannot wrap around. At the end it gives 0, and
  // a negative size counts as 0.
  size_t n = std::min(static_cast<size_t>(std::max(size, 0)), bytes_.size() - pos_);
  if (n) std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<int>(n);
}

int64_t MemoryMovieInput::Seek(int64_t offset, int whence) {
  int64_t to = SeekIn(static_cast<int64_t>(pos_), Size(), offset, whence);
  if (to < 0) return -1;
  // Clamping keeps the invariant Read depends on; after a seek past the end the next Read returns
  // 0.
  pos_ = std::min(static_cast<size_t>(to), bytes_.size());
  return to;
}

// Owns the FFmpeg objects of one open movie. OpenStreams may stop halfway, so the destructor has
// to cope with members that are still null. The single packet and frame are shared by sound and
// video, so each user must release its contents before the other side runs.
struct MovieDecoder::Av {
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1, audio_index = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::deque<AVPacket*> held_video;  // read while sound was filled ahead
  size_t held_bytes = 0;
  bool demux_ended = false;
  int64_t origin_us = 0;  // the container's start, in AV_TIME_BASE
  // The sound format the resampler was set up for.
  int in_rate = 0, in_channels = 0, in_format = -1;

  ~Av() {
    ClearHeld();
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(sws);
    swr_free(&swr);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);  // leaves our own I/O context alone
    if (io) {
      // The buffer is freed through the context, because FFmpeg may have replaced the one that was
      // passed in.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
  void ClearHeld() {
    for (AVPacket* p : held_video) av_packet_free(&p);
    held_video.clear();
    held_bytes = 0;
  }
  // Converts a stream timestamp to movie time. 180000 in units of 1/90000 is 2000 ms; with an
  // origin of 500000 us the result is 1500. Times before the first picture come out negative.
  int64_t Ms(int64_t ts, AVRational tb) const {
    return av_rescale_q(ts, tb, AVRational{1, 1000}) - origin_us / 1000;
  }
};

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::IsOpen() const { return av_ != nullptr; }
bool MovieDecoder::HasAudio() const { return av_ && av_->audio; }

// FFmpeg polls this during blocking work and aborts when it returns nonzero.
int MovieDecoder::InterruptCallback(void* self) { return static_cast<MovieDecoder*>(self)->GivenUp(); }

bool MovieDecoder::GivenUp() const { return interrupted_.load() || SteadyMs() > deadline_ms_; }

void MovieDecoder::StartCall() { deadline_ms_ = SteadyMs() + kCallTimeoutMs; }

MovieOpenResult MovieDecoder::Open(const std::filesystem::path& path, int audio_rate) {
  Close();
  std::unique_ptr<FileMovieInput> in = FileMovieInput::Open(path);
  if (!in) return MovieOpenResult::kMissing;
  return Open(std::move(in), audio_rate);
}

MovieOpenResult MovieDecoder::Open(std::unique_ptr<MovieInput> input, int audio_rate) {
  Close();
  if (!input) return MovieOpenResult::kMissing;
  QuietLibraryLog();
  // Close leaves this flag alone, so an interrupted decoder stays interrupted until a new input is
  // opened.
  interrupted_.store(false);
  input_ = std::move(input);
  av_ = std::make_unique<Av>();
  MovieOpenResult r = OpenStreams(audio_rate);
  // OpenStreams returns from the middle on failure and leaves the cleanup to this Close.
  if (r != MovieOpenResult::kOk) Close();
  return r;
}

MovieOpenResult MovieDecoder::OpenStreams(int audio_rate) {
  Av& a = *av_;
  if (!a.packet || !a.frame) return MovieOpenResult::kNotMovie;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return MovieOpenResult::kNotMovie;
  a.io = avio_alloc_context(buffer, kIoBufferBytes, 0, input_.get(), ReadInput, nullptr, SeekInput);
  if (!a.io) {
    av_free(buffer);
    return MovieOpenResult::kNotMovie;
  }
  a.format = avformat_alloc_context();
  if (!a.format) return MovieOpenResult::kNotMovie;
  a.format->pb = a.io;
  a.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  a.format->interrupt_callback = AVIOInterruptCB{&MovieDecoder::InterruptCallback, this};
  a.format->format_whitelist = av_strdup(kContainers);
  a.format->probesize = 1 << 20;
  a.format->max_analyze_duration = 2 * AV_TIME_BASE;
  StartCall();
  if (avformat_open_input(&a.format, nullptr, nullptr, nullptr) < 0) return MovieOpenResult::kNotMovie;

  // Frames decoded while the streams are probed obey the same size cap.
  std::vector<AVDictionary*> options(a.format->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", int64_t{kMaxMovieSide} * kMaxMovieSide, 0);
  int info = avformat_find_stream_info(a.format, options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  if (info < 0) return MovieOpenResult::kNotMovie;

  a.video_index = av_find_best_stream(a.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (a.video_index < 0) return MovieOpenResult::kNoVideo;
  AVStream* vs = a.format->streams[a.video_index];
  const AVCodecParameters* par = vs->codecpar;
  if (par->width > kMaxMovieSide || par->height > kMaxMovieSide) return MovieOpenResult::kTooLarge;
  if (par->width <= 0 || par->height <= 0) return MovieOpenResult::kNotMovie;
  a.video = OpenCodec(vs);
  if (!a.video) return MovieOpenResult::kUnsupported;
  width_ = par->width;
  height_ = par->height;

  // Times count from the first picture; sound before it is dropped.
  a.origin_us = vs->start_time != AV_NOPTS_VALUE ? av_rescale_q(vs->start_time, vs->time_base, AVRational{1, AV_TIME_BASE})
                : a.format->start_time != AV_NOPTS_VALUE ? a.format->start_time
                                                         : 0;
  if (a.format->duration != AV_NOPTS_VALUE && a.format->duration > 0) duration_ms_ = a.format->duration / 1000;
  AVRational rate = av_guess_frame_rate(a.format, vs, nullptr);
  if (rate.num > 0 && rate.den > 0) {
    frame_us_ = std::clamp<int64_t>(av_rescale(1000000, rate.den, rate.num), 1000, 1000000);
  }
  if (audio_rate > 0) {
    a.audio_index = av_find_best_stream(a.format, AVMEDIA_TYPE_AUDIO, -1, a.video_index, nullptr, 0);
    if (a.audio_index >= 0) a.audio = OpenCodec(a.format->streams[a.audio_index]);
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    // A sound stream that cannot be resampled leaves the movie silent.
    if (a.audio && (a.audio->sample_rate < kMinMovieSoundRate || a.audio->sample_rate > kMaxMovieSoundRate ||
                    a.audio->ch_layout.nb_channels <= 0 || a.audio->ch_layout.nb_channels > kMaxMovieSoundChannels ||
                    swr_alloc_set_opts2(&a.swr, &stereo, AV_SAMPLE_FMT_S16, audio_rate, &a.audio->ch_layout,
                                        a.audio->sample_fmt, a.audio->sample_rate, 0, nullptr) < 0 ||
                    swr_init(a.swr) < 0)) {
      avcodec_free_context(&a.audio);
      swr_free(&a.swr);
    }
    if (a.audio) {
      audio_rate_ = audio_rate;
      a.in_rate = a.audio->sample_rate;
      a.in_channels = a.audio->ch_layout.nb_channels;
      a.in_format = a.audio->sample_fmt;
    } else {
      a.audio_index = -1;
    }
  }
  for (unsigned i = 0; i < a.format->nb_streams; ++i) {
    if (static_cast<int>(i) != a.video_index && static_cast<int>(i) != a.audio_index) {
      a.format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  return MovieOpenResult::kOk;
}

void MovieDecoder::Close() {
  av_.reset();
  input_.reset();
  width_ = height_ = 0;
  duration_ms_ = -1;
  frame_us_ = 40000;
  audio_rate_ = 0;
  skip_before_ms_ = 0;
  from_start_ = true;
  last_pts_ms_ = -1;
  video_ended_ = audio_ended_ = video_flushed_ = false;
  audio_.clear();
}

// On kVideo and kAudio the packet stays in a.packet, and the caller must unref it or move it out
// before the next read. The end is remembered, so later calls return kEnd without touching the
// input until FlushDecoders clears it.
MovieDecoder::Packet MovieDecoder::ReadPacket() {
  Av& a = *av_;
  while (!a.demux_ended) {
    // A read error, a timeout or an interrupt ends the stream where it stands.
    if (av_read_frame(a.format, a.packet) < 0) {
      a.demux_ended = true;
      break;
    }
    if (a.packet->stream_index == a.video_index) return Packet::kVideo;
    if (a.packet->stream_index == a.audio_index) return Packet::kAudio;
    av_packet_unref(a.packet);
  }
  return Packet::kEnd;
}

MovieDecoder::Result MovieDecoder::NextVideo(MovieFrame& frame) {
  if (!av_ || video_ended_) return Result::kEnd;
  Av& a = *av_;
  StartCall();
  for (;;) {
    // Taking finished pictures before sending more empties the decoder, so it has room for the
    // next packet. One packet may give no picture, or several, because of reordering.
    if (ReceiveVideo(frame)) return Result::kOk;
    if (video_flushed_ || GivenUp()) {
      video_ended_ = true;
      return Result::kEnd;
    }
    // Held packets were read earlier than anything still in the container, and the decoder needs
    // them in stream order.
    if (!a.held_video.empty()) {
      AVPacket* p = a.held_video.front();
      a.held_video.pop_front();
      a.held_bytes -= static_cast<size_t>(p->size);
      avcodec_send_packet(a.video, p);  // a damaged packet is skipped
      av_packet_free(&p);
      continue;
    }
    switch (ReadPacket()) {
      case Packet::kVideo:
        avcodec_send_packet(a.video, a.packet);
        av_packet_unref(a.packet);
        break;
      case Packet::kAudio:
        DecodeAudioPacket(false);
        av_packet_unref(a.packet);
        break;
      case Packet::kEnd:
        // A null packet makes the decoder give out the pictures it still holds back. The loop
        // collects them one call at a time, and video_flushed_ ends the video once none is left.
        avcodec_send_packet(a.video, nullptr);
        video_flushed_ = true;
        if (a.audio && !audio_ended_) DecodeAudioPacket(true);
        break;
    }
  }
}

// A frame without its own time (AVI keeps none) follows the one before, the
// first from the start at 0; the library's guess from the decode times would
// be a frame late.
int64_t MovieDecoder::FrameTimeMs(const AVFrame& f) const {
  const AVRational tb = av_->format->streams[av_->video_index]->time_base;
  if (f.pts != AV_NOPTS_VALUE) return av_->Ms(f.pts, tb);
  if (last_pts_ms_ >= 0) return last_pts_ms_ + frame_us_ / 1000;
  if (from_start_ || f.best_effort_timestamp == AV_NOPTS_VALUE) return skip_before_ms_;
  return av_->Ms(f.best_effort_timestamp, tb);
}

bool MovieDecoder::ReceiveVideo(MovieFrame& frame) {
  Av& a = *av_;
  while (avcodec_receive_frame(a.video, a.frame) == 0) {
    const AVFrame& f = *a.frame;
    const int64_t ms = FrameTimeMs(f);
    bool keep = f.width > 0 && f.height > 0 && f.width <= kMaxMovieSide && f.height <= kMaxMovieSide &&
                ms + frame_us_ / 1000 > skip_before_ms_;
    if (keep) {
      last_pts_ms_ = ms;
      frame.pts_ms = ms;
      keep = ConvertVideo(frame);
    }
    av_frame_unref(a.frame);
    if (keep) return true;
  }
  return false;
}

bool MovieDecoder::ConvertVideo(MovieFrame& frame) {
  Av& a = *av_;
  const AVFrame& f = *a.frame;
  // A frame whose size changed mid-stream is scaled to the movie's size.
  a.sws = sws_getCachedContext(a.sws, f.width, f.height, static_cast<AVPixelFormat>(f.format), width_, height_,
                               AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!a.sws) return false;
  // The scaler may store a whole vector word at a row's last pixel, past the
  // picture's end for an odd width (8 bytes at 47 x 3840): it writes into slack
  // that is cut off again, so the frame keeps its size.
  constexpr size_t kScalerSlack = 64;
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  frame.bgra.resize(bytes + kScalerSlack);
  uint8_t* dst[4] = {frame.bgra.data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {width_ * 4, 0, 0, 0};
  const bool whole = sws_scale(a.sws, f.data, f.linesize, 0, f.height, dst, dst_stride) == height_;
  frame.bgra.resize(bytes);
  return whole;
}

MovieDecoder::Result MovieDecoder::FillAudio(size_t frames) {
  if (!HasAudio()) return Result::kEnd;
  Av& a = *av_;
  StartCall();
  // The waiting sound is checked first, so a request it already covers gets kOk even after the
  // sound has ended.
  while (AudioFrames() < frames) {
    if (audio_ended_) return Result::kEnd;
    // The caller must take pictures with NextVideo to shrink the queue before more sound can be
    // read. The check comes before the read, so the queue can pass the limit by one packet.
    if (a.held_bytes > kMaxHeldVideoBytes) return Result::kBlocked;
    if (GivenUp()) {
      audio_ended_ = true;
      return Result::kEnd;
    }
    switch (ReadPacket()) {
      case Packet::kAudio:
        DecodeAudioPacket(false);
        av_packet_unref(a.packet);
        break;
      case Packet::kVideo: {
        AVPacket* held = av_packet_alloc();
        if (!held) return Result::kBlocked;
        // Moving the reference hands over the data without a copy and leaves a.packet empty for
        // the next read.
        av_packet_move_ref(held, a.packet);
        a.held_bytes += static_cast<size_t>(held->size);
        a.held_video.push_back(held);
        break;
      }
      case Packet::kEnd:
        DecodeAudioPacket(true);
        break;
    }
  }
  return Result::kOk;
}

// Decodes the packet in a.packet, which the caller still has to unref, or drains the decoder when
// flush is set. Receiving until nothing is left keeps the decoder ready for the next packet. A
// flush ends the sound even if the decoder refused it.
void MovieDecoder::DecodeAudioPacket(bool flush) {
  Av& a = *av_;
  if (avcodec_send_packet(a.audio, flush ? nullptr : a.packet) < 0 && !flush) return;
  int r;
  while ((r = avcodec_receive_frame(a.audio, a.frame)) == 0) {
    ConvertAudio();
    av_frame_unref(a.frame);
  }
  if (flush) audio_ended_ = true;
}

void MovieDecoder::ConvertAudio() {
  Av& a = *av_;
  const AVFrame& f = *a.frame;
  // The resampler was set up for one input format; a stream that changes it mid-way loses those frames.
  if (f.sample_rate != a.in_rate || f.ch_layout.nb_channels != a.in_channels || f.format != a.in_format) return;
  if (f.nb_samples <= 0) return;
  int64_t start = f.best_effort_timestamp;
  if (start != AV_NOPTS_VALUE) {
    // The block's end decides, so one that straddles the seek point is kept whole: 1152 samples at
    // 48000 Hz last 24 ms, so a block starting at 980 ends at 1004 and survives a skip to 1000.
    int64_t end_ms = a.Ms(start, a.format->streams[a.audio_index]->time_base) + int64_t{f.nb_samples} * 1000 / f.sample_rate;
    if (end_ms <= skip_before_ms_) return;
  }
  // This is an upper bound that includes samples still inside the resampler. The buffer grows by
  // it, at two values per stereo frame, and is then cut back to what was really written; a
  // negative result restores the old size.
  int room = swr_get_out_samples(a.swr, f.nb_samples);
  if (room <= 0) return;
  size_t old = audio_.size();
  audio_.resize(old + static_cast<size_t>(room) * 2);
  auto* out = reinterpret_cast<uint8_t*>(audio_.data() + old);
  int got = swr_convert(a.swr, &out, room, const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
  audio_.resize(old + static_cast<size_t>(std::max(got, 0)) * 2);
  // The cap counts single values: at 44100 Hz it is 10 * 44100 * 2 = 882000. Both it and the
  // buffer size are even, so dropping from the front never swaps left and right.
  const size_t cap = kMaxAudioSeconds * static_cast<size_t>(audio_rate_) * 2;
  if (audio_.size() > cap) audio_.erase(audio_.begin(), audio_.begin() + static_cast<ptrdiff_t>(audio_.size() - cap));
}

void MovieDecoder::TakeAudio(std::vector<int16_t>& out) {
  out.insert(out.end(), audio_.begin(), audio_.end());
  audio_.clear();
}

// Forgets everything read or decoded at the old position, so that nothing from before a seek
// appears after it.
void MovieDecoder::FlushDecoders() {
  Av& a = *av_;
  a.ClearHeld();
  a.demux_ended = false;
  avcodec_flush_buffers(a.video);
  if (a.audio) {
    avcodec_flush_buffers(a.audio);
    // Closing and reopening the resampler discards the samples it had buffered while keeping its
    // settings.
    swr_close(a.swr);
    swr_init(a.swr);
  }
  audio_.clear();
  video_ended_ = audio_ended_ = video_flushed_ = false;
  last_pts_ms_ = -1;
}

bool MovieDecoder::Seek(int64_t ms) {
  if (!av_) return false;
  Av& a = *av_;
  StartCall();
  ms = std::max<int64_t>(ms, 0);
  // The start is found by position where the container allows it: a search by
  // time lands on any packet near it, and the pictures then wait for the next
  // key frame. Elsewhere the search starts a second early and the frames before
  // `ms` are dropped.
  bool ok = ms == 0 && !(a.format->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
            av_seek_frame(a.format, -1, 0, AVSEEK_FLAG_BYTE) >= 0;
  if (!ok) {
    const int64_t target = a.origin_us + std::max<int64_t>(ms - 1000, 0) * 1000;
    ok = av_seek_frame(a.format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0;
  }
  FlushDecoders();
  skip_before_ms_ = ms;
  from_start_ = ms == 0;
  if (!ok) video_ended_ = audio_ended_ = video_flushed_ = true;
  return ok;
}

}  // namespace tul::platform
