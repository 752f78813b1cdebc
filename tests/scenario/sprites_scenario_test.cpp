// Sprites played headless: the sprite commands, the scene they compose into
// at a cut, the hide toggle, and what the idle composition leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "persistence/global_file.h"
#include "platform/text_codec.h"
#include "render/blend.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scene/composition.h"
#include "scene/sprites.h"

namespace tul::test {
namespace {

// A picture of one colour, 4 bytes a pixel.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// Alpha blends at full opacity land within a few steps of the colour.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 3) {
      return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
    }
  }
  return ::testing::AssertionSuccess();
}

// A game whose GRP folder holds the pictures a test writes before Start().
class SpriteGame {
 public:
  void Picture(const std::string& file, const std::vector<uint8_t>& bytes) { WriteFile(dir_.path() / "GRP" / file, bytes); }

  // `body` runs after the entry line; the script ends with a pause.
  void Start(const std::string& body) {
    WriteFile(dir_.path() / "txt" / "START.TXT", ScriptBytes("::START\nnop\n" + body + "pause\n^ret\n::END\n"));
    game_ = std::make_unique<ScenarioGame>(dir_.path());
    game_->Start();
  }
  // Frames until the script waits for the player (a transition is no such wait).
  void RunToPause(int limit = 3000) {
    for (int i = 0; i < limit && !game_->Ended(); ++i) {
      const uint32_t w = engine().text.wait_state;
      if (w != PND_NONE && w != PND_TIMER && w != PND_FADE) return;
      game_->RunFrame();
    }
  }

  ScenarioGame& game() { return *game_; }
  Engine& engine() { return game_->engine(); }
  PictureRecord& Sprite(int i) { return engine().scene.sprites.set.at(static_cast<size_t>(i)); }
  // A pixel of the picture the host was given, 0xRRGGBB.
  uint32_t HostPixel(int x, int y) {
    const uint8_t* p = game_->host().Frame().data() + (static_cast<size_t>(y) * platform::kScreenWidth + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<ScenarioGame> game_;
};

struct PositionCase {
  const char* x;
  int anchor;
  int expected_x;
};

// chon's named positions and anchors with a 100-pixel-wide sprite.
TEST(SpritesScenarioTest, NamedPositionsAndAnchorsPlaceTheSprite) {
  const PositionCase cases[] = {
      {"RIGHT", 2, 959 - 100}, {"CENTER", 1, 640 - 50}, {"LEFT", 0, 320}, {"RIGHT", 0, 959}, {"700", 2, 600}};
  for (const PositionCase& c : cases) {
    SpriteGame g;
    g.Picture("ch.bmp", WriteBmp24(100, 40, Solid(100, 40, kRed).data()));
    g.Start("spr(3)\nch(1,6," + std::to_string(c.anchor) + ")\nchon(1,\"ch\"," + c.x + ",10,0,0)\n");
    g.RunToPause();
    EXPECT_EQ(g.Sprite(1).x, c.expected_x) << c.x << " anchor " << c.anchor;
    EXPECT_EQ(g.Sprite(1).y, 10);
    EXPECT_TRUE(g.game().Messages().empty());
  }
}

TEST(SpritesScenarioTest, NonKeepsTheSpriteWhereItWasAndIgnoresTheAnchor) {
  SpriteGame g;
  g.Picture("ch.bmp", WriteBmp24(100, 40, Solid(100, 40, kRed).data()));
  g.Start("spr(3)\nchon(1,\"ch\",LEFT,10,0,0)\nch(1,6,2)\nchon(1,\"ch\",NON,30,0,0)\nchon(2,\"ch\",NON,30,0,0)\n");
  g.RunToPause();
  EXPECT_EQ(g.Sprite(1).x, 320);
  EXPECT_EQ(g.Sprite(1).y, 30);
  // NON on a sprite not shown says so (and goes on).
  EXPECT_EQ(g.game().Messages(),
            std::vector<std::string>{"TUL|表示されていないスプライトに【NON】コマンドを指定しています。"});
  EXPECT_TRUE(Shown(g.Sprite(2)));
}

TEST(SpritesScenarioTest, ChTakesItsValueRulesForOneSpriteAndForAll) {
  SpriteGame g;
  g.Start("spr(4)\nch(-1,5,4)\nch(2,5,4)\nch(-1,4,7)\nch(3,4,2)\nch(1,6,3)\nch(2,6,2)\nch(-1,2,5,6)\n");
  g.RunToPause();
  EXPECT_EQ(g.Sprite(1).blend, 0);  // the all-sprites form takes 1-3 only
  EXPECT_EQ(g.Sprite(2).blend, 4);
  EXPECT_EQ(g.Sprite(1).sprite_class, 0);
  EXPECT_EQ(g.Sprite(3).sprite_class, 2);
  EXPECT_EQ(g.Sprite(1).anchor, 0);
  EXPECT_EQ(g.Sprite(2).anchor, 2);
  EXPECT_EQ(g.Sprite(3).x, 5);
  EXPECT_EQ(g.Sprite(3).y, 6);
  EXPECT_EQ(g.Sprite(0).x, 0);  // index -1 leaves the background
}

TEST(SpritesScenarioTest, ChoffOfAllHidesTheNormalSpritesAndKeepsSystemSprites) {
  SpriteGame g;
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(4)\nch(3,4,1)\nchon(1,\"p\",0,0,0,0)\nchon(2,\"p\",0,0,0,0)\nchon(3,\"p\",0,0,0,0)\nchoff(-1)\n");
  g.RunToPause();
  EXPECT_FALSE(Shown(g.Sprite(1)));
  EXPECT_FALSE(Shown(g.Sprite(2)));
  EXPECT_TRUE(Shown(g.Sprite(3)));
}

TEST(SpritesScenarioTest, ChonOnAClassThreeSpriteHidesItAndBgMovesTheBackground) {
  SpriteGame g;
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(3)\nbgon(\"p\",0,0)\nbg(2,30,40)\nchon(2,\"p\",0,0,0,0)\nch(2,4,3)\nchon(2,\"p\",0,0,0,0)\n");
  g.RunToPause();
  EXPECT_FALSE(Shown(g.Sprite(2)));
  EXPECT_EQ(g.Sprite(0).x, 30);
  EXPECT_EQ(g.Sprite(0).y, 40);
}

// A shown multi-frame picture leaves the scene as the picture before the
// next transition when it is replaced or a sprite is hidden.
TEST(SpritesScenarioTest, ReplacingOrHidingBesideAMultiFramePictureKeepsTheSceneAsThePreviousOne) {
  SpriteGame g;
  AbmInput anim;
  anim.type = kAbmType1;
  anim.width = 20, anim.height = 20;
  anim.frames = {{{}, Solid(20, 20, kBlue)}};
  anim.sequences = {{0, {0}}};
  g.Picture("anim.abm", WriteAbm(anim));
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(3)\nchon(1,\"anim\",0,0,0,0)\nchon(2,\"p\",0,0,0,0)\n%dbg=1\nwait(10)\nchon(1,\"anim\",0,0,0,0)\n%dbg=2\n"
          "wait(10)\nchoff(2)\n%dbg=3\nwait(10)\nchon(2,\"p\",0,0,0,0)\n%dbg=4\n");
  g.game().RunScriptPhaseOnly();
  Engine& e = g.engine();
  const auto marked_until = [&](int dbg, uint32_t mark) {
    *e.scene.Image(kSceneImage).Pixel32(3, 3) = mark;
    while (g.game().Int("dbg") != dbg && !g.game().Ended()) g.game().RunFrame();
    return *e.scene.Image(kPreviousScene).Pixel32(3, 3);
  };
  while (g.game().Int("dbg") != 1) g.game().RunFrame();
  EXPECT_EQ(marked_until(2, 0x11111111), 0x11111111u);  // chon over a shown kind 1
  EXPECT_EQ(marked_until(3, 0x22222222), 0x22222222u);  // choff while a kind 1 is shown
  EXPECT_EQ(marked_until(4, 0x33333333), 0x22222222u);  // chon of a still picture: no copy
}

// The cut shows the rebuilt scene: a background that leaves the screen
// uncovered lies on black, not on the scene before it.
TEST(SpritesScenarioTest, ASmallTrueColourBackgroundIsDrawnOverBlack) {
  SpriteGame g;
  g.Picture("bg.bmp", WriteBmp24(200, 100, Solid(200, 100, kGreen).data()));
  g.Start("spr(2)\nfill(0,0,255)\nud(0)\nbgon(\"bg\",100,50)\nud(0)\n");
  g.RunToPause();
  EXPECT_EQ(g.HostPixel(150, 80), kGreen);
  EXPECT_EQ(g.HostPixel(10, 10), 0u);
  EXPECT_EQ(g.HostPixel(1279, 719), 0u);
  EXPECT_EQ(g.engine().scene.sprites.background_colour, 0u);
}

TEST(SpritesScenarioTest, FillThenACutShowsAPlainColour) {
  SpriteGame g;
  g.Picture("bg.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kGreen).data()));
  g.Start("spr(2)\nbgon(\"bg\",0,0)\nud(0)\nfill(0x12,0x34,0x56)\nud(0)\n");
  g.RunToPause();
  EXPECT_FALSE(Shown(g.Sprite(0)));
  for (const auto& [x, y] : {std::pair{0, 0}, {640, 360}, {1279, 719}}) EXPECT_EQ(g.HostPixel(x, y), 0x123456u);
}

TEST(SpritesScenarioTest, SpritesComposeInIndexOrderWithSystemSpritesOnTop) {
  SpriteGame g;
  g.Picture("bg.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kBlue).data()));
  g.Picture("a.bmp", WriteBmp24(100, 100, Solid(100, 100, kRed).data()));
  g.Picture("b.bmp", WriteAlphaRun32(100, 100, Solid(100, 100, kGreen).data()));
  g.Picture("s.bmp", WriteAlphaRun32(20, 20, Solid(20, 20, 0xFFFFFF).data()));
  g.Start("spr(4)\nch(3,4,1)\nbgon(\"bg\",0,0)\nchon(3,\"s\",0,0,0,0)\nchon(2,\"b\",50,0,0,0)\nchon(1,\"a\",0,0,0,0)\n"
          "ud(0)\n");
  g.RunToPause();
  EXPECT_TRUE(Near(g.HostPixel(10, 10), 0xFFFFFF));  // system sprite over both
  EXPECT_EQ(g.HostPixel(30, 50), kRed);               // sprite 1 alone
  EXPECT_TRUE(Near(g.HostPixel(70, 50), kGreen));     // sprite 2 over sprite 1
  EXPECT_EQ(g.HostPixel(200, 200), kBlue);     // the background
  EXPECT_TRUE(g.game().Messages().empty());
}

TEST(SpritesScenarioTest, CellsAreBandsStackedFromTheTop) {
  SpriteGame g;
  std::vector<uint8_t> px = Solid(40, 60, kRed);
  const std::vector<uint8_t> green = Solid(40, 20, kGreen), blue = Solid(40, 20, kBlue);
  std::memcpy(px.data() + 40 * 20 * 4, green.data(), green.size());
  std::memcpy(px.data() + 40 * 40 * 4, blue.data(), blue.size());
  g.Picture("cells.bmp", WriteBmp24(40, 60, px.data()));
  g.Start("spr(3)\nchon(1,\"cells\",0,0,1,2)\nchon(2,\"cells\",100,0,2,2)\nud(0)\n");
  g.RunToPause();
  EXPECT_EQ(g.HostPixel(5, 5), kGreen);
  EXPECT_EQ(g.HostPixel(5, 19), kGreen);
  EXPECT_EQ(g.HostPixel(5, 25), 0u);  // one band tall
  EXPECT_EQ(g.HostPixel(105, 5), kBlue);
}

TEST(SpritesScenarioTest, CgonRecordsThePictureAsSeenInTheGlobalFile) {
  SpriteGame g;
  g.Picture("ev01.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(2)\ncgon(\"ev01\",0,0)\ncgon(12)\n%dbg=1\n");
  g.RunToPause();
  EXPECT_EQ(g.Sprite(0).background_flag, 1);
  EXPECT_EQ(g.Sprite(0).character_flag, 0);
  EXPECT_EQ(g.game().Messages(), std::vector<std::string>{"デバッグ|cgonコマンドに不正な引数が渡されました。"});
  EXPECT_EQ(g.game().Int("dbg"), 1);
  // Written at once, before any shutdown.
  const std::vector<uint8_t> file = ReadFileBytes(g.engine().config.save_dir / persistence::kGlobalFileName);
  const std::vector<persistence::GlobalRecord> records = persistence::DecodeGlobalRecords(file);
  EXPECT_NE(std::find(records.begin(), records.end(), persistence::GlobalRecord{"ev01", '%', 1, ""}), records.end());
}

TEST(SpritesScenarioTest, ANormalSpriteAfterASystemSpriteIsReportedAndTheSceneStillComposes) {
  SpriteGame g;
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(5)\nch(2,4,1)\nchon(3,\"p\",0,0,0,0)\nud(0)\n");
  g.RunToPause();
  EXPECT_EQ(g.game().Messages(),
            std::vector<std::string>{"TUL|スプライトナンバー 3 より後のスプライトで通常スプライトを使用しています。\n"
                                     "システムスプライトを指定してください。"});
  EXPECT_EQ(g.HostPixel(4, 4), kRed);
}

// Bad indexes, cells and sizes are reported; nothing is drawn outside a
// picture and no script value sizes an allocation unchecked.
TEST(SpritesScenarioTest, BadSpriteArgumentsAreReported) {
  SpriteGame g;
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Picture("wide.bmp", WriteBmp24(kMaxSpriteSide + 4, 1, Solid(kMaxSpriteSide + 4, 1, kRed).data()));
  g.Start("spr(100000)\nchon(300,\"p\",0,0,0,0)\nchoff(256)\nch(-2,2,0,0)\nchon(1,\"p\",0,0,3,1)\nchon(2,\"p\",0,0,0,-1)\n"
          "chon(3,\"p\",0,0,0,2)\nch(4,1,-5,10)\nch(-1,1,100000,100000)\nbg(1,0,7)\nchon(4,\"wide\",0,0,0,0)\n"
          "chon(5,0,0,0,0,0)\nbmp(3)\nud(0)\n");
  g.RunToPause();
  EXPECT_EQ(g.game().Messages(), (std::vector<std::string>{
                                     "デバッグ|spr コマンドのスプライト数は 256 個までです。",
                                     "デバッグ|chon コマンドのスプライト指定が間違っています。",
                                     "デバッグ|choff コマンドのスプライト指定が間違っています。",
                                     "デバッグ|ch コマンドのスプライト指定が間違っています。",
                                     "デバッグ|chon コマンドのセル指定が間違っています。",
                                     "デバッグ|chon コマンドのセル指定が間違っています。",
                                     "デバッグ|chon コマンドのセル指定が間違っています。",
                                     "デバッグ|ch コマンドのサイズ指定が間違っています。",
                                     "デバッグ|ch コマンドのサイズ指定が間違っています。",
                                     "デバッグ|bg コマンドのサイズ指定が間違っています。",
                                     "ファイルオープンエラー|不正なグラフィック指定：wide",
                                     "デバッグ|chonコマンドに不正な引数が渡されました。",
                                     "デバッグ|bmpコマンドに不正な引数が渡されました。",
                                 }));
  EXPECT_EQ(g.engine().scene.sprites.Count(), kMaxSprites);
  EXPECT_EQ(g.Sprite(1).cell, 1);  // brought inside the cells
  EXPECT_EQ(g.Sprite(2).cells_minus1, 0);
  EXPECT_TRUE(g.Sprite(4).pixels.empty());
  EXPECT_EQ(g.HostPixel(4, 4), kRed);
}

// The idle composition: with nothing that moves, nothing is composed or
// presented between transitions; with a moving picture, a changed scene still
// waits for its transition.
TEST(SpritesScenarioTest, AStillSceneIsNotRecomposedBetweenTransitions) {
  SpriteGame g;
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(3)\nchon(1,\"p\",0,0,0,0)\nud(0)\nwait(200)\n%dbg=1\nwait(300)\n");
  while (g.game().Int("dbg") != 1 && !g.game().Ended()) g.game().RunFrame();
  const uint64_t presents = g.game().host().PresentCount();
  g.RunToPause();
  EXPECT_EQ(g.game().host().PresentCount(), presents);
}

TEST(SpritesScenarioTest, NothingIsRecomposedBetweenAChonAndItsTransition) {
  SpriteGame g;
  AbmInput anim;
  anim.type = kAbmType1;
  anim.width = 20, anim.height = 20;
  anim.frames = {{{}, Solid(20, 20, kBlue)}, {{}, Solid(20, 20, kBlue)}};
  anim.sequences = {{0, {0, 1}}};
  g.Picture("anim.abm", WriteAbm(anim));
  g.Picture("p.bmp", WriteBmp24(8, 8, Solid(8, 8, kRed).data()));
  g.Start("spr(3)\nchon(1,\"anim\",0,0,0,0)\nud(0)\nchon(2,\"p\",100,100,0,0)\nwait(300)\n%dbg=1\nud(0)\n");
  while (g.game().Int("dbg") != 1 && !g.game().Ended()) g.game().RunFrame();
  EXPECT_TRUE(Near(g.HostPixel(5, 5), kBlue));
  EXPECT_EQ(g.HostPixel(104, 104), 0u);  // not before its transition
  g.RunToPause();
  EXPECT_EQ(g.HostPixel(104, 104), kRed);
}

// With an overlay moving over the scene, every composition puts the scene
// and then the window with its page back on the screen; a covered screen is
// left alone.
TEST(SpritesScenarioTest, AMovingOverlayRedrawsTheWindowOverTheSceneUntilTheScreenIsCovered) {
  SpriteGame g;
  g.Picture("bg.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kBlue).data()));
  g.Picture("frame.bmp", WriteBmp24(600, 152, Solid(600, 152, 0x808080).data()));
  g.Start("fnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\nwnd(0,TXT,10,10,4,0,4,5)\n"
          "wnd(0,FRM,\"frame\",0,0)\nspr(2)\nbgon(\"bg\",0,0)\nud(0)\nwndon(1)\n「あいう」\n");
  Engine& e = g.engine();
  e.settings[kSetTextSpeed] = 3;
  e.settings[kSetWindowOpacity] = 100;
  g.RunToPause();
  ASSERT_EQ(e.text.wait_state, PND_PPROMPT);
  const auto text_pixels = [&] {
    int n = 0;
    for (int y = 405; y < 440; ++y)
      for (int x = 105; x < 200; ++x) n += Near(g.HostPixel(x, y), 0xFFFFFF);
    return n;
  };
  const int text = text_pixels();
  ASSERT_GT(text, 20);
  CBuffer haze;
  haze.Create(kBufferHeap, 16, 16, nullptr);
  FillColour(haze, 0, 0, 16, 16, 0x0000FF);  // red (0x00BBGGRR)
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) haze.Row(y)[x * 4 + 3] = 128;
  ASSERT_TRUE(e.scene.overlay.Filter(1, 2, 0, std::move(haze), "haze"));
  uint64_t presents = g.game().host().PresentCount();
  g.game().RunFor(1000);
  EXPECT_GT(g.game().host().PresentCount(), presents + 20);
  EXPECT_NE(g.HostPixel(10, 10), kBlue);  // the overlay over the background
  EXPECT_EQ(text_pixels(), text);         // the page over the window, every time
  e.text.screen_covered = true;
  presents = g.game().host().PresentCount();
  g.game().RunFor(300);
  EXPECT_EQ(g.game().host().PresentCount(), presents);
}

// The frame's hover update: a window button under the mouse shows its
// highlighted cell, and its normal cell again when the mouse leaves; nothing
// changes while the window is not the active one.
TEST(SpritesScenarioTest, WindowButtonsFollowTheMouseWhileTheWindowIsActive) {
  SpriteGame g;
  std::vector<uint8_t> cells = Solid(40, 60, kRed);
  const std::vector<uint8_t> green = Solid(40, 20, kGreen);
  std::memcpy(cells.data() + 40 * 20 * 4, green.data(), green.size());
  g.Picture("button.bmp", WriteBmp24(40, 60, cells.data()));
  g.Start("fnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\nwnd(0,TXT,10,10,4,0,4,5)\n"
          "wnd(0,BTN,\"button\",\"startskip\",500,20,\"\",0,0)\nspr(1)\nud(0)\nwndon(1)\n「あ」\n");
  g.engine().settings[kSetTextSpeed] = 3;
  g.RunToPause();
  ASSERT_EQ(g.engine().text.wait_state, PND_PPROMPT);
  const auto move_to = [&](int x, int y) {
    platform::InputEvent move{g.game().host().NowMs(), platform::InputEvent::kMouseMove};
    move.pos = {x, y};
    g.game().host().AddEvents({move});
    g.game().RunFor(50);
  };
  EXPECT_EQ(g.HostPixel(610, 430), kRed);
  move_to(610, 430);
  EXPECT_EQ(g.HostPixel(610, 430), kGreen);
  move_to(300, 100);
  EXPECT_EQ(g.HostPixel(610, 430), kRed);
  g.game().host().SetActive(false);
  move_to(610, 430);
  EXPECT_EQ(g.HostPixel(610, 430), kRed);
}

// The player's hide toggle takes the windows and the system sprites away and
// brings both back.
TEST(SpritesScenarioTest, TheHideToggleLeavesOutSystemSprites) {
  SpriteGame g;
  g.Picture("bg.bmp", WriteBmp24(1280, 720, Solid(1280, 720, kBlue).data()));
  g.Picture("sys.bmp", WriteBmp24(40, 40, Solid(40, 40, kRed).data()));
  g.Picture("ch.bmp", WriteBmp24(40, 40, Solid(40, 40, kGreen).data()));
  g.Picture("frame.bmp", WriteBmp24(600, 152, Solid(600, 152, 0x808080).data()));
  g.Start("fnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\nwnd(0,TXT,10,10,4,0,4,5)\n"
          "wnd(0,FRM,\"frame\",0,0)\nspr(3)\nch(2,4,1)\nbgon(\"bg\",0,0)\nchon(1,\"ch\",0,0,0,0)\n"
          "chon(2,\"sys\",100,0,0,0)\nud(0)\nwndon(1)\n「あ」\n");
  Engine& e = g.engine();
  e.settings[kSetTextSpeed] = 3;
  e.settings[kSetWindowOpacity] = 100;
  g.RunToPause();
  ASSERT_EQ(e.text.wait_state, PND_PPROMPT);
  EXPECT_EQ(g.HostPixel(110, 10), kRed);
  EXPECT_EQ(g.HostPixel(300, 500), 0x808080u);  // the window's area
  g.game().Press(platform::kKeySpace);
  g.game().RunFor(100);
  EXPECT_EQ(g.HostPixel(110, 10), kBlue);
  EXPECT_EQ(g.HostPixel(10, 10), kGreen);
  EXPECT_EQ(g.HostPixel(300, 500), kBlue);
  EXPECT_EQ(g.Sprite(2).sprite_class, 1 | kClassHidden);
  g.game().Press(platform::kKeySpace);
  g.game().RunFor(100);
  EXPECT_EQ(g.HostPixel(110, 10), kRed);
  EXPECT_EQ(g.HostPixel(300, 500), 0x808080u);
  EXPECT_EQ(g.Sprite(2).sprite_class, 1);
}

}  // namespace
}  // namespace tul::test
