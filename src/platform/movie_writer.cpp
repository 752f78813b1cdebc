/*
 * Encodes BGRA pictures and interleaved stereo samples and muxes them into one movie file. Open
 * builds the container, encoders and pixel converter and writes the header; AddFrame and AddAudio
 * then feed Av::Encode, and Finish drains the encoders and writes the trailer. Both streams share
 * one AVFrame and one AVPacket, so calls on a writer must not overlap. An error latches failed_,
 * which turns later additions away and makes Finish return false.
 */
#include "platform/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <vector>

#include "platform/movie_decoder.h"

namespace tul::platform {

// Owns the library objects of one movie, so an early return from Open leaves nothing to release by
// hand.
struct MovieWriter::Av {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  int64_t video_pts = 0, audio_pts = 0;
  std::vector<int16_t> pending;  // sound short of a whole encoder block
  bool header_written = false;

  ~Av() {
    // The I/O handle hangs off the format context, so it has to be closed before that context is
    // freed.
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  // The stream belongs to the format context; the returned codec context belongs to the caller and
  // is not yet open, so its settings can still be filled in.
  AVCodecContext* AddStream(AVCodecID id, AVStream*& stream) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return nullptr;
    stream = avformat_new_stream(format, nullptr);
    return stream ? avcodec_alloc_context3(codec) : nullptr;
  }

  bool OpenStream(AVCodecContext* ctx, AVStream* stream) {
    // Has to be set before avcodec_open2: such containers keep the codec headers in the stream
    // parameters, which are copied below once the encoder is open.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(ctx, ctx->codec, nullptr) < 0) return false;
    stream->time_base = ctx->time_base;
    return avcodec_parameters_from_context(stream->codecpar, ctx) >= 0;
  }

  // Sends one frame (null: the end) and writes every packet that comes out.
  bool Encode(AVCodecContext* ctx, AVStream* stream, const AVFrame* f) {
    if (avcodec_send_frame(ctx, f) < 0) return false;
    // One frame may yield no packet or several. EAGAIN means the encoder wants more input, EOF
    // that it is drained after a null frame; both are success.
    for (;;) {
      int r = avcodec_receive_packet(ctx, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // Writing the header may change the stream's time base, so timestamps are converted here.
      // With a 1/90000 stream clock, pts 1 at 25 fps becomes 3600.
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  bool EncodeAudioBlock(const int16_t* samples) {
    // The encoder may still hold a reference to the previous buffer, so each block gets a new one
    // instead of overwriting it.
    av_frame_unref(frame);
    frame->format = audio->sample_fmt;
    frame->nb_samples = audio->frame_size;
    frame->sample_rate = audio->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
      return false;
    }
    // frame_size counts samples per channel; S16 is interleaved, so both channels go into plane 0
    // as frame_size * 2 values.
    std::copy(samples, samples + audio->frame_size * 2, reinterpret_cast<int16_t*>(frame->data[0]));
    frame->pts = audio_pts;
    audio_pts += audio->frame_size;
    return Encode(audio, audio_stream, frame);
  }
};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::Open(const std::filesystem::path& path, const MovieWriterSettings& s) {
  QuietLibraryLog();
  av_ = std::make_unique<Av>();
  // Stays true through each early return below and is cleared only once the header is written.
  failed_ = true;
  Av& a = *av_;
  if (!a.frame || !a.packet) return false;
  bool mpeg2 = s.video == MovieWriterSettings::Video::kMpeg2;
  const char* container = s.avi ? "avi" : mpeg2 ? "vob" : "mpeg";
  if (avformat_alloc_output_context2(&a.format, nullptr, container, path.c_str()) < 0) return false;
  if (s.width > 0) {
    a.video = a.AddStream(mpeg2 ? AV_CODEC_ID_MPEG2VIDEO : AV_CODEC_ID_MPEG1VIDEO, a.video_stream);
    if (!a.video) return false;
    a.video->width = s.width;
    a.video->height = s.height;
    a.video->time_base = AVRational{1, s.fps};
    a.video->framerate = AVRational{s.fps, 1};
    a.video->pix_fmt = AV_PIX_FMT_YUV420P;
    a.video->gop_size = 12;
    // AVI keeps no presentation times: without B-frames the order of the frames is their time.
    a.video->max_b_frames = s.avi ? 0 : 2;
    a.video->flags |= AV_CODEC_FLAG_QSCALE;
    // The encoder takes quality in lambda units: quality 4 becomes 4 * 118 = 472.
    a.video->global_quality = FF_QP2LAMBDA * s.quality;
    if (!a.OpenStream(a.video, a.video_stream)) return false;
    a.sws = sws_getContext(s.width, s.height, AV_PIX_FMT_BGRA, s.width, s.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
    if (!a.sws) return false;
  }
  if (s.audio_rate > 0) {
    a.audio = a.AddStream(AV_CODEC_ID_MP2, a.audio_stream);
    if (!a.audio) return false;
    a.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    a.audio->sample_rate = s.audio_rate;
    a.audio->bit_rate = 192000;
    a.audio->time_base = AVRational{1, s.audio_rate};
    av_channel_layout_default(&a.audio->ch_layout, 2);
    if (!a.OpenStream(a.audio, a.audio_stream)) return false;
  }
  if (avio_open(&a.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(a.format, nullptr) < 0) return false;
  a.header_written = true;
  failed_ = false;
  return true;
}

bool MovieWriter::AddFrame(const uint8_t* bgra) {
  if (failed_ || !av_->video) return false;
  Av& a = *av_;
  av_frame_unref(a.frame);
  a.frame->format = AV_PIX_FMT_YUV420P;
  a.frame->width = a.video->width;
  a.frame->height = a.video->height;
  if (av_frame_get_buffer(a.frame, 0) < 0) {
    failed_ = true;
    return false;
  }
  const uint8_t* src[4] = {bgra, nullptr, nullptr, nullptr};
  int src_stride[4] = {a.video->width * 4, 0, 0, 0};
  sws_scale(a.sws, src, src_stride, 0, a.video->height, a.frame->data, a.frame->linesize);
  a.frame->pts = a.video_pts++;
  if (!a.Encode(a.video, a.video_stream, a.frame)) failed_ = true;
  return !failed_;
}

bool MovieWriter::AddAudio(std::span<const int16_t> stereo) {
  if (failed_ || !av_->audio) return false;
  Av& a = *av_;
  a.pending.insert(a.pending.end(), stereo.begin(), stereo.end());
  // The encoder takes whole blocks only. With a frame_size of 1152 a block is 2304 values: 6000
  // waiting values give two blocks and leave 1392 for the next call.
  const size_t block = static_cast<size_t>(a.audio->frame_size) * 2;
  size_t done = 0;
  for (; a.pending.size() - done >= block; done += block) {
    if (!a.EncodeAudioBlock(a.pending.data() + done)) {
      failed_ = true;
      return false;
    }
  }
  a.pending.erase(a.pending.begin(), a.pending.begin() + static_cast<ptrdiff_t>(done));
  return true;
}

bool MovieWriter::Finish() {
  if (!av_) return false;
  Av& a = *av_;
  // AddAudio leaves less than one block here, so the resize only ever appends zeros. This must
  // precede the null frame, after which the encoder accepts no more input.
  if (!failed_ && a.audio && !a.pending.empty()) {
    a.pending.resize(static_cast<size_t>(a.audio->frame_size) * 2, 0);
    failed_ = !a.EncodeAudioBlock(a.pending.data());
  }
  if (!failed_ && a.video) failed_ = !a.Encode(a.video, a.video_stream, nullptr);
  if (!failed_ && a.audio) failed_ = !a.Encode(a.audio, a.audio_stream, nullptr);
  // Written even after an encoding error once a header exists, but ok then still comes out false.
  if (a.header_written && av_write_trailer(a.format) < 0) failed_ = true;
  bool ok = !failed_;
  av_.reset();
  failed_ = true;
  return ok;
}

}  // namespace tul::platform
