// The player's preferences: one record that every part of the engine reads.
// Filled from the system file at start-up (or from the defaults), written back at shutdown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>


namespace tul {

// Indices of the system settings table.
enum SettingIndex : int {
  kSetVoiceSwitchFirst = 0,    // 0..127: voice switch per speaker group
  kSetNoSpeaker = 127,         // voices of no listed speaker
  kSetCurrentSpeaker = 128,    // run-time: speaker group of the voice being played
  kSetEffectSlot0Atten = 129,  // run-time: attenuation of effect slot 0
  kSetTextSpeed = 130,
  kSetLastCharTime = 131,      // run-time
  kSetAutoAdvance = 132,
  kSetAutoMsPerChar = 133,
  kSetAutoExtraSeconds = 134,
  kSetAutoMinSeconds = 135,
  kSetAutoDeadline = 136,      // run-time
  kSetAutoNoWait = 137,
  kSetWindowOpacity = 138,
  kSetMouseGlide = 139,
  kSetAdultContent = 140,
  kSetVoiceGroups = 143,
  kSystemSettingsCount = 144,
};

constexpr int kSpeakerGroups = 128;
constexpr int kFontFaceMaxBytes = 31;

struct SystemSettings {
  // Display and sound switches.
  int screen_mode = 0;  // 0 windowed, 1 scaled full screen, 2 centred full screen
  int bgm_enabled = 1;
  int voice_enabled = 1;
  int se_enabled = 1;
  int effect_skip = 0;

  int anti_aliased_text = 1;
  int skip_read_only = 1;
  int bgm_attenuation = 60;
  int voice_attenuation = 5;
  int se_attenuation = 43;
  std::string font_face;  // Shift-JIS, at most kFontFaceMaxBytes bytes
  int font_height = 20;
  int font_cell_width = 20;
  int fade_enabled = 1;
  int voice_ducking = 0;
  int voice_stop_on_advance = 0;

  std::array<int, kSpeakerGroups> voice_char_attenuation{};
  std::array<int, kSystemSettingsCount> table{};

  int& operator[](int index) { return table.at(static_cast<size_t>(index)); }
  int operator[](int index) const { return table.at(static_cast<size_t>(index)); }
};

// "ＭＳ ゴシック" in Shift-JIS, the face the font lookup resolves by default.
inline constexpr std::string_view kDefaultFontFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

// The defaults record of the configuration screen.
SystemSettings ConfigDefaults();

// Fills the record with the defaults (a first start without a system file).
void LoadDefaults(SystemSettings& s);

// Automatic advance: the time a complete message of `chars` characters advances at.
uint64_t AutoAdvanceDeadline(const SystemSettings& s, uint64_t now, int chars);

}  // namespace tul
