/*
 * Opens a game's archives and sets each loader pointer only when its archive opened. The voice
 * archive differs: its file is closed after start-up and reopened on request until released.
 */
#include "resources/archives.h"

#include "platform/game_files.h"

namespace tul {

std::filesystem::path ArchivePath(const std::filesystem::path& game_dir, const char* name) {
  platform::GameFiles files(game_dir);
  auto found = files.Find(name);
  return found ? *found : game_dir / name;
}

void Archives::OpenAll(const std::filesystem::path& game_dir) {
  // Start-up ignores the results: an archive that failed to open finds nothing.
  graphics = grp.Open(ArchivePath(game_dir, "GRP.AOS")) ? &grp : nullptr;
  script = scr.Open(ArchivePath(game_dir, "SCR.AOS")) ? &scr : nullptr;
  cv.Open(ArchivePath(game_dir, "CV.AOS"));
  // Close keeps the loaded index, so VoiceArchive only has to open the file again.
  cv.Close();
  voice = nullptr;
  music = bgm.Open(ArchivePath(game_dir, "BGM.AOS")) ? &bgm : nullptr;
  effect = se.Open(ArchivePath(game_dir, "SE.AOS")) ? &se : nullptr;
}

CArc* Archives::VoiceArchive() {
  if (!voice && cv.Reopen()) voice = &cv;
  return voice;
}

void Archives::ReleaseVoiceArchive() {
  cv.Close();
  voice = nullptr;
}

}  // namespace tul
