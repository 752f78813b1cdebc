// The script side of sound: the sound commands in the command table, the
// script variables sound reads and writes, and what the interpreter asks of
// the sound (voice pending, the channels back-to-title stops, release).
#pragma once

#include <optional>
#include <string_view>

#include "media/sound_state.h"
#include "script/script_context.h"

namespace tul {

struct MediaContext;
struct ScriptState;

bool InstallSoundCommands(ScriptState& state);

std::optional<SoundVariable> GetSoundVariable(MediaContext& engine, std::string_view name);
void SetSoundVariable(MediaContext& engine, std::string_view name, const SoundVariable& value);

// The interpreter's sound interface, served by the sound channels.
class ChannelSound : public ScriptSound {
 public:
  explicit ChannelSound(MediaContext& engine) : engine_(engine) {}
  bool VoicePending() override;
  void StopTitleChannels() override;
  void Release() override;

 private:
  MediaContext& engine_;
};

}  // namespace tul
