// A game ships its own save folder, so a hostile one may hold links into the
// player's files and FIFOs where the engine expects its files. A whole run's
// transfers (start-up reads, a persistent text value set by the script, the
// saves at shutdown) must change nothing outside the folder and block on nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "persistence/system_file.h"
#include "persistence_fixture.h"
#include "platform/file_bytes.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;

// Every name under `dir` with its contents, or the target of a link.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::vector<uint8_t> bytes = tul::test::ReadFileBytes(entry.path());
      out[name] = std::string(bytes.begin(), bytes.end());
    } else {
      out[name] = "(other)";
    }
  }
  return out;
}

enum class Plant { kLinkToVictim, kLinkToNewFile, kFifo, kLinkToDevice };

struct Case {
  const char* name;  // in the save folder
  Plant plant;
  const char* load_failure;  // the message start-up shows (UTF-8), or nullptr
};

constexpr char kGameLine[] = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAI attacker\n";

// The run a player makes: start-up reads all three files, the script sets a
// persistent text value (a line the game chose), shutdown writes them back.
void PlayOneRun(Engine& engine) {
  LoadSystemFile(engine);
  std::vector<GlobalRecord> store;
  LoadGlobalFile(engine, store);
  std::vector<ReadMarkRecord> marks;
  LoadReadMarks(engine, marks);
  store.push_back({"line", '$', 0, kGameLine});
  SaveGlobalFile(engine, store);
  marks.push_back({"START,START,", 3});
  SaveReadMarks(engine, marks);
  SaveSystemFile(engine);
}

TEST(HostileSaveFolderTest, LinksAndFifosInTheSaveFolderChangeNothingOutsideIt) {
  const Case cases[] = {
      // The temporary names an older writer used, pointed at the player's file.
      {"system.dat.tmp", Plant::kLinkToVictim, nullptr},
      {"global.dat.tmp", Plant::kLinkToVictim, nullptr},
      {"readal.dat.tmp", Plant::kLinkToVictim, nullptr},
      // The lock file, which every transfer opens (and would create).
      {".lock", Plant::kLinkToVictim, "システム情報のロードに失敗しました。"},
      {".lock", Plant::kLinkToNewFile, "システム情報のロードに失敗しました。"},
      // The files themselves: neither read through nor replaced.
      {"system.dat", Plant::kLinkToVictim, "システム情報のロードに失敗しました。"},
      {"global.dat", Plant::kLinkToVictim, "グローバル変数のロードに失敗しました。"},
      {"readal.dat", Plant::kLinkToNewFile, "既読情報のロードに失敗しました。"},
      {"readal.dat", Plant::kLinkToDevice, "既読情報のロードに失敗しました。"},
      // A FIFO would block the open (or the read) for ever.
      {"system.dat", Plant::kFifo, "システム情報のロードに失敗しました。"},
      {"global.dat", Plant::kFifo, "グローバル変数のロードに失敗しました。"},
      {"readal.dat", Plant::kFifo, "既読情報のロードに失敗しました。"},
  };
  ::alarm(60);  // a blocked open ends the test instead of hanging it
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " plant " + std::to_string(static_cast<int>(c.plant)));
    test::SaveFolderFixture f;
    fs::path outside = f.temp.path() / "home";
    fs::create_directories(outside);
    tul::test::WriteFile(outside / "authorized_keys", "ssh-ed25519 AAAA player\n");
    fs::path planted = f.save_dir / c.name;
    switch (c.plant) {
      case Plant::kLinkToVictim:
        fs::create_symlink(outside / "authorized_keys", planted);
        break;
      case Plant::kLinkToNewFile:
        fs::create_symlink(outside / "created", planted);
        break;
      case Plant::kFifo:
        ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
        break;
      case Plant::kLinkToDevice:
        fs::create_symlink("/dev/zero", planted);
        break;
    }
    const auto outside_before = Snapshot(outside);
    const fs::file_type planted_type = fs::symlink_status(planted).type();

    PlayOneRun(f.engine);

    EXPECT_EQ(Snapshot(outside), outside_before);
    EXPECT_EQ(fs::symlink_status(planted).type(), planted_type);
    std::vector<std::string> boxes = f.Boxes();
    if (c.load_failure) {
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string("エラー|") + c.load_failure), boxes.end());
    } else {
      EXPECT_TRUE(boxes.empty()) << boxes.front();
      EXPECT_EQ(f.Read(kGlobalFileName), EncodeGlobalRecords({{{"line", '$', 0, kGameLine}}}));  // written here
    }
  }
  ::alarm(0);
}

// The real start-up: a game whose "save" links into the player's files is
// told so, and its files go to the per-user folder instead.
TEST(HostileSaveFolderTest, LinkedSaveFolderOfAGameIsReportedAndNotUsed) {
  tul::test::TempDir temp;
  const fs::path game = temp.path() / "game", outside = temp.path() / "home" / ".ssh";
  fs::create_directories(game);
  fs::create_directories(outside);
  for (const char* archive : {"GRP.AOS", "SCR.AOS", "BGM.AOS", "SE.AOS", "CV.AOS"}) {
    fs::create_symlink(fs::path(TUL_DEMO_GAME_DIR) / archive, game / archive);
  }
  fs::create_symlink(outside, game / "save");
  const fs::path out = temp.path() / "out.txt";
  const std::string run = "XDG_DATA_HOME='" + (temp.path() / "data").string() + "' " + TUL_BINARY + " play '" +
                          game.string() + "' --headless --until 200 > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::exists(temp.path() / "data" / "tul" / "game" / "save" / kSystemFileName));
  const std::vector<uint8_t> printed = tul::test::ReadFileBytes(out);
  EXPECT_NE(std::string(printed.begin(), printed.end()).find("MSGBOX\tTUL\tセーブフォルダ " + (game / "save").string() +
                                                               " はリンクのため使用しません。"),
            std::string::npos);
}

// Loose game files (pictures, scripts, sounds, archives) are read through links (a game may share a file between
// folders), but never from a FIFO or a device.
TEST(HostileSaveFolderTest, WholeFileReadsRefuseFifosAndDevices) {
  tul::test::TempDir dir;
  fs::path fifo = dir.path() / "bgm.ogg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  tul::test::WriteFile(dir.path() / "real", "abc");
  fs::create_symlink(dir.path() / "real", dir.path() / "link");
  ::alarm(60);
  EXPECT_FALSE(platform::ReadFileBytes(fifo, 100));
  EXPECT_FALSE(platform::ReadFileBytes(dir.path() / "zero", 100));
  EXPECT_FALSE(platform::ReadFileBytes(dir.path(), 100));
  EXPECT_EQ(platform::OpenRegularFileStream(fifo), nullptr);  // the sound and archive openers
  ::alarm(0);
  EXPECT_EQ(platform::ReadFileBytes(dir.path() / "link", 100), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_FALSE(platform::ReadFileBytes(dir.path() / "link", 2));
}

// The writer every tool and the engine share never writes through a link.
TEST(HostileSaveFolderTest, AtomicWriteReplacesNoLinkAndFollowsNoTemporaryLink) {
  tul::test::TempDir dir;
  tul::test::WriteFile(dir.path() / "victim", "keep");
  fs::create_symlink(dir.path() / "victim", dir.path() / "out.png");
  fs::create_symlink(dir.path() / "victim", dir.path() / "new.png.tmp");
  const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
  EXPECT_FALSE(platform::WriteFileAtomically(dir.path() / "out.png", bytes));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "out.png"));
  EXPECT_TRUE(platform::WriteFileAtomically(dir.path() / "new.png", bytes));
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "new.png"), bytes);
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "victim"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace tul::persistence
