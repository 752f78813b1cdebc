// Sound state: what plays on the channels, the switches in use, fades, the
// lip-sync data of the current voice, and the sound output itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/lip_sync.h"
#include "script/text_handover.h"

namespace tul {

struct MediaContext;
class CSoundManager;

constexpr int kSoundChannelCount = 19;
constexpr size_t kSoundNameMax = 31;  // bytes of a stored sound name

enum SoundMode : int { kSoundNone = 0, kSoundOnce = 1, kSoundLoop = 2, kSoundOnceWait = 3 };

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

// The scene's lip-sync objects as sound reaches them. The defaults stand for
// a scene without any: none active, nothing to switch on or reset.
class LipSyncSprites {
 public:
  virtual ~LipSyncSprites() = default;
  virtual bool Active() { return false; }
  // Switches on the mouth frames of the objects named "T1" and a non-digit.
  virtual void StartMouths() {}
  // Resets their mouths when a voice ends.
  virtual void ResetMouths() {}
};

LipSyncSprites& NoLipSyncSprites();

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
  LipSyncSprites* lip_sync_sprites = &NoLipSyncSprites();  // set once at start-up; never null
};

}  // namespace tul
