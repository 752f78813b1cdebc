// Cost of the sound output: decoding and mixing nineteen channels that play at
// once, beside decoding the same files with ov_read alone and beside copying the
// same number of bytes. Each iteration is one second of sound, so time per
// iteration over one second is the share of one core.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <vector>

#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "platform/headless/headless_host.h"
#include "shell/engine.h"

namespace tul {
namespace {

namespace fs = std::filesystem;

// Nineteen files of ten seconds in their channels' formats.
struct Files {
  fs::path dir;
  std::vector<std::string> paths;
  size_t pcm_bytes_per_second = 0;
  Files() {
    dir = fs::temp_directory_path() / "tul-sound-bench";
    fs::create_directories(dir);
    for (int ch = 0; ch < kSoundChannels; ++ch) {
      PcmFormat f = ChannelFormat(ch);
      std::vector<int16_t> s;
      for (int i = 0; i < f.rate * 10; ++i) {
        double t = static_cast<double>(i) / f.rate;
        auto v = static_cast<int16_t>(3000 * (std::sin(2 * std::numbers::pi * (220 + 15 * ch) * t) +
                                              0.5 * std::sin(2 * std::numbers::pi * 1.5 * (220 + 15 * ch) * t)));
        for (int c = 0; c < f.channels; ++c) s.push_back(v);
      }
      auto bytes = EncodeOggVorbis(s, f);
      paths.push_back((dir / ("ch" + std::to_string(ch) + ".ogg")).string());
      std::ofstream(paths.back(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
      pcm_bytes_per_second += static_cast<size_t>(f.BytesPerSecond());
    }
  }
  ~Files() { fs::remove_all(dir); }
};

const Files& BenchFiles() {
  static const Files files;
  return files;
}

// The reference: one second of every file decoded with ov_read, nothing else.
void BM_OvReadOneSecondOf19(benchmark::State& state) {
  const Files& files = BenchFiles();
  std::vector<OggVorbis_File> vf(files.paths.size());
  for (size_t i = 0; i < vf.size(); ++i) ov_fopen(files.paths[i].c_str(), &vf[i]);
  std::vector<char> pcm(kPcmBufferBytes);
  for (auto _ : state) {
    for (size_t i = 0; i < vf.size(); ++i) {
      PcmFormat f = ChannelFormat(static_cast<int>(i));
      size_t want = static_cast<size_t>(f.BytesPerSecond()), got = 0;
      int section = 0;
      while (got < want) {
        long n = ov_read(&vf[i], pcm.data() + got, static_cast<int>(want - got), 0, 2, 1, &section);
        if (n <= 0) {
          ov_pcm_seek(&vf[i], 0);
          continue;
        }
        got += static_cast<size_t>(n);
      }
      benchmark::DoNotOptimize(pcm.data());
    }
  }
  for (auto& v : vf) ov_clear(&v);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.pcm_bytes_per_second));
}
BENCHMARK(BM_OvReadOneSecondOf19)->Unit(benchmark::kMillisecond);

// The engine: one second of the virtual clock with all nineteen channels
// repeating: every channel refills one half (a second decoded) and the mixer
// converts and mixes 44100 frames of each.
void BM_DecodeAndMixOneSecondOf19(benchmark::State& state) {
  const Files& files = BenchFiles();
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  Engine e(host, EngineConfig{files.dir, files.dir / "save"});
  InitSound(e);
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    SetChannelRepeat(e, ch, true);
    PlayFile(e, files.paths[static_cast<size_t>(ch)], ch);
  }
  host.AdvanceClock(1);
  for (auto _ : state) host.AdvanceClock(1000);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.pcm_bytes_per_second));
  ReleaseSound(e);
}
BENCHMARK(BM_DecodeAndMixOneSecondOf19)->Unit(benchmark::kMillisecond)->UseRealTime();

// A device that never plays by itself: the benchmark calls the mixer.
class ManualDevice : public platform::AudioDevice {
 public:
  bool Open(const platform::AudioFormat& wanted, platform::MixCallback mix) override {
    format_ = wanted;
    mix_ = std::move(mix);
    return true;
  }
  void Close() override { mix_ = nullptr; }
  bool IsOpen() const override { return static_cast<bool>(mix_); }
  platform::AudioFormat Format() const override { return format_; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }
  void Pull(int16_t* out, int frames) {
    std::lock_guard guard(lock_);
    mix_(out, frames);
  }

 private:
  platform::AudioFormat format_;
  platform::MixCallback mix_;
  std::recursive_mutex lock_;
};

class ManualHost : public platform::HeadlessHost {
 public:
  platform::AudioDevice& Audio() override { return device; }
  ManualDevice device;
};

// Mixing alone (the refill threads decode in the background, on other cores):
// one second of output in device-sized blocks of 1024 frames.
void BM_MixOneSecondOf19(benchmark::State& state) {
  const Files& files = BenchFiles();
  ManualHost host;
  host.SetLog(nullptr);
  Engine e(host, EngineConfig{files.dir, files.dir / "save"});
  InitSound(e);
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    SetChannelRepeat(e, ch, true);
    PlayFile(e, files.paths[static_cast<size_t>(ch)], ch);
  }
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < 44100; done += 1024) host.device.Pull(out.data(), std::min(1024, 44100 - done));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.pcm_bytes_per_second));
  ReleaseSound(e);
}
BENCHMARK(BM_MixOneSecondOf19)->Unit(benchmark::kMillisecond);

// The floor: copying one second of every channel's PCM bytes.
void BM_MemcpyOneSecondOf19(benchmark::State& state) {
  const size_t bytes = BenchFiles().pcm_bytes_per_second;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyOneSecondOf19)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tul

BENCHMARK_MAIN();
