// The five archives of a game and the pointers the loaders use: a pointer is
// empty while its archive is unusable.
#pragma once

#include <filesystem>

#include "resources/archive.h"

namespace tul {

struct Archives {
  // In construction order: graphics, scripts, voices, music, sound effects.
  CArc grp, scr, cv, bgm, se;
  CArc* graphics = nullptr;
  CArc* script = nullptr;
  CArc* voice = nullptr;  // set only while a voice plays
  CArc* music = nullptr;
  CArc* effect = nullptr;

  // Opens the five archives of a game folder. The voice archive is read and
  // closed at once; its pointer stays empty until a voice needs it.
  void OpenAll(const std::filesystem::path& game_dir);
  // The voice archive for a voice request: reopens it when it is closed.
  CArc* VoiceArchive();
  // Called when the voice channel stops: the voice archive file is closed again.
  void ReleaseVoiceArchive();
};

// Finds an archive file in the game folder, matching the name case-insensitively.
std::filesystem::path ArchivePath(const std::filesystem::path& game_dir, const char* name);

}  // namespace tul
