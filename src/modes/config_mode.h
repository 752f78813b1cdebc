// The configuration screen: two pages (system and sound) of radio groups,
// switches, sliders, the font arrows with the font box, a sample window, reset
// and return. Every change reaches the live settings at once (volumes are
// heard while a knob moves); the font and the window opacity only when the
// screen is left.
#pragma once

#include <array>
#include <string>

#include "base/settings.h"
#include "modes/msg_mode.h"
#include "modes/prog_mode.h"

namespace tul {

// The screen's working copy of the settings it shows.
struct ConfigSnapshot {
  std::string font_face;  // Shift-JIS
  int screen_mode = 0;
  int bgm_enabled = 0, voice_enabled = 0, se_enabled = 0;
  int effect_skip = 0, skip_read_only = 0;
  int bgm_attenuation = 0, voice_attenuation = 0, se_attenuation = 0;
  std::array<int, kSpeakerGroups> voice_char_attenuation{};
  std::array<int, kSpeakerGroups> voice_switch{};
  int text_speed = 0, auto_ms_per_char = 0, auto_extra_seconds = 0, auto_min_seconds = 0, auto_deadline = 0;
  int window_opacity = 0, mouse_glide = 0, fade_enabled = 0, voice_ducking = 0, voice_stop_on_advance = 0;
  int voice_groups = 0;
};

ConfigSnapshot TakeSnapshot(const SystemSettings& s);

// A slider's value from its knob offset on a track of `track` pixels: 100 at
// the left end, 0 at the right; and the offset that shows a value (rounded
// so that the knob gives that value back).
constexpr int SliderValue(int offset, int track) { return (track - offset) * 100 / track; }
constexpr int KnobOffset(int value, int track) { return track - (value * track + 99) / 100; }

constexpr int kConfigControls = 60;
constexpr int kNoControl = 255;

class CConfigMode : public IProgMode {
 public:
  explicit CConfigMode(ModeContext& engine) : IProgMode(engine), reset_dialog_(engine) {}

  // The start routine: 0 after the return button or Space, -1 when a picture
  // or a surface failed or the window was closed. The game screen is back,
  // and the font and opacity applied, when it returns.
  int Open();

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { WaitRelease(INPUT_UP); }
  void OnDown() override { WaitRelease(INPUT_DOWN); }
  void OnLeft() override { WaitRelease(INPUT_LEFT); }
  void OnRight() override { WaitRelease(INPUT_RIGHT); }

  int Page() const { return page_; }
  int Hovered() const { return hovered_; }
  const ConfigSnapshot& Working() const { return working_; }
  int KnobOf(int id) const { return knob_[static_cast<size_t>(id)]; }

 private:
  bool CreateSurfaces();
  void ReleaseSurfaces();
  bool LoadPage(int page, bool first_entry);
  void SetKnobs();
  void DrawPage();
  // Restores the control's rectangle from the background and draws its look.
  void DrawControl(int id, bool pressed);
  void DrawFontBox();
  void DrawSample();
  bool OnPage(int id) const;
  int HitTest() const;
  // A press on a control that is neither tab, reset nor return.
  void Apply(int id);
  void ApplySlider(int id, int value);
  void ApplyRadio(int id);
  void ApplySwitch(int id);
  void StepFont(int delta);
  void DragKnob(int id);
  void Reset();
  // Leaving: the voice stopped, the font and opacity applied when they changed.
  void ApplyOnLeave();

  CMsgMode reset_dialog_;
  bool asking_ = false;
  ConfigSnapshot working_;
  std::array<int, kConfigControls> knob_{};
  int page_ = 0;
  int hovered_ = kNoControl;
  int previous_hovered_ = kNoControl;
  int font_index_ = -1;
  CBuffer back_;    // the page's background
  CBuffer chip_;    // the parts sheet
  CBuffer sample_;  // the sample window
  CBuffer backup_;  // the game screen
};

}  // namespace tul
