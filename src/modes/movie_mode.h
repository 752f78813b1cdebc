// The movie mode of the `movie` command: the player decodes on its thread,
// the mode shows each frame at its position when its time has come, the rest
// of the screen keeps the game picture. Space or the right button cancels;
// decide does nothing.
//
// The same player plays the movie of `avi` without a mode: each frame scaled
// over the whole client area on the engine thread, presented by the main loop
// while the script waits, and kept on its last frame until the wait is ended.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "media/direct_show.h"
#include "modes/prog_mode.h"

namespace tul {

class CMovieMode : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The start routine: the movie "movie\NAME" (".mpg" when NAME has no
  // extension) with its corner at (x, y). 0 at its end or on cancel, -1 when
  // the window was closed. The game screen is back when it returns.
  int Play(std::string_view name_sjis, int x, int y);

  void Enter() override;
  void Update() override;

  // The player, its thread started on first use.
  CDirectShow& Player();
  // True while the player shows a movie that has not ended or been paused.
  bool PlayerRunning() const { return player_ && player_->IsRunning(); }
  // Ends the player's thread; before the sound output goes, which it plays into.
  void ReleasePlayer();

  // The movie "NAME.avi" over the client area; false (after the player's
  // message) when it cannot play.
  bool StartAvi(std::string_view name_sjis);
  // Ends it and gives the client area back to the game picture. Nothing when none plays.
  void StopAvi();
  bool AviPlaying() const { return avi_; }
  // Presents the frame due while it plays (`again`: also the one shown already); false when none plays.
  bool PresentAvi(bool again);
  // Draws the frame on show into `target` where it is shown (the movie mode's
  // at its place, that of "avi" over all of it).
  void DrawShownFrame(CBuffer& target) const;
  // Something opens over the movie: a running player is paused until
  // ResumeAfterPause, which resumes only what this paused.
  void PauseBehind();
  void ResumeAfterPause();

 private:
  void ShowFrame();
  void Finish();
  // A view of the frame on show (at the movie's size) and where the mode shows it; false before the first.
  bool FrameView(CBuffer& view, platform::Rect& at) const;

  std::unique_ptr<CDirectShow> player_;
  bool avi_ = false;
  bool paused_behind_ = false;  // by PauseBehind, which ResumeAfterPause undoes
  CBuffer avi_picture_;  // the frame of "avi" at the client area's size, while it plays
  std::string path_;
  int x_ = 0, y_ = 0;
};

// The data name of a movie: "movie\NAME", with ".mpg" when NAME has no extension.
std::string MoviePath(std::string_view name_sjis);

}  // namespace tul
