// The bundled demo game played headless: the title's menu, the prologue in
// its message window, each road of the story to its ending, and the album.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "media/sound_output.h"
#include "modes/end_mode.h"
#include "modes/program_modes.h"
#include "platform/text_codec.h"
#include "resources/picture_loader.h"
#include "scene/message_windows.h"
#include "scene/sprites.h"
#include "scenario/scenario_support.h"
#include "script/variables.h"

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

// A click where nothing on the screen takes it: it advances the text.
constexpr int kAsideX = 1200, kAsideY = 300;
// The title's first button, "はじめから".
constexpr int kNewGameX = 640, kNewGameY = 332;

void RunUntil(ScenarioGame& game, uint64_t limit, const std::function<bool()>& done) {
  while (!done() && game.host().NowMs() < limit && !game.Ended()) game.RunFrame();
}

bool AtAPrompt(const Engine& e) { return e.text.wait_state == PND_PPROMPT || e.text.wait_state == PND_FPROMPT; }

// From the start to the prologue's first line, whose voice has started.
void StartTheStory(ScenarioGame& game) {
  Engine& e = game.engine();
  game.Start();
  // The name plate and the cells, as the program's prologue loads them before its logo.
  LoadStartupPictures(e, e.startup);
  RunUntil(game, 10000, [&] { return e.text.wait_state == PND_BUTTON; });
  ASSERT_EQ(e.script.file_name, "TITLE");
  game.Click(kNewGameX, kNewGameY);
  RunUntil(game, 20000, [&] { return e.script.file_name == "PROLOGUE" && !ChannelFileName(e, 2).empty(); });
  ASSERT_EQ(ChannelFileName(e, 2), "aa0001.ogg");
}

TEST(DemoGameScenarioTest, TheTitlesFirstButtonOpensThePrologueWhoseFirstLineWaitsAtItsEnd) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  StartTheStory(game);
  Engine& e = game.engine();
  RunUntil(game, 30000, [&] { return AtAPrompt(e); });
  // The line wraps to two lines and the page ends: the page prompt.
  EXPECT_EQ(e.text.wait_state, PND_FPROMPT);
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  EXPECT_EQ(game.host().TitleUtf8(), "灯りの丘 － 第一章　野原");
  ASSERT_NE(e.text.CurrentWindow(), nullptr);
  EXPECT_EQ(e.text.CurrentWindow()->state, kWindowShown);
  // The closing bracket of the spoken line has ended the speaker's turn.
  EXPECT_TRUE(e.text.speaker_name.empty());
  // The name in the plate (window 90,420: plate at 230,484) and the first
  // text line (origin 160,560), a full one: its last characters at the line's end too.
  const CBuffer& screen = e.scene.Presented();
  EXPECT_GT(BrightPixels(screen, 240, 490, 600, 530), 50);
  EXPECT_GT(BrightPixels(screen, 160, 560, 760, 590), 300);
  EXPECT_GT(BrightPixels(screen, 900, 560, 990, 590), 10);
  // Mina has walked in to the left place; the emblem is a system sprite after the normal ones.
  const SpriteState& sprites = e.scene.sprites;
  ASSERT_EQ(sprites.Count(), 7);
  EXPECT_EQ(sprites.set[1].name, "mina");
  EXPECT_EQ(sprites.set[1].x, 320 - 180);
  EXPECT_EQ(sprites.set[6].sprite_class, 1);

  // On the next page the wheel opens the backlog of the first over the scene.
  game.Click(kAsideX, kAsideY);
  game.RunFor(20);
  RunUntil(game, 40000, [&] { return AtAPrompt(e); });
  game.Wheel(1);
  game.RunFor(300);
  EXPECT_EQ(e.text.wait_state, PND_BACKLOG);
  EXPECT_GE(e.scene.backlog.entries.size(), 2u);
}

// The text area of the demo's window, every character a page can hold, meets
// none of the window's buttons, and neither does the name plate.
TEST(DemoGameScenarioTest, TheWindowsButtonsStandClearOfEveryLineOfText) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  StartTheStory(game);
  Engine& e = game.engine();
  RunUntil(game, 30000, [&] { return AtAPrompt(e); });
  const MessageWindow& w = *e.text.CurrentWindow();
  const int advance = e.text.font.char_width + w.char_spacing;
  const platform::Rect text{w.x + w.origin_x, w.y + w.origin_y, w.chars_per_line * advance,
                            w.lines_per_page * (e.text.font.size + w.line_spacing)};
  const platform::Rect plate = NamePlateRect(e, w);
  const auto apart = [](const platform::Rect& a, const platform::Rect& b) {
    return a.x >= b.x + b.w || a.x + a.w <= b.x || a.y >= b.y + b.h || a.y + a.h <= b.y;
  };
  ASSERT_EQ(w.pictures.buttons.size(), 9u);
  for (const WindowButton& b : w.pictures.buttons) {
    const platform::Rect r{w.x + b.picture.x, w.y + b.picture.y, b.picture.image.Width(), b.picture.CellHeight()};
    EXPECT_TRUE(apart(r, text)) << b.word << " at " << r.x << "," << r.y;
    EXPECT_TRUE(apart(r, plate)) << b.word << " at " << r.x << " over the name plate up to " << plate.x + plate.w;
  }
}

// A click on the dialog's yes button once a question shows.
class AnswerYes : public platform::FrameListener {
 public:
  explicit AnswerYes(ScenarioGame& game) : game_(game) { game.host().AddFrameListener(this); }
  ~AnswerYes() override { game_.host().RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    if (!game_.engine().flags.mode_running || clicked_) return;
    clicked_ = true;
    using platform::InputEvent;
    InputEvent move{now + 800, InputEvent::kMouseMove};
    move.pos = {508, 434};
    game_.host().AddEvents({move, InputEvent{now + 820, InputEvent::kMouseDown, 0},
                            InputEvent{now + 822, InputEvent::kMouseUp, 0}});
  }

 private:
  ScenarioGame& game_;
  bool clicked_ = false;
};

// The window's quick-save button keeps the first page; two pages on, the
// quick-load button (answered yes) brings it back.
TEST(DemoGameScenarioTest, TheWindowsQuickButtonsKeepAPageAndBringItBack) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  StartTheStory(game);
  Engine& e = game.engine();
  RunUntil(game, 30000, [&] { return AtAPrompt(e); });
  const std::string first = ShownPageText(e.text);
  ASSERT_FALSE(first.empty());
  // The buttons: window (90, 420), quick save at (560, 84), quick load at (648, 84), 80 by 28.
  game.Click(90 + 560 + 40, 420 + 84 + 14);
  game.RunFor(500);
  for (int page = 0; page < 2; ++page) {
    game.Click(kAsideX, kAsideY);
    game.RunFor(20);
    RunUntil(game, 60000, [&] { return AtAPrompt(e); });
  }
  ASSERT_NE(ShownPageText(e.text), first);
  AnswerYes yes(game);
  game.Click(90 + 648 + 40, 420 + 84 + 14);
  game.RunFor(3000);
  RunUntil(game, 90000, [&] { return AtAPrompt(e) && !e.flags.mode_running; });
  EXPECT_EQ(e.script.file_name, "PROLOGUE");
  EXPECT_EQ(ShownPageText(e.text), first);
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

// Right-clicks once into every mode that shows (the modes loop on their own;
// every screen leaves on the right button).
class ClickIntoModes : public platform::FrameListener {
 public:
  explicit ClickIntoModes(ScenarioGame& game) : game_(game) { game.host().AddFrameListener(this); }
  ~ClickIntoModes() override { game_.host().RemoveFrameListener(this); }
  int Modes() const { return modes_; }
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

 private:
  ScenarioGame& game_;
  bool queued_ = false;
  int modes_ = 0;
};

struct Road {
  int choice;
  const char* scene;
  const char* ending;
  const char* other_scene;
  int ending_row, other_row;
  const char* event_picture;
};

// What a road showed on its way.
struct Seen {
  std::set<std::string> files, sprites, voices;
  std::set<int> effect_kinds;
  std::set<uint32_t> waits;
  bool lip_sync = false, weather = false, overlay = false, gauge = false;
  bool whole_window_movie = false;  // in the ending: a movie waited for without the movie screen
  int modes = 0;
};

// Plays from the prologue to the title again: a click at every prompt and to
// end a movie over the window, the road's choice, the first usable button of
// every menu.
Seen PlayTheRoad(ScenarioGame& game, const Road& road) {
  Engine& e = game.engine();
  ClickIntoModes modes(game);
  Seen seen;
  while (game.host().NowMs() < 300000 && !game.Ended()) {
    const uint32_t w = e.text.wait_state;
    if (w == PND_PPROMPT || w == PND_FPROMPT || (w == PND_MOVIE && !e.flags.mode_running)) {
      game.Click(kAsideX, kAsideY);
      game.RunFor(10);
    } else if (w == PND_SLCT) {
      for (int i = 0; i < road.choice; ++i) {
        game.Press(platform::kKeyDown);
        game.RunFor(60);
      }
      game.Press(platform::kKeyEnter);
      game.RunFor(60);
    } else if (w == PND_BUTTON) {
      if (e.script.file_name == "TITLE") break;
      game.Press(platform::kKeyDown);
      game.RunFor(60);
      game.Press(platform::kKeyEnter);
      game.RunFor(60);
    }
    game.RunFrame();
    seen.files.insert(e.script.file_name);
    seen.waits.insert(e.text.wait_state);
    seen.whole_window_movie |= e.text.wait_state == PND_MOVIE && !e.flags.mode_running && e.script.file_name == road.ending;
    seen.effect_kinds.insert(e.text.effects.HeadKind());
    for (const PictureRecord& r : e.scene.sprites.set)
      if (Shown(r)) seen.sprites.insert(r.name);
    if (!ChannelFileName(e, 2).empty()) seen.voices.insert(ChannelFileName(e, 2).substr(0, 2));
    seen.lip_sync |= e.sound.lip_sync.loaded && !e.sound.lip_sync.ranges.empty();
    seen.weather |= e.scene.weather.Active();
    seen.overlay |= e.scene.overlay.Active();
    for (const Gauge& g : e.scene.gauges.set) seen.gauge |= g.state == 1;
  }
  seen.modes = modes.Modes();
  return seen;
}

bool Persistent(Engine& e, const std::string& name) {
  for (const ScriptNode* n = e.script.persistent.Head(); n; n = n->next)
    if (platform::FoldAscii(n->name) == name) return true;
  return false;
}

// In the CG gallery: the third tab (the endings), then what its slots show,
// then Space. In the scene gallery: what its slots show, then a click on the
// thumbnail of scene `replay` (1, 2, 3 from the left), and a Space later ends
// a gallery that did not leave.
class EndingsTabVisitor : public platform::FrameListener {
 public:
  EndingsTabVisitor(ScenarioGame& game, int replay)
      : game_(game), modes_(static_cast<ProgramModes&>(*game.engine().presenter)), replay_(replay) {
    game.host().AddFrameListener(this);
  }
  ~EndingsTabVisitor() override { game_.host().RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    using platform::InputEvent;
    const CCGMode& cg = modes_.CGGallery();
    if (modes_.SceneGallery().Running() && scenes.empty()) {
      for (int s = 0; s < 3; ++s) scenes.push_back(modes_.SceneGallery().Slot(s));
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kMouseMove, 0, {146 + 256 * replay_, 204}},
                              InputEvent{now + 530, InputEvent::kMouseDown, 0},
                              InputEvent{now + 532, InputEvent::kMouseUp, 0},
                              InputEvent{now + 3000, InputEvent::kKeyPress, platform::kKeySpace},
                              InputEvent{now + 3002, InputEvent::kKeyRelease, platform::kKeySpace}});
    }
    if (!cg.Running()) return;
    if (!clicked_) {
      clicked_ = true;
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kMouseMove, 0, {100, 380}},
                              InputEvent{now + 530, InputEvent::kMouseDown, 0},
                              InputEvent{now + 532, InputEvent::kMouseUp, 0}});
    } else if (cg.Category() == 2 && slots.empty()) {
      for (int s = 0; s < 2; ++s) slots.push_back(cg.Slot(s));
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kKeyPress, platform::kKeySpace},
                              InputEvent{now + 502, InputEvent::kKeyRelease, platform::kKeySpace}});
    }
  }
  std::vector<GallerySlot> slots, scenes;

 private:
  ScenarioGame& game_;
  ProgramModes& modes_;
  int replay_;
  bool clicked_ = false;
};

TEST(DemoGameScenarioTest, EachRoadLeadsThroughItsSceneToItsEndingAndUnlocksIt) {
  const Road roads[] = {{0, "HILL", "END01", "TOWN", 0, 1, "ed01"}, {1, "TOWN", "END02", "HILL", 1, 0, "ed02"}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.scene);
    ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
    StartTheStory(game);
    Engine& e = game.engine();
    const Seen seen = PlayTheRoad(game, road);
    EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
    EXPECT_EQ(e.script.file_name, "TITLE");
    EXPECT_TRUE(seen.files.count(road.scene));
    EXPECT_TRUE(seen.files.count(road.ending));
    EXPECT_FALSE(seen.files.count(road.other_scene));
    // Three speakers with voices, the close-up faces (one speaking with its voice) and the event picture.
    for (const char* name : {"mina", "sora", "haru", "face2", "T1face", road.event_picture})
      EXPECT_TRUE(seen.sprites.count(name)) << name;
    EXPECT_EQ(seen.voices, (std::set<std::string>{"aa", "ga", "gb", "mw"}));
    EXPECT_TRUE(seen.lip_sync);
    // Entrances by ef, the movie, a menu of buttons, weather, the overlay and a gauge.
    EXPECT_TRUE(seen.effect_kinds.count(44) || seen.effect_kinds.count(46));
    EXPECT_TRUE(seen.waits.count(PND_MOVIE));
    EXPECT_TRUE(seen.whole_window_movie);
    EXPECT_TRUE(seen.waits.count(PND_BUTTON));
    EXPECT_TRUE(seen.weather);
    EXPECT_TRUE(seen.overlay);
    EXPECT_TRUE(seen.gauge);
    EXPECT_EQ(seen.modes, 3);  // the status screen, the movie in its place and the ending list
    EXPECT_GT(game.Int("iFenra_prm_o"), 0);  // the road taken raised the standing the status screen showed
    // The ending is named in the list and its event picture unlocked; the other ending is not.
    EXPECT_TRUE(EndingReached(e.script, road.ending_row));
    EXPECT_FALSE(EndingReached(e.script, road.other_row));
    EXPECT_TRUE(Persistent(e, road.event_picture));
    // The CG gallery's endings tab shows this ending's picture unlocked and the other one locked.
    ProgramModes& modes = static_cast<ProgramModes&>(*e.presenter);
    EndingsTabVisitor visitor(game, road.ending_row + 1);
    game.Click(640, 492);  // "おまけ"
    game.RunFor(300);
    RunUntil(game, game.host().NowMs() + 20000, [&] { return e.text.wait_state == PND_BUTTON; });
    game.Click(460, 332);  // "ＣＧ鑑賞"
    RunUntil(game, game.host().NowMs() + 30000, [&] { return !visitor.slots.empty() && !modes.CGGallery().Running(); });
    ASSERT_EQ(visitor.slots.size(), 2u);
    EXPECT_TRUE(visitor.slots[static_cast<size_t>(road.ending_row)].unlocked);
    EXPECT_FALSE(visitor.slots[static_cast<size_t>(road.other_row)].unlocked);
    // The scene gallery has this ending unlocked too, and plays it again when chosen.
    game.RunFor(300);
    RunUntil(game, game.host().NowMs() + 20000, [&] { return e.text.wait_state == PND_BUTTON; });
    game.Click(460, 412);  // "回想"
    RunUntil(game, game.host().NowMs() + 30000, [&] { return e.script.file_name == road.ending; });
    ASSERT_EQ(visitor.scenes.size(), 3u);
    EXPECT_TRUE(visitor.scenes[static_cast<size_t>(road.ending_row)].unlocked);
    EXPECT_FALSE(visitor.scenes[static_cast<size_t>(road.other_row)].unlocked);
    EXPECT_EQ(e.script.file_name, road.ending);
    EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  }
}

// The extras' gallery runs every kind of transition, the four fades and the
// sprite effects, and the title comes back after it.
TEST(DemoGameScenarioTest, TheExtrasGalleryShowsEveryTransition) {
  ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
  Engine& e = game.engine();
  game.Start();
  // The name plate and the cells, as the program's prologue loads them before its logo.
  LoadStartupPictures(e, e.startup);
  RunUntil(game, 10000, [&] { return e.text.wait_state == PND_BUTTON; });
  game.Click(640, 492);  // "おまけ"
  game.RunFor(300);
  RunUntil(game, 20000, [&] { return e.text.wait_state == PND_BUTTON; });
  game.Click(820, 332);  // "演出ギャラリー"
  std::set<int> kinds;
  bool gallery = false, after = false;
  while (!after && game.host().NowMs() < 180000 && !game.Ended()) {
    game.RunFrame();
    kinds.insert(e.text.effects.HeadKind());
    if (e.script.file_name == "GALLERY") gallery = true;
    after = gallery && e.script.file_name == "TITLE" && e.text.wait_state == PND_BUTTON;
  }
  EXPECT_TRUE(after);
  for (int kind : {6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 39, 48, 52, 66, 71, 72, 73, 74}) EXPECT_TRUE(kinds.count(kind)) << kind;
  for (int kind = 17; kind <= 37; ++kind) EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
}

// The scene gallery's choice comes back in reg; the title plays the chosen
// ending again (scenes 1 and 2), or waits again for -1 and for a gallery that
// did not open (0 here: reg left as it was).
TEST(DemoGameScenarioTest, ASceneChosenInTheSceneGalleryIsPlayedAgain) {
  // A scene gallery that answers with a chosen scene.
  struct SceneGallery : WindowPresenter {
    SceneGallery(Engine& e, int chosen) : WindowPresenter(e), engine(e), scene(chosen) {}
    bool OpenSystemScreen(int function, int) override {
      if (function == 4 && scene != 0) Reg(engine.script).SetInt(scene);
      return true;
    }
    Engine& engine;
    int scene;
  };
  const std::pair<int, const char*> cases[] = {{1, "END01"}, {2, "END02"}, {-1, "TITLE"}, {0, "TITLE"}};
  for (const auto& [scene, file] : cases) {
    SCOPED_TRACE(scene);
    ScenarioGame game(std::filesystem::path(TUL_DEMO_GAME_DIR));
    Engine& e = game.engine();
    game.Start();
    game.UsePresenter(std::make_unique<SceneGallery>(e, scene));
    RunUntil(game, 10000, [&] { return e.text.wait_state == PND_BUTTON; });
    game.Click(640, 492);  // "おまけ"
    game.RunFor(300);
    RunUntil(game, 20000, [&] { return e.text.wait_state == PND_BUTTON; });
    game.Click(460, 412);  // "回想"
    game.RunFor(300);
    RunUntil(game, 30000, [&] { return AtAPrompt(e) || e.text.wait_state == PND_BUTTON; });
    EXPECT_EQ(e.script.file_name, file);
    EXPECT_TRUE(game.Messages().empty()) << game.Messages()[0];
  }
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
      for (int s = 0; s < 3; ++s) scenes.push_back(modes_.SceneGallery().Slot(s));
      // The third scene's thumbnail (the night the album unlocked); a Space
      // later ends a gallery that did not leave.
      game_.host().AddEvents({InputEvent{now + 500, InputEvent::kMouseMove, 0, {914, 204}},
                              InputEvent{now + 530, InputEvent::kMouseDown, 0},
                              InputEvent{now + 532, InputEvent::kMouseUp, 0},
                              InputEvent{now + 3000, InputEvent::kKeyPress, platform::kKeySpace},
                              InputEvent{now + 3002, InputEvent::kKeyRelease, platform::kKeySpace}});
    }
  }
  std::vector<GallerySlot> slots, scenes;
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
  EXPECT_EQ(game.Int("reg"), 3);
  EXPECT_NE(e.text.text_buffer.find(platform::Utf8ToCp932("夜の丘")), std::string::npos) << "the night scene again";
  // The endings stay locked until they are seen.
  ASSERT_EQ(visitor.scenes.size(), 3u);
  EXPECT_FALSE(visitor.scenes[0].unlocked);
  EXPECT_FALSE(visitor.scenes[1].unlocked);
  EXPECT_TRUE(visitor.scenes[2].unlocked);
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
