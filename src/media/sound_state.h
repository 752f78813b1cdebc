// Sound state: the channels, their roles and the sound switches in use.
#pragma once

namespace tul {

struct SoundState {};

}  // namespace tul
