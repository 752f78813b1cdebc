// The `tul` command as a user runs it: exit codes and one-line errors.
#include <gtest/gtest.h>

#include "platform/png_reader.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "resources/archive.h"
#include "test_support.h"

namespace tul {
namespace {

struct CliResult {
  int code;
  std::string out;
};

CliResult Tul(const std::string& args) {
  std::string cmd = std::string(TUL_BINARY) + " " + args + " 2>&1";
  CliResult r{-1, {}};
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

size_t Lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(CliTest, AosOnBadFilesPrintsOneLineAndExits1) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "empty.aos", "");
  test::WriteFile(dir.path() / "short.aos", std::string(300, '\x7f'));
  for (const char* name : {"missing.aos", "empty.aos", "short.aos"}) {
    CliResult r = Tul("aos list " + (dir.path() / name).string());
    EXPECT_EQ(r.code, 1) << name;
    EXPECT_EQ(Lines(r.out), 1u) << r.out;
  }
}

TEST(CliTest, AosPackListCat) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "one.txt", "first");
  test::WriteFile(dir.path() / "Two.bin", "second!");
  std::string arc = (dir.path() / "X.AOS").string();
  ASSERT_EQ(Tul("aos pack " + arc + " " + (dir.path() / "one.txt").string() + " " +
                (dir.path() / "Two.bin").string()).code, 0);
  CliResult list = Tul("aos list " + arc);
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, "one.txt\t5\t0\nTwo.bin\t7\t5\n");
  CliResult cat = Tul("aos cat " + arc + " TWO.BIN");
  EXPECT_EQ(cat.code, 0);
  EXPECT_EQ(cat.out, "second!");
  EXPECT_EQ(Tul("aos cat " + arc + " three").code, 1);
}

TEST(CliTest, UnknownOptionsPrintUsage) {
  CliResult r = Tul("play --bogus");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("usage"), std::string::npos);
  EXPECT_EQ(Tul("aos frob").code, 1);
  EXPECT_EQ(Tul("play --until").code, 1);
  EXPECT_EQ(Tul("--help").code, 0);
}

TEST(CliTest, DemoGamePlaysHeadless) {
  test::TempDir save;
  CliResult r = Tul("play --headless --until 5000 --save-dir " + save.path().string());
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST(CliTest, InputScriptErrorsAreReportedAtStart) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "in.txt", "# comment\n100 key down RETURN\n200 key down NOPE\n");
  CliResult r = Tul("play --headless --until 100 --input " + (dir.path() / "in.txt").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("line 3"), std::string::npos) << r.out;
}

TEST(CliTest, ScreenshotIsWritten) {
  test::TempDir dir;
  std::string png = (dir.path() / "shot.png").string();
  // A game folder of its own: the demo game may be running in a parallel test.
  CliResult r = Tul("play " + dir.path().string() + " --headless --until 200 --shot 100:" + png);
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<uint8_t> bytes = test::ReadFileBytes(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

TEST(CliTest, ScreenshotHoldsWhatReachedTheHost) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT",
                  "::START\r\nnop\r\nfnt(20,0xFFFFFF,0,0)\r\nwnd(1)\r\nwnd(0,POS,100,400)\r\nwnd(0,SIZE,600,150)\r\n"
                  "wnd(0,TXT,10,10,4,0,4,5)\r\nwndon(1)\r\n\x82\xa0\x82\xa2\r\nwait(100000)\r\n::END\r\n");
  std::string png = (dir.path() / "shot.png").string();
  CliResult r = Tul("play " + dir.path().string() + " --headless --until 1000 --shot 900:" + png);
  ASSERT_EQ(r.code, 0) << r.out;
  platform::RgbaImage image;
  std::string error;
  ASSERT_TRUE(platform::ReadPng(png, image, error)) << error;
  int bright = 0;
  for (int y = 405; y < 440; ++y)
    for (int x = 105; x < 200; ++x) bright += image.rgba[(static_cast<size_t>(y) * image.width + x) * 4] > 200;
  EXPECT_GT(bright, 0);  // あい in the window's first row
}

TEST(CliTest, HeadlessPlayRunsTheScriptToItsEnd) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT",
                  "::START\r\n\r\n%dbg=1\r\nwait(2000)\r\ndebug(\"done\")\r\n^ret\r\n::END\r\n");
  CliResult r = Tul("play " + dir.path().string() + " --headless");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("MSGBOX\tdebugコマンド実行\tdone"), std::string::npos) << r.out;
  // One line a box: the line break inside the message is written as \n.
  EXPECT_NE(r.out.find("MSGBOX\tデバッグ\t^gsb / ^jsb のない ^ret が発行されました。\\n        スクリプトの実行を終了します。\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tul
