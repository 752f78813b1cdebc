// The demo game's sounds, synthesised: a music loop, an ambient loop, a few
// effects and the voices of two speakers with their lip-sync blocks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "media/sound_writer.h"

namespace tul::gamegen {
namespace {

namespace fs = std::filesystem;
constexpr double kTau = 2 * std::numbers::pi;

// A small deterministic noise source, so that every build writes the same files.
class Noise {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2 - 1;
  }

 private:
  uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// A mono signal of `seconds` at `rate`, to be written in a channel's format.
struct Signal {
  int rate;
  std::vector<double> left, right;
  Signal(int r, double seconds, bool stereo) : rate(r), left(static_cast<size_t>(r * seconds), 0.0) {
    if (stereo) right.assign(left.size(), 0.0);
  }
  size_t Frames() const { return left.size(); }
  void Add(size_t i, double l, double r) {
    left[i] += l;
    if (!right.empty()) right[i] += r;
  }
};

double Note(int semitones_from_a4) { return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0); }

// A plucked tone: a few harmonics under a quick attack and an exponential decay.
void Pluck(Signal& s, double start, double length, double hz, double gain, double pan) {
  size_t from = static_cast<size_t>(start * s.rate);
  size_t n = static_cast<size_t>(length * s.rate);
  for (size_t k = 0; k < n && from + k < s.Frames(); ++k) {
    double t = static_cast<double>(k) / s.rate;
    double env = std::min(1.0, t * 200) * std::exp(-t * 3.5);
    double v = std::sin(kTau * hz * t) + 0.35 * std::sin(kTau * 2 * hz * t) + 0.12 * std::sin(kTau * 3 * hz * t);
    s.Add(from + k, v * env * gain * (1 - pan), v * env * gain * (1 + pan));
  }
}

// Eight seconds in A minor that loop seamlessly: every note dies away before the end.
Signal Music() {
  Signal s(44100, 8.0, true);
  const int chords[4][3] = {{-12, -9, -5}, {-16, -12, -9}, {-19, -16, -12}, {-17, -14, -10}};  // Am F C G
  const int melody[16] = {3, 7, 8, 7, 3, 0, 3, 5, 7, 10, 12, 10, 7, 5, 3, 2};
  for (int bar = 0; bar < 4; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      double t = bar * 2.0 + beat * 0.5;
      for (int v = 0; v < 3; ++v) Pluck(s, t, 0.9, Note(chords[bar][v]), 0.07, (v - 1) * 0.4);
      Pluck(s, t + 0.25, 0.45, Note(melody[bar * 4 + beat]), 0.12, 0.1);
    }
    Pluck(s, bar * 2.0, 1.8, Note(chords[bar][0] - 12), 0.16, 0);
  }
  return s;
}

// A short tune of the music room, four seconds, one for each track number n:
// a pentatonic phrase over a held root, its key and pace from n.
Signal Tune(int n) {
  Signal s(44100, 4.0, true);
  const int scale[5] = {0, 2, 4, 7, 9};
  const int key = (n * 5) % 12 - 12;
  const double step = 0.25 + 0.05 * (n % 3);
  Pluck(s, 0, 3.5, Note(key - 12), 0.15, 0);
  for (int i = 0; i * step < 3.2; ++i) {
    const int degree = (i * (n % 4 + 1) + n) % 5;
    Pluck(s, i * step, 0.6, Note(key + scale[degree] + 12 * ((i / 5) % 2)), 0.12, (i % 3 - 1) * 0.3);
  }
  return s;
}

// Rain: noise through a gentle low-pass, with sparse drops; four seconds, looping.
Signal Rain() {
  Signal s(22050, 4.0, true);
  Noise noise;
  double l = 0, r = 0;
  for (size_t i = 0; i < s.Frames(); ++i) {
    l += 0.25 * (noise.Next() - l);
    r += 0.25 * (noise.Next() - r);
    s.Add(i, l * 0.35, r * 0.35);
  }
  for (int d = 0; d < 40; ++d) {
    double at = (noise.Next() + 1) * 1.95;
    Pluck(s, at, 0.05, 1800 + 900 * noise.Next(), 0.08, noise.Next() * 0.8);
  }
  return s;
}

Signal Chime() {
  Signal s(22050, 1.2, true);
  Pluck(s, 0.0, 1.2, Note(15), 0.3, -0.2);
  Pluck(s, 0.12, 1.0, Note(22), 0.25, 0.2);
  return s;
}

Signal Click() {
  Signal s(22050, 0.12, true);
  Noise noise;
  for (size_t i = 0; i < s.Frames(); ++i) {
    double env = std::exp(-static_cast<double>(i) / s.rate * 60);
    double v = (0.6 * std::sin(kTau * 1200 * i / s.rate) + 0.4 * noise.Next()) * env * 0.5;
    s.Add(i, v, v);
  }
  return s;
}

// A system line (logo, dialog and save-screen voices): a short two-note motif
// whose pitch tells the speaker and whose shape tells the line.
Signal SystemLine(int speaker, int line) {
  Signal s(22050, 0.6, true);
  const int base = (speaker < 3 ? 5 : -7) + 2 * (speaker % 3);
  const int steps[6][2] = {{0, 7}, {7, 0}, {0, 4}, {4, 7}, {7, 12}, {0, -5}};
  Pluck(s, 0.0, 0.3, Note(base + steps[line][0]), 0.25, -0.2);
  Pluck(s, 0.18, 0.4, Note(base + steps[line][1]), 0.25, 0.2);
  return s;
}

Signal Knock() {
  Signal s(22050, 0.9, true);
  for (double at : {0.0, 0.25, 0.5}) {
    size_t from = static_cast<size_t>(at * s.rate);
    for (size_t k = 0; k < 4000 && from + k < s.Frames(); ++k) {
      double t = static_cast<double>(k) / s.rate;
      double v = std::sin(kTau * 95 * t) * std::exp(-t * 40) * 0.7;
      s.Add(from + k, v, v);
    }
  }
  return s;
}

// A voice: a buzzing source whose pitch glides, shaped into vowels by two formants,
// spoken as syllables. The syllable times become the lip-sync ranges.
struct Voice {
  Signal signal;
  std::vector<std::pair<uint32_t, uint32_t>> rests;  // ms ranges with the mouth at rest
};

Voice Speak(double base_hz, const std::vector<int>& vowels) {
  const double formants[5][2] = {{730, 1090}, {270, 2290}, {300, 870}, {530, 1840}, {570, 840}};  // a i u e o
  const double syllable = 0.22, gap = 0.06;
  double length = vowels.size() * (syllable + gap) + 0.2;
  Voice v{Signal(44100, length, false), {}};
  Signal& s = v.signal;
  double phase = 0;
  uint32_t rest_from = 0;
  for (size_t n = 0; n < vowels.size(); ++n) {
    double start = n * (syllable + gap);
    const double* f = formants[vowels[n] % 5];
    size_t from = static_cast<size_t>(start * s.rate);
    for (size_t k = 0; k < static_cast<size_t>(syllable * s.rate); ++k) {
      double t = static_cast<double>(k) / s.rate;
      double hz = base_hz * (1.0 + 0.08 * std::sin(kTau * 3 * (start + t)) - 0.05 * n / vowels.size());
      phase += hz / s.rate;
      double env = std::sin(std::numbers::pi * t / syllable);
      double value = 0;
      for (int h = 1; h * hz < 4000; ++h) {
        double amp = 1.0 / h;
        for (double fc : {f[0], f[1]}) amp *= 1.0 + 6.0 / (1.0 + std::pow((h * hz - fc) / 120.0, 2));
        value += amp * std::sin(kTau * h * phase);
      }
      s.Add(from + k, value * env * 0.05, 0);
    }
    uint32_t open_from = static_cast<uint32_t>(start * 1000);
    if (open_from > rest_from) v.rests.emplace_back(rest_from, open_from);
    rest_from = static_cast<uint32_t>((start + syllable) * 1000);
  }
  return v;
}

std::vector<int16_t> Samples(const Signal& s) {
  std::vector<int16_t> out;
  auto clip = [](double x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767)); };
  for (size_t i = 0; i < s.Frames(); ++i) {
    out.push_back(clip(s.left[i]));
    if (!s.right.empty()) out.push_back(clip(s.right[i]));
  }
  return out;
}

PcmFormat FormatOf(const Signal& s) { return PcmFormat{s.rate, s.right.empty() ? 1 : 2, 16}; }

// The loose folders (such as loose/se) are not made by main.
bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  return Write(path, bytes);
}

bool WriteOgg(const fs::path& path, const Signal& s) {
  auto bytes = EncodeOggVorbis(Samples(s), FormatOf(s));
  if (bytes.empty()) {
    std::fprintf(stderr, "tul_gamegen: cannot encode %s\n", path.c_str());
    return false;
  }
  return WriteBytes(path, bytes);
}

bool WriteWave(const fs::path& path, const Signal& s) {
  std::vector<uint8_t> pcm;
  for (int16_t v : Samples(s)) {
    pcm.push_back(static_cast<uint8_t>(v & 0xFF));
    pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return WriteBytes(path, EncodeWave(pcm, FormatOf(s)));
}

// The lip-sync block: a 20-byte header, then {start, end} pairs and the end marker.
std::vector<uint8_t> CogBlock(const std::vector<std::pair<uint32_t, uint32_t>>& rests) {
  std::vector<uint8_t> out = {'C', 'O', 'G', ' ', 1, 0, 0, 0};
  out.resize(20, 0);
  auto put = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (size_t i = 0; i < rests.size() && i < 16; ++i) {
    put(rests[i].first);
    put(rests[i].second);
  }
  put(0xFFFFFFFFu);
  put(0xFFFFFFFFu);
  return out;
}

// The music room's tracks 2 to 20 (track 1 is the game's loop).
bool WriteTunes(const fs::path& bgm) {
  for (int n = 2; n <= 20; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "bgm%02d.ogg", n);
    if (!WriteOgg(bgm / name, Tune(n))) return false;
  }
  return true;
}

bool WriteVoice(const fs::path& dir, const char* name, double base_hz, const std::vector<int>& vowels) {
  Voice v = Speak(base_hz, vowels);
  return WriteOgg(dir / (std::string(name) + ".ogg"), v.signal) &&
         WriteBytes(dir / (std::string(name) + ".cog"), CogBlock(v.rests));
}

// The story's voices: for each speaker's prefix its pitch and how many lines
// it speaks; the vowels of a line follow from its number. The first lines
// of "aa", "ga" and "mwd" keep their own vowels.
struct Speaker {
  const char* prefix;
  double base_hz;
  int first, last;
};

bool WriteStoryVoices(const fs::path& cv) {
  // "aa" Mina, "ga" Sora, "gb" Haru, "mwd" Sora's close-up with its lip-sync.
  constexpr Speaker kSpeakers[] = {{"aa", 235, 3, 14}, {"ga", 118, 3, 9}, {"gb", 92, 1, 12}, {"mwd", 200, 2, 3}};
  for (const Speaker& s : kSpeakers)
    for (int n = s.first; n <= s.last; ++n) {
      std::vector<int> vowels(static_cast<size_t>(4 + n % 4));
      for (size_t k = 0; k < vowels.size(); ++k) vowels[k] = static_cast<int>((n * 7 + k * 3) % 5);
      char name[16];
      std::snprintf(name, sizeof name, "%s%04d", s.prefix, n);
      if (!WriteVoice(cv, name, s.base_hz * (1 + 0.02 * (n % 3)), vowels)) return false;
    }
  return true;
}

bool WriteSystemLines(const fs::path& se) {
  const char* speakers[] = {"aa", "ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"};
  const char* lines[] = {"_sys00", "_sys03", "_sys04", "_sys05", "_sys06", "_sys07"};
  for (int p = 0; p < 9; ++p)
    for (int l = 0; l < 6; ++l) {
      if (!WriteOgg(se / (std::string(speakers[p]) + lines[l] + ".ogg"), SystemLine(p, l))) return false;
    }
  return true;
}

}  // namespace

bool GenerateSounds(const fs::path& stage) {
  const fs::path bgm = stage / "BGM", se = stage / "SE", cv = stage / "CV";
  // Speakers: "aa" (group B, a higher voice), "ga" and "gb" (group A, lower ones).
  return WriteOgg(bgm / "bgm01.ogg", Music()) && WriteTunes(bgm) && WriteOgg(se / "rain.ogg", Rain()) &&
         WriteOgg(se / "chime.ogg", Chime()) && WriteOgg(se / "click.ogg", Click()) &&
         WriteWave(stage / "loose" / "se" / "knock.wav", Knock()) && WriteSystemLines(se) &&
         WriteVoice(cv, "aa0001", 230, {0, 1, 4, 3, 0}) && WriteVoice(cv, "aa0002", 240, {3, 2, 0, 1}) &&
         WriteVoice(cv, "ga0001", 120, {4, 0, 3, 2, 0, 1}) && WriteVoice(cv, "ga0002", 115, {2, 3, 4}) &&
         WriteVoice(cv, "mwd0001", 200, {0, 3, 1, 4, 2, 0}) && WriteStoryVoices(cv);
}

}  // namespace tul::gamegen
