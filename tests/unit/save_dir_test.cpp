#include "persistence/save_dir.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "test_support.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;

struct SaveDirTest : ::testing::Test {
  tul::test::TempDir temp;
  fs::path game = temp.path() / "MyGame";
  fs::path xdg = temp.path() / "xdg";
  fs::path home = temp.path() / "home";
  void SetUp() override { fs::create_directories(game); }
  // The game folder cannot hold a save folder: "save" is taken by a file.
  void BlockGameSave() { tul::test::WriteFile(game / "save", "not a folder"); }
};

TEST_F(SaveDirTest, PicksAndCreatesTheFolder) {
  SaveDir in_game = ResolveSaveDir(game, {}, xdg.string(), home.string());
  EXPECT_TRUE(in_game.ok);
  EXPECT_EQ(in_game.dir, game / "save");
  EXPECT_TRUE(fs::is_directory(game / "save"));

  SaveDir given = ResolveSaveDir(game, temp.path() / "a" / "b", xdg.string(), home.string());
  EXPECT_TRUE(given.ok);
  EXPECT_EQ(given.dir, temp.path() / "a" / "b");
  EXPECT_TRUE(fs::is_directory(temp.path() / "a" / "b"));
}

TEST_F(SaveDirTest, FallsBackToTheUserDataFolder) {
  BlockGameSave();
  SaveDir with_xdg = ResolveSaveDir(game, {}, xdg.string(), home.string());
  EXPECT_TRUE(with_xdg.ok);
  EXPECT_EQ(with_xdg.dir, xdg / "tul" / "MyGame" / "save");
  EXPECT_TRUE(fs::is_directory(with_xdg.dir));

  // Unset or relative XDG_DATA_HOME means ~/.local/share; a trailing slash on
  // the game folder does not lose its name.
  for (std::string unusable : {"", "relative/path"}) {
    SaveDir with_home = ResolveSaveDir(game.string() + "/", {}, unusable, home.string());
    EXPECT_TRUE(with_home.ok);
    EXPECT_EQ(with_home.dir, home / ".local" / "share" / "tul" / "MyGame" / "save") << unusable;
  }
}

// A game's "save" that links elsewhere is not written through; the player's own
// --save-dir may be a link.
TEST_F(SaveDirTest, RefusesALinkedSaveFolderOfTheGame) {
  fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_symlink(elsewhere, game / "save");
  SaveDir chosen = ResolveSaveDir(game, {}, xdg.string(), home.string());
  EXPECT_TRUE(chosen.ok);
  EXPECT_EQ(chosen.dir, xdg / "tul" / "MyGame" / "save");
  EXPECT_EQ(chosen.refused, game / "save");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(platform::Cp932ToUtf8(SaveDirRefusedMessage("/g/save")), "セーブフォルダ /g/save はリンクのため使用しません。");

  SaveDir given = ResolveSaveDir(game, game / "save", xdg.string(), home.string());
  EXPECT_TRUE(given.ok);
  EXPECT_EQ(given.dir, fs::canonical(elsewhere));
  EXPECT_TRUE(given.refused.empty());
}

TEST_F(SaveDirTest, ReportsAFolderThatCannotBeCreated) {
  BlockGameSave();
  tul::test::WriteFile(temp.path() / "file", "x");
  SaveDir nowhere = ResolveSaveDir(game, {}, (temp.path() / "file" / "xdg").string(), "");
  EXPECT_FALSE(nowhere.ok);
  EXPECT_EQ(nowhere.dir, game / "save");

  // A given folder is used or reported, never replaced by another.
  SaveDir given = ResolveSaveDir(game, temp.path() / "file" / "save", xdg.string(), home.string());
  EXPECT_FALSE(given.ok);
  EXPECT_EQ(given.dir, temp.path() / "file" / "save");
  EXPECT_FALSE(fs::exists(xdg));

  EXPECT_EQ(platform::Cp932ToUtf8(SaveDirFailureMessage("/g/save")), "指定のフォルダ /g/save が作成できません。");
}

}  // namespace
}  // namespace tul::persistence
