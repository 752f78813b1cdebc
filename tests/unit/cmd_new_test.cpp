// `tul new`: the starter game passes the checker and plays at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/png_reader.h"
#include "shell/game_lint.h"
#include "test_support.h"

namespace tul::test {
namespace {

namespace fs = std::filesystem;

int Tul(const std::string& args, const fs::path& out) {
  const std::string command = std::string(TUL_BINARY) + " " + args + " > '" + out.string() + "' 2>&1";
  return WEXITSTATUS(std::system(command.c_str()));
}

TEST(CmdNewTest, TheStarterGamePassesTheCheckerAndPlaysAtOnce) {
  TempDir dir;
  const fs::path game = dir.path() / "mygame", log = dir.path() / "log";
  ASSERT_EQ(Tul("new '" + game.string() + "'", log), 0);
  for (const char* file : {"GRP/namewnd1.abm", "GRP/msgcell1.bmp", "GRP/namecell1.bmp", "GRP/msgframe.abm",
                           "txt/START.TXT", "txt/TITLE.TXT"}) {
    EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
  }
  EXPECT_TRUE(LintGame(game).empty());
  const fs::path shot = dir.path() / "shot.png";
  ASSERT_EQ(Tul("play '" + game.string() + "' --headless --strict --until 3000 --shot 2500:" + shot.string(), log), 0);
  platform::RgbaImage image;
  std::string error;
  ASSERT_TRUE(platform::ReadPng(shot.string(), image, error)) << error;
  int lit = 0;  // the window's frame and text, below the empty scene
  for (int y = 430; y < 700; y += 2)
    for (int x = 100; x < 1180; x += 2) lit += image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 2] > 60;
  EXPECT_GT(lit, 1000);
  // A folder that holds something is left alone.
  EXPECT_EQ(Tul("new '" + game.string() + "'", log), 1);
  EXPECT_TRUE(fs::is_regular_file(game / "txt" / "START.TXT"));
}

TEST(CmdNewTest, TheSecondPageWipesTheFirstUnderTheTranslucentFrame) {
  TempDir dir;
  const fs::path game = dir.path() / "mygame", log = dir.path() / "log", input = dir.path() / "input";
  ASSERT_EQ(Tul("new '" + game.string() + "'", log), 0);
  WriteFile(input, "3000 key down RETURN\n3000 key up RETURN\n");
  const fs::path shot = dir.path() / "shot.png";
  ASSERT_EQ(Tul("play '" + game.string() + "' --headless --strict --until 5000 --input " + input.string() +
                    " --shot 4500:" + shot.string(),
                log),
            0);
  platform::RgbaImage image;
  std::string error;
  ASSERT_TRUE(platform::ReadPng(shot.string(), image, error)) << error;
  // Right of the second page's one short line the first page's longer lines
  // stood: only the dark frame may be seen there now.
  int bright = 0;
  for (int y = 560; y < 625; ++y)
    for (int x = 500; x < 720; ++x) {
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      bright += std::min({p[0], p[1], p[2]}) > 60;
    }
  EXPECT_EQ(bright, 0);
}

}  // namespace
}  // namespace tul::test
