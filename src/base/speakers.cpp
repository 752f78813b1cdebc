/*
 * Classifies voice names by their first two letters and gives each speaker group its settings row.
 * The tables are built once, on first use, and only read afterwards. A group number is the base of
 * its table plus the row index, so the name search and the row lookup must agree on the bases.
 */
#include "base/speakers.h"

#include <array>

namespace tul {
namespace {

constexpr int kGroupARows = 50;
constexpr int kGroupBRows = 25;

struct Tables {
  std::array<SpeakerRow, kGroupBRows> b{};
  std::array<SpeakerRow, kGroupARows> a{};
};

SpeakerRow Row(char c0, char c1, int key, int atten) { return SpeakerRow{{c0, c1, 0}, key, atten}; }

Tables BuildTables() {
  Tables t;
  t.b[0] = Row('a', 'a', 36, 16);
  t.b[1] = Row('a', 'b', 38, 27);
  t.b[2] = Row('a', 'c', 40, 25);
  // Fills rows 3 to 23 with "da" to "du", leaving row 24 for "ma".
  for (int i = 0; i < 21; ++i) t.b[static_cast<size_t>(3 + i)] = Row('d', static_cast<char>('a' + i), 54, 20);
  t.b[24] = Row('m', 'a', 36, 16);

  // "ga" fills two rows; the name search stops at the first, so "ga01" gives group 25, not 26.
  const char* first[] = {"ga", "ga", "gb", "gc", "gd", "ge", "gf", "za", "gg"};
  const int keys[] = {42, 42, 44, 46, 48, 50, 52, 54, 56};
  const int attens[] = {20, 20, 13, 20, 19, 17, 25, 20, 27};
  for (size_t i = 0; i < 9; ++i) t.a[i] = Row(first[i][0], first[i][1], keys[i], attens[i]);
  for (int i = 0; i < 26; ++i) t.a[static_cast<size_t>(9 + i)] = Row('h', static_cast<char>('a' + i), 56, 27);
  for (int i = 0; i < 15; ++i) t.a[static_cast<size_t>(35 + i)] = Row('i', static_cast<char>('a' + i), 56, 27);
  return t;
}

const Tables& SpeakerTables() {
  static const Tables tables = BuildTables();
  return tables;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test comes first because both letters are read. Only the name is lowered: the stored
// prefixes are already lower case.
bool Matches(const SpeakerRow& row, std::string_view name) {
  return name.size() >= 2 && Lower(name[0]) == row.prefix[0] && Lower(name[1]) == row.prefix[1];
}

}  // namespace

// For example, "HB01" matches row 10 of table a and gives group 25 + 10 = 35.
int SpeakerIndexFor(std::string_view voice_name) {
  const Tables& t = SpeakerTables();
  for (size_t i = 0; i < t.a.size(); ++i) {
    if (Matches(t.a[i], voice_name)) return kSpeakerGroupA + static_cast<int>(i);
  }
  for (size_t i = 0; i < t.b.size(); ++i) {
    if (Matches(t.b[i], voice_name)) return kSpeakerGroupB + static_cast<int>(i);
  }
  return kSpeakerUnknown;
}

const SpeakerRow* SpeakerRowOf(int group) {
  const Tables& t = SpeakerTables();
  if (group >= kSpeakerGroupA && group < kSpeakerGroupA + kGroupARows) {
    return &t.a[static_cast<size_t>(group - kSpeakerGroupA)];
  }
  if (group >= kSpeakerGroupB && group < kSpeakerGroupB + kGroupBRows) {
    return &t.b[static_cast<size_t>(group - kSpeakerGroupB)];
  }
  return nullptr;
}

// Groups 75 to 127 have no row and get the fallback.
int DefaultSpeakerAttenuation(int group) {
  const SpeakerRow* row = SpeakerRowOf(group);
  return row ? row->default_attenuation : 20;
}

}  // namespace tul
