// The movie player: a worker thread that decodes a movie ahead into a small
// queue of frames and a sound queue, both under the player's lock. The engine
// thread takes each frame when its time has come on the engine clock and draws
// it itself; the thread never touches the window. The sound goes to the mixer
// as one extra stream beside the sound channels, at the music volume.
//
// On a virtual clock (headless runs and tests) the engine thread and the mixer
// wait for the frame and the sound that are due, so every run shows the same
// frame at the same time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "media/sound_output.h"
#include "platform/host.h"
#include "platform/movie_decoder.h"
#include "base/thread.h"

namespace tul {

struct SystemSettings;
namespace platform {
class GameFiles;
}

class CDirectShow : public CThread, private IMixerStream {
 public:
  // `sound` is null while there is no sound output; it must outlive the player.
  CDirectShow(platform::Host& host, const platform::GameFiles& files, const SystemSettings& settings,
              CSoundManager* sound);
  ~CDirectShow() override;

  // Starts the thread, inactive; the movie volume becomes the music attenuation.
  int Start() override;
  // Ends the thread; a read under way gives up at once, and the open movie with it.
  void Stop() override;

  // Opens the movie of a data name in the game folder: 0, or -1 after a message.
  int Open(std::string_view name_sjis);
  // Why the last Open failed (kOk after a success).
  platform::MovieOpenResult OpenResult() const { return open_result_; }
  // Stops and releases the movie.
  void Close();
  // Plays from the start at the music volume of the settings (silent while music is off); -1 without a movie.
  int Play();
  // Continues from the position Pause saved.
  void Resume();
  // Remembers the position and holds the picture and the sound.
  void Pause();
  // Pauses and suspends the thread.
  void StopPlayback();
  bool IsRunning() const { return open_ && !paused_; }
  bool IsPaused() const { return paused_; }

  int GetLoop() const { return loop_; }
  bool IsLoop(int value) const { return loop_ == value; }
  // 1: the movie starts over at its end instead of pausing.
  void SetLoop(int loop) { loop_ = loop; }

  // The position in the movie (within the current round when it loops).
  int GetTimeMs();
  int GetFrame();
  // Moves to `ms`, remembered as the position; playing or paused stays as it was.
  void SeekMs(int ms);
  int GetDurationMs() const;
  int64_t FrameDurationUs() const { return frame_us_; }

  // The movie volume in the music scale 0 (full) to 100 (silent). Applied while
  // music is on; -1 (only stored) for a movie without sound.
  int SetVolume(int attenuation);
  // Silences the movie (music switched off in the configuration).
  void Mute();
  int Attenuation() const { return attenuation_; }
  int GetAudioPresent() const { return audio_present_ ? 1 : 0; }
  // The gain the mixer applies to the movie's sound (65536 = full).
  int32_t Gain() const { return gain_.load(); }

  bool StreamReady() const { return open_; }
  int IsFullScreen() const { return full_screen_ ? 1 : 0; }
  void SetDestination(int x, int y);
  // Where frames are drawn: x, y and the movie's size.
  platform::Rect GetDestination() const { return destination_; }

  // Resumes the thread. Deactivate waits until it is out of its step, then suspends it.
  void Activate();
  void Deactivate();
  bool IsActive() const { return active_; }
  bool IsBusy() const { return busy_; }

  // Engine thread, every frame: takes the frame due on the engine clock and
  // notices the end of the movie. True when the current frame changed.
  bool Advance();
  // The frame on show (BGRA at the movie's size), or null before the first.
  const platform::MovieFrame* CurrentFrame() const { return has_current_ ? &current_.frame : nullptr; }

 private:
  struct QueuedFrame {
    platform::MovieFrame frame;
    int64_t at_ms = 0;      // on the player's timeline, which runs on over loops
    int64_t round_ms = 0;   // where its round of the movie starts on the timeline
  };

  void Run() override;
  // Opens the decoder and takes the movie's format; false when it cannot play.
  bool OpenDecoder(std::string_view name_sjis);
  bool FrameStep();
  bool FillSound();
  void MoveSound(bool blocked = false);
  void RestartRound();
  void SeekTo(int64_t ms);
  void ClearQueues();
  void SetPlaying(bool playing);
  void SetDecoding(bool decoding);
  int64_t Timeline();
  void MixInto(int32_t* acc, int frames) override;

  platform::Host& host_;
  const platform::GameFiles& files_;
  const SystemSettings& settings_;
  CSoundManager* sound_;
  const bool stepped_;  // the engine clock is virtual

  // Under the thread's lock (CThread::Section): the decoder and the round being decoded.
  platform::MovieDecoder decoder_;
  int64_t decode_round_ms_ = 0;
  int64_t last_at_ms_ = -1;
  int round_frames_ = 0;
  bool decoder_done_ = false;

  // Under queue_mutex_: what the thread hands over.
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<QueuedFrame> frames_;
  std::vector<std::vector<uint8_t>> spare_;  // pictures shown, to be decoded into again
  std::deque<int16_t> samples_;  // interleaved stereo at the device rate
  size_t sound_wanted_ = 0;  // frames the mixer waits for on a virtual clock
  bool sound_done_ = true;   // no more sound comes
  bool sound_blocked_ = false;  // no more sound until pictures are decoded
  bool stream_ended_ = false;
  int64_t end_at_ms_ = 0;
  bool playing_ = false;     // the mixer takes sound
  bool decoding_ = false;    // the thread runs (set before it starts, cleared as it ends)

  CEvent wake_;
  std::atomic<bool> active_{false};
  std::atomic<bool> busy_{false};
  std::atomic<bool> open_{false};
  std::atomic<bool> paused_{true};
  std::atomic<int> loop_{0};
  std::atomic<int32_t> gain_{0};

  // Engine thread only.
  platform::MovieOpenResult open_result_ = platform::MovieOpenResult::kOk;
  bool audio_present_ = false;
  bool full_screen_ = false;
  int attenuation_ = 100;
  int64_t frame_us_ = 40000;
  platform::Rect destination_;
  uint64_t origin_clock_ = 0;  // engine clock when the timeline stood at origin_ms_
  int64_t origin_ms_ = 0;
  int64_t saved_ms_ = 0;       // the position while paused
  QueuedFrame current_;
  bool has_current_ = false;
};

}  // namespace tul
