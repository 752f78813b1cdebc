// Speaker recognition: voice files are classified by the two-letter prefix of
// their name into speaker groups, the indices of the per-speaker settings.
#pragma once

#include <string_view>

namespace tul {

constexpr int kSpeakerGroupB = 0;   // rows 0..24: "aa", "ab", "ac", "da".."du", "ma"
constexpr int kSpeakerGroupA = 25;  // rows 25..74: "ga", "ga", "gb" .. "io"
constexpr int kSpeakerUnknown = 127;

struct SpeakerRow {
  char prefix[3];
  int slider_key;  // control of the configuration screen; the switch key is slider_key + 1
  int default_attenuation;
};

// The speaker group of a voice file name; kSpeakerUnknown when no row matches.
// The prefixes of the two groups never overlap; within a group the first matching row wins.
int SpeakerIndexFor(std::string_view voice_name);

// The row of a speaker group, or nullptr for groups without a row.
const SpeakerRow* SpeakerRowOf(int group);

// The attenuation default of a speaker group (20 unless its voice key says otherwise).
int DefaultSpeakerAttenuation(int group);

// True for groups of speaker group A.
constexpr bool IsSpeakerGroupA(int group) { return group >= kSpeakerGroupA && group < kSpeakerGroupA + 50; }

}  // namespace tul
