// The sound commands of the script language, with their arguments typed. The
// command table binds its keywords (bgmon, bgmoff, envon, envoff, seon, seoff,
// cvon, cvoff, cv) to these; bgm, env and se are reserved and do nothing.
#pragma once

#include <string_view>

#include "media/sound_state.h"

namespace tul {

struct MediaContext;

// bgmon NAME|NUMBER ONCE: a name starts the music unless it is already playing; a number only sets "bgm".
int CmdBgmOn(MediaContext& e, const SoundVariable& name_or_number, int once);
// bgmoff IMMEDIATE MS: fades the music out over MS (1200 when 0) or stops it at once.
int CmdBgmOff(MediaContext& e, int immediate, int ms);
int CmdEnvOn(MediaContext& e, std::string_view name, int once);
int CmdEnvOff(MediaContext& e, int immediate, int ms);
// seon NAME MODE SLOT: mode 0 once, 1 once while the script waits (always slot 0), 2 loop.
int CmdSeOn(MediaContext& e, std::string_view name, int mode, int slot);
// seoff SLOT: -1 stops every slot.
int CmdSeOff(MediaContext& e, int slot);
// cvon NAME: the voice of the next text line.
int CmdCvOn(MediaContext& e, std::string_view name);
int CmdCvOff(MediaContext& e);
// cv PREFIX: the prefix of the voices the text lines name.
int CmdCv(MediaContext& e, std::string_view prefix);

}  // namespace tul
