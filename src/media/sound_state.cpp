/*
 * Builds and destroys the sound state where `CSoundManager` is a complete type.
 */
#include "media/sound_state.h"

#include "media/sound_output.h"

namespace tul {

SoundState::SoundState() = default;
SoundState::~SoundState() = default;

}  // namespace tul
