// `tul lint` run as a program on small game folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text_codec.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "test_support.h"

namespace tul::test {
namespace {

namespace fs = std::filesystem;

struct LintResult {
  int exit_code;
  std::string output;
};

// Both streams go to a file in `scratch`, which must exist. The tests keep it outside the game
// folder so that lint doesn't come upon its own output. The paths stand in single quotes and so
// must not contain one.
LintResult Lint(const fs::path& game, const fs::path& scratch) {
  fs::path out = scratch / "lint.out";
  std::string command = std::string(TUL_BINARY) + " lint '" + game.string() + "' > '" + out.string() + "' 2>&1";
  int status = std::system(command.c_str());
  auto bytes = ReadFileBytes(out);
  return {WEXITSTATUS(status), std::string(bytes.begin(), bytes.end())};
}

// Converts to CP932 before packing, so the unpacked bytes are in the encoding of a plain script
// file.
std::vector<uint8_t> Compressed(std::string_view utf8) {
  std::string text = platform::Utf8ToCp932(utf8);
  return HuffmanEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(CmdLintTest, ReportsEachFaultWithFileAndLine) {
  TempDir dir;
  fs::path game = dir.path() / "game";
  WriteFile(game / "txt" / "START.TXT",
            platform::Utf8ToCp932("::START\r\n"
                                  "# fine\r\n"
                                  "[太郎\r\n"
                                  "あabc\r\n"
                                  "^macro(\"wait\")\r\n"
                                  "^endm\r\n"
                                  "::END\r\n"));
  fs::create_directories(game / "SCR");
  WriteFile(game / "SCR" / "SUB.scr", Compressed("::START\r\n\r\n/はい/いいえ\r\n"));
  std::string error;
  // ARC.SCR is a sound script and must add no line to the report. BAD.SCR holds three bytes that
  // can't be unpacked.
  ASSERT_TRUE(WriteArchive(game / "SCR.AOS", {{"ARC.SCR", Compressed("::START\r\n^ret\r\n::END\r\n")},
                                             {"BAD.SCR", {1, 2, 3}}},
                           error));
  LintResult r = Lint(game, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // The whole text is compared, so the order counts as well: the archive first, then txt, then the
  // SCR folder, with line numbers rising within a file.
  EXPECT_EQ(r.output,
            "BAD: エラー: 「 BAD 」スクリプトファイルを展開できません。\n"
            "txt/START.TXT:3: デバッグ: 名前表示指定が不正です。\n"
            "txt/START.TXT:4: 表示文字列が不正です。: [太郎\\\\nあa\n"
            "txt/START.TXT:5: マクロ名設定エラー: マクロ名にキーワード wait は使用できません。\n"
            "SCR/SUB.scr:3: デバッグ: 選択肢の終わりを示す // がありません。\n"
            "SCR/SUB.scr:3: エラー: スクリプトの終わりを示す ::END がありません。\n");
}

TEST(CmdLintTest, CleanGamesPassAndBadArgumentsFail) {
  TempDir dir;
  LintResult demo = Lint(TUL_DEMO_GAME_DIR, dir.path());
  EXPECT_EQ(demo.exit_code, 0) << demo.output;
  // Silence is part of the contract: a game without faults prints nothing, not even a summary.
  EXPECT_EQ(demo.output, "");
  LintResult missing = Lint(dir.path() / "nothing", dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("not a folder"), std::string::npos);
}

}  // namespace
}  // namespace tul::test
