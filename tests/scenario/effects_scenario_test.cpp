// Transitions, fades, sprite effects, colour filters, weather and overlay
// played through the real loop on a small game with pictures of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/blend.h"
#include "render/transitions.h"
#include "resources/picture_writer.h"
#include "saves/game_slots.h"
#include "scenario/scenario_support.h"
#include "scene/transition_kinds.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul::test {
namespace {

// Pixels read as words: 0xAARRGGBB.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

std::vector<uint8_t> SolidPicture(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < bgra.size(); i += 4) bgra[i] = b, bgra[i + 1] = g, bgra[i + 2] = r, bgra[i + 3] = 255;
  return WriteBmp24(w, h, bgra.data());
}

// A small rule mask (stretched to the screen by the loader): a left-to-right ramp.
std::vector<uint8_t> RampMask() {
  std::vector<uint8_t> palette(1024), index(64 * 36);
  for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i) * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<uint8_t>(i);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) index[static_cast<size_t>(y * 64 + x)] = static_cast<uint8_t>(x * 4);
  return WriteBmp8(64, 36, palette.data(), index.data());
}

// A half-transparent white tile for the overlay.
std::vector<uint8_t> Haze() {
  std::vector<uint8_t> bgra(64 * 64 * 4, 255);
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 128;
  return WriteAlphaRun32(64, 64, bgra.data());
}

// The game folder is made before the game that plays it.
struct GameFolder {
  TempDir folder;
};

class EffectsGame : private GameFolder, public ScenarioGame {
 public:
  explicit EffectsGame(const std::string& body) : ScenarioGame(Folder(body)) { Start(); }

  Engine& e() { return engine(); }
  uint32_t Presented(int x, int y) { return *e().scene.Presented().Pixel32(x, y) & 0xFFFFFF; }
  uint32_t HostPixel(int x, int y) {
    uint32_t v;
    std::memcpy(&v, host().Frame().data() + (static_cast<size_t>(y) * 1280 + x) * 4, 4);
    return v & 0xFFFFFF;
  }
  int Head() { return e().text.effects.HeadKind(); }
  // Frames until the script stands at its closing pause.
  void RunUntilPaused(int limit = 5000) {
    for (int i = 0; i < limit && e().text.wait_state != PND_PAUSE; ++i) RunFrame();
    ASSERT_EQ(e().text.wait_state, PND_PAUSE);
  }
  // Frames until the head of the queue is `kind`.
  void RunUntilHead(int kind, int limit = 5000) {
    for (int i = 0; i < limit && Head() != kind; ++i) RunFrame();
    ASSERT_EQ(Head(), kind);
  }
  // Frames until the clock is past `ms` after the running task's start.
  void RunUntilElapsed(int start_field, uint32_t ms) {
    while (static_cast<uint32_t>(e().Now()) - static_cast<uint32_t>(e().text.effects.Head().p[static_cast<size_t>(start_field)]) < ms) RunFrame();
  }

 private:
  std::filesystem::path Folder(const std::string& body) {
    WriteFile(folder.path() / "txt" / "START.TXT", ScriptBytes("::START\nnop\nspr(4)\n" + body + "\n::END\n"));
    WriteFile(folder.path() / "GRP" / "red.bmp", SolidPicture(1280, 720, 0, 0, 255));
    WriteFile(folder.path() / "GRP" / "blue.bmp", SolidPicture(1280, 720, 255, 0, 0));
    WriteFile(folder.path() / "GRP" / "box.bmp", SolidPicture(200, 200, 0, 255, 0));
    WriteFile(folder.path() / "GRP" / "half.bmp", SolidPicture(640, 720, 0, 255, 0));
    WriteFile(folder.path() / "GRP" / "ramp.msk", RampMask());
    WriteFile(folder.path() / "GRP" / "haze.abm", Haze());
    return folder.path();
  }
};

// The presented image against the kernel run on the two scenes at the progress
// of the last composition step.
template <typename Kernel>
void ExpectMidTransition(EffectsGame& game, int kind, Kernel kernel) {
  game.RunUntilHead(kind);
  game.RunUntilElapsed(5, 300);
  const EffectTask task = game.e().text.effects.Head();
  ASSERT_EQ(task.kind, kind);
  const uint32_t at = static_cast<uint32_t>(game.e().last_compose_tick) - static_cast<uint32_t>(task.p[5]);
  const int p = TransitionProgress(kind, at, static_cast<uint32_t>(task.p[4]));
  ASSERT_GT(p, 0);
  ASSERT_LT(p, FinalProgress(kind));
  SceneState& s = game.e().scene;
  CBuffer expected;
  expected.Create(kBufferHeap, 1280, 720, &game.e().use_mmx);
  kernel(s.Image(kPreviousScene), s.Image(kNormalLayer), expected, p);
  for (int y = 0; y < 720; y += 37)
    for (int x = 0; x < 1280; x += 41) ASSERT_EQ(*s.Presented().Pixel32(x, y), *expected.Pixel32(x, y)) << x << "," << y;
}

TEST(EffectsScenarioTest, CrossFadeFollowsFadeBlendAtTheElapsedProgress) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nbgon(\"blue\",0,0)\nud(1,1000)\npause");
  ExpectMidTransition(game, kTaskCrossFade, [](const CBuffer& a, const CBuffer& b, CBuffer& out, int p) {
    FadeBlend(a, b, out, p / 256.0);
  });
  const uint32_t mid = game.Presented(10, 10);
  EXPECT_NE(mid, kRed);
  EXPECT_NE(mid, kBlue);
  game.RunUntilHead(0);
  EXPECT_EQ(game.Presented(10, 10), kBlue);
}

TEST(EffectsScenarioTest, RuleTransitionFollowsRuleBlendOnTheStretchedMask) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nbgon(\"blue\",0,0)\nud(2,\"ramp\",1000)\npause");
  const PictureRecord& mask = game.e().scene.effects.mask;
  ExpectMidTransition(game, kTaskRule, [&](const CBuffer& a, const CBuffer& b, CBuffer& out, int p) {
    CBuffer m;
    m.InitView(1280, 8, 720, const_cast<uint8_t*>(mask.pixels.data()));
    RuleBlend(b, a, m, out, p / 512.0);
  });
  EXPECT_EQ(mask.width, 1280);
  EXPECT_EQ(mask.height, 720);
  // The doubled progress: done after half the duration.
  const uint64_t start = static_cast<uint32_t>(game.e().text.effects.Head().p[5]);
  game.RunUntilHead(0);
  EXPECT_LT(game.e().Now() - start, 600u);
  EXPECT_EQ(game.Presented(1000, 500), kBlue);
}

TEST(EffectsScenarioTest, AMissingMaskIsReportedAndCuts) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nbgon(\"blue\",0,0)\nud(2,\"nomask\",1000)\npause");
  game.RunUntilPaused();
  EXPECT_FALSE(game.Messages().empty());
  EXPECT_EQ(game.Presented(10, 10), kBlue);
}

TEST(EffectsScenarioTest, BlindsWithoutAStepCountTakeTwelveStepsOneCompositionApart) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nbgon(\"blue\",0,0)\nud(10)\npause");
  game.RunUntilHead(9);
  std::vector<uint64_t> steps;
  int last = 0;
  while (game.Head() == 9) {
    game.RunFrame();
    const int done = game.e().scene.effects.wipe_step;
    if (game.Head() == 9 && done != last) {
      steps.push_back(game.e().Now());
      last = done;
    }
  }
  steps.push_back(game.e().Now());  // the twelfth step ends it
  ASSERT_EQ(steps.size(), 12u);
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_GE(steps[i] - steps[i - 1], 33u);
    EXPECT_LE(steps[i] - steps[i - 1], 36u);
  }
  EXPECT_EQ(game.Presented(5, 5), kBlue);
}

TEST(EffectsScenarioTest, BoutFadesToBlackInASecondAndTheScreenStaysBlack) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nfall(2)\nbout(0)\nwait(600)\nud(0)\npause");
  game.RunUntilHead(kTaskFadeOutBlack);
  const uint32_t start = static_cast<uint32_t>(game.e().text.effects.Head().p[1]);
  game.RunUntilElapsed(1, 500);
  const uint32_t half = game.Presented(7, 700);
  EXPECT_GT(half >> 16, 0u);
  EXPECT_LT(half >> 16, 255u);
  game.RunUntilHead(0);
  const uint32_t took = static_cast<uint32_t>(game.e().Now()) - start;
  EXPECT_GE(took, 1000u);
  EXPECT_LE(took, 1040u);
  // Rain runs, yet the covered screen is not recomposed: no red comes back.
  game.RunFrame();
  ASSERT_EQ(game.e().text.wait_state, PND_TIMER);
  while (game.e().text.wait_state == PND_TIMER) {
    game.RunFrame();
    for (int x = 0; x < 1280; x += 64) ASSERT_NE(game.HostPixel(x, 710), kRed) << x;
  }
  game.RunUntilPaused();
  EXPECT_EQ(game.Presented(640, 700), kRed);  // the next ud shows the scene again
}

TEST(EffectsScenarioTest, TransitionsFinishAtOnceWhenSkippingOrWithEffectSkip) {
  for (const bool skip_mode : {true, false}) {
    EffectsGame game("bgon(\"red\",0,0)\nud(0)\nbgon(\"blue\",0,0)\nud(25,5000)\npause");
    game.RunUntilHead(kTaskCut);  // past the scene reset, which sets the display mode
    if (skip_mode) {
      game.e().text.display_mode = DISP_SKIP;
    } else {
      game.e().settings.effect_skip = 1;
    }
    // A 5-second circle wipe is over within the first composition steps.
    const uint64_t start = game.e().Now();
    while (game.e().Now() - start < 300 && game.Presented(640, 360) != kBlue) game.RunFrame();
    EXPECT_EQ(game.Head(), 0) << skip_mode;
    EXPECT_EQ(game.Presented(640, 360), kBlue) << skip_mode;
  }
}

TEST(EffectsScenarioTest, ShakesKeepTheWindowShownAndMovesHideIt) {
  for (const int selector : {11, 1}) {
    EffectsGame game("bgon(\"red\",0,0)\nchon(1,\"box\",100,100,0,0)\nud(0)\nef(1," + std::to_string(selector) +
                     ",100,100,50,300)\npause");
    game.RunUntilHead(kTaskCut);
    game.RunUntilHead(0);
    game.e().text.windows.resize(1);
    game.e().text.current_window = 0;
    game.e().text.windows[0].state = kWindowShown;
    const int kind = selector == 11 ? 48 : 39;
    game.RunUntilHead(kind);
    EXPECT_EQ(game.e().text.windows[0].state, selector == 11 ? kWindowShown : kWindowHiddenByScript) << selector;
    game.RunUntilHead(0);
    const PictureRecord& box = *game.e().scene.sprites.At(1);
    EXPECT_EQ(box.x, selector == 11 ? 100 : 150) << selector;  // a shake ends where it began
  }
}

// A window the shake keeps shown stays on the screen during it and after it.
TEST(EffectsScenarioTest, AShakeDrawsTheWindowItKeepsShown) {
  EffectsGame game("bgon(\"red\",0,0)\nchon(1,\"box\",100,100,0,0)\nud(0)\n"
                   "wnd(1)\nwnd(0,POS,600,400)\nwnd(0,SIZE,400,200)\nwnd(0,TXT,10,10,4,0,4,5)\n"
                   "wnd(0,FRM,\"box\",0,0)\nwndon(0)\nef(1,11)\npause");
  game.RunUntilHead(48);
  const uint32_t window = game.Presented(700, 500);
  EXPECT_NE(window, kRed);  // the window's frame over the red background
  int steps = 0;
  while (game.Head() == 48) {
    game.RunFrame();
    ++steps;
    ASSERT_EQ(game.HostPixel(700, 500), window) << steps;
  }
  game.RunUntilPaused();
  EXPECT_EQ(game.HostPixel(700, 500), window);
}

TEST(EffectsScenarioTest, MonoFiltersShownSpritesAndLaterLoadsUntilSwitchedOff) {
  EffectsGame game("chon(1,\"box\",0,0,0,0)\nmono(4)\nchon(2,\"box\",300,0,0,0)\nmono(-1)\n"
                   "chon(3,\"box\",600,0,0,0)\nud(0)\npause");
  game.RunUntilPaused();
  EXPECT_EQ(game.Presented(10, 10), 0xFF00FFu);   // negative of green: the shown sprite
  EXPECT_EQ(game.Presented(310, 10), 0xFF00FFu);  // loaded while the filter was on
  EXPECT_EQ(game.Presented(610, 10), 0x00FF00u);  // loaded after mono -1
}

TEST(EffectsScenarioTest, SnowFallsOverTheBackgroundAndUnderASystemSprite) {
  EffectsGame game("bgon(\"red\",0,0)\nch(2,4,1)\nchon(2,\"half\",640,0,0,0)\nfall(1)\nud(0)\npause");
  game.RunUntilHead(kTaskCut);
  game.e().text.windows.resize(1);
  game.e().text.current_window = 0;
  game.e().text.windows[0].state = kWindowShown;
  game.RunUntilPaused();
  game.RunFor(3000);
  int flakes = 0;
  for (int y = 0; y < 720; y += 2) {
    for (int x = 0; x < 1280; x += 2) {
      if (x < 640) {
        flakes += game.HostPixel(x, y) != kRed;
      } else {
        ASSERT_EQ(game.HostPixel(x, y), 0x00FF00u) << x << "," << y;
      }
    }
  }
  EXPECT_GT(flakes, 100);
}

TEST(EffectsScenarioTest, WeatherAndOverlayLieAboveNormalAndBelowSystemSprites) {
  EffectsGame game("bgon(\"red\",0,0)\nchon(1,\"box\",0,0,0,0)\nch(2,4,1)\nchon(2,\"box\",640,0,0,0)\n"
                   "filter(1,\"haze\",1,0)\nud(0)\npause");
  game.RunUntilHead(kTaskCut);
  // The idle composition redraws the system sprites while the current window is shown.
  game.e().text.windows.resize(1);
  game.e().text.current_window = 0;
  game.e().text.windows[0].state = kWindowShown;
  game.RunUntilPaused();
  game.RunFor(500);
  EXPECT_EQ(game.e().scene.overlay.State(), 1);
  const uint32_t normal = game.Presented(100, 100), system = game.Presented(740, 100);
  EXPECT_NE(normal, 0x00FF00u);  // the haze over the normal sprite
  EXPECT_EQ(system, 0x00FF00u);  // the system sprite over the haze
}


// Without a system sprite the scene image holds the normal layer; with one the
// two are drawn apart. Either way the haze lies once over the new scene after
// a transition and in the idle frames that follow, on the host's screen.
TEST(EffectsScenarioTest, OverlayLiesOnceOverTheSceneWithOrWithoutASystemSprite) {
  const std::string scenes = "bgon(\"red\",0,0)\nfilter(1,\"haze\",1,0)\nud(0)\nbgon(\"blue\",0,0)\nud(1,300)\npause";
  EffectsGame together(scenes);
  EffectsGame apart("ch(2,4,1)\nchon(2,\"box\",640,0,0,0)\n" + scenes);
  for (EffectsGame* game : {&together, &apart}) {
    game->RunUntilPaused();
    game->RunFor(1500);
  }
  for (int x : {100, 300, 500}) {
    ASSERT_NE(together.HostPixel(x, 400), kBlue) << x;
    EXPECT_EQ(together.HostPixel(x, 400), apart.HostPixel(x, 400)) << x;
  }
}

// With no normal sprite shown (the background colour alone under the haze),
// a wipe reveals the same picture at each step with or without a system
// sprite: the haze is not taken into the new scene's layer.
TEST(EffectsScenarioTest, AWipeOverTheBackgroundColourIsTheSameWithOrWithoutASystemSprite) {
  const std::string scenes = "bgon(\"red\",0,0)\nud(0)\nbgoff\nfilter(1,\"haze\",1,0)\nud(3)\npause";
  EffectsGame together(scenes);
  EffectsGame apart("ch(2,4,1)\nchon(2,\"box\",640,0,0,0)\n" + scenes);
  for (int step = 0; step < 12; ++step) {
    for (EffectsGame* game : {&together, &apart}) game->RunFor(40);
    for (int x : {100, 300, 500})
      for (int y : {100, 400, 700}) EXPECT_EQ(together.HostPixel(x, y), apart.HostPixel(x, y)) << step << " " << x << "," << y;
  }
}

// A system sprite shown by a cut while the scene image holds the layer is
// drawn over the scene image only, never into the layer: the raster then
// sways the background alone, and nothing of the box appears beside it.
TEST(EffectsScenarioTest, ASystemSpriteShownLaterStaysOutOfTheLayerTheRasterSways) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nwait(100)\nch(2,4,1)\nchon(2,\"box\",640,0,0,0)\nud(0)\nwait(100)\n"
                   "raster(1)\nwait(1500)\npause");
  // After the second cut (the box shown), the window is shown: the frames
  // of the raster compose the system sprites while it is.
  const auto box_shown = [&] {
    const PictureRecord* box = game.e().scene.sprites.At(2);
    return box && Shown(*box);
  };
  for (int i = 0; i < 200 && !box_shown(); ++i) game.RunFrame();
  game.e().text.windows.resize(1);
  game.e().text.current_window = 0;
  game.e().text.windows[0].state = kWindowShown;
  game.RunUntilPaused();
  ASSERT_NE(game.e().scene.raster_phase, kRasterOff);
  ASSERT_EQ(game.Presented(740, 100), 0x00FF00u);  // the box: 640-839 wide, 0-199 high
  int green_beside = 0;
  for (int y = 0; y < 200; y += 4)
    for (int x : {620, 630, 636, 845, 850, 860}) green_beside += game.Presented(x, y) == 0x00FF00u;
  EXPECT_EQ(green_beside, 0);
}

// Each effect ends within its time (or steps), leaves nothing running and the
// sprite where the effect puts it; bad times take their defaults.
TEST(EffectsScenarioTest, SpriteEffectsEndWhereTheyShould) {
  const struct {
    const char* effect;
    int x, y;       // the sprite's place afterwards
    bool shown;
    uint64_t most;  // ms the effect may take
  } cases[] = {
      {"ef(1,1,100,100,60,300)", 160, 100, true, 400},         // slide right by 60
      {"ef(1,5,400,300,0,0)", 400, 300, true, 1100},           // no duration: 1000 ms
      {"ef(1,5,CENTER,300,0,300)", 640, 300, true, 400},        // a named position as chon takes it
      {"ef(1,7,400,300,0,-5)", 100, 100, false, 1100},         // faded out and hidden
      {"ef(1,18,16,8,20)", 100, 100, true, 100},                // below one step: one step
      {"ef(-1,19,16,8,200)", 100, 100, true, 300},
      {"ef(-1,29,16,8,200)", 100, 100, true, 300},
      {"ef(1,20)", 100, 100, true, 16 * 34 + 40},               // squash: 16 steps
      {"ef(-1,25)", 100, 100, true, 16 * 34 + 40},
      {"ef(0,28)", 100, 100, true, 16 * 34 + 40},               // the diagonal slide
      {"ef(1,30,200,200,1,0)", 100, 100, false, 1100},          // turned away and hidden
      {"efex(1,11,500,50)\nefex(1,2,400)", 500, 50, true, 500},  // a registered move, played
      {"efex(1,13,500,50)\nefex(1,1,0)", 100, 100, false, 1100},
  };
  for (const auto& c : cases) {
    EffectsGame game(std::string("bgon(\"red\",0,0)\nchon(1,\"box\",100,100,0,0)\nud(0)\n") + c.effect + "\npause");
    game.RunUntilHead(kTaskCut);
    game.RunUntilHead(0);
    game.RunFrame();
    ASSERT_NE(game.Head(), 0) << c.effect;
    const uint64_t start = game.e().Now();
    game.RunUntilPaused();
    EXPECT_LE(game.e().Now() - start, c.most) << c.effect;
    const PictureRecord& box = *game.e().scene.sprites.At(1);
    EXPECT_EQ(Shown(box), c.shown) << c.effect;
    if (c.shown) {
      EXPECT_EQ(box.x, c.x) << c.effect;
      EXPECT_EQ(box.y, c.y) << c.effect;
      EXPECT_EQ(game.Presented(c.x + 5, c.y + 5), 0x00FF00u) << c.effect;
    } else {
      EXPECT_EQ(game.Presented(c.x + 5, c.y + 5), kRed) << c.effect;
    }
    EXPECT_EQ(game.e().text.effects.HeadKind(), 0) << c.effect;
    EXPECT_TRUE(game.Messages().empty()) << c.effect;
  }
}

TEST(EffectsScenarioTest, AnEighthRegisteredMoveIsDropped) {
  std::string moves;
  for (int i = 0; i < 8; ++i) moves += "efex(1,11," + std::to_string(110 + i) + ",100)\n";
  EffectsGame game("bgon(\"red\",0,0)\nchon(1,\"box\",100,100,0,0)\nud(0)\n" + moves + "pause");
  game.RunUntilPaused();
  const EffectQueue& q = game.e().text.effects;
  for (int i = 1; i < kEffectRecords; ++i) EXPECT_EQ(q.records[static_cast<size_t>(i)].p[3], 109 + i);
}


// "raster 0" eases the sway off in a loop of its own, and a quit request ends
// that loop before the sway has settled.
TEST(EffectsScenarioTest, RasterStopsInItsOwnLoopAndAQuitEndsIt) {
  for (const bool quit : {false, true}) {
    EffectsGame game("bgon(\"red\",0,0)\nud(0)\nraster(1)\nwait(1500)\nraster(0)\npause");
    game.RunUntilHead(kTaskCut);
    while (game.e().text.wait_state != PND_TIMER) game.RunFrame();
    const uint64_t wait_end = game.e().interp.timer_start + 1500;
    if (quit) game.host().AddEvents({platform::InputEvent{wait_end + 40, platform::InputEvent::kQuit}});
    // The frame that ends the wait runs raster 0 and its loop.
    uint64_t start = 0;
    while (game.e().text.wait_state == PND_TIMER) {
      ASSERT_NE(game.e().scene.raster_phase, kRasterOff);
      start = game.e().Now();
      game.RunFrame();
    }
    const uint64_t took = game.e().Now() - start;
    EXPECT_EQ(game.e().scene.raster_phase, kRasterOff) << quit;
    if (quit) {
      EXPECT_LT(took, 200u);
    } else {
      EXPECT_GT(took, 500u);  // from 64 the amplitude falls by 2 a step
      EXPECT_LT(took, 2000u);
      EXPECT_EQ(game.e().scene.raster.amplitude, 0);
    }
  }
}

// A saved game keeps the lasting effects: the weather and the overlay run
// again after loading, the raster starts again, later pictures are filtered.
TEST(EffectsScenarioTest, ASavedGameKeepsTheLastingEffects) {
  EffectsGame game("bgon(\"red\",0,0)\nud(0)\nfall(2)\nfilter(1,\"haze\",3,1)\nmono(4)\nraster(2)\nud(0)\npause");
  game.RunUntilPaused();
  ASSERT_EQ(QuickSave(game.e()), 1);
  SceneState& s = game.e().scene;
  s.weather.Reset();
  s.overlay.Reset();
  s.raster_phase = kRasterOff;
  s.effects.colour_filter = 0;
  ASSERT_EQ(QuickLoad(game.e()), 1);
  EXPECT_EQ(s.weather.State(), kAmbientShown);
  EXPECT_EQ(s.weather.Kind(), kWeatherRain);
  EXPECT_EQ(s.overlay.State(), kAmbientShown);
  EXPECT_EQ(s.overlay.Name(), "haze");
  EXPECT_EQ(s.overlay.Dx(), 3);
  EXPECT_EQ(s.overlay.Dy(), 1);
  EXPECT_NE(s.raster_phase, kRasterOff);
  EXPECT_EQ(s.raster_kind, 1);
  EXPECT_EQ(s.effects.colour_filter, 5);
  EXPECT_EQ(s.sprites.At(0)->pixels[0], 255);  // the red background's blue, loaded again through the negative
  EXPECT_EQ(game.Messages().size(), 1u);         // the load's own question only
}

}  // namespace
}  // namespace tul::test
