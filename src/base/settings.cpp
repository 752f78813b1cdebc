/*
 * Builds the default preferences and computes when automatic advance moves on.
 */
#include "base/settings.h"

#include <algorithm>

#include "base/speakers.h"

namespace tul {

SystemSettings ConfigDefaults() {
  SystemSettings s;
  s.font_face = kDefaultFontFace;
  // The loop runs to 127, so the switch for voices of no listed speaker starts on as well.
  for (int group = 0; group < kSpeakerGroups; ++group) {
    s.voice_char_attenuation[static_cast<size_t>(group)] = DefaultSpeakerAttenuation(group);
    s[kSetVoiceSwitchFirst + group] = 1;
  }
  s[kSetTextSpeed] = 3;
  s[kSetAutoAdvance] = 0;
  s[kSetAutoMsPerChar] = 50;
  s[kSetAutoExtraSeconds] = 1;
  s[kSetAutoMinSeconds] = 0;
  s[kSetAutoDeadline] = 0;
  s[kSetAutoNoWait] = 0;
  s[kSetWindowOpacity] = 70;
  s[kSetMouseGlide] = 0;
  s[kSetAdultContent] = 1;
  s[kSetVoiceGroups] = 3;
  return s;
}

void LoadDefaults(SystemSettings& s) {
  s = ConfigDefaults();
  s.font_cell_width = s.font_height;
}

uint64_t AutoAdvanceDeadline(const SystemSettings& s, uint64_t now, int chars) {
  // Widened to 64 bits before multiplying. With the defaults, 20 characters give 20 * 50 + 1000 =
  // 2000 ms.
  int64_t by_length = int64_t{s[kSetAutoMsPerChar]} * chars + int64_t{s[kSetAutoExtraSeconds]} * 1000;
  int64_t minimum = int64_t{s[kSetAutoMinSeconds]} * 1000;
  // The 0 keeps a negative delay from wrapping in the unsigned cast.
  return now + static_cast<uint64_t>(std::max<int64_t>({by_length, minimum, 0}));
}

}  // namespace tul
