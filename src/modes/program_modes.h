// The root's program modes and the operations that open them: the logo at
// start-up, the ending list, the confirmation dialog behind every yes/no
// question, quick save and quick load; the screens of "float", the window
// words and the Z and X keys reach them through the script's presenter.
#pragma once

#include "modes/bgm_mode.h"
#include "modes/bland_logo.h"
#include "modes/config_mode.h"
#include "modes/end_mode.h"
#include "modes/gallery_mode.h"
#include "modes/mode_context.h"
#include "modes/movie_mode.h"
#include "modes/msg_mode.h"
#include "modes/save_mode.h"
#include "modes/stigma_mode.h"
#include "scene/message_windows.h"

namespace tul {

class ProgramModes : public WindowPresenter {
 public:
  explicit ProgramModes(ModeContext& engine);

  // Start-up: the logo, once.
  int RunLogo();
  int OpenEndingList();
  // True when the screen ended other than by its return (a failure or a close).
  bool OpenConfig();
  int OpenMusicRoom();
  int OpenCGGallery();
  // The chosen scene's number, or -1, in "reg".
  int OpenSceneGallery();
  // True when the screen was not shown, failed or the window was closed.
  bool OpenStigma(int page);
  // 1 yes, 2 no (also at once while another confirmation is open), -1 when
  // the dialog cannot be shown.
  int AskYesNo(int question) override;
  int ConfirmQuit() override { return AskYesNo(kQuestionQuit); }
  // The root operations by the numbers of "float"; true when one ran.
  bool OpenSystemScreen(int function, int arg) override;
  // The save (0) or load (1) screen while saving (loading) is enabled; true when it opened.
  bool OpenSaveScreen(int kind) override;
  // The screen's result (CSaveMode::Open), 0 when saving (loading) is disabled.
  int RunSaveScreen(int kind);
  // The quick slot, while saving (loading) is enabled; 1 when saved (loaded).
  int QuickSave();
  int QuickLoad();
  void PlayMovie(std::string_view name, int x, int y) override;
  bool PlayAvi(std::string_view name) override { return movie_.StartAvi(name); }
  void StopMovie() override { movie_.StopAvi(); }
  bool PresentMovie(bool again) override { return movie_.PresentAvi(again); }
  void PauseMovieUnder(CBuffer& picture) override;
  void ResumeMovie() override { movie_.ResumeAfterPause(); }
  // A movie is on show (the movie mode's or that of "avi"): the quit question comes over it.
  bool MoviePlaying() const { return movie_.PlayerRunning(); }

  // At the engine's end, before the sound: the movie player stops.
  void Release() { movie_.ReleasePlayer(); }

  CBlandLogo& Logo() { return logo_; }
  CEndMode& EndingList() { return end_; }
  CMsgMode& Dialog() { return dialog_; }
  CMovieMode& Movie() { return movie_; }
  CConfigMode& Config() { return config_; }
  CBGMMode& MusicRoom() { return music_room_; }
  CSaveMode& SaveScreen() { return save_; }
  CCGMode& CGGallery() { return cg_gallery_; }
  CHMode& SceneGallery() { return scene_gallery_; }
  CStigmaMode& Stigma() { return stigma_; }

 private:
  ModeContext& engine_;
  CBlandLogo logo_;
  CMovieMode movie_;
  CEndMode end_;
  CMsgMode dialog_;
  CConfigMode config_;
  CBGMMode music_room_;
  CSaveMode save_;
  CCGMode cg_gallery_;
  CHMode scene_gallery_;
  CStigmaMode stigma_;
  bool logo_done_ = false;
  bool asking_ = false;  // a confirmation is open
};

}  // namespace tul
