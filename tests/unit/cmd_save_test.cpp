// `tul save dump` run as a program on a good and on a damaged slot file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "slot_file_fixture.h"
#include "test_support.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;

// Both streams are kept whole and as raw bytes, so the UTF-8 text of the dump compares directly
// with the literals of the tests.
struct DumpRun {
  int exit_code;
  std::string out, err;
};

// Runs the program through the shell with each stream redirected to its own file in `scratch`,
// then reads both back. The next call overwrites the two files, so the results are copied into the
// returned strings. Paths stand in single quotes and must not hold one themselves.
DumpRun Dump(const fs::path& file, const fs::path& scratch) {
  fs::path out = scratch / "dump.out", err = scratch / "dump.err";
  std::string command =
      std::string(TUL_BINARY) + " save dump '" + file.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  int status = std::system(command.c_str());
  auto o = tul::test::ReadFileBytes(out), e = tul::test::ReadFileBytes(err);
  // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
  return {WEXITSTATUS(status), std::string(o.begin(), o.end()), std::string(e.begin(), e.end())};
}

TEST(CmdSaveTest, DumpsEverySectionInFileOrderAsUtf8) {
  tul::test::TempDir dir;
  fs::path file = dir.path() / "file01.dat";
  tul::test::WriteFile(file, EncodeSlotFile(test::RichSlotFile()));
  DumpRun run = Dump(file, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // One line of each part, in the order the file holds them.
  const char* expected[] = {
      "memo            \"第一章　はじまり\"",
      "pending log     \"[太郎]おはよう。\\n\"",
      "page text       \"今日は晴れ。\\\\p\"",
      "bgm             mode 1 hold 0 \"bgm03\"",
      "current window  1",
      "STK  4 frames",
      "gsb  file \"START\" section \"sub\" line 40 marker \"^if3\"",
      "VAR  6 records",
      "\"speed\" ! 1.5",
      "\"q\" * 3 elements",
      "    \"que\" $ \"二\"",
      "DEF  2 records",
      "SEL  2 choices",
      "choice 1  at 100,230 size 400x24 \"左へ行く\"",
      "WND  2 windows",
      "colour #112233",
      "FRM         \"frame01\" at 0,-8",
      "button 1  \"btn_qload\" command \"quickload\" at 1100,10 overlay \"tip\" at 5,-20",
      "window 1  at 40,420",
      "SPR  4 sprites",
      "sprite 1  \"\" (not shown) at 0,0 cells-1 0 cell 0 class 1 blend 2 anchor 1 animation 3",
      "BUF",
      "overlay         state 1 \"fog\" dx -2 dy 1",
      "BTN  3 script buttons",
      "label \"地図\" at +8,4",
      "GG   2 gauges",
      "gauge 1  colour #ff0000 fourth 0x00 at 20,40 size 300x12 opacity 100 shown 0 direction 2 value 10/10",
  };
  // Each search starts where the last match began, so a piece found only earlier in the output
  // counts as missing.
  size_t from = 0;
  for (const char* line : expected) {
    size_t at = run.out.find(line, from);
    // Stops at the first miss: going on with npos as the start would make every later search fail
    // too.
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << run.out;
    from = at;
  }
}

TEST(CmdSaveTest, DamagedFileExitsOneWithTheOffsetOfItsFault) {
  tul::test::TempDir dir;
  std::vector<uint8_t> image = EncodeSlotFile(test::RichSlotFile());
  image.resize(image.size() - 50);  // cut inside the first gauge
  fs::path file = dir.path() / "cut.dat";
  tul::test::WriteFile(file, image);
  DumpRun run = Dump(file, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  // `image` is already shortened, so adding 50 gives the full size back. The gauge begins 80 bytes
  // before that end and keeps 30 bytes after the cut; the message must name its start, not the
  // place where the data runs out.
  const size_t first_gauge = image.size() + 50 - 80;
  EXPECT_EQ(run.err, "tul: " + file.string() + ": byte " + std::to_string(first_gauge) +
                         ": the file ends inside a gauge entry\n");

  // Four 0xff bytes read as 4294967295 in either byte order, so the first word already fails and
  // the message shows it unsigned.
  tul::test::WriteFile(file, std::string(kThumbnailBytes, '\xff'));
  run = Dump(file, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("byte 0: word 0 is 4294967295, not 1"), std::string::npos) << run.err;

  EXPECT_EQ(Dump(dir.path() / "absent.dat", dir.path()).exit_code, 1);
}

}  // namespace
}  // namespace tul::persistence
