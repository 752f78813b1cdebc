// Shared pieces of the sound tests: an engine with sound on a headless host,
// and generated sound files whose samples tell where they came from.
#pragma once

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <numbers>
#include <memory>
#include <vector>

#include "media/pcm_format.h"
#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "platform/headless/headless_host.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul::test {

// 16-bit frames whose left sample is (frame % 20000) + 1 and right its negation.
inline std::vector<int16_t> RampSamples(int frames, int channels) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) {
    int16_t v = static_cast<int16_t>(i % 20000 + 1);
    s.push_back(v);
    if (channels == 2) s.push_back(static_cast<int16_t>(-v));
  }
  return s;
}

inline std::vector<int16_t> ToneSamples(int frames, const PcmFormat& f, double hz, int amplitude) {
  std::vector<int16_t> s;
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * i / f.rate));
    for (int c = 0; c < f.channels; ++c) s.push_back(v);
  }
  return s;
}

inline std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t v : samples) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return out;
}

inline std::vector<uint8_t> Wave(const std::vector<int16_t>& samples, const PcmFormat& f) {
  return EncodeWave(Bytes(samples), f);
}

// Decodes a whole Ogg file as the engine's decoder would, without seeking.
inline std::vector<int16_t> DecodeOggFile(const std::filesystem::path& path) {
  OggVorbis_File vf;
  std::vector<int16_t> out;
  if (ov_fopen(path.c_str(), &vf) != 0) return out;
  char buf[4096];
  int section = 0;
  long got;
  while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
    const auto* p = reinterpret_cast<const int16_t*>(buf);
    out.insert(out.end(), p, p + got / 2);
  }
  ov_clear(&vf);
  return out;
}

// The 16-bit sample `side` of frame `frame` in a channel buffer.
inline int16_t BufferSample(const CSoundChannel& c, size_t frame, int side) {
  const uint8_t* p = c.buffer.data() + frame * static_cast<size_t>(c.format.BlockAlign()) +
                     static_cast<size_t>(c.format.channels == 2 ? side : 0) * 2;
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { host.SetLog(nullptr); }

  Engine& StartEngine(bool with_sound = true) {
    engine = std::make_unique<Engine>(host, EngineConfig{dir.path(), dir.path() / "save"});
    if (with_sound) InitSound(*engine);
    return *engine;
  }
  std::filesystem::path Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    WriteFile(dir.path() / rel, bytes);
    return dir.path() / rel;
  }
  // The channels of the end-of-sound messages queued so far.
  std::vector<int> SoundEnds() {
    std::vector<int> ends;
    platform::Message m;
    while (host.PumpOne(m)) {
      if (m.id == platform::kMsgSoundEnd) ends.push_back(static_cast<int>(m.wparam));
    }
    return ends;
  }
  CSoundChannel& Channel(int ch) { return engine->sound.output->Channel(ch); }
  void Settle() { engine->sound.output->WaitForRefills(); }

  TempDir dir;
  platform::HeadlessHost host;
  std::unique_ptr<Engine> engine;
};

}  // namespace tul::test
