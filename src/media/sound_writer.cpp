/*
 * Turns samples in memory into the bytes of a whole sound file, returned as a vector; nothing here
 * touches the disk. The Vorbis path has a fixed order: three header packets, then the audio in
 * chunks with the finished pages collected after each, then an empty write that ends the stream.
 * The WAVE path writes a fixed header and copies the samples behind it.
 */
#include "media/sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace tul {
namespace {

// The page points into buffers owned by the ogg stream, which later calls on it may reuse, so both
// parts are copied at once.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Byte by byte: g++ 12 at -O3 takes a list insert into a vector that starts
// empty for an overflow (a false -Wstringop-overflow).
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. Bits above `bytes` are dropped.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The encoder's state, released in one place whatever happens.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set once `dsp`, `block` and `stream` are initialised. When the encoder refuses the settings it
  // stays false, and only `info` and `comment` are cleared.
  bool analysis = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  // The block goes before the `dsp` it was made from, and `info` goes last because the `dsp`
  // refers to it.
  ~Encoder() {
    if (analysis) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

// Moves every finished page of the stream into `out`; `flush` forces the last one.
void Drain(Encoder& enc, std::vector<uint8_t>& out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
    vorbis_analysis(&enc.block, nullptr);
    vorbis_bitrate_addblock(&enc.block);
    // A packet need not complete a page. What is left stays in the stream for the next call or for
    // the caller's final flush.
    while (vorbis_bitrate_flushpacket(&enc.dsp, &packet)) {
      ogg_stream_packetin(&enc.stream, &packet);
      while (ogg_stream_pageout(&enc.stream, &page)) Append(out, page);
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, const PcmFormat& format,
                                     float quality) {
  std::vector<uint8_t> out;
  Encoder enc;
  if (vorbis_encode_init_vbr(&enc.info, format.channels, format.rate, quality) != 0) return {};
  vorbis_analysis_init(&enc.dsp, &enc.info);
  vorbis_block_init(&enc.dsp, &enc.block);
  // The file holds a single logical stream, so a fixed serial number is enough.
  ogg_stream_init(&enc.stream, 1);
  enc.analysis = true;

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&enc.stream, &header);
  ogg_stream_packetin(&enc.stream, &header_comment);
  ogg_stream_packetin(&enc.stream, &header_code);
  // Flushing closes the header pages, so the audio starts on a page of its own, as Vorbis in Ogg
  // requires.
  ogg_page page;
  while (ogg_stream_flush(&enc.stream, &page)) Append(out, page);

  const size_t channels = static_cast<size_t>(format.channels);
  // Samples that do not fill a frame are left out: 7 samples in 2 channels give 3 frames.
  const size_t frames = samples.size() / channels;
  constexpr size_t kChunk = 4096;
  for (size_t done = 0; done < frames; done += kChunk) {
    size_t n = std::min(kChunk, frames - done);
    float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      // Splits the interleaved samples into one array per channel and scales them: -32768 becomes
      // -1.0 and 16384 becomes 0.5.
      for (size_t c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
    Drain(enc, out);
  }
  // A count of 0 tells the encoder that the input is over. Without it the last blocks would stay
  // inside and no packet would be marked as the end of the stream.
  vorbis_analysis_wrote(&enc.dsp, 0);
  Drain(enc, out);
  while (ogg_stream_flush(&enc.stream, &page)) Append(out, page);
  return out;
}

std::vector<uint8_t> EncodeWave(const std::vector<uint8_t>& pcm, const PcmFormat& format) {
  std::vector<uint8_t> out;
  const uint32_t data = static_cast<uint32_t>(pcm.size());
  out.reserve(44 + pcm.size() + 1);
  PutTag(out, "RIFF");
  // 36 is what follows this field before the samples: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data header. With 5 bytes of samples the field holds 42, counting the pad byte, while the
  // data chunk's own size stays 5.
  PutLe(out, 36 + data + (data & 1), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(format.channels), 2);
  PutLe(out, static_cast<uint32_t>(format.rate), 4);
  PutLe(out, static_cast<uint32_t>(format.BytesPerSecond()), 4);
  PutLe(out, static_cast<uint32_t>(format.BlockAlign()), 2);
  PutLe(out, static_cast<uint32_t>(format.bits), 2);
  PutTag(out, "data");
  PutLe(out, data, 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (data & 1) out.push_back(0);
  return out;
}

}  // namespace tul
