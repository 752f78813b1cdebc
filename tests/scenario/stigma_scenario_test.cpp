// The status screen on the real loop, opened by the script's float 10 and the
// window word: the emblems for chosen integers, the levels written back, the
// effect's stepping over its sequence, the close button and Space, and the
// pictures that are missing, short or of the wrong size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modes/program_modes.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scenario/window_scenario.h"
#include "script/variables.h"

namespace tul::test {
namespace {

using platform::Point;
using platform::Rect;

using Ints = std::vector<std::pair<std::string, int>>;

constexpr uint32_t kBack0 = 0x203040, kBack1 = 0x402020;
constexpr const char* kNames[5] = {"Pella", "Corva", "Delin", "Fenra", "Gastor"};
// Each emblem's place and the number of levels the sheet holds.
constexpr Rect kPlaces[5] = {{102, 398, 64, 56}, {270, 370, 64, 56}, {417, 392, 64, 56}, {687, 263, 80, 176}, {785, 429, 208, 112}};
constexpr int kLevels[5] = {6, 6, 6, 14, 8};
constexpr Point kCloseCentre{469 + 48, 543 + 16};
// Where the effect lies over each of the first three emblems: a pixel inside
// it, away from the emblems (the first starts left of the screen, at -42).
constexpr Point kEffectPixels[3] = {{-42 + 52, 226 + 24}, {126 + 52, 198 + 24}, {273 + 52, 220 + 24}};
constexpr Point kFourthTop{727, 300}, kFourthBottom{727, 420};  // the fourth emblem above and below the mask's edge

// The emblem sheet's colour at a pixel: red 200, green from the row, blue from
// the column, in steps of 4 (the paired blend may end 2 short of a colour).
uint32_t SheetColour(int x, int y) { return 200u << 16 | static_cast<uint32_t>(y / 8 * 4) << 8 | static_cast<uint32_t>(x / 32 * 4); }

Point SourceOf(int character, int level) {
  constexpr int delin[6] = {0, 64, 128, 192, 192, 240};
  constexpr int row[5] = {0, 56, 112, 280, 168};
  const int x = character == 2 ? delin[level] : kPlaces[character].w * level;
  return {x, row[character]};
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  return true;
}

std::vector<uint8_t> Sheet(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = SheetColour(x, y);
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16), p[3] = 255;
    }
  return px;
}

// The effect: `length` opaque 100 x 100 frames, frame f red 10 + 8 f, and
// sequence 0 showing them in order.
std::vector<uint8_t> Effect(int length) {
  AbmInput in;
  in.type = kAbmType3;
  in.width = in.height = 100;
  AbmSequence s;
  for (int f = 0; f < length; ++f) {
    in.frames.push_back({{}, Solid(100, 100, static_cast<uint32_t>(10 + 8 * f) << 16 | 0xFA00)});
    s.frames.push_back(static_cast<uint16_t>(f));
  }
  in.sequences.push_back(s);
  return WriteAbm(in);
}

int FrameOfColour(uint32_t rgb) { return ((static_cast<int>(rgb >> 16) & 0xFF) - 10 + 4) / 8; }

void WritePictures(const std::filesystem::path& game, int effect_length) {
  const auto grp = game / "GRP";
  WriteFile(grp / "sti_bk00.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kBack0).data()));
  WriteFile(grp / "sti_bk01.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kBack1).data()));
  WriteFile(grp / "sti_cp.abm", WriteAlphaRun32(1664, 456, Sheet(1664, 456).data()));
  std::vector<uint8_t> mask(1280 * 720);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = i / 1280 < 360 ? 0 : 255;  // the upper half changes first
  WriteFile(grp / "k_dwn00.msk", WriteRawMask(1280, 720, mask.data()));
  WriteFile(grp / "eff101a.abm", Effect(effect_length));
}

// Every integer the screen reads, declared, and those of the case set; then
// the screen by float 10 and a mark that the script went on.
std::string Script(int page_arg, const Ints& ints) {
  std::string names = "%after";
  for (const char* n : kNames) {
    names += std::string(",%i") + n + "_prm,%i" + n + "_prm_o";
    if (std::string(n) != "Fenra")
      for (int d = 0; d <= (std::string(n) == "Gastor" ? 0 : 5); ++d) names += std::string(",%i") + n + "_0" + std::to_string(d);
  }
  std::string s = "::START\n\nvar " + names + ",%iGameEnd\n";
  for (const auto& [name, value] : ints) s += "%" + name + "=" + std::to_string(value) + "\n";
  s += "float(10," + std::to_string(page_arg) + ")\n%after=1\n:idle\nwait(1000)\n^jp(idle)\n::END\n";
  return s;
}

// What the screen showed, seen from the host at each present and sleep of its loop.
class Watcher : public platform::FrameListener {
 public:
  struct Present {
    int counter;
    int effect_frame;
    uint32_t changing_emblem;  // of the stage's character while the effect plays
    uint32_t fourth_top, fourth_bottom;  // the fourth emblem above and below the mask's edge
    uint32_t button;
  };
  // A present while entering (phase 0) or leaving (phase 2): the background above the emblems.
  struct Fade {
    int phase;
    uint32_t sky;
  };

  // How the screen is closed once every emblem is up to date.
  enum class Close { kSpace, kButton, kNot };
  explicit Watcher(ScenarioGame& game, Close close = Close::kSpace) : game_(game), close_(close) {
    game.host().AddFrameListener(this);
  }
  ~Watcher() override { game_.host().RemoveFrameListener(this); }

  void Shown(uint64_t now) override {
    CStigmaMode& mode = Stigma();
    if (!game_.engine().flags.mode_running || !mode.Running()) return;
    opened = true;
    if (start_ == 0) start_ = now;
    if (game_.host().PresentCount() != presents_) {
      presents_ = game_.host().PresentCount();
      if (mode.Phase() == 1) {
        const int c = mode.AnimationCounter();
        const int stage = std::clamp((c - 10) / 30, 0, 2);
        presents.push_back({c, FrameOfColour(Pixel(kEffectPixels[stage])), Pixel(Centre(stage)), Pixel(kFourthTop),
                            Pixel(kFourthBottom), Pixel(kCloseCentre)});
      } else {
        fades.push_back({mode.Phase(), Pixel({640, 20})});
      }
    }
    // Closing by the button: a first click while the effect plays.
    if (close_ == Close::kButton && !clicked_early_ && mode.AnimationCounter() == 10) {
      clicked_early_ = true;
      game_.ClickAt(0, kCloseCentre);
    }
    if (!settled && mode.AnimationCounter() >= kStigmaSettled) {
      settled = true;
      for (int c = 0; c < 5; ++c) figures[static_cast<size_t>(c)] = Pixel(Centre(c));
      if (close_ == Close::kSpace) game_.KeyAt(10, platform::kKeySpace);
      if (close_ == Close::kButton) game_.ClickAt(10, kCloseCentre);
    }
    if (!gave_up && now > start_ + 20000) {  // a screen that never closes is closed, so the test ends
      gave_up = true;
      game_.KeyAt(10, platform::kKeySpace);
    }
  }

  CStigmaMode& Stigma() { return static_cast<ProgramModes&>(*game_.engine().presenter).Stigma(); }
  uint32_t Pixel(Point p) const {
    const uint8_t* px = game_.host().Frame().data() + (static_cast<size_t>(p.y) * 1280 + p.x) * 4;
    return static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
  }
  static Point Centre(int c) { return {kPlaces[c].x + kPlaces[c].w / 2, kPlaces[c].y + kPlaces[c].h / 2}; }

  bool opened = false;
  bool settled = false;
  bool gave_up = false;
  std::array<uint32_t, 5> figures{};
  std::vector<Present> presents;
  std::vector<Fade> fades;

 private:
  ScenarioGame& game_;
  Close close_;
  uint64_t start_ = 0;
  uint64_t presents_ = 0;
  bool clicked_early_ = false;
};

class StigmaTest : public ::testing::Test {
 protected:
  void Play(int page_arg, const Ints& ints, int effect_length = 25) {
    game_ = std::make_unique<ScenarioGame>(Scripts{{"START", Script(page_arg, ints)}});
    WritePictures(Dir(), effect_length);
    game_->Start();
  }
  // Runs the script until it has gone past the screen.
  void RunPastTheScreen() {
    do {
      game_->RunFrame();
    } while (!Went() && game_->host().NowMs() < 60000 && !game_->Ended());
  }
  bool Went() {
    const ScriptNode* after = FindGlobal(game_->engine().script, "after");
    return after != nullptr && after->Int() == 1;
  }
  std::filesystem::path Dir() { return game_->engine().config.game_dir; }
  int Level(int c) { return game_->Int(std::string("i") + kNames[c] + "_prm"); }
  int ShownLevel(int c) { return game_->Int(std::string("i") + kNames[c] + "_prm_o"); }

  std::unique_ptr<ScenarioGame> game_;
};

struct FigureCase {
  const char* what;
  int page_arg;
  Ints ints;
  std::array<int, 5> levels;  // computed, and written back into both variables
  bool game_end;
};

TEST_F(StigmaTest, TheEmblemsShowTheLevelsOfTheIntegersAndTheLevelsAreWrittenBack) {
  const FigureCase cases[] = {
      {"page 0 as stored, the game ended",
       0,
       {{"iPella_prm", 2}, {"iPella_prm_o", 2}, {"iCorva_prm", 5}, {"iCorva_prm_o", 5}, {"iDelin_prm", 4},
        {"iDelin_prm_o", 4}, {"iFenra_prm", 13}, {"iFenra_prm_o", 13}, {"iGastor_prm", 7}, {"iGastor_prm_o", 7},
        {"iGameEnd", 5}},
       {2, 5, 4, 13, 7},
       true},
      {"page 0, levels the sheet lacks, no fifth emblem before the end",
       0,
       {{"iPella_prm", 6}, {"iPella_prm_o", 6}, {"iCorva_prm", -1}, {"iCorva_prm_o", -1}, {"iDelin_prm", 5},
        {"iDelin_prm_o", 5}, {"iGastor_prm", 3}, {"iGastor_prm_o", 3}},
       {6, -1, 5, 0, 3},
       false},
      {"page 2 (float 10, 7) from the detail values, animated from level 0",
       7,
       {{"iPella_00", 9}, {"iPella_01", 1}, {"iPella_03", 2}, {"iCorva_05", 1}, {"iDelin_02", 1}, {"iDelin_04", 1},
        {"iGastor_00", 4}, {"iGameEnd", 1}},
       {3, 1, 2, 6, 4},
       true},
      {"page 2, details summing past the integers",
       2,
       {{"iPella_01", INT_MAX}, {"iPella_02", INT_MAX}},
       {INT_MAX, 0, 0, INT_MAX, 0},
       false},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Play(c.page_arg, c.ints);
    Watcher w(*game_);
    RunPastTheScreen();
    ASSERT_TRUE(w.settled);
    const uint32_t back = c.game_end ? kBack1 : kBack0;
    for (int ch = 0; ch < 5; ++ch) {
      SCOPED_TRACE(kNames[ch]);
      const int v = c.levels[static_cast<size_t>(ch)];
      const bool drawn = v >= 0 && v < kLevels[ch] && (ch != 4 || c.game_end);
      const Point s = SourceOf(ch, drawn ? v : 0);
      const uint32_t expected = drawn ? SheetColour(s.x + kPlaces[ch].w / 2, s.y + kPlaces[ch].h / 2) : back;
      EXPECT_TRUE(Near(w.figures[static_cast<size_t>(ch)], expected)) << std::hex << w.figures[static_cast<size_t>(ch)];
      EXPECT_EQ(Level(ch), v);
      EXPECT_EQ(ShownLevel(ch), v);
    }
    EXPECT_TRUE(game_->Messages().empty()) << game_->Messages()[0];
  }
}

// Page 1 after a change of the first character's details alone: her effect,
// then the fourth character's transition (his level is the sum); the others
// are passed over.
TEST_F(StigmaTest, PageOneAnimatesTheChangedEmblemsInTurn) {
  Play(1, {{"iPella_01", 2}, {"iGameEnd", 1}});
  Watcher w(*game_);
  RunPastTheScreen();
  ASSERT_TRUE(w.settled);
  int first = 0, fourth = 0, others = 0;
  bool upper_half_first = false;  // the rule mask's upper half shows the new emblem before the lower
  for (const Watcher::Present& p : w.presents) {
    if (p.counter == 10) ++first;
    else if (p.counter > 100 && p.counter < 130) ++fourth;
    else if (p.counter >= 10) ++others;
    upper_half_first |= p.counter > 100 && p.counter < 130 && Near(p.fourth_top, SheetColour(160 + 40, 280 + 37)) &&
                        Near(p.fourth_bottom, SheetColour(40, 280 + 157));
  }
  EXPECT_TRUE(upper_half_first);
  EXPECT_EQ(first, 12);   // entries 0, 2, ... 22 of 25
  EXPECT_EQ(fourth, 29);  // steps 1 to 29 of the transition
  EXPECT_EQ(others, 0);
  EXPECT_EQ(Level(0), 2);
  EXPECT_EQ(Level(3), 2);
}

TEST_F(StigmaTest, PageOneWithNothingChangedStaysClosedAndStillWritesTheLevels) {
  Play(1, {{"iPella_01", 2}, {"iFenra_prm_o", 2}});
  Watcher w(*game_);
  RunPastTheScreen();
  EXPECT_FALSE(w.opened);
  EXPECT_EQ(ShownLevel(0), 2);
  EXPECT_EQ(Level(3), 2);
  EXPECT_TRUE(static_cast<ProgramModes&>(*game_->engine().presenter).OpenStigma(1));
  EXPECT_FALSE(w.opened);
}

// The effect over one of the first three emblems, which changes from level 0
// to 1 on page 0: at its own place, every second entry of the sequence, the
// emblem changing at entry 20 (or at the last entry drawn of a shorter
// sequence), over when the sequence ends, whether its length is odd or even.
TEST_F(StigmaTest, TheEffectStepsByTwoThroughItsSequence) {
  struct Case {
    int character;
    int length;
    int ticks;
    int changes_at;  // the tick that shows the new emblem first
  };
  for (const Case& c : {Case{0, 25, 12, 10}, Case{0, 24, 12, 10}, Case{0, 5, 2, 1}, Case{1, 25, 12, 10}, Case{2, 25, 12, 10}}) {
    SCOPED_TRACE(testing::Message() << kNames[c.character] << ", " << c.length << " entries");
    Play(0, {{std::string("i") + kNames[c.character] + "_prm", 1}}, c.length);
    Watcher w(*game_);
    RunPastTheScreen();
    EXPECT_TRUE(w.settled);
    std::vector<int> frames;
    int changes_at = -1;
    const Point level1 = SourceOf(c.character, 1);
    for (const Watcher::Present& p : w.presents) {
      if (p.counter != 10 + 30 * c.character) continue;
      if (changes_at < 0 && Near(p.changing_emblem, SheetColour(level1.x + 32, level1.y + 28)))
        changes_at = static_cast<int>(frames.size());
      frames.push_back(p.effect_frame);
    }
    ASSERT_EQ(static_cast<int>(frames.size()), c.ticks);
    for (int i = 0; i < c.ticks; ++i) EXPECT_EQ(frames[static_cast<size_t>(i)], 2 * i);
    EXPECT_EQ(changes_at, c.changes_at);
  }
}

TEST_F(StigmaTest, TheCloseButtonWaitsForTheAnimationAndSpaceClosesAtOnce) {
  {
    // A click on the button during the effect leaves the screen open; one after it closes the screen.
    Play(0, {{"iPella_prm", 1}});
    Watcher w(*game_, Watcher::Close::kButton);
    RunPastTheScreen();
    EXPECT_TRUE(w.settled);
    EXPECT_FALSE(w.gave_up);
    EXPECT_TRUE(Went());
    int after_click = 0;
    std::vector<uint32_t> looks;  // of the button once the emblems are up to date
    for (const Watcher::Present& p : w.presents) {
      after_click += p.counter == 10;
      if (p.counter >= kStigmaSettled) looks.push_back(p.button);
    }
    EXPECT_EQ(after_click, 12);  // the effect went on to its end
    ASSERT_GE(looks.size(), 2u);
    EXPECT_TRUE(Near(looks[0], SheetColour(384 + 48, 32 + 16))) << std::hex << looks[0];  // hovered
    EXPECT_TRUE(Near(looks[1], SheetColour(384 + 48, 64 + 16))) << std::hex << looks[1];  // pressed
  }
  // Space during the animation: the screen ends there, the levels are written all the same.
  Play(2, {{"iCorva_01", 3}, {"iGameEnd", 1}, {"iGastor_00", 2}});
  Watcher space(*game_, Watcher::Close::kNot);
  game_->KeyAt(500, platform::kKeySpace);
  RunPastTheScreen();
  EXPECT_FALSE(space.settled);
  EXPECT_EQ(ShownLevel(1), 3);
  EXPECT_EQ(ShownLevel(4), 2);
}

// Page 0 comes and goes at once; pages 1 and 2 brighten from black in seven
// steps and darken to black in seven, unless effects are skipped.
TEST_F(StigmaTest, OnlyTheStoryPagesFadeInAndOut) {
  struct Case {
    int page;
    int effect_skip;
    int dim_in, dim_out;  // presents between black and the background
    bool ends_black;
  };
  for (const Case& c : {Case{0, 0, 0, 0, false}, Case{2, 0, 7, 7, true}, Case{2, 1, 0, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", effect skip " << c.effect_skip);
    Play(c.page, {});
    game_->engine().settings.effect_skip = c.effect_skip;
    Watcher w(*game_);
    RunPastTheScreen();
    int dim_in = 0, dim_out = 0;
    for (const Watcher::Fade& f : w.fades) {
      const bool dim = f.sky != 0 && f.sky != kBack0;
      (f.phase == 0 ? dim_in : dim_out) += dim;
    }
    EXPECT_EQ(dim_in, c.dim_in);
    EXPECT_EQ(dim_out, c.dim_out);
    ASSERT_FALSE(w.fades.empty());
    EXPECT_EQ(w.fades.back().sky, c.ends_black ? 0u : kBack0);
  }
}

// Pictures that are missing, short or wrong: a short mask is reported and the
// screen runs with the rest of it black; without the effect, or with a sheet
// or effect it cannot use, the screen is not shown and the levels are still
// written back.
TEST_F(StigmaTest, ShortWrongOrMissingPicturesAreReportedAndNeverReadPast) {
  struct Case {
    const char* what;
    const char* file;
    size_t keep;  // bytes of the good file kept; 0 removes it
    std::vector<uint8_t> replacement;
    bool opens;
    const char* message;  // the name in the message, or none
  };
  const Case cases[] = {
      {"a truncated mask", "k_dwn00.msk", 54 + 1000, {}, true, "k_dwn00.msk"},
      {"a mask shorter than its headers", "k_dwn00.msk", 10, {}, true, "k_dwn00.msk"},
      {"no mask", "k_dwn00.msk", 0, {}, true, nullptr},
      {"no effect", "eff101a.abm", 0, {}, false, nullptr},
      {"a cut effect", "eff101a.abm", 90, {}, false, "eff101a.abm"},
      {"a sheet of another size", "sti_cp.abm", 0, WriteAlphaRun32(1000, 456, Sheet(1000, 456).data()), false, "sti_cp.abm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Play(2, {{"iPella_01", 1}});
    const auto path = Dir() / "GRP" / c.file;
    std::vector<uint8_t> bytes = c.replacement.empty() ? ReadFileBytes(path) : c.replacement;
    if (c.replacement.empty()) bytes.resize(std::min(bytes.size(), c.keep));
    if (bytes.empty()) {
      std::filesystem::remove(path);
    } else {
      WriteFile(path, bytes);
    }
    Watcher w(*game_);
    RunPastTheScreen();
    EXPECT_EQ(w.opened, c.opens);
    EXPECT_EQ(w.settled, c.opens);
    if (c.opens) {
      EXPECT_TRUE(Near(w.figures[3], SheetColour(80 + 40, 280 + 88)));  // the fourth emblem at level 1
    }
    const std::vector<std::string> messages = game_->Messages();
    if (c.message == nullptr) {
      EXPECT_TRUE(messages.empty()) << messages[0];
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    }
    EXPECT_EQ(ShownLevel(0), 1);
    EXPECT_EQ(ShownLevel(3), 1);
  }
}

// The window's "stigma" button opens the screen on page 0: the levels as stored.
TEST(StigmaWindowWordTest, TheStigmaButtonOpensTheScreenOnItsFirstPage) {
  WindowScenario s("var %iPella_prm,%iPella_prm_o,%iPella_01\n%iPella_prm=3\n%iPella_01=1\n"
                   "wnd(0,BTN,\"sb\",\"stigma\",500,10,\"\",0,0)\nあいう\nwait(100000)\n",
                   0);
  Engine& e = s.engine();
  WritePictures(e.config.game_dir, 25);
  WriteFile(e.config.game_dir / "GRP" / "sb.bmp", WriteBmp24(40, 60, std::vector<uint8_t>(40 * 60 * 4, 200).data()));
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  Watcher w(s.game());
  s.game().Click(610, 415);
  s.game().RunFor(100);
  EXPECT_TRUE(w.settled);
  EXPECT_TRUE(Near(w.figures[0], SheetColour(3 * 64 + 32, 28)));
  EXPECT_EQ(s.game().Int("iPella_prm_o"), 3);  // page 2 would have made it 1, from the details
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
}

}  // namespace
}  // namespace tul::test
