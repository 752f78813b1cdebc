// Sound output: 19 streaming channels, each a two-second buffer in its own
// format split into two one-second halves and refilled by its own thread when
// the play cursor crosses a half. One mixer converts and mixes all channels
// into the host's audio stream.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "media/ogg_stream.h"
#include "media/pcm_format.h"
#include "media/sound_state.h"
#include "media/wave_reader.h"
#include "base/thread.h"

namespace tul {

struct MediaContext;
namespace platform {
class AudioDevice;
class Host;
}  // namespace platform

constexpr int kSoundChannels = kSoundChannelCount;
constexpr int kChannelMusic = 0;
constexpr int kChannelAmbient = 1;
constexpr int kChannelVoice = 2;
constexpr int kChannelFirstEffect = 3;
constexpr int kEffectSlots = 16;

constexpr int kVolumeMin = -10000;  // hundredths of a decibel: silence
constexpr uint32_t kNoLoopFrame = 0xFFFFFFFFu;

// Notifications of a channel, raised as the play cursor crosses them.
enum SoundEvent : int { kEventStart = 0, kEventHalf = 1, kEventStopped = 2, kEventQuit = 3 };

// Attenuation 0 (full) to 100 (silent) as a volume in hundredths of a decibel.
int AttenuationToVolume(int attenuation);
// The linear gain (1.0 = 65536) of a volume in hundredths of a decibel.
int32_t VolumeToGain(int volume);
// The fixed format of a channel.
PcmFormat ChannelFormat(int channel);

class CSoundManager;

// A stream mixed beside the channels (the movie's sound). Called on the mixer's
// thread with the device lock held.
class IMixerStream {
 public:
  virtual ~IMixerStream() = default;
  // Adds `frames` interleaved stereo frames at the device rate into acc.
  virtual void MixInto(int32_t* acc, int frames) = 0;
};

class CSoundChannel {
 public:
  CSoundChannel(CSoundManager& owner, int number);
  ~CSoundChannel();

  int Number() const { return number_; }

  // Everything below `lock` is guarded by it: the refill thread holds it while
  // refilling, the engine thread while it opens, replaces or closes a source.
  CCriticalSection lock;
  PcmFormat format;              // the current format of the buffer
  std::vector<uint8_t> buffer;   // two seconds of `format`
  size_t half_bytes = 0;
  std::string file_name;         // empty: idle
  int end_half = -1;             // the half holding the last data, or -1
  int end_posted = 0;
  CWaveReader wave;
  COggStream ogg;
  uint32_t loop_start = kNoLoopFrame;
  uint32_t loop_end = kNoLoopFrame;

  // Set by the engine thread, read by the refill thread.
  std::atomic<bool> repeat{false};
  std::atomic<int> attenuation{0};
  std::atomic<int> volume{0};

  // Takes a new format: the buffer becomes two seconds of it, zero-filled.
  void SetFormat(const PcmFormat& f);
  void FillSilence(size_t offset, size_t length);

 private:
  friend class CSoundManager;
  class RefillThread;

  int number_;
  // Mixer side, guarded by the device lock.
  bool playing_ = false;
  uint64_t cursor_ = 0;  // source frame position, 32.32 fixed point
  PcmFormat mix_format_;
  // Notifications not yet answered by the refill thread.
  std::mutex event_mutex_;
  std::condition_variable event_cv_;
  unsigned pending_ = 0;
  uint64_t raised_ = 0, answered_ = 0;
  CEvent stopped_;  // the refill thread has seen the stop
  std::unique_ptr<RefillThread> thread_;
};

class CSoundManager {
 public:
  CSoundManager(platform::Host& host, platform::AudioDevice& device);
  // Stops every channel, ends the threads and closes the device.
  ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  enum class StartResult { kStarted, kNoDevice, kNoChannel };
  // Starts the channels' threads and opens the device.
  StartResult Start();

  CSoundChannel& Channel(int ch) { return *channels_.at(static_cast<size_t>(ch)); }

  // Fills the half the cursor just left (notification n: the cursor entered half n).
  bool RefillHalf(CSoundChannel& c, int n);
  // Starts looping playback from the buffer's start; the start notification follows.
  void Play(CSoundChannel& c);
  // Stops playback and waits for the refill thread to acknowledge; true when it was playing.
  bool Stop(CSoundChannel& c);
  bool IsPlaying(CSoundChannel& c);
  // Waits until every raised notification has been answered (bounded).
  void WaitForRefills();

  // Failures seen on refill threads, shown later on the engine thread.
  void Report(Caption caption, std::string_view text_utf8);
  std::vector<std::pair<Caption, std::string>> TakeReports();

  // The mixer: one block of interleaved stereo frames at the device rate.
  void Mix(int16_t* out, int frames);
  // The one stream mixed beside the channels, or null.
  void SetExtraStream(IMixerStream* stream);
  int DeviceRate() const { return device_rate_; }

 private:
  friend class CSoundChannel;
  void Raise(CSoundChannel& c, int event);
  void WaitAnswered(CSoundChannel& c);
  void MixChannel(CSoundChannel& c, int32_t* acc, int frames);
  void RunRefills(CSoundChannel& c);

  platform::Host& host_;
  platform::AudioDevice& device_;
  bool virtual_clock_ = false;
  int device_rate_ = 44100;
  std::vector<int32_t> acc_;
  IMixerStream* extra_ = nullptr;  // guarded by the device lock
  std::array<std::unique_ptr<CSoundChannel>, kSoundChannels> channels_;
  std::mutex reports_mutex_;
  std::vector<std::pair<Caption, std::string>> reports_;
};

// The engine's sound output operations. While sound is unavailable each returns 0.
bool InitSound(MediaContext& e);
void ReleaseSound(MediaContext& e);
// Opens `name` (a loose file path, or an entry name when the channel's stream
// has an archive) on a channel and starts it.
bool PlayFile(MediaContext& e, std::string_view name, int ch);
bool StopChannel(MediaContext& e, int ch);
int SetChannelVolume(MediaContext& e, int attenuation, int ch);
// Channel state as the engine thread sees it; empty/0 while sound is unavailable.
const std::string& ChannelFileName(MediaContext& e, int ch);
int ChannelEndPosted(MediaContext& e, int ch);
void SetChannelEndPosted(MediaContext& e, int ch, int value);
int CurrentAttenuation(MediaContext& e, int ch);
// Set before PlayFile: the archive the channel's stream reads from (null: a loose file).
void SetStreamArchive(MediaContext& e, int ch, CArc* archive);
// Set before PlayFile on channel 0: loop start and end frames (kNoLoopFrame: none).
void SetLoopFrames(MediaContext& e, int ch, uint32_t start, uint32_t end);
// Whether a channel starts over when its data runs out.
void SetChannelRepeat(MediaContext& e, int ch, bool repeat);
// The attenuation setting that governs a channel.
int ChannelAttenuation(const MediaContext& e, int ch);
// Shows the failures the refill threads reported since the last call.
void ShowSoundReports(MediaContext& e);
// A message box of the sound code (caption and text in UTF-8, shown as CP932).
void ShowSoundMessage(MediaContext& e, Caption caption, std::string_view text_utf8);

}  // namespace tul
