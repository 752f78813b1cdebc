// The sound's state beside the script it serves.
#pragma once

#include "media/sound_state.h"
#include "script/script_context.h"

namespace tul {

struct MediaContext : ScriptContext {
  MediaContext(platform::Host& h, EngineConfig c) : ScriptContext(h, std::move(c)) {}

  SoundState sound;
};

// The sound commands are called from the script's command table with the
// script's part of the engine; a running engine's is always the whole record.
inline MediaContext& MediaOf(ScriptContext& engine) { return static_cast<MediaContext&>(engine); }

}  // namespace tul
