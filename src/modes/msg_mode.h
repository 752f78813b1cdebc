// The yes/no confirmation dialog: a question picture with two buttons over
// the darkened game screen, with a voice line.
#pragma once

#include <array>

#include "modes/movie_mode.h"
#include "modes/prog_mode.h"

namespace tul {

// The questions, by the number callers ask with.
enum Question : int { kQuestionLoad = 0, kQuestionQuit = 1, kQuestionTitle = 2, kQuestionReset = 3 };

class CMsgMode : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The start routine: 1 yes, 2 no, -1 when the dialog could not be shown or
  // the window was closed. The question is clamped to 0 ... 3. When the owner
  // movie mode's player runs, it is paused with its frame behind the dialog
  // and resumed after it.
  int Ask(int question, CMovieMode* owner = nullptr);

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override;
  void OnDown() override;
  void OnLeft() override;
  void OnRight() override;

  int Hovered() const { return hovered_; }

 private:
  bool CreateSurfaces();
  // The background: the movie's frame at its place on black, the movie paused.
  void PutMovieBehind(int w, int h);
  void ReleaseSurfaces();
  // Plays column `column` of the run's voice row (not while Ctrl is held).
  void PlayLine(int column);
  bool FadeIn();
  bool FadeOut();
  // b: 1 yes, 2 no, 255 nothing.
  void DrawButton(int b, bool pressed);
  int HitTest() const;
  // After the answer: until the farewell line has ended and 100 ms more.
  void WaitForLine();

  CMovieMode* owner_ = nullptr;
  bool movie_behind_ = false;  // the background is the movie's frame
  int question_ = 0;
  int voice_row_ = 0;
  int hovered_ = 255;
  int previous_hovered_ = 255;
  CBuffer secondary_;      // the picture behind the dialog
  CBuffer back_dib_;       // the background, then the composed dialog
  CBuffer secondary_tmp_;  // the game screen as it was
  CBuffer back_surface_;   // the background without the dialog
  CBuffer yes_no_;         // the question picture
};

}  // namespace tul
