// The movie mode of the `movie` command: the player decodes on its thread,
// the mode shows each frame at its position when its time has come, the rest
// of the screen keeps the game picture. Space or the right button cancels;
// decide does nothing.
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
  // Ends the player's thread; before the sound output goes, which it plays into.
  void ReleasePlayer() { player_.reset(); }

 private:
  void ShowFrame();
  void Finish();

  std::unique_ptr<CDirectShow> player_;
  std::string path_;
  int x_ = 0, y_ = 0;
};

// The data name of a movie: "movie\NAME", with ".mpg" when NAME has no extension.
std::string MoviePath(std::string_view name_sjis);

}  // namespace tul
