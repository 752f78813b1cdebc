#include "media/direct_show.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/game_files.h"
#include "base/settings.h"
#include "platform/show_message.h"

namespace tul {
namespace {

constexpr size_t kQueueFrames = 4;
constexpr uint32_t kStepMs = 30;
// Sound decoded ahead of the mixer.
constexpr int kSoundAheadMs = 250;
// The longest the engine thread or the mixer waits for the decoder on a virtual clock.
constexpr auto kStepWait = std::chrono::milliseconds(2000);

}  // namespace

CDirectShow::CDirectShow(platform::Host& host, const platform::GameFiles& files, const SystemSettings& settings,
                         CSoundManager* sound)
    : host_(host), files_(files), settings_(settings), sound_(sound), stepped_(host.Audio().VirtualClock()) {}

CDirectShow::~CDirectShow() {
  Stop();
  Close();
}

int CDirectShow::Start() {
  attenuation_ = settings_.bgm_attenuation;
  if (Running()) return 1;
  SetDecoding(true);
  if (CThread::Start() == 0) return 0;
  SetDecoding(false);
  return 1;
}

void CDirectShow::Stop() {
  decoder_.Interrupt();
  wake_.Set();
  CThread::Stop();
}

void CDirectShow::Run() {
  while (!StopRequested()) {
    wake_.Reset();
    bool more = false;
    busy_ = true;
    {
      CLock guard(Section());
      if (active_) more = FrameStep();
    }
    busy_ = false;
    if (!more) wake_.WaitFor(kStepMs);
  }
  SetDecoding(false);  // nobody waits any longer for frames or sound from this thread
}

void CDirectShow::SetDecoding(bool decoding) {
  std::lock_guard q(queue_mutex_);
  decoding_ = decoding;
  queue_cv_.notify_all();
}

void CDirectShow::Activate() {
  active_ = true;
  wake_.Set();
}

void CDirectShow::Deactivate() {
  CLock guard(Section());  // the thread holds it for the whole of its step
  active_ = false;
}

int CDirectShow::Open(std::string_view name_sjis) {
  Close();
  if (!OpenDecoder(name_sjis)) {
    ShowMessage(host_, Sjis("ムービーの読み込みエラーです。\n") + std::string(name_sjis));
    return -1;
  }
  if (audio_present_) sound_->SetExtraStream(this);
  return 0;
}

bool CDirectShow::OpenDecoder(std::string_view name_sjis) {
  CLock guard(Section());
  std::optional<std::filesystem::path> path = files_.Find(name_sjis);
  const int rate = sound_ ? sound_->DeviceRate() : 0;
  open_result_ = path ? decoder_.Open(*path, rate) : platform::MovieOpenResult::kMissing;
  if (open_result_ != platform::MovieOpenResult::kOk) return false;
  const int w = decoder_.Width(), h = decoder_.Height();
  full_screen_ = w >= platform::kScreenWidth && h >= platform::kScreenHeight;
  destination_.w = w;
  destination_.h = h;
  frame_us_ = decoder_.FrameDurationUs();
  audio_present_ = decoder_.HasAudio();
  decode_round_ms_ = 0;
  last_at_ms_ = -1;
  round_frames_ = 0;
  decoder_done_ = false;
  ClearQueues();
  saved_ms_ = origin_ms_ = 0;
  open_ = true;
  return true;
}

void CDirectShow::Close() {
  gain_ = 0;
  if (sound_) sound_->SetExtraStream(nullptr);
  CLock guard(Section());
  if (open_ && active_) loop_ = 0;
  paused_ = true;
  open_ = false;
  decoder_.Close();
  ClearQueues();
  SetPlaying(false);
  audio_present_ = false;
  full_screen_ = false;
}

void CDirectShow::ClearQueues() {
  std::lock_guard q(queue_mutex_);
  frames_.clear();
  spare_.clear();
  samples_.clear();
  sound_done_ = !decoder_.HasAudio();
  sound_blocked_ = false;
  stream_ended_ = false;
  end_at_ms_ = 0;
  has_current_ = false;
  queue_cv_.notify_all();
}

void CDirectShow::SetPlaying(bool playing) {
  std::lock_guard q(queue_mutex_);
  playing_ = playing;
  queue_cv_.notify_all();
}

int CDirectShow::Play() {
  if (!open_) return -1;
  Pause();
  // The configuration may have changed the music volume since the last movie.
  attenuation_ = settings_.bgm_attenuation;
  if (settings_.bgm_enabled == 1) {
    SetVolume(attenuation_);
  } else {
    Mute();
  }
  SeekTo(0);
  Resume();
  return 0;
}

void CDirectShow::Pause() {
  saved_ms_ = Timeline();
  paused_ = true;
  SetPlaying(false);
}

void CDirectShow::Resume() {
  if (!open_) return;
  origin_clock_ = host_.NowMs();
  origin_ms_ = saved_ms_;
  paused_ = false;
  SetPlaying(true);
  wake_.Set();
}

void CDirectShow::StopPlayback() {
  Pause();
  Deactivate();
}

int64_t CDirectShow::Timeline() {
  if (paused_) return saved_ms_;
  return origin_ms_ + static_cast<int64_t>(host_.NowMs() - origin_clock_);
}

int CDirectShow::GetTimeMs() {
  const int64_t round = has_current_ ? current_.round_ms : 0;
  return static_cast<int>(std::max<int64_t>(Timeline() - round, 0));
}

int CDirectShow::GetFrame() { return static_cast<int>(int64_t{GetTimeMs()} * 1000 / frame_us_); }

int CDirectShow::GetDurationMs() const {
  return open_ ? static_cast<int>(std::max<int64_t>(decoder_.DurationMs(), 0)) : 0;
}

void CDirectShow::SeekMs(int ms) {
  if (!open_) return;
  SeekTo(std::max(ms, 0));
}

void CDirectShow::SeekTo(int64_t ms) {
  {
    CLock guard(Section());
    decoder_.Seek(ms);
    decode_round_ms_ = 0;
    last_at_ms_ = -1;
    round_frames_ = 0;
    decoder_done_ = false;
    ClearQueues();
  }
  saved_ms_ = origin_ms_ = ms;
  origin_clock_ = host_.NowMs();
  wake_.Set();
}

int CDirectShow::SetVolume(int attenuation) {
  if (!audio_present_) {
    attenuation_ = attenuation;
    return -1;
  }
  if (settings_.bgm_enabled == 1) gain_ = VolumeToGain(AttenuationToVolume(attenuation));
  attenuation_ = attenuation;
  return 0;
}

void CDirectShow::Mute() { gain_ = 0; }

void CDirectShow::SetDestination(int x, int y) {
  destination_.x = x;
  destination_.y = y;
}

bool CDirectShow::Advance() {
  if (!open_ || paused_) return false;
  const int64_t now = Timeline();
  bool changed = false;
  std::unique_lock q(queue_mutex_);
  for (;;) {
    while (!frames_.empty() && frames_.front().at_ms <= now) {
      // The picture replaced goes back to the thread to be decoded into again.
      if (has_current_ && spare_.size() < kQueueFrames) spare_.push_back(std::move(current_.frame.bgra));
      current_ = std::move(frames_.front());
      frames_.pop_front();
      has_current_ = changed = true;
    }
    // On a virtual clock the frame after the one due must be in hand, so the
    // frame shown never depends on how fast the thread ran.
    if (!stepped_ || !frames_.empty() || stream_ended_ || !active_ || !decoding_) break;
    wake_.Set();
    if (!queue_cv_.wait_for(q, kStepWait, [this] { return !frames_.empty() || stream_ended_ || !decoding_; })) break;
  }
  if (changed) wake_.Set();
  const bool ended = stream_ended_ && frames_.empty() && now >= end_at_ms_;
  q.unlock();
  if (ended) Pause();
  return changed;
}

// The thread's step, under its lock: sound first (the mixer must not run dry),
// then pictures until the queue is full, then the end of a round.
bool CDirectShow::FrameStep() {
  if (!open_ || paused_ || decoder_done_) return false;
  if (FillSound()) return true;
  QueuedFrame f;
  {
    std::lock_guard q(queue_mutex_);
    if (frames_.size() >= kQueueFrames) return false;
    if (!spare_.empty()) {
      f.frame.bgra = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (decoder_.NextVideo(f.frame) == platform::MovieDecoder::Result::kOk) {
    f.round_ms = decode_round_ms_;
    f.at_ms = decode_round_ms_ + f.frame.pts_ms;
    last_at_ms_ = f.at_ms;
    ++round_frames_;
    MoveSound();
    std::lock_guard q(queue_mutex_);
    frames_.push_back(std::move(f));
    queue_cv_.notify_all();
    return true;
  }
  MoveSound();
  // A round that showed nothing does not start over: it would do so for ever.
  if (loop_ && round_frames_ > 0) {
    RestartRound();
    return true;
  }
  decoder_done_ = true;
  std::lock_guard q(queue_mutex_);
  stream_ended_ = true;
  sound_done_ = true;
  end_at_ms_ = last_at_ms_ < 0 ? 0 : last_at_ms_ + frame_us_ / 1000;
  queue_cv_.notify_all();
  return false;
}

void CDirectShow::RestartRound() {
  decode_round_ms_ = last_at_ms_ + frame_us_ / 1000;
  round_frames_ = 0;
  decoder_.Seek(0);
}

// Decodes sound while less than the ahead target (or what the mixer waits for)
// is queued; true when it did some work.
bool CDirectShow::FillSound() {
  if (!decoder_.HasAudio() || decoder_.AudioEnded()) return false;
  size_t have, want;
  {
    std::lock_guard q(queue_mutex_);
    have = samples_.size() / 2;
    want = std::max(sound_wanted_, static_cast<size_t>(sound_->DeviceRate() * kSoundAheadMs / 1000));
  }
  if (have >= want) return false;
  // Blocked: the pictures must be decoded before more sound can be read.
  const bool blocked = decoder_.FillAudio(want - have) == platform::MovieDecoder::Result::kBlocked;
  MoveSound(blocked);
  return !blocked;
}

void CDirectShow::MoveSound(bool blocked) {
  std::vector<int16_t> got;
  decoder_.TakeAudio(got);
  std::lock_guard q(queue_mutex_);
  samples_.insert(samples_.end(), got.begin(), got.end());
  sound_done_ = decoder_.AudioEnded();
  sound_blocked_ = blocked;
  queue_cv_.notify_all();
}

void CDirectShow::MixInto(int32_t* acc, int frames) {
  std::unique_lock q(queue_mutex_);
  if (!playing_) return;
  const int32_t gain = gain_.load();
  int done = 0;
  for (;;) {
    const int n = std::min(frames - done, static_cast<int>(samples_.size() / 2));
    for (int i = 0; i < n * 2; ++i) {
      acc[done * 2 + i] += static_cast<int32_t>((int64_t{samples_.front()} * gain) >> 16);
      samples_.pop_front();
    }
    done += n;
    if (done == frames || !stepped_ || sound_done_ || sound_blocked_ || !active_ || !decoding_) break;
    // On a virtual clock the mixer waits for the sound that is due.
    sound_wanted_ = static_cast<size_t>(frames - done);
    wake_.Set();
    const size_t need = sound_wanted_ * 2;
    auto ready = [&] { return samples_.size() >= need || sound_done_ || sound_blocked_ || !playing_ || !decoding_; };
    if (!queue_cv_.wait_for(q, kStepWait, ready) || !playing_) break;
  }
  sound_wanted_ = 0;
}

}  // namespace tul
