// The bundled demo game played headless: the title's rounds, then the
// dialogue scene in its message window with its gallery of transitions, then
// the menu of script buttons, and the album behind one of them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>

#include "modes/program_modes.h"
#include "platform/text_codec.h"
#include "scene/message_windows.h"
#include "scene/sprites.h"
#include "scenario/scenario_support.h"

namespace tul::test {
namespace {

// Pixels of a screen rectangle brighter than the window's panel in every channel: text.
int BrightPixels(const CBuffer& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(image.Pixel32(x, y));
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return n;
}

TEST(DemoGameScenarioTest, TitleRoundsLeadToTheDialogueScene) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.Start();
  while (game.host().NowMs() < 5000) game.RunFrame();
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  EXPECT_FALSE(game.Ended());
  Engine& e = game.engine();
  EXPECT_EQ(game.Int("round"), 3);
  EXPECT_EQ(game.Int("shown"), 3);  // once per round after the set-up subroutine
  EXPECT_EQ(game.host().TitleUtf8(), "TULデモ － 終章");

  // The first line of the dialogue waits at its end.
  EXPECT_EQ(e.script.file_name, "SCENE");
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  // The closing bracket of the spoken line has ended the speaker's turn.
  EXPECT_TRUE(e.text.speaker_name.empty());
  ASSERT_NE(e.text.CurrentWindow(), nullptr);
  EXPECT_EQ(e.text.CurrentWindow()->state, kWindowShown);
  const CBuffer& screen = e.scene.Presented();
  // The name in the plate (window 90,420: plate at 230,484) and the first text line (origin 160,560).
  EXPECT_GT(BrightPixels(screen, 240, 490, 600, 530), 50);
  EXPECT_GT(BrightPixels(screen, 160, 560, 760, 590), 300);
  // The scene: the characters centred on the left and right positions, the
  // emblem a system sprite, each on the screen over the meadow.
  const SpriteState& sprites = e.scene.sprites;
  ASSERT_EQ(sprites.Count(), 4);
  EXPECT_EQ(sprites.set[1].x, 320 - 180);
  EXPECT_EQ(sprites.set[2].x, 959 - 180);
  EXPECT_EQ(sprites.set[3].sprite_class, 1);
  // Blue, green and red of a presented pixel, each within a few steps of the recipe's colour.
  const auto near = [&](int x, int y, std::array<int, 3> bgr, int within) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(screen.Pixel32(x, y));
    for (int c = 0; c < 3; ++c)
      if (std::abs(p[c] - bgr[static_cast<size_t>(c)]) > within) return false;
    return true;
  };
  EXPECT_TRUE(near(320, 280, {205, 222, 250}, 3));  // the faces
  EXPECT_TRUE(near(959, 280, {190, 210, 240}, 3));
  EXPECT_TRUE(near(1212, 40, {120, 200, 240}, 40));  // the emblem, a little translucent
  EXPECT_FALSE(near(640, 40, {0, 0, 0}, 0));         // the sky

  // A click shows the next line below the first; the page then waits for the page prompt.
  const int before = BrightPixels(screen, 160, 594, 900, 624);
  AdvanceRequest(e, 1);
  while (e.text.wait_state != PND_FPROMPT && game.host().NowMs() < 8000) game.RunFrame();
  EXPECT_EQ(e.text.wait_state, PND_FPROMPT);
  EXPECT_EQ(before, 0);
  EXPECT_GT(BrightPixels(screen, 160, 594, 900, 624), 300);
}

// Right-clicks once into every mode that shows (the modes loop on their own;
// every screen leaves on the right button).
class ClickIntoModes : public platform::FrameListener {
 public:
  explicit ClickIntoModes(ScenarioGame& game) : game_(game) { game.host().AddFrameListener(this); }
  ~ClickIntoModes() override { game_.host().RemoveFrameListener(this); }
  void Shown(uint64_t) override {
    if (!game_.engine().flags.mode_running) {
      queued_ = false;
      return;
    }
    if (queued_) return;
    queued_ = true;
    ++modes_;
    using platform::InputEvent;
    const uint64_t at = game_.host().NowMs() + 1000;
    game_.host().AddEvents({InputEvent{at, InputEvent::kMouseDown, 1}, InputEvent{at + 2, InputEvent::kMouseUp, 1}});
  }
  int Modes() const { return modes_; }

 private:
  ScenarioGame& game_;
  bool queued_ = false;
  int modes_ = 0;
};

TEST(DemoGameScenarioTest, ClickingThroughTheSceneReturnsToTheTitleAndBack) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.Start();
  Engine& e = game.engine();
  ClickIntoModes modes(game);
  // The player clicks at every prompt and to end the movie, away from the window's buttons.
  bool left_scene = false, back_in_scene = false, menu_seen = false;
  while (!back_in_scene && game.host().NowMs() < 120000 && !game.Ended()) {
    const uint32_t w = e.text.wait_state;
    if (w == PND_PPROMPT || w == PND_FPROMPT || w == PND_MOVIE) {
      game.Click(640, 100);
      game.RunFor(10);
    } else if (w == PND_SLCT || w == PND_BUTTON) {
      // The first choice, the first button of the menu: each part of it once, then the title.
      game.Press(platform::kKeyDown);
      game.RunFor(60);
      game.Press(platform::kKeyEnter);
      game.RunFor(60);
    }
    game.RunFrame();
    if (e.script.file_name == "MENU") menu_seen = true;
    // Back at the title, whose set-up runs in the common script.
    if (e.script.file_name == "TITLE" || (menu_seen && e.script.file_name == "COMMON")) left_scene = true;
    back_in_scene = left_scene && e.script.file_name == "SCENE" && e.text.wait_state == PND_PPROMPT;
  }
  EXPECT_TRUE(menu_seen);
  EXPECT_TRUE(left_scene);
  EXPECT_TRUE(back_in_scene);  // the title's rounds ran again and led to the scene
  EXPECT_EQ(game.Int("round"), 3);
  EXPECT_GE(modes.Modes(), 2);  // the configuration screen and the ending list
  EXPECT_GT(game.Int("iFenra_prm_o"), 0);  // the road taken raised the standing the status screen showed
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

// The gallery in the dialogue scene runs every kind of transition, the four
// fades and the sprite effects, and the scene goes on after it to the menu.
TEST(DemoGameScenarioTest, TheGalleryShowsEveryTransition) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  game.Start();
  Engine& e = game.engine();
  ClickIntoModes modes(game);  // the settings and the music room on the way
  std::set<int> kinds;
  bool gallery = false, after = false;
  while (!after && game.host().NowMs() < 180000 && !game.Ended()) {
    const uint32_t w = e.text.wait_state;
    if (w == PND_PPROMPT || w == PND_FPROMPT || w == PND_MOVIE) {
      game.Click(640, 100);
      game.RunFor(10);
    }
    game.RunFrame();
    kinds.insert(e.text.effects.HeadKind());
    if (e.script.file_name == "GALLERY") gallery = true;
    after = gallery && e.script.file_name == "MENU";
  }
  EXPECT_TRUE(after);
  for (int kind : {6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 39, 48, 52, 66, 71, 72, 73, 74}) EXPECT_TRUE(kinds.count(kind)) << kind;
  for (int kind = 17; kind <= 37; ++kind) EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

// The album over the demo's own archives (a loose START goes straight to it):
// the CG gallery reads its list from the archive and shows what the album
// unlocked, and the scene chosen in the scene gallery is played again.
class AlbumVisitor : public platform::FrameListener {
 public:
  explicit AlbumVisitor(ScenarioGame& game) : game_(game), modes_(static_cast<ProgramModes&>(*game.engine().presenter)) {
    game.host().AddFrameListener(this);
  }
  ~AlbumVisitor() override { game_.host().RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    using platform::InputEvent;
    if (modes_.CGGallery().Running() && !in_cg_) {
      in_cg_ = true;
      for (int s = 0; s < kGallerySlots; ++s) slots.push_back(modes_.CGGallery().Slot(s));
      pages = modes_.CGGallery().PageCount();
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kKeyPress, platform::kKeySpace},
                              InputEvent{now + 502, InputEvent::kKeyRelease, platform::kKeySpace}});
    }
    if (modes_.SceneGallery().Running() && !in_scenes_) {
      in_scenes_ = true;
      // The second scene's thumbnail; a Space later ends a gallery that did not leave.
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kMouseMove, 0, {658, 204}},
                              InputEvent{now + 530, InputEvent::kMouseDown, 0},
                              InputEvent{now + 532, InputEvent::kMouseUp, 0},
                              InputEvent{now + 3000, InputEvent::kKeyPress, platform::kKeySpace},
                              InputEvent{now + 3002, InputEvent::kKeyRelease, platform::kKeySpace}});
    }
  }
  std::vector<GallerySlot> slots;
  int pages = 0;

 private:
  ScenarioGame& game_;
  ProgramModes& modes_;
  bool in_cg_ = false, in_scenes_ = false;
};

TEST(DemoGameScenarioTest, TheAlbumUnlocksWhatItShowsAndReplaysTheChosenScene) {
  TempDir dir;
  for (const char* archive : {"GRP.AOS", "SCR.AOS", "BGM.AOS", "SE.AOS", "CV.AOS"}) {
    std::filesystem::create_symlink(std::filesystem::path(TUL_DEMO_GAME_DIR) / archive, dir.path() / archive);
  }
  WriteFile(dir.path() / "txt" / "START.TXT",
            ScriptBytes("::START\n\nspr(4)\nwnd(1)\n^gsb(ALBUM.SHOW)\n:idle\nwait(1000)\n^jp(idle)\n::END\n"));
  ScenarioGame game(dir.path());
  game.Start();
  Engine& e = game.engine();
  AlbumVisitor visitor(game);
  bool replayed = false;
  while (!replayed && game.host().NowMs() < 60000 && !game.Ended()) {
    game.RunFrame();
    replayed = e.script.file_name == "ALBUM" && e.text.wait_state == PND_PPROMPT;
  }
  ASSERT_TRUE(replayed);
  EXPECT_EQ(game.Int("reg"), 2);
  EXPECT_NE(e.text.text_buffer.find(platform::Utf8ToCp932("夕暮れの海")), std::string::npos) << "the sea scene again";
  ASSERT_EQ(visitor.slots.size(), 9u);
  EXPECT_EQ(visitor.pages, 2);
  // The sea's three pictures of which the album showed one, the tall sky by its global, the lanterns.
  EXPECT_EQ(visitor.slots[0].seen, 1);
  EXPECT_EQ(visitor.slots[0].total, 3);
  EXPECT_TRUE(visitor.slots[1].unlocked);
  EXPECT_TRUE(visitor.slots[2].unlocked);
  EXPECT_FALSE(visitor.slots[3].unlocked);
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

}  // namespace
}  // namespace tul::test
