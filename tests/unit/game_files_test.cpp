/*
 * Checks how Shift-JIS names with either slash are split into UTF-8 parts and matched to entries
 * on disk without regard to case. SplitName is tested alone, as parsing that needs no folder. Find
 * and PathFor run against a fresh temporary folder: Find gives a path only for an existing entry,
 * while PathFor also names a file still to be made.
 */
#include "platform/game_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"

namespace tul::platform {
namespace {

namespace fs = std::filesystem;

TEST(GameFilesTest, SplitsOnlyAtLeadPositions) {
  // ソ (0x83 0x5C) and 表 (0x95 0x5C) carry 0x5C as their trail byte.
  auto parts = GameFiles::SplitName("GRP\\\x83\x5C\x95\x5C.bmp");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0], "GRP");
  // The input is Shift-JIS and the part is UTF-8. A split at every 0x5C byte would cut both
  // characters in half and give more than two parts.
  EXPECT_EQ((*parts)[1], "ソ表.bmp");
}

// Each name breaks a rule: it climbs with "..", starts at a root or drive, holds a control byte or
// wildcard, is empty, or ends in half a character. The whole name is refused, not repaired.
TEST(GameFilesTest, RefusesHostileNames) {
  const char* hostile[] = {
      "..\\..\\x", "../x", "GRP\\..\\..\\etc", "/etc/passwd", "\\x", "C:\\x", "c:x",
      "a\x01z", "a\tb", "", "\x83",  // "\x83": a lead byte without its trail
      "a*b", "GRP\\a?b",
  };
  for (const char* name : hostile) {
    EXPECT_FALSE(GameFiles::SplitName(name)) << name;
  }
  // The explicit length keeps the NUL in the name; as a plain C string this would be the valid
  // name "a".
  EXPECT_FALSE(GameFiles::SplitName(std::string_view("a\0b", 3)));
}

TEST(GameFilesTest, FoldersThatDifferOnlyInCaseAreAllSearched) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "GRP");
  fs::create_directories(dir.path() / "grp");
  test::WriteFile(dir.path() / "GRP" / "a.bmp", "upper");
  test::WriteFile(dir.path() / "grp" / "b.bmp", "lower");
  test::WriteFile(dir.path() / "GRP" / "c.bmp", "upper");
  test::WriteFile(dir.path() / "grp" / "c.bmp", "lower");
  if (!fs::exists(dir.path() / "GRP" / "a.bmp")) GTEST_SKIP() << "a file system that ignores case";
  GameFiles files(dir.path());
  struct Case {
    const char* name;
    fs::path found;
  } cases[] = {
      {"grp\\a.bmp", dir.path() / "GRP" / "a.bmp"},  // only in the other spelling
      {"GRP\\b.bmp", dir.path() / "grp" / "b.bmp"},
      {"grp\\c.bmp", dir.path() / "grp" / "c.bmp"},  // in both: the spelling as written
      {"GRP/c.bmp", dir.path() / "GRP" / "c.bmp"},
      {"Grp\\c.bmp", dir.path() / "GRP" / "c.bmp"},  // neither: byte order, capitals first
  };
  for (const Case& c : cases) {
    auto path = files.Find(c.name);
    ASSERT_TRUE(path) << c.name;
    EXPECT_EQ(*path, c.found) << c.name;
  }
  // A path under "grp" would create a second a.bmp, which would then hide the one in "GRP" from
  // this spelling.
  EXPECT_EQ(files.PathFor("grp\\a.bmp"), dir.path() / "GRP" / "a.bmp");  // an existing file is rewritten
  EXPECT_FALSE(files.Find("grp\\d.bmp"));
}

TEST(GameFilesTest, FindsComponentsCaseInsensitively) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "grp" / "Sub");
  test::WriteFile(dir.path() / "grp" / "Sub" / "Pic.BMP", "x");
  test::WriteFile(dir.path() / "grp" / "ソ表.bmp", "y");
  GameFiles files(dir.path());
  struct Case {
    const char* name;
    fs::path expect;
  } cases[] = {
      {"GRP\\SUB\\pic.bmp", dir.path() / "grp" / "Sub" / "Pic.BMP"},
      {"grp/sub\\PIC.bmp", dir.path() / "grp" / "Sub" / "Pic.BMP"},
      {"Grp//./Sub/pic.bmp", dir.path() / "grp" / "Sub" / "Pic.BMP"},
      {"GRP\\\x83\x5C\x95\x5C.BMP", dir.path() / "grp" / "ソ表.bmp"},
  };
  for (const Case& c : cases) {
    auto found = files.Find(c.name);
    ASSERT_TRUE(found) << c.name;
    // The result carries the spelling on disk, not the one asked for. Empty and "." components are
    // dropped, so "Grp//./Sub/pic.bmp" is looked up as Grp, Sub, pic.bmp.
    EXPECT_EQ(*found, c.expect) << c.name;
  }
  EXPECT_FALSE(files.Find("GRP\\missing.bmp"));
  // ".." is refused even where the path would stay inside the game folder.
  EXPECT_FALSE(files.Find("GRP\\..\\grp\\Sub\\Pic.bmp"));
}

TEST(GameFilesTest, SeesFilesAddedAfterTheFirstLookup) {
  test::TempDir dir;
  GameFiles files(dir.path());
  EXPECT_FALSE(files.Find("save"));
  fs::create_directory(dir.path() / "Save");
  // The same object missed this name a moment ago, so a miss must not be remembered. Find also
  // accepts a folder.
  auto found = files.Find("SAVE");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, dir.path() / "Save");
}

TEST(GameFilesTest, PathForKeepsExistingSpellingAndAddsTheRest) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "save");
  GameFiles files(dir.path());
  auto path = files.PathFor("SAVE\\bmp\\a.abm");
  ASSERT_TRUE(path);
  // "save" exists and keeps its lower case; "bmp" and "a.abm" do not, so they are added as
  // written.
  EXPECT_EQ(*path, dir.path() / "save" / "bmp" / "a.abm");
  EXPECT_FALSE(files.PathFor("..\\a"));
}

}  // namespace
}  // namespace tul::platform
