/*
 * Plays the game's sound channels through one stereo device stream. Each channel owns a two-second
 * ring buffer, a decoder pair and a refill thread. PlayFile opens the source, fills the first half
 * and starts the cursor; MixChannel advances the cursor and raises an event as it enters a half,
 * and RefillHalf then decodes into the half just left. Three locks divide the state: the device
 * lock covers what the mixer reads (playing, cursor, mix format), the channel's lock covers
 * decoders and file name, and its event mutex covers the event counters. Messages from decoding
 * are queued and shown later by the engine-side functions.
 */
#include "media/sound_output.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/show_message.h"
#include "platform/audio_device.h"
#include "platform/game_files.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "media/media_context.h"

namespace tul {
namespace {

// Mix works in blocks of this size, and acc_ is allocated for one of them, so a larger block needs
// a larger acc_. Volume is read at least once per block, which makes a change audible within about
// 23 ms at 44100 Hz.
constexpr int kMixBlockFrames = 1024;
// A refill thread answers long before this; the bound keeps a stuck decoder from hanging the engine.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(2000);
constexpr uint32_t kStopTimeoutMs = 2000;

// The extension of a name from its last dot ("" without one), in lower case.
std::string Extension(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : platform::FoldAscii(name.substr(dot));
}

// The part of a name after its last folder separator.
std::string_view BaseName(std::string_view name) {
  size_t sep = name.find_last_of("/\\");
  return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

// Returns one sample on the 16-bit scale for either format. 8-bit WAV data is unsigned around 128,
// so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. Mono ignores `side` and gives both
// outputs the same sample.
template <int Bits, int Channels>
int SampleAt(const uint8_t* buf, size_t frame, int side) {
  const size_t at = (frame * Channels + static_cast<size_t>(Channels == 2 ? side : 0)) * (Bits / 8);
  if constexpr (Bits == 16) {
    return static_cast<int16_t>(buf[at] | (buf[at + 1] << 8));
  } else {
    return (buf[at] - 128) << 8;
  }
}

// Adds n output frames of a buffer, read from the 32.32 position `pos` on and
// interpolated linearly, at `gain` (1.0 = 65536).
template <int Bits, int Channels>
void MixFrames(const uint8_t* buf, size_t total, uint64_t pos, uint64_t step, int n, int32_t gain, int32_t* acc) {
  for (int i = 0; i < n; ++i, pos += step) {
    const size_t f0 = static_cast<size_t>(pos >> 32);
    // The buffer is a ring: the last frame is blended with frame 0, which the refill at the
    // halfway mark has already replaced with the data that follows.
    const size_t f1 = f0 + 1 == total ? 0 : f0 + 1;
    const int frac = static_cast<int>((pos >> 16) & 0xFFFF);
    for (int side = 0; side < 2; ++side) {
      const int s0 = SampleAt<Bits, Channels>(buf, f0, side);
      const int s1 = SampleAt<Bits, Channels>(buf, f1, side);
      const int s = s0 + (((s1 - s0) * frac) >> 16);
      acc[i * 2 + side] += static_cast<int32_t>((int64_t{s} * gain) >> 16);
    }
  }
}

// Picks the template instance once per run of frames, so that the sample loop has no format tests.
// Bits other than 16 are read as 8, channels other than 2 as mono.
void MixFramesOf(const PcmFormat& f, const uint8_t* buf, size_t total, uint64_t pos, uint64_t step, int n,
                 int32_t gain, int32_t* acc) {
  if (f.bits == 16) {
    if (f.channels == 2) return MixFrames<16, 2>(buf, total, pos, step, n, gain, acc);
    return MixFrames<16, 1>(buf, total, pos, step, n, gain, acc);
  }
  if (f.channels == 2) return MixFrames<8, 2>(buf, total, pos, step, n, gain, acc);
  MixFrames<8, 1>(buf, total, pos, step, n, gain, acc);
}

}  // namespace

// Turns a setting (0 is loudest) into hundredths of a decibel on a square curve: 20 gives -400,
// halved to -200, or 2 dB down. A square that hits the floor exactly is returned unhalved; halved,
// it would stay audible instead of being silent.
int AttenuationToVolume(int attenuation) {
  int v = -(attenuation * attenuation);
  if (v == kVolumeMin) return kVolumeMin;
  return v / 2;
}

// Converts hundredths of a decibel to a 16.16 factor: -200 gives 65536 * 10^-0.1, about 52057. The
// floor becomes a true 0, on which MixChannel skips the mixing, and positive volumes are held at
// 1.0.
int32_t VolumeToGain(int volume) {
  if (volume <= kVolumeMin) return 0;
  if (volume >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// The format a channel has before its first file; OpenSource replaces it with the format of the
// source it opens.
PcmFormat ChannelFormat(int channel) {
  if (channel == kChannelMusic) return PcmFormat{44100, 2, 16};
  if (channel == kChannelVoice) return PcmFormat{44100, 1, 16};
  return PcmFormat{22050, 2, 16};
}

// Runs RunRefills for one channel. That loop returns on the quit event alone, so Stop raises it
// before handing over to CThread::Stop.
class CSoundChannel::RefillThread : public CThread {
 public:
  RefillThread(CSoundManager& m, CSoundChannel& c) : manager_(m), channel_(c) {}
  ~RefillThread() override { Stop(); }
  void Stop() override {
    if (Running()) manager_.Raise(channel_, kEventQuit);
    CThread::Stop();
  }
  void Run() override { manager_.RunRefills(channel_); }

 private:
  CSoundManager& manager_;
  CSoundChannel& channel_;
};

CSoundChannel::CSoundChannel(CSoundManager& owner, int number)
    : ogg([&owner](Caption caption, std::string_view text) { owner.Report(caption, text); }),
      number_(number) {
  SetFormat(ChannelFormat(number));
  thread_ = std::make_unique<RefillThread>(owner, *this);
}

// The thread goes first, since it uses the buffer, decoders and mutexes that are destroyed after
// it.
CSoundChannel::~CSoundChannel() { thread_.reset(); }

// Sizes the buffer to two halves of one second each: 44100 Hz, stereo, 16 bits gives 176400 bytes
// per half. MixChannel relies on this when it takes the rate as the frame count of a half. The
// resize may move the memory, so the channel must not be playing.
void CSoundChannel::SetFormat(const PcmFormat& f) {
  format = f;
  half_bytes = static_cast<size_t>(f.BytesPerSecond());
  buffer.resize(half_bytes * 2);
  FillSilence(0, buffer.size());
}

void CSoundChannel::FillSilence(size_t offset, size_t length) {
  // Unsigned 8-bit samples rest at 0x80; zero bytes would be full negative deflection.
  std::memset(buffer.data() + offset, format.bits == 8 ? 0x80 : 0, length);
}

CSoundManager::CSoundManager(platform::Host& host, platform::AudioDevice& device)
    : host_(host),
      device_(device),
      acc_(static_cast<size_t>(kMixBlockFrames) * 2, 0) {
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    channels_[static_cast<size_t>(ch)] = std::make_unique<CSoundChannel>(*this, ch);
  }
}

CSoundManager::~CSoundManager() {
  // The device closes before the threads stop, because its callback raises events that those
  // threads answer.
  device_.Close();
  for (auto& c : channels_) c->thread_->Stop();
}

// Threads start before the device, so that refill events find someone to answer them. The device
// may settle on another rate than the one asked for, hence the rate is read back; Mix needs it
// only once a channel plays.
CSoundManager::StartResult CSoundManager::Start() {
  for (auto& c : channels_) {
    if (c->thread_->Start() != 0) return StartResult::kNoChannel;
  }
  if (!device_.Open(platform::AudioFormat{44100, 2},
                    [this](int16_t* out, int frames) { Mix(out, frames); })) {
    return StartResult::kNoDevice;
  }
  device_rate_ = device_.Format().rate;
  virtual_clock_ = device_.VirtualClock();
  return StartResult::kStarted;
}

void CSoundManager::Raise(CSoundChannel& c, int event) {
  {
    std::lock_guard guard(c.event_mutex_);
    unsigned bit = 1u << event;
    // Events are auto-reset: a notification raised twice before it is answered counts once.
    if (!(c.pending_ & bit)) {
      c.pending_ |= bit;
      ++c.raised_;
    }
  }
  c.event_cv_.notify_all();
}

// Waits until the thread has finished, not just taken, every event raised so far. On a timeout it
// returns all the same and the caller goes on with the buffer as it is.
void CSoundManager::WaitAnswered(CSoundChannel& c) {
  std::unique_lock guard(c.event_mutex_);
  c.event_cv_.wait_for(guard, kAnswerTimeout, [&c] { return c.answered_ >= c.raised_; });
}

void CSoundManager::WaitForRefills() {
  for (auto& c : channels_) WaitAnswered(*c);
}

// The loop of a refill thread: takes one event at a time and counts it as answered only after the
// work is done. The event mutex is free during decoding, so Raise does not have to wait for a
// decoder.
void CSoundManager::RunRefills(CSoundChannel& c) {
  for (;;) {
    int event;
    {
      std::unique_lock guard(c.event_mutex_);
      c.event_cv_.wait(guard, [&c] { return c.pending_ != 0; });
      // The lowest event first, as a wait on several events reports it.
      event = std::countr_zero(c.pending_);
      c.pending_ &= ~(1u << event);
    }
    if (event == kEventQuit) return;
    if (event == kEventStopped) {
      c.stopped_.Set();
    } else {
      CLock guard(c.lock);
      // An event can still be pending when the channel has been closed; the empty name then keeps
      // it from touching the buffer.
      if (!c.file_name.empty()) RefillHalf(c, event);
    }
    {
      std::lock_guard guard(c.event_mutex_);
      ++c.answered_;
    }
    c.event_cv_.notify_all();
  }
}

// Fills the half the cursor is not in: event n means the cursor entered half n, so half 1 - n is
// written. end_half is -1 while data lasts, then the half that holds the tail. For a 2.5 s sound,
// the event at 1 s writes the last 0.5 s into half 0 and sets end_half to 0, the event at 2 s
// silences half 1, and the event at 3 s posts the end message. The caller holds the channel's
// lock.
bool CSoundManager::RefillHalf(CSoundChannel& c, int n) {
  const size_t half = c.half_bytes;
  const size_t target = static_cast<size_t>(1 - n) * half;
  uint8_t* dst = c.buffer.data() + target;
  if (c.end_half == n) {
    c.FillSilence(target, half);
    return true;
  }
  if (c.end_half != -1) {
    // The cursor keeps running after the end, so further events arrive here; end_posted limits the
    // message to one per playback, and the minimum volume mutes the channel until it is stopped or
    // played again.
    if (c.end_posted) return true;
    c.end_posted = 1;
    c.volume = kVolumeMin;
    host_.PostMessage(platform::Message{platform::kMsgSoundEnd, static_cast<uint64_t>(c.Number()), 0, {}});
    return true;
  }
  // The open decoder tells which kind of file plays (none: silence).
  if (!c.wave.IsOpen() && !c.ogg.IsOpen()) return true;
  const bool repeat = c.repeat.load();
  if (c.wave.IsOpen()) {
    size_t got = c.wave.Read(dst, half);
    if (got < half) {
      if (!repeat) {
        c.end_half = 1 - n;
      } else {
        // A looping WAV rewinds and fills the rest of the half in the same refill, so the loop has
        // no gap. It rewinds once per refill; a file too short for the remainder leaves silence
        // behind it.
        if (!c.wave.StartData()) {
          c.FillSilence(target + got, half - got);
          return false;
        }
        got += c.wave.Read(dst + got, half - got);
      }
      c.FillSilence(target + got, half - got);
    }
    return true;
  }
  const bool loop_points = c.Number() == kChannelMusic && repeat && c.loop_start != kNoLoopFrame;
  size_t r = c.ogg.Read(0, loop_points, c.loop_end);
  if (r > half) r = half;
  std::memcpy(dst, c.ogg.Pcm(), r);
  if (r < half) {
    if (!repeat) {
      c.FillSilence(target + r, half - r);
      c.end_half = 1 - n;
      return true;
    }
    // Music that stopped at its loop end returns to loop_start. If the position is already past
    // loop_end, or no loop points apply, it returns to the beginning of the file.
    uint32_t to = (loop_points && c.loop_end >= c.ogg.FramePosition()) ? c.loop_start : 0;
    c.ogg.SeekFrame(to);  // on failure the stream goes on with what it still delivers
    // This Read appends after the r bytes already decoded and returns the new total, so the fresh
    // part is r2 - r bytes.
    size_t r2 = std::min(c.ogg.Read(r, loop_points, c.loop_end), half);
    if (r2 > r) std::memcpy(dst + r, c.ogg.Pcm() + r, r2 - r);
    c.FillSilence(target + std::max(r, r2), half - std::max(r, r2));
  }
  return true;
}

// Expects half 0 to be filled already; the start event has the thread fill half 1 while half 0 is
// heard. The format is copied so that the mixer can read it without the channel's lock.
void CSoundManager::Play(CSoundChannel& c) {
  device_.Lock();
  c.mix_format_ = c.format;
  c.cursor_ = 0;
  c.playing_ = true;
  device_.Unlock();
  Raise(c, kEventStart);  // the cursor starts on the start notification
}

// Halts the cursor, then waits for the refill thread to acknowledge. Do not call it with the
// channel's lock held: a refill in progress needs that lock before the thread can reach the stop
// event, and the wait would run to its timeout.
bool CSoundManager::Stop(CSoundChannel& c) {
  device_.Lock();
  bool was = c.playing_;
  c.playing_ = false;
  device_.Unlock();
  if (was) {
    // Reset comes before Raise; the other way round it could erase the thread's acknowledgement.
    c.stopped_.Reset();
    Raise(c, kEventStopped);
    c.stopped_.WaitFor(kStopTimeoutMs);
  }
  return was;
}

bool CSoundManager::IsPlaying(CSoundChannel& c) {
  device_.Lock();
  bool playing = c.playing_;
  device_.Unlock();
  return playing;
}

// Callable from any thread: refill threads queue their messages here, and the engine thread
// collects them with TakeReports, which empties the queue.
void CSoundManager::Report(Caption caption, std::string_view text_utf8) {
  std::lock_guard guard(reports_mutex_);
  reports_.emplace_back(caption, text_utf8);
}

std::vector<std::pair<Caption, std::string>> CSoundManager::TakeReports() {
  std::lock_guard guard(reports_mutex_);
  return std::exchange(reports_, {});
}

// Sums the channels and the extra stream in 32 bits and clamps only at the end, so loud parts that
// cancel each other are not clipped early.
void CSoundManager::Mix(int16_t* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, kMixBlockFrames);
    std::fill(acc_.begin(), acc_.begin() + n * 2, 0);
    for (auto& c : channels_) {
      if (c->playing_) MixChannel(*c, acc_.data(), n);
    }
    if (extra_) extra_->MixInto(acc_.data(), n);
    for (int i = 0; i < n * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[static_cast<size_t>(i)], -32768, 32767));
    out += n * 2;
    frames -= n;
  }
}

void CSoundManager::SetExtraStream(IMixerStream* stream) {
  device_.Lock();
  extra_ = stream;
  device_.Unlock();
}

void CSoundManager::MixChannel(CSoundChannel& c, int32_t* acc, int frames) {
  const PcmFormat& f = c.mix_format_;
  const uint64_t total = static_cast<uint64_t>(f.rate) * 2;  // frames in the buffer
  const uint64_t half = static_cast<uint64_t>(f.rate);
  // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 Hz device gives 0.5.
  const uint64_t step = (static_cast<uint64_t>(f.rate) << 32) / static_cast<uint64_t>(device_rate_);
  const uint8_t* buf = c.buffer.data();
  int done = 0;
  while (done < frames) {
    // On a virtual clock the cursor waits for every refill (the start's too), so timing is
    // exact. On a real device taking the event lock is enough: it orders the refills already
    // answered before these reads of the buffer.
    if (virtual_clock_) {
      WaitAnswered(c);
    } else {
      std::lock_guard guard(c.event_mutex_);
    }
    const int32_t gain = VolumeToGain(c.volume.load());
    const uint64_t frame = c.cursor_ >> 32;
    const uint64_t boundary = frame < half ? half : total;
    // Output frames needed to reach the boundary, rounded up so that the last one lands on or
    // beyond it. From cursor 0 at 22050 Hz on a 44100 Hz device that is 44100. Ending the run
    // there keeps every read inside the buffer and raises the event at the right frame.
    const uint64_t until = ((boundary << 32) - c.cursor_ + step - 1) / step;
    const int n = static_cast<int>(std::min<uint64_t>(until, static_cast<uint64_t>(frames - done)));
    // A silent channel skips only the mixing. Its cursor still moves, so refills and the end of
    // the sound keep their timing.
    if (gain > 0) MixFramesOf(f, buf, static_cast<size_t>(total), c.cursor_, step, n, gain, acc + done * 2);
    c.cursor_ += step * static_cast<uint64_t>(n);
    done += n;
    if ((c.cursor_ >> 32) >= boundary) {
      if (boundary == total) {
        // Subtracting the length, instead of setting 0, keeps the fraction and so the pitch across
        // the wrap.
        c.cursor_ -= total << 32;
        Raise(c, kEventStart);
      } else {
        Raise(c, kEventHalf);
      }
      if (virtual_clock_) WaitAnswered(c);
    }
  }
}

// Opens a box, so call it without a channel's lock held; otherwise that channel's refills would
// stall while the box is open.
void ShowSoundMessage(MediaContext& e, Caption caption, std::string_view text_utf8) {
  const std::string text = platform::Utf8ToCp932(text_utf8);
  e.diagnostics->Report(Sjis(CaptionText(caption)), text, 0);
  ShowBox(e.host, caption, text);
}

void ShowSoundReports(MediaContext& e) {
  if (!e.sound.output) return;
  for (const auto& [caption, text] : e.sound.output->TakeReports()) ShowSoundMessage(e, caption, text);
}

// The configured attenuation by role; ambient sound and the effect slots share one setting.
int ChannelAttenuation(const MediaContext& e, int ch) {
  if (ch == kChannelMusic) return e.settings.bgm_attenuation;
  if (ch == kChannelVoice) return e.settings.voice_attenuation;
  return e.settings.se_attenuation;
}

namespace {

// The channel, or null while sound is unavailable or for a number out of range.
CSoundChannel* ChannelOf(MediaContext& e, int ch) {
  if (!e.sound.available || ch < 0 || ch >= kSoundChannels) return nullptr;
  return &e.sound.output->Channel(ch);
}

}  // namespace

// Returns a reference to the live name, which PlayFile and StopChannel change; copy it to keep it.
// An empty name means that nothing is open.
const std::string& ChannelFileName(MediaContext& e, int ch) {
  static const std::string kNone;
  CSoundChannel* c = ChannelOf(e, ch);
  return c ? c->file_name : kNone;  // written only on the engine thread
}

int ChannelEndPosted(MediaContext& e, int ch) {
  CSoundChannel* c = ChannelOf(e, ch);
  if (!c) return 0;
  CLock guard(c->lock);
  return c->end_posted;
}

void SetChannelEndPosted(MediaContext& e, int ch, int value) {
  CSoundChannel* c = ChannelOf(e, ch);
  if (!c) return;
  CLock guard(c->lock);
  c->end_posted = value;
}

int CurrentAttenuation(MediaContext& e, int ch) {
  CSoundChannel* c = ChannelOf(e, ch);
  return c ? c->attenuation.load() : 0;
}

// Call this before PlayFile: the archive set here decides whether the name is kept whole as an
// entry name or cut to its base name.
void SetStreamArchive(MediaContext& e, int ch, CArc* archive) {
  CSoundChannel* c = ChannelOf(e, ch);
  if (!c) return;
  CLock guard(c->lock);
  c->ogg.SetArchive(archive);
}

// Set these before PlayFile, which already decodes the first second. They apply to repeating Ogg
// music, and PlayFile does not clear the values of an earlier file.
void SetLoopFrames(MediaContext& e, int ch, uint32_t start, uint32_t end) {
  CSoundChannel* c = ChannelOf(e, ch);
  if (!c) return;
  CLock guard(c->lock);
  c->loop_start = start;
  c->loop_end = end;
}

// Takes effect at the next refill. Once the data has run out and end_half is set, switching repeat
// on no longer revives the sound.
void SetChannelRepeat(MediaContext& e, int ch, bool repeat) {
  if (CSoundChannel* c = ChannelOf(e, ch)) c->repeat = repeat;
}

bool InitSound(MediaContext& e) {
  e.sound.available = 0;
  e.sound.output = std::make_unique<CSoundManager>(e.host, e.host.Audio());
  CSoundManager::StartResult result = e.sound.output->Start();
  if (result != CSoundManager::StartResult::kStarted) {
    e.sound.output.reset();
    // The game goes on silently; the player is told once, in the box and on
    // standard error, which stays when no box can be shown.
    const bool no_device = result == CSoundManager::StartResult::kNoDevice;
    const Caption caption = no_device ? Caption::kWarning : Caption::kSoundDebug;
    const char* text = no_device ? "サウンドデバイスが使用できません。" : "サウンドデバイスの出力バッファを用意できませんでした。";
    std::fprintf(stderr, "tul: %s: %s\n", std::string(CaptionText(caption)).c_str(), text);
    ShowSoundMessage(e, caption, text);
    return false;
  }
  // Must precede the volume loop, because ChannelOf gives null while this is 0. It also vouches
  // for `output` being set, which ChannelOf does not check.
  e.sound.available = 1;
  for (int ch = 0; ch < kSoundChannels; ++ch) SetChannelVolume(e, ChannelAttenuation(e, ch), ch);
  return true;
}

void ReleaseSound(MediaContext& e) {
  if (!e.sound.available) return;
  for (int ch = 0; ch < kSoundChannels; ++ch) StopChannel(e, ch);
  e.sound.output.reset();
  e.sound.available = 0;
}

// Stores the setting beside the derived volume: CurrentAttenuation reads it back, while the end of
// a sound and StopChannel change the volume alone.
int SetChannelVolume(MediaContext& e, int attenuation, int ch) {
  CSoundChannel* c = ChannelOf(e, ch);
  if (!c) return 0;
  c->attenuation = attenuation;
  c->volume = AttenuationToVolume(attenuation);
  return 0;
}

namespace {

// Opens the named source on a channel (its lock held); false when it cannot play.
// Messages wait until the lock is released.
bool OpenSource(CSoundManager& m, CSoundChannel& c, std::string_view name) {
  const std::string bad_file = "指定サウンドファイル：" + platform::Cp932ToUtf8(name) + " は不正なファイルです。";
  std::string ext = Extension(name);
  if (ext == ".ogg") {
    if (c.ogg.Open(name) != 0) return false;
    c.SetFormat(c.ogg.Format());
    return true;
  }
  if (ext == ".wav") {
    // WAV files play from loose files only: an entry name is no path.
    if (c.ogg.Archive()) {
      c.ogg.SetArchive(nullptr);
      return false;
    }
    if (!c.wave.Open(std::filesystem::path(std::string(name))) || !c.wave.StartData()) {
      c.wave.Close();
      return false;
    }
    if (!c.wave.Format().Playable()) {
      c.wave.Close();
      m.Report(Caption::kSoundDebug, bad_file);
      return false;
    }
    c.SetFormat(c.wave.Format().Pcm());
    return true;
  }
  m.Report(Caption::kSoundDebug, bad_file);
  return false;
}

// Chooses the decoder by the same extension test as OpenSource, so it must run before file_name is
// cleared.
void CloseSource(CSoundChannel& c) {
  if (Extension(c.file_name) == ".ogg") {
    c.ogg.Close();
  } else {
    c.wave.Close();
  }
}

// A voice adds the current speaker's attenuation within the range the voice setting leaves: 20
// with a speaker value of 50 gives 20 + 80 * 50 / 100 = 60. A voice setting of 100 stays 100. The
// first effect slot also records its value in the settings.
int PlayAttenuation(MediaContext& e, int ch) {
  SystemSettings& s = e.settings;
  if (ch == kChannelVoice) {
    int speaker = std::clamp(s[kSetCurrentSpeaker], 0, kSpeakerGroups - 1);
    int v = s.voice_attenuation;
    return v + ((100 - v) * s.voice_char_attenuation[static_cast<size_t>(speaker)]) / 100;
  }
  if (ch == kChannelFirstEffect) {
    s[kSetEffectSlot0Atten] = s.se_attenuation;
    return s[kSetEffectSlot0Atten];
  }
  return ChannelAttenuation(e, ch);
}

}  // namespace

// Replaces whatever the channel plays. False also covers a name that is already open, which goes
// on undisturbed. Other failures come after the old source is closed, so they leave the channel
// empty.
bool PlayFile(MediaContext& e, std::string_view name, int ch) {
  CSoundChannel* cp = ChannelOf(e, ch);
  if (!cp) return false;
  CSoundChannel& c = *cp;
  CSoundManager& m = *e.sound.output;
  if (!c.file_name.empty()) {
    if (BaseName(name) == c.file_name) return false;
    // The old source is closed only once its thread has let go of it.
    m.Stop(c);
    CLock guard(c.lock);
    CloseSource(c);
    c.file_name.clear();
    c.end_posted = 0;
  }
  if (name.rfind('.') == std::string_view::npos) {
    ShowSoundMessage(e, Caption::kSoundDebug, "不正なBGMが指定されました。");
    return false;
  }
  bool opened;
  {
    CLock guard(c.lock);
    bool from_archive = c.ogg.Archive() != nullptr;
    opened = OpenSource(m, c, name);
    if (opened) {
      c.file_name = std::string(from_archive ? name : BaseName(name));
      // A value left from the previous file would make the very next refill treat this one as
      // ended.
      c.end_half = -1;
      c.ogg.ResetFramePosition();
      m.RefillHalf(c, kEventHalf);  // fills half 0
    }
  }
  if (!opened) {
    ShowSoundReports(e);
    return false;
  }
  // Set before Play, since the end of the previous sound may have left the volume at its minimum.
  // A fade meant for that sound is dropped too.
  SetChannelVolume(e, PlayAttenuation(e, ch), ch);
  e.sound.fades[static_cast<size_t>(ch)].active = false;
  m.Play(c);
  ShowSoundReports(e);
  return true;
}

// Stops the cursor before taking the lock, then closes the source and silences the buffer. It does
// no harm on an idle channel, and false means only that the channel is unavailable.
bool StopChannel(MediaContext& e, int ch) {
  CSoundChannel* cp = ChannelOf(e, ch);
  if (!cp) return false;
  CSoundChannel& c = *cp;
  CSoundManager& m = *e.sound.output;
  // Drops what a fade, ducking or the end of the sound did to the volume, back to the role's
  // setting without the speaker's share.
  if (m.Stop(c)) c.volume = AttenuationToVolume(ChannelAttenuation(e, ch));
  {
    CLock guard(c.lock);
    c.FillSilence(0, c.buffer.size());
    c.end_half = -1;
    if (!Extension(c.file_name).empty()) {
      CloseSource(c);
      c.file_name.clear();
      // Runs only for a voice that reached its end, not for one cut short.
      if (c.end_posted && ch == kChannelVoice) e.sound.lip_sync_sprites->ResetMouths();
      c.end_posted = 0;
    }
  }
  // The voice archive is closed here, on the engine thread, once its stream is gone.
  if (ch == kChannelVoice && e.archives.voice) e.archives.ReleaseVoiceArchive();
  ShowSoundReports(e);
  return true;
}

}  // namespace tul
