// Saved games played headless: quick save at a prompt, the game changed,
// quick load, and the game going on from the saved place.
#include <gtest/gtest.h>

#include <cstring>

#include "persistence/slot_file.h"
#include "platform/text_codec.h"
#include "render/blend.h"
#include "resources/picture_writer.h"
#include "saves/game_slots.h"
#include "scenario/scenario_support.h"
#include "scene/sprites.h"
#include "script/interpreter.h"

namespace tul::test {
namespace {

// A blue background with a red character at LEFT and a window, then a loop
// that calls SUB, whose page waits at its prompt on each round; %n counts the
// rounds, %after the lines run after each prompt.
const Scripts kGame = {
    {"START",
     "::START\nnop\nvar %n,%after,$s\nspr(3)\nbgon(\"bg\",0,0)\nchon(1,\"ch\",LEFT,100,0,0)\nud(0)\n"
     "fnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\n"
     "wnd(0,TXT,10,10,4,0,4,20)\nwndon(1)\nmemo(\"chapter\")\n$s=\"kept\"\n"
     "^wh(%n<3)\n%n+=1\n^gsb(SUB)\n%after+=1\n^endw\n%dbg=99\nwait(1000000)\n^ret\n::END\n"},
    {"SUB", "::START\nnop\nあいう\n\n%after+=10\n^ret\n::END\n"},
};

std::filesystem::path GameFolder(const TempDir& dir) {
  for (const auto& [name, text] : kGame) WriteFile(dir.path() / "txt" / (name + ".TXT"), ScriptBytes(text));
  WriteFile(dir.path() / "GRP" / "bg.bmp", WriteBmp24(1280, 720, Solid(1280, 720, 0xFF0000FFu).data()));
  WriteFile(dir.path() / "GRP" / "ch.bmp", WriteBmp24(100, 40, Solid(100, 40, 0xFFFF0000u).data()));
  return dir.path();
}

class SavesScenario : public testing::Test {
 protected:
  void SetUp() override {
    game_.Start();
    engine().settings[kSetTextSpeed] = 3;
  }
  Engine& engine() { return game_.engine(); }
  bool RunUntilPrompt(int limit = 3000) {
    for (int i = 0; i < limit && !game_.Ended(); ++i) {
      if (engine().text.wait_state == PND_FPROMPT) return true;
      game_.RunFrame();
    }
    return false;
  }
  // Clicks through `n` prompts.
  void AdvancePrompts(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(RunUntilPrompt());
      game_.Click(400, 450);
      game_.RunFor(50);
    }
  }
  uint32_t HostPixel(int x, int y) {
    uint32_t v;
    std::memcpy(&v, game_.host().Frame().data() + (static_cast<size_t>(y) * platform::kScreenWidth + x) * 4, 4);
    return v & 0xFFFFFFu;
  }
  TempDir dir_;
  ScenarioGame game_{GameFolder(dir_)};
};

TEST_F(SavesScenario, QuickLoadReturnsToTheSavedPromptInsideTheCallAndTheLoop) {
  AdvancePrompts(1);
  ASSERT_TRUE(RunUntilPrompt());  // round 2, inside SUB
  ASSERT_EQ(game_.Int("n"), 2);
  ASSERT_EQ(game_.Int("after"), 11);
  ASSERT_EQ(QuickSave(engine()), 1);
  const std::string page = engine().text.pending_log;

  AdvancePrompts(1);  // round 3: the game moves on, and so does the scene
  ASSERT_TRUE(RunUntilPrompt());
  ASSERT_EQ(game_.Int("n"), 3);
  SpriteState& sprites = engine().scene.sprites;
  sprites.set[1].name.clear();
  sprites.set[0].name.clear();
  sprites.background_colour = 0x00FF00;
  CBuffer& screen = engine().scene.Presented();
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0x00FF00);
  ASSERT_EQ(QuickLoad(engine()), 1);  // the headless box answers OK
  // The load fades from the picture on screen into the saved scene over
  // 500 ms; the game waits meanwhile.
  EXPECT_EQ(engine().text.wait_state, PND_FADE);
  game_.RunFor(250);
  const uint32_t mid = HostPixel(350, 120);  // green on its way to the red character
  EXPECT_GT(mid >> 16 & 0xFF, 0x30u);
  EXPECT_GT(mid >> 8 & 0xFF, 0x30u);
  game_.RunFor(350);
  EXPECT_EQ(sprites.set[1].name, "ch");
  EXPECT_EQ(sprites.set[1].x, 320);
  EXPECT_EQ(HostPixel(350, 120), 0xFF0000u);  // the character over the background
  EXPECT_EQ(HostPixel(900, 120), 0x0000FFu);

  EXPECT_EQ(game_.Int("n"), 2);
  EXPECT_EQ(game_.Int("after"), 11);
  EXPECT_EQ(game_.Text("s"), "kept");
  EXPECT_EQ(engine().script.file_name, "SUB");
  EXPECT_EQ(engine().text.wait_state, PND_FPROMPT);
  EXPECT_EQ(engine().text.pending_log, page);
  EXPECT_EQ(game_.host().TitleUtf8(), platform::Cp932ToUtf8(engine().interp.title) + " － chapter");

  // From the saved prompt the call returns into the loop, which runs its last round.
  AdvancePrompts(2);
  game_.RunFor(200);
  EXPECT_EQ(game_.Int("n"), 3);
  EXPECT_EQ(game_.Int("after"), 33);
  EXPECT_EQ(game_.Int("dbg"), 99);
  const std::vector<std::string> boxes = game_.Messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "確認|ロードします。よろしいですか？");
}

TEST_F(SavesScenario, DamagedOrMissingSavesLeaveTheGameAsItWas) {
  ASSERT_TRUE(RunUntilPrompt());
  ASSERT_EQ(QuickSave(engine()), 1);
  const std::filesystem::path file = engine().config.save_dir / "file101.dat";
  const std::vector<uint8_t> good = ReadFileBytes(file);
  AdvancePrompts(1);
  ASSERT_TRUE(RunUntilPrompt());
  const int n = game_.Int("n");

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // "" none
  };
  std::vector<uint8_t> not_saved = good;
  not_saved[0] = 0;
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> gone_script = good;
  std::memcpy(gone_script.data() + 144, "NOSUCH\0", 7);  // the header's script name
  const Case cases[] = {
      {"not saved", not_saved, "警告|データがセーブされていません。"},
      {"truncated", truncated, "エラー|ロードに失敗しました。"},
      {"script gone", gone_script, "ロード|ロードできませんでした。"},
  };
  for (const Case& c : cases) {
    WriteFile(file, c.bytes);
    const size_t before = game_.Messages().size();
    EXPECT_EQ(LoadGame(engine(), persistence::kQuickSaveSlot, false), 0) << c.name;
    EXPECT_EQ(game_.Int("n"), n) << c.name;
    EXPECT_EQ(engine().text.wait_state, PND_FPROMPT) << c.name;
    const std::vector<std::string> boxes = game_.Messages();
    ASSERT_GT(boxes.size(), before) << c.name;
    EXPECT_EQ(boxes.back(), c.message) << c.name;
  }
  std::filesystem::remove(file);
  const size_t before = game_.Messages().size();
  EXPECT_EQ(LoadGame(engine(), persistence::kQuickSaveSlot, true), 0);
  EXPECT_EQ(game_.Messages().size(), before);  // a missing slot asks nothing and says nothing
}

TEST_F(SavesScenario, QuickSaveWritesTheThumbnailOfTheScreenAndOnlyWhileSavingIsEnabled) {
  ASSERT_TRUE(RunUntilPrompt());
  CBuffer& screen = engine().scene.images[kPresentedImage];
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) *screen.Pixel32(x, y) = x < 640 ? 0xFF0000FFu : 0xFF00FF00u;
  ASSERT_EQ(QuickSave(engine()), 1);
  const std::vector<uint8_t> thumb = ReadFileBytes(engine().config.save_dir / "file101c.dat");
  ASSERT_EQ(thumb.size(), persistence::kThumbnailBytes);
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, thumb.data() + (static_cast<size_t>(y) * 560 + x) * 4, 4);
    return v & 0xFFFFFFu;
  };
  EXPECT_EQ(pixel(10, 100), 0x0000FFu);
  EXPECT_EQ(pixel(550, 100), 0x00FF00u);

  std::filesystem::remove(engine().config.save_dir / "file101.dat");
  engine().flags.save_enabled = false;
  EXPECT_EQ(QuickSave(engine()), 0);
  EXPECT_FALSE(std::filesystem::exists(engine().config.save_dir / "file101.dat"));
}

}  // namespace
}  // namespace tul::test
