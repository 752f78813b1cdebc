// The status screen: five characters' standing as emblems chosen by levels
// kept in script integers. It first shows the levels the player saw last
// time, then brings each changed emblem to its new level (an effect picture
// over the first three, a rule transition and a cross-fade for the last two)
// and writes the levels back as seen. Its one control closes it.
#pragma once

#include <array>
#include <cstdint>

#include "modes/prog_mode.h"
#include "resources/picture_decode.h"

namespace tul {

struct SequenceView;

enum StigmaCharacter : int { kPella = 0, kCorva = 1, kDelin = 2, kFenra = 3, kGastor = 4, kStigmaCharacters = 5 };

// Page 0 shows the levels as stored (the in-game menu); pages 1 and 2 compute
// them from the detail values after story events, page 1 only when one changed.
constexpr int kStigmaPages = 3;
// The animation counter once every changed emblem has been brought up to date.
constexpr int kStigmaSettled = 160;

class CStigmaMode : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The start routine: 0 after a visit; -1 when the screen was not shown (page
  // 1 with nothing changed, a missing picture), a surface failed or the window
  // was closed. After every run that got as far as reading the values, the
  // levels are written to the level and shown-level variables.
  int Open(int page);

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { WaitRelease(INPUT_UP); }
  void OnDown() override { WaitRelease(INPUT_DOWN); }
  void OnLeft() override { WaitRelease(INPUT_LEFT); }
  void OnRight() override { WaitRelease(INPUT_RIGHT); }

  int Phase() const { return phase_; }
  int AnimationCounter() const { return counter_; }

 private:
  struct Standing {
    int32_t level = 0;
    int32_t shown = 0;
  };

  bool CreateSurfaces();
  void ReleaseSurfaces();
  void ReadValues();
  void WriteBack();
  bool LoadPictures();
  void CopyMask();
  bool LoadEffect();

  bool Changed(int character) const { return standing_[character].level != standing_[character].shown; }
  // The level the phase shows: the old one while entering, the new one after.
  int32_t Value(int character) const { return phase_ == 0 ? standing_[character].shown : standing_[character].level; }
  // The emblem of a character for a level over its place restored from the background.
  void DrawEmblem(CBuffer& target, int character, int32_t level);
  void DrawEmblems(CBuffer& target);
  // The close button's normal (0), hover (1) or pressed (2) look.
  void DrawButton(CBuffer& target, int look);

  // The emblems at once (page 0), or brightening from black; the base is the result.
  void Show();
  void FadeIn();
  void FadeOut();
  void AnimationStep();
  // One step k (0 to 29) of the fourth or fifth emblem's change.
  void TransitionStep(int character, int k);
  // One frame of the effect over one of the first three emblems; true when it has finished.
  bool EffectTick(int character);
  void DrawEffectFrame(CBuffer& target, platform::Point at, const SequenceView& sequence);
  void Hover();

  int page_ = 0;
  int phase_ = 0;
  int counter_ = 0;
  uint64_t last_step_ = 0;
  int hovered_ = 255;
  int previous_hovered_ = 255;
  int32_t game_end_ = 0;
  std::array<Standing, kStigmaCharacters> standing_{};
  int effect_position_ = 0;
  PartsPicture effect_;
  CBuffer back_;    // the background
  CBuffer chip_;    // the emblems and the close button
  CBuffer mask_;    // 8-bit: the rule of the fourth emblem's transition
  CBuffer base_;    // the screen as composed so far
  CBuffer backup_;  // the screen before a change, the start of a transition or fade
};

}  // namespace tul
