// The start-up logo: the first picture fades in with a short voice line and
// stays until a second after the line has ended, then the second picture
// shows for about a second. Ctrl skips, Space ends it at once.
#pragma once

#include "modes/prog_mode.h"

namespace tul {

class CBlandLogo : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The start routine: it runs even after a close and leaves the screen black.
  int Open();

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCtrl() override;

 private:
  // False when the run ended (Space, or the pump).
  bool FadeIn();
  void FadeOut();
  // Polls of a fade step: true when the fade goes on.
  bool StepGoesOn();
  // Holds the picture for a second after `t` (moved on while the line plays);
  // false when the mode is to end at once.
  bool Linger(bool while_line_plays);
  bool LinePlaying();

  CBuffer back_surface_;
};

}  // namespace tul
