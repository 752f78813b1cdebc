// The `tul` command as a user runs it: exit codes and one-line errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "platform/text_codec.h"
#include "resources/archive.h"
#include "test_support.h"

// Runs the `tul` binary as a child process and judges it by what a user can see: exit code, text
// on both output streams, and files left behind. Runs that end by themselves go through Tul(),
// which hands one command line to the shell and returns when the child is done. Runs that must be
// signalled, outlive another run or be cut off after a limit go through Running, which spawns the
// binary directly and reads its pipe piece by piece. Games are mostly small START scripts written
// into a TempDir, so a test controls the text whose messages and line numbers it expects.
extern char** environ;

namespace tul {
namespace {

// `code` is -1 when the command could not be started or did not exit normally, a value no real
// exit status (0 to 255) can take. `out` holds standard output and standard error merged.
struct CliResult {
  int code;
  std::string out;
};

// `env` is prefixed as VAR=VALUE assignments.
CliResult Tul(const std::string& args, const std::string& env = {}) {
  // The shell splits this line, so paths in `args` must hold no spaces or shell characters. The
  // shell also expands variables inside `env`, which the soak test uses to append to an existing
  // ASAN_OPTIONS.
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(TUL_BINARY) + " " + args + " 2>&1";
  CliResult r{-1, {}};
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // The pipe is read to its end before pclose(), because a child that still has output to write
  // would block on a full pipe or lose its reader.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Counts newline characters, not pieces of text: "a\nb" gives 1 and "a" gives 0. A check for one
// line therefore also demands that the message ends with a newline.
size_t Lines(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(CliTest, AosOnBadFilesPrintsOneLineAndExits1) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "empty.aos", "");
  // 300 equal bytes make a file that is not empty yet is no archive, so this case gets past a
  // plain size-zero check.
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
  // Everything below reads this archive, so a failed pack stops the test here instead of producing
  // a string of follow-up failures.
  ASSERT_EQ(Tul("aos pack " + arc + " " + (dir.path() / "one.txt").string() + " " +
                (dir.path() / "Two.bin").string()).code, 0);
  CliResult list = Tul("aos list " + arc);
  EXPECT_EQ(list.code, 0);
  // The columns are name, size and offset in the order of packing: "first" takes 5 bytes from 0,
  // so "second!" with its 7 bytes starts at 5. The name keeps the case of the file on disk.
  EXPECT_EQ(list.out, "one.txt\t5\t0\nTwo.bin\t7\t5\n");
  // The lookup ignores case, so TWO.BIN finds Two.bin, and the content comes out byte for byte
  // with no newline added.
  CliResult cat = Tul("aos cat " + arc + " TWO.BIN");
  EXPECT_EQ(cat.code, 0);
  EXPECT_EQ(cat.out, "second!");
  EXPECT_EQ(Tul("aos cat " + arc + " three").code, 1);
}

TEST(CliTest, JapaneseNamesArePackedAsTheEngineLooksThemUp) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "枠.bmp", "frame");
  test::WriteFile(dir.path() / "한.bmp", "no CP932 form");
  std::string arc = (dir.path() / "GRP.AOS").string();
  ASSERT_EQ(Tul("aos pack " + arc + " " + (dir.path() / "枠.bmp").string()).code, 0);
  // Opened through the library and not the command, so that the stored bytes of the name are
  // checked directly. The command converts names back to UTF-8 for output and would hide which
  // encoding the archive holds.
  CArc archive;
  ASSERT_EQ(archive.Open(arc), 1);
  EXPECT_EQ(archive.Find("\x98\x67.bmp"), 0);  // 枠 in Shift-JIS
  EXPECT_EQ(Tul("aos list " + arc).out, "枠.bmp\t5\t0\n");
  EXPECT_EQ(Tul("aos cat " + arc + " 枠.BMP").out, "frame");
  // A name that cannot be converted must fail the pack with a reason; a replacement character
  // would give an entry that no script could name.
  CliResult refused = Tul("aos pack " + (dir.path() / "X.AOS").string() + " " + (dir.path() / "한.bmp").string());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.out.find("has no Shift-JIS (CP932) form"), std::string::npos) << refused.out;
}

TEST(CliTest, UnknownOptionsPrintUsage) {
  CliResult r = Tul("play --bogus");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("usage"), std::string::npos);
  EXPECT_EQ(Tul("aos frob").code, 1);
  // `--until` needs a value, so leaving it out is an error like an unknown option, whereas help
  // that was asked for is a success and exits 0.
  EXPECT_EQ(Tul("play --until").code, 1);
  EXPECT_EQ(Tul("--help").code, 0);
}

TEST(CliTest, DemoGamePlaysHeadless) {
  // The saves go to a temporary folder, so the run neither starts from an earlier run's saves nor
  // leaves its own for the next one.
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
  // The size check is an ASSERT because the next line reads up to the fourth byte. A PNG file
  // starts with one non-text byte followed by the letters PNG.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
}

TEST(CliTest, ScreenshotHoldsWhatReachedTheHost) {
  test::TempDir dir;
  // The file carries no byte order mark, so its text is given as Shift-JIS bytes. The long wait
  // keeps the window on screen past the shot at 900 and the limit at 1000.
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
  // The window's corner is at (100,400), so the sampled area of x 105 to 199 and y 405 to 439 lies
  // inside its top left part. Each pixel has four bytes and the index picks the first, red; white
  // text pushes it above 200.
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
  // The same message on standard error with its file and line, also on one line.
  EXPECT_NE(r.out.find("txt/START.TXT:6: デバッグ: ^gsb / ^jsb のない ^ret が発行されました。\\n        スクリプトの実行を終了します。\n"),
            std::string::npos)
      << r.out;
  // One line a box: the line break inside the message is written as \n.
  EXPECT_NE(r.out.find("MSGBOX\tデバッグ\t^gsb / ^jsb のない ^ret が発行されました。\\n        スクリプトの実行を終了します。\n"),
            std::string::npos)
      << r.out;
}


// A `tul` run in the background, its standard output and error in one pipe.
class Running {
 public:
  // Starts the child at once. After a failed pipe() or spawn, pid_ stays or becomes -1, so the
  // destructor has no process to kill.
  explicit Running(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child has no use for the read end; it writes through descriptors 1 and 2, which both
    // lead to the same pipe and so keep the order of the two streams.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{TUL_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must not change after this and must live
    // until posix_spawn() has returned. The null pointer that follows marks the end of the list.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, TUL_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // Next the parent closes its own copy of the write end. If it stayed open, read() would never
    // report the end of the output after the child exits, and Wait() would sit in its read loop
    // until the limit.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  // Kills and reaps a child that is still running, for example when an ASSERT left the test early,
  // so neither a process nor a zombie remains. The pipe is closed separately because it can be
  // open although the spawn failed.
  ~Running() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  // Reads until `text` has appeared (true) or the time is up.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    // One deadline covers the whole call, so a child that keeps printing other text cannot extend
    // the wait with each read.
    const auto end = std::chrono::steady_clock::now() + limit;
    // The search covers all output so far, so a text split across two reads is still found, and
    // one that arrived during an earlier call counts at once.
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(end)) return false;
    }
    return true;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  // The exit code, or -1 when the run did not end by itself within the limit.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The output is read first, up to its end or the deadline. A child blocked on a full pipe
    // could not exit, and failure messages need the complete text.
    while (ReadSome(end)) {
    }
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      // pid_ keeps its value here, so a run that overstays its limit is still killed by the
      // destructor.
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once reaped, the process number may be given to another process; clearing it keeps the
    // destructor from signalling a stranger.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Grows with each read and is never cleared, so a test can print everything said so far when a
  // check fails.
  std::string output;

 private:
  // Waits for at most one chunk and appends it. False means that the time is up, the output has
  // ended or an error occurred; callers treat the three alike and stop reading.
  bool ReadSome(std::chrono::steady_clock::time_point end) {
    pollfd p{out_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The remaining time is checked before poll() because a negative timeout means to wait without
    // limit. Less than one millisecond rounds down to 0 and counts as expired.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    output.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int out_ = -1;
};

// Prints "ready" through debug() and then waits far longer than any test runs. The marker tells a
// test that the script is being played, and after it something from outside must end the run: a
// signal, a quit or the time limit.
constexpr char kWaitForeverScript[] = "::START\r\n\r\n%dbg=1\r\ndebug(\"ready\")\r\nwait(1000000000)\r\n^ret\r\n::END\r\n";

TEST(CliTest, StopSignalsEndTheRunAsAConfirmedQuitDoes) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A fresh folder for each signal, since a system.dat left by the previous one would satisfy
    // the last check without being written again.
    test::TempDir dir;
    test::WriteFile(dir.path() / "txt" / "START.TXT", kWaitForeverScript);
    // The game folder stands as the first argument, without the word `play`, so this short form is
    // exercised too.
    Running run({dir.path().string(), "--headless", "--save-dir", (dir.path() / "save").string()});
    ASSERT_TRUE(run.WaitFor("ready")) << run.output;
    run.Signal(signal);
    // A child killed by the signal's default action does not exit normally and would give -1, so 0
    // shows that the signal was handled.
    EXPECT_EQ(run.Wait(), 0) << "signal " << signal << ": " << run.output;
    // Nobody was asked, and what a quit writes was written.
    EXPECT_EQ(run.output.find("終了してもよろしいですか"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "save" / "system.dat")) << signal;
  }
}

TEST(CliTest, ASecondCopySaysWhichGameIsBeingPlayedAndAnUnwritableSaveDirStops) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT", kWaitForeverScript);
  const std::string save = (dir.path() / "save").string();
  Running first({dir.path().string(), "--headless", "--save-dir", save});
  ASSERT_TRUE(first.WaitFor("ready")) << first.output;
  // `first` is still in its long wait and both runs name the same game and save folder. The second
  // copy explains itself in one line and exits 0, so being too late is not treated as an error.
  CliResult second = Tul("play " + dir.path().string() + " --headless --until 100 --save-dir " + save);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "tul: " + dir.path().string() + " is already being played\n");

  // A plain file takes the place of the parent folder, so "file/save" cannot be created whatever
  // rights the user has; permission bits would not stop a test run as root.
  test::WriteFile(dir.path() / "file", "x");
  CliResult unwritable = Tul("play " + dir.path().string() + " --headless --until 100 --save-dir " +
                             (dir.path() / "file" / "save").string());
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_EQ(Lines(unwritable.out), 1u) << unwritable.out;
}

TEST(CliTest, WithoutAJapaneseFontStartUpSaysWhichPackageToInstallAndGoesOn) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT", "::START\r\n\r\n%dbg=1\r\n^ret\r\n::END\r\n");
  // A font configuration that knows no fonts at all.
  test::WriteFile(dir.path() / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                                 (dir.path() / "no-fonts").string() + "</dir><cachedir>" +
                                                 (dir.path() / "cache").string() + "</cachedir></fontconfig>\n");
  const std::string play = "play " + dir.path().string() + " --headless --until 300";
  CliResult bare = Tul(play, "FONTCONFIG_FILE=" + (dir.path() / "fonts.conf").string());
  EXPECT_EQ(bare.code, 0) << bare.out;
  size_t said = 0;
  // `at` moves on by one after each match, so the same place is not counted twice. The sentence
  // must come up twice, once on standard error and once in the message box.
  for (size_t at = 0; (at = bare.out.find("fonts-ipafont-gothic (the IPAGothic face)", at)) != std::string::npos; ++at)
    ++said;
  EXPECT_EQ(said, 2u) << "standard error and the box: " << bare.out;
  // With the machine's own fonts nothing is said.
  CliResult normal = Tul(play);
  EXPECT_EQ(normal.out.find("No Japanese font"), std::string::npos) << normal.out;
}

TEST(CliTest, EveryWaitEndsAtTheTimeLimitAndOnQuit) {
  // Held keys and buttons, the longest fade a 32-bit int can express and a loop that never waits
  // each try to keep the game from noticing that it should stop. `input` is the start of the input
  // script and may be empty.
  struct Case {
    const char* what;
    const char* input;
    const char* script;
  } cases[] = {
      {"held Enter", "100 key down RETURN\n", kWaitForeverScript},
      {"held left button", "100 mouse down left\n", kWaitForeverScript},
      {"held Ctrl", "100 key down LCTRL\n", kWaitForeverScript},
      {"a window fade of 2147483647 ms", "",
       "::START\r\nnop\r\nwnd(1)\r\nwnd(0,SIZE,600,150)\r\nwnd(0,ADD,0,0,600,150,0)\r\nwndon(2147483647)\r\n"
       "^ret\r\n::END\r\n"},
      {"a loop without a wait", "", "::START\r\nnop\r\n^wh(1==1)\r\n^endw\r\n^ret\r\n::END\r\n"},
  };
  for (const Case& c : cases) {
    // At the time limit, and (without one) on a quit the player confirms.
    for (bool limit : {true, false}) {
      test::TempDir dir;
      test::WriteFile(dir.path() / "txt" / "START.TXT", c.script);
      // Exactly one way out is given: the limit at 500, or a quit at 300 in the input script. With
      // neither, these games would not end.
      test::WriteFile(dir.path() / "in.txt", std::string(c.input) + (limit ? "" : "300 quit\n"));
      std::vector<std::string> args{dir.path().string(), "--headless", "--input", (dir.path() / "in.txt").string()};
      if (limit) args.insert(args.end(), {"--until", "500"});
      Running run(args);
      // A run that hangs gives -1 after Wait()'s 20 seconds and is then killed by the destructor,
      // so one bad case does not block the others.
      EXPECT_EQ(run.Wait(), 0) << c.what << (limit ? " at the limit: " : " on quit: ") << run.output;
    }
  }
}

TEST(CliTest, PlayWithoutADisplaySaysSoAndExits1) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT", kWaitForeverScript);
  // The child's environment: no display and no video driver chosen.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 " + std::string(TUL_BINARY) +
                    " play " + dir.path().string() + " 2>&1";
  // If the program did start to play, `timeout` would stop it after 20 seconds and return its own
  // status 124, which fails the check for 1 instead of hanging the test.
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  std::string out;
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << out;
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
  EXPECT_EQ(Lines(out), 1u) << out;
}

TEST(CliTest, LateShotsTransparencyLostVersionAndUnknownCommands) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "txt" / "START.TXT", kWaitForeverScript);
  const std::string png = (dir.path() / "late.png").string();
  // The run ends at 200, before the shot at 5000 is due. A picture that was asked for and not made
  // is an error, and the message names both the time and the file.
  CliResult late = Tul("play " + dir.path().string() + " --headless --until 200 --shot 5000:" + png);
  EXPECT_EQ(late.code, 1);
  EXPECT_NE(late.out.find("no frame at 5000 ms for " + png), std::string::npos) << late.out;

  // An encoding without alpha of a picture with transparent pixels warns and still writes.
  const uint8_t pixels[4 * 4 * 4] = {0};  // transparent black
  // 16 is the length of one row: 4 pixels of 4 bytes.
  ASSERT_TRUE(platform::WritePngBgra(dir.path() / "clear.png", pixels, 4, 4, 16, false));
  for (const char* format : {"bmp24", "abm1"}) {
    CliResult enc = Tul("pic encode " + (dir.path() / "clear.png").string() + " " + (dir.path() / "out").string() +
                        " --format " + format);
    EXPECT_EQ(enc.code, 0) << format;
    EXPECT_NE(enc.out.find("warning: " + std::string(format) + " keeps no alpha"), std::string::npos) << enc.out;
  }
  // ar32 keeps the alpha, so the same picture is encoded without a word.
  EXPECT_EQ(Tul("pic encode " + (dir.path() / "clear.png").string() + " " + (dir.path() / "out").string() +
                " --format ar32").out, "");

  CliResult version = Tul("--version");
  EXPECT_EQ(version.code, 0);
  // rfind() with position 0 can match at the very start and nowhere else, which makes it a test
  // for a prefix.
  EXPECT_EQ(version.out.rfind("tul ", 0), 0u) << version.out;
  CliResult bogus = Tul("bogus");
  EXPECT_EQ(bogus.code, 1);
  EXPECT_NE(bogus.out.find("bogus: unknown command or game folder"), std::string::npos) << bogus.out;
  EXPECT_EQ(Lines(bogus.out), 1u) << bogus.out;
}

// The lines of `text` between the line `heading` and the next empty line.
std::vector<std::string> Block(const std::string& text, const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The order of these three steps matters: the heading switches `inside` on last, so it is not
    // collected itself, and the empty line ends the block before it could be added. Without the
    // heading the result is empty.
    if (inside && line.empty()) break;
    if (inside) lines.push_back(line);
    inside = inside || line == heading;
  }
  return lines;
}

// How many lines of `lines` describe `option` ("  --name ...", "  --name, -x ...").
int OptionLines(const std::vector<std::string>& lines, const std::string& option) {
  int n = 0;
  // The space or comma after the name keeps an option from matching a longer one that begins the
  // same way, so "--seed" would not count a line for "--seeds".
  for (const std::string& l : lines) n += l.rfind("  " + option + " ", 0) == 0 || l.rfind("  " + option + ",", 0) == 0;
  return n;
}

TEST(CliTest, HelpGivesEveryOptionOfEveryCommandOneLine) {
  const CliResult all = Tul("--help");
  ASSERT_EQ(all.code, 0);
  const std::regex option("--[a-z][a-z-]*");
  int checked = 0;
  for (const char* command : {"play", "aos", "pic", "huff", "lint", "save", "new"}) {
    const CliResult own = Tul(std::string(command) + " --help");
    ASSERT_EQ(own.code, 0) << command;
    // Cuts off the option descriptions, so that `named` comes from the usage alone and the two
    // parts can be compared. A set is used because a usage may name an option more than once.
    const std::string usage = own.out.substr(0, own.out.find("\noptions:"));
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
      named.insert(it->str());
    }
    const std::vector<std::string> own_lines = Block(own.out, "options:");
    const std::vector<std::string> all_lines = Block(all.out, std::string(command) + " options:");
    EXPECT_EQ(own_lines, all_lines) << command;
    for (const std::string& o : named) {
      EXPECT_EQ(OptionLines(own_lines, o), 1) << command << " " << o << "\n" << own.out;
      ++checked;
    }
    // Nothing described that the usage does not name.
    EXPECT_EQ(own_lines.size(), named.size() + (std::string(command) == "play")) << command;  // + GAME_DIR
  }
  // A lower bound on the options seen, so the test cannot pass because the pattern or the cut
  // found nothing.
  EXPECT_GE(checked, 16);
  for (const char* o : {"--help", "--version"}) EXPECT_EQ(OptionLines(Block(all.out, "every command:"), o), 1) << o;
}

// The soak: the demo played by itself for two virtual minutes shows no message
// but the notes of commands whose effect is not built yet, and the peak of its
// resident memory after the warm-up stays within 5 % from the first half of the
// run to the second.
TEST(CliTest, AutoplaySoakShowsOnlyNotBuiltNotesAndHoldsItsMemory) {
  test::TempDir save;
  // In a sanitizer build freed memory waits in a quarantine of 256 MB that fills
  // for minutes; a small one leaves the game's own memory to be measured.
  // Ten minutes of one seed's play, the same each run: the story's two roads
  // and the extra screens are met before the warm-up ends (a seed that takes
  // one road only until late shows its pictures' first loading as growth).
  const CliResult r = Tul("play --headless --autoplay 600 --seed 1 --save-dir " + save.path().string(),
                          "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:quarantine_size_mb=1\"");
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string not_built = "の効果はまだ作られていません（何もせずに進みます）。";
  // Accepts a note in either of its two forms, as a message box line or with script and line
  // number. Any other line of output, apart from the seed and the summary, is a failure.
  const std::regex note("(MSGBOX\tデバッグ\t|[A-Z0-9_]+:[0-9]+: デバッグ: )コマンド [a-z0-9]+ " + not_built);
  std::istringstream lines(r.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_TRUE(std::regex_match(line, std::regex("autoplay: seed [0-9]+"))) << line;
  unsigned long long played = 0, clicks = 0, keys = 0, restarts = 0, first = 0, second = 0;
  int summaries = 0;
  while (std::getline(lines, line)) {
    // sscanf() returns 6 when all six numbers were read, so a summary with a changed wording falls
    // through to the note check and is reported as unexpected.
    if (std::sscanf(line.c_str(),
                    "autoplay: %llu ms played, %llu clicks, %llu keys, %llu restarts; resident memory at most %llu kB "
                    "from the warm-up to the middle, %llu kB from the middle to the end",
                    &played, &clicks, &keys, &restarts, &first, &second) == 6) {
      ++summaries;
    } else if (!std::regex_match(line, note)) {
      ADD_FAILURE() << "unexpected: " << line;
    }
  }
  ASSERT_EQ(summaries, 1) << r.out;
  EXPECT_GE(played, 600000u);
  EXPECT_GT(clicks, 0u);
  EXPECT_GT(keys, 10u);
  // A first peak of 0 would mean that nothing was measured, and the 5 % band below would have no
  // meaning.
  ASSERT_GT(first, 0u);
  // first / 20 is 5 % in whole kB: a first peak of 100000 kB allows 95000 to 105000 in the second
  // half. A larger drop fails as well as growth.
  EXPECT_LE(second, first + first / 20) << "peak resident memory grew from " << first << " kB to " << second << " kB";
  EXPECT_GE(second, first - first / 20);
}

TEST(CliTest, AutoplayNeedsHeadlessAndAnEndOfItsOwn) {
  // In turn: no --headless, a duration of 0, two competing ends, a seed without autoplay, and a
  // duration that is no number.
  for (const char* args : {"play --autoplay 5", "play --headless --autoplay 0", "play --headless --autoplay 5 --until 9",
                           "play --headless --seed 3", "play --headless --autoplay x"}) {
    const CliResult r = Tul(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.out.rfind("tul: play: ", 0), 0u) << args << ": " << r.out;
  }
  // One seed, one game.
  test::TempDir a, b;
  const CliResult first = Tul("play --headless --autoplay 20 --seed 5 --save-dir " + a.path().string());
  const CliResult second = Tul("play --headless --autoplay 20 --seed 5 --save-dir " + b.path().string());
  // The memory figures differ between runs, so the comparison stops before them. Separate save
  // folders keep the second game from starting with the first one's saves.
  EXPECT_EQ(first.out.substr(0, first.out.find("; resident")), second.out.substr(0, second.out.find("; resident")));
  EXPECT_EQ(first.out.rfind("autoplay: seed 5\n", 0), 0u) << first.out;
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

// A game folder with the demo's pictures (so that start-up shows no box) and
// the given START script.
std::filesystem::path GameWithStart(const test::TempDir& dir, std::string_view start) {
  // copy_file() throws when the target exists, so each TempDir can be prepared once. The caller
  // keeps the TempDir, which must outlive the returned path's use.
  std::filesystem::copy_file(std::filesystem::path(TUL_DEMO_GAME_DIR) / "GRP.AOS", dir.path() / "GRP.AOS");
  test::WriteFile(dir.path() / "txt" / "START.TXT", start);
  test::WriteFile(dir.path() / "skip_logo.txt", "1 key down SPACE\n3 key up SPACE\n");
  return dir.path();
}

// Space at once ends the demo's logo, so the game starts within a few ms.
std::string SkipLogo(const std::filesystem::path& game) { return " --input " + (game / "skip_logo.txt").string(); }

TEST(CliTest, StrictRunsEndWithTwoAfterAProblemBoxAndNameItsLine) {
  test::TempDir bad_dir, good_dir;
  auto bad = GameWithStart(bad_dir, "::START\r\n\r\n# comment lines take no line number\r\n%dbg=1\r\nfoo(1)\r\nwnd(1)\r\nwnd(0,FRM,\"nopic\",0,0)\r\ndebug(\"x\")\r\n::END\r\n");
  CliResult r = Tul("play " + bad.string() + " --headless --strict --until 500" + SkipLogo(bad));
  EXPECT_EQ(r.code, 2) << r.out;
  // The box about the statement, on standard error with its file and line.
  EXPECT_NE(r.out.find("txt/START.TXT:5: デバッグ: コマンド foo は定義されていません。\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("MSGBOX\tデバッグ\tコマンド foo は定義されていません。\n"), std::string::npos) << r.out;
  // A picture the statement names: the loader's box, with the statement's line.
  EXPECT_NE(r.out.find("txt/START.TXT:7: ファイルオープンエラー: 不正なグラフィック指定：nopic\n"), std::string::npos)
      << r.out;
  // The same faulty game without --strict exits 0, so the 2 comes from the option and not from the
  // boxes themselves.
  EXPECT_EQ(Tul("play " + bad.string() + " --headless --until 500").code, 0);
  // The script's own debug output is no problem.
  auto good = GameWithStart(good_dir, "::START\r\n\r\n%dbg=1\r\ndebug(\"x\")\r\nwait(100000)\r\n::END\r\n");
  r = Tul("play " + good.string() + " --headless --strict --until 500" + SkipLogo(good));
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST(CliTest, AUtf8ScriptWithTheByteOrderMarkPlaysAsItsShiftJisForm) {
  // This source text is UTF-8; one game gets it converted to Shift-JIS, the other as it is behind
  // the three-byte mark. Kana appear both in the text line and in the variable $s, which "\\ss"
  // inserts into that line.
  const std::string script =
      "::START\r\nnop\r\nfnt(20,0xFFFFFF,0,0)\r\nwnd(1)\r\nwnd(0,POS,100,400)\r\nwnd(0,SIZE,600,150)\r\n"
      "wnd(0,TXT,10,10,4,0,4,5)\r\nwndon(1)\r\nvar $s\r\n$s=\"かな\"\r\nあい\\ss\r\nwait(100000)\r\n::END\r\n";
  test::TempDir sjis_dir, utf8_dir;
  auto sjis = GameWithStart(sjis_dir, platform::Utf8ToCp932(script));
  auto utf8 = GameWithStart(utf8_dir, "\xEF\xBB\xBF" + script);
  std::vector<std::vector<uint8_t>> shots;
  for (const auto& game : {sjis, utf8}) {
    std::string png = (game / "shot.png").string();
    CliResult r = Tul("play " + game.string() + " --headless --strict --until 1000 --shot 900:" + png + SkipLogo(game));
    ASSERT_EQ(r.code, 0) << r.out;
    shots.push_back(test::ReadFileBytes(png));
  }
  // The files are compared byte for byte, so both the drawing and the PNG encoding have to be
  // repeatable.
  EXPECT_EQ(shots[0], shots[1]);
  test::TempDir blank_dir;
  // The control: the same run with no text. Without it, two equally empty pictures would pass the
  // comparison above.
  auto blank = GameWithStart(blank_dir, platform::Utf8ToCp932("::START\r\nnop\r\nwait(100000)\r\n::END\r\n"));
  ASSERT_EQ(Tul("play " + blank.string() + " --headless --until 1000 --shot 900:" + (blank / "shot.png").string() +
                SkipLogo(blank)).code,
            0);
  EXPECT_NE(shots[0], test::ReadFileBytes(blank / "shot.png"));  // the text was drawn
}

}  // namespace
}  // namespace tul
