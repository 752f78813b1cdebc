// The music room: twenty track buttons, two playback modes (continuous and
// repeat one), stop and return. The game's music fades out on entering and
// starts again on leaving.
#pragma once

#include <string>

#include "modes/prog_mode.h"

namespace tul {

constexpr int kMusicRoomTracks = 20;
constexpr int kNoTrack = 255;

// Playback modes: a track once (the default), the next track after each, one track over and over.
enum MusicRoomMode : int { kPlayOnce = 0, kPlayContinuous = 1, kRepeatOne = 2 };

class CBGMMode : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The start routine: 0, or -1 when a picture or a surface failed or the
  // window was closed. The game screen and its music are back when it returns.
  int Open();

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { MoveTo(0, -1, INPUT_UP); }
  void OnDown() override { MoveTo(0, 1, INPUT_DOWN); }
  void OnLeft() override { MoveTo(-1, 0, INPUT_LEFT); }
  void OnRight() override { MoveTo(1, 0, INPUT_RIGHT); }

  int CurrentTrack() const { return current_; }
  int PlaybackMode() const { return mode_; }

 private:
  bool CreateSurfaces();
  void ReleaseSurfaces();
  void DrawControl(int id, bool pressed);
  void DrawTracks();
  void DrawAll();
  int HitTest() const;
  void PlayTrack(int track);
  void StopTrack();
  // Darkens the screen in seven steps while the music fades; Ctrl ends it early.
  bool FadeOut(bool with_music);
  bool FadeIn(const CBuffer& source);
  void LeaveRoom();
  // The cursor to the nearest control in a direction (x, y), after the key's release.
  void MoveTo(int dx, int dy, uint32_t mask);

  int hovered_ = kNoTrack;
  int previous_hovered_ = kNoTrack;
  int current_ = kNoTrack;
  int mode_ = kPlayOnce;
  bool started_ = false;
  std::string game_music_;  // Shift-JIS
  CBuffer back_;     // the background
  CBuffer chip_;     // the mode, stop and return buttons
  CBuffer buttons_;  // the track buttons
  CBuffer backup_;   // the game screen
};

}  // namespace tul
