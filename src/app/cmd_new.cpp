// `tul new DIR`: a starter game that plays at once. Its pictures are drawn by
// the demo game's recipes; its two scripts show one window, two speakers, a
// page break, a choice and a jump, each commented.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/commands.h"
#include "gen/assets.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"

namespace tul::app {
namespace {

namespace fs = std::filesystem;

// Creates a playable starter game from two script texts held here and pictures drawn by the demo
// game's generators. The registration ties the command name to RunNew, which checks the target
// folder, makes its subfolders, has the pictures drawn and then passes both texts to WriteScript
// for encoding. Each step runs only if the one before it succeeded, and the first failure ends the
// command with a message. The scripts depend on the rest by name: TITLE shows pictures that the
// generators write, and START jumps to TITLE.
int RunNew(const std::vector<std::string>& args);

CommandRegistration reg("new", "  tul new DIR   (a starter game in a new or empty folder)", RunNew);

// Declares %visits, which TITLE increments, so the two scripts have to change together.
constexpr char kStart[] =
    "# START: the first script of every start. Lines beginning with '#' are comments.\n"
    "::START\n"
    "# The line right after the entry label is passed over at start-up.\n"
    "\n"
    "title(\"はじめてのゲーム\")\n"
    "# Variables are declared once, in any script, before they are used.\n"
    "var %visits\n"
    "# On to the section START of the script TITLE.\n"
    "^go(TITLE)\n"
    "::END\n";

// The 1100 x 290 size repeats kFrameWidth and kFrameHeight in gen/windows.cpp. The text origin's
// 140 lies below kPanelTop (118), so text starts on the panel and not in the clear band above it.
constexpr char kTitle[] =
    "# TITLE: back-to-title returns here.\n"
    "::START\n"
    "# The line right after the entry label is passed over.\n"
    "\n"
    "# One message window: the font, position, size, frame picture, text layout\n"
    "# (origin 70,140, line and character spacing, 3 lines of 30 characters) and prompts.\n"
    "fnt(24,0xFFFFFF,2,0x402010)\n"
    "wnd(1)\n"
    "wnd(0,POS,90,420)\n"
    "wnd(0,SIZE,1100,290)\n"
    "wnd(0,FRM,\"msgframe\",0,0)\n"
    "# The text area, here the whole window: what a new page wipes before the\n"
    "# frame is drawn again (without it the old page shows through the frame).\n"
    "wnd(0,ADD,0,0,1100,290,0x000000)\n"
    "wnd(0,TXT,70,140,10,1,3,30)\n"
    "wnd(0,PP,\"prompt_p\")\n"
    "wnd(0,FP,\"prompt_f\",1040,250)\n"
    "wndon(300)\n"
    "%visits+=1\n"
    "# A local label: ^jp jumps to it within this section.\n"
    ":again\n"
    "# A speaker in brackets, then the text; two text lines are joined on one page.\n"
    "[ミナ]\n"
    "「ようこそ。これはスターターゲームです。」\n"
    "「スクリプトはｔｘｔフォルダーにあります。」\n"
    "# An empty line ends the page: the next speaker starts a new one.\n"
    "\n"
    "[ソラ]\n"
    "「もう一度聞きますか？」\n"
    "# A choice: the items between slashes; the pick (0, 1 ...) goes to %reg.\n"
    "/はい/いいえ//\n"
    "^if(%reg==0)\n"
    "^jp(again)\n"
    "^endi\n"
    "wndoff(300)\n"
    "# exit asks the player whether to quit; the script goes on meanwhile, so\n"
    "# it waits for the answer, and a player who stays starts again.\n"
    "exit\n"
    "wait(1000)\n"
    "^go(TITLE)\n"
    "::END\n";

// A script as the engine reads it: Shift-JIS with CR LF.
bool WriteScript(const fs::path& path, std::string_view utf8) {
  std::string crlf;
  // Every line feed gains a carriage return, so the texts must hold bare '\n'; a "\r\n" would come
  // out as "\r\r\n". Comparing single bytes works because UTF-8 never uses 0x0A inside a longer
  // character.
  for (char ch : utf8) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  const std::string sjis = platform::Utf8ToCp932(crlf);
  return platform::WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()));
}

int RunNew(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].starts_with("--")) return UsageError(*FindCommand("new"));
  const fs::path dir = args[0];
  std::error_code ec;
  // A missing path passes, as does an empty folder; a plain file or a folder with anything in it
  // is refused, so no existing work is overwritten.
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    return Fail(args[0] + ": exists and is not an empty folder");
  }
  // create_directories also returns false when the folder is already there, so only a set `ec`
  // counts as failure. This call makes `dir` itself too.
  if (!fs::create_directories(dir / "GRP", ec) && ec) return Fail(args[0] + ": " + ec.message());
  fs::create_directories(dir / "txt", ec);
  if (ec) return Fail(args[0] + ": " + ec.message());
  // Nothing is rolled back on failure: GRP and txt stay behind, so a second run on the same folder
  // is refused until it is emptied.
  if (!gamegen::GeneratePictures(dir) || !gamegen::GenerateWindowPictures(dir)) {
    return Fail(args[0] + ": cannot write the pictures");
  }
  if (!WriteScript(dir / "txt" / "START.TXT", kStart) || !WriteScript(dir / "txt" / "TITLE.TXT", kTitle)) {
    return Fail(args[0] + ": cannot write the scripts");
  }
  std::printf("A starter game is in %s: play it with `tul play %s`, check it with `tul lint %s`.\n", args[0].c_str(),
              args[0].c_str(), args[0].c_str());
  return 0;
}

}  // namespace
}  // namespace tul::app
