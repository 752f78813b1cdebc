// Sound state: what plays on the channels, the switches in use, fades, the
// lip-sync data of the current voice, and the sound output itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/lip_sync.h"
#include "script/text_handover.h"

namespace tul {

struct Engine;
class CSoundManager;

constexpr int kSoundChannelCount = 19;
constexpr size_t kSoundNameMax = 31;  // bytes of a stored sound name

enum SoundMode : int { kSoundNone = 0, kSoundOnce = 1, kSoundLoop = 2, kSoundOnceWait = 3 };

// Wait states of the script that sound sets and releases.
constexpr uint32_t kWaitNone = PND_NONE;
constexpr uint32_t kWaitEffect = PND_FADE;          // the script waits for an effect to end
constexpr uint32_t kWaitSoundFade = PND_SOUNDFADE;  // the script waits for a fade
constexpr uint32_t kWaitBacklog = PND_BACKLOG;

// The part of the sound state kept in save slots.
struct SoundRecord {
  int bgm_mode = kSoundNone;
  int bgm_hold = 0;  // while set, bgmoff and the return to the title leave the music alone
  std::string bgm_name;
  int se_mode = kSoundNone;
  std::string se_name;
  int env_mode = kSoundNone;
  std::string env_name;
};

struct SoundFade {
  bool active = false;
  uint64_t start = 0;
  uint64_t duration = 0;
  int range = 0;
};

// A script variable as sound reads and writes it.
struct SoundVariable {
  bool is_number = false;
  int64_t number = 0;
  std::string text;  // CP932
};

// What sound needs from the script and scene subsystems. The shell binds these;
// unbound, the script never waits, nothing is skipping and no lip-sync object exists.
struct SoundLinks {
  std::function<uint32_t(Engine&)> wait_state;
  std::function<void(Engine&, uint32_t)> set_wait_state;
  std::function<int(Engine&)> display_mode;  // 4 and 8: skipping
  std::function<std::optional<SoundVariable>(Engine&, std::string_view)> get_variable;
  std::function<void(Engine&, std::string_view, const SoundVariable&)> set_variable;
  // The read mark of the current line is brought up to date; true while the line is unread.
  std::function<void(Engine&)> record_read_mark;
  std::function<bool(Engine&)> current_line_unread;
  // Lip-sync objects of the scene: whether any is active; switching on the mouth frames
  // of those named "T1" and a non-digit; resetting their mouths when a voice ends.
  std::function<bool(Engine&)> lip_sync_active;
  std::function<void(Engine&)> start_mouths;
  std::function<void(Engine&)> reset_mouths;
};

struct LipSyncState {
  std::vector<LipRange> ranges;
  bool loaded = false;
  uint64_t started_at = 0;  // engine clock when the voice's lip-sync started
};

struct SoundState {
  SoundState();
  ~SoundState();
  SoundState(const SoundState&) = delete;
  SoundState& operator=(const SoundState&) = delete;

  int available = 0;  // 1 while the sound output works
  std::unique_ptr<CSoundManager> output;

  SoundRecord record;
  std::string pending_voice_name;  // the last cvon name, until a text line takes it
  std::array<SoundFade, kSoundChannelCount> fades{};
  LipSyncState lip_sync;
  SoundLinks links;
};

}  // namespace tul
