#include "persistence/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "persistence_fixture.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::HeldFolderLock;

using platform::Oversize;

struct AtomicFileTest : ::testing::Test {
  tul::test::TempDir dir;
  fs::path file = dir.path() / "data.dat";
  fs::path temp = dir.path() / "data.dat.tmp";

  FileRead Read(const fs::path& path, size_t limit) { return ReadWholeFile(path, limit, Oversize::kRefuse); }
  // The names in the folder besides the lock file: no temporary file is left.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path().filename() != kLockFileName) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(AtomicFileTest, ReplacesWholeFileAndReadsItBack) {
  ASSERT_TRUE(ReplaceFile(file, Bytes("a much longer first content")));
  ASSERT_TRUE(ReplaceFile(file, Bytes("short")));
  FileRead read = Read(file, 1000);
  EXPECT_EQ(read.status, ReadStatus::kOk);
  EXPECT_EQ(read.bytes, Bytes("short"));  // no tail of the longer old content
  EXPECT_EQ(Names(), std::vector<std::string>{"data.dat"});

  EXPECT_EQ(Read(file, 5).bytes, Bytes("short"));
  EXPECT_EQ(Read(file, 4).status, ReadStatus::kFailed);  // over the limit: not cut
  EXPECT_EQ(ReadWholeFile(file, 3, Oversize::kReadPrefix).bytes, Bytes("sho"));
  EXPECT_EQ(Read(dir.path() / "absent", 10).status, ReadStatus::kMissing);
}

TEST_F(AtomicFileTest, LockHeldByAnotherTransferFailsAndLeavesFileAlone) {
  ASSERT_TRUE(ReplaceFile(file, Bytes("old")));
  {
    HeldFolderLock reader(dir.path(), /*exclusive=*/false);
    ASSERT_TRUE(reader.locked());
    EXPECT_FALSE(ReplaceFile(file, Bytes("new")));
    EXPECT_EQ(Read(file, 10).status, ReadStatus::kOk);  // readers share
  }
  {
    HeldFolderLock writer(dir.path(), /*exclusive=*/true);
    ASSERT_TRUE(writer.locked());
    EXPECT_EQ(Read(file, 10).status, ReadStatus::kFailed);
  }
  EXPECT_EQ(tul::test::ReadFileBytes(file), Bytes("old"));
}

// A peer's save in progress holds the lock briefly; the transfer waits for it.
TEST_F(AtomicFileTest, WaitsForATransferOfAnotherProcessToEnd) {
  ASSERT_TRUE(ReplaceFile(file, Bytes("old")));
  auto other = std::make_unique<HeldFolderLock>(dir.path(), /*exclusive=*/true);
  ASSERT_TRUE(other->locked());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    other.reset();
  });
  FileRead read = Read(file, 10);
  release.join();
  EXPECT_EQ(read.status, ReadStatus::kOk);
  EXPECT_EQ(read.bytes, Bytes("old"));
}

TEST_F(AtomicFileTest, WriterThatStoppedHalfWayLeavesOldFileReadable) {
  ASSERT_TRUE(ReplaceFile(file, Bytes("old contents")));
  tul::test::WriteFile(temp, "new con");  // a writer died before its rename
  EXPECT_EQ(Read(file, 100).bytes, Bytes("old contents"));
  ASSERT_TRUE(ReplaceFile(file, Bytes("new contents")));
  EXPECT_EQ(tul::test::ReadFileBytes(file), Bytes("new contents"));
  EXPECT_EQ(tul::test::ReadFileBytes(temp), Bytes("new con"));  // another's file, left alone
}

TEST_F(AtomicFileTest, MissingFolderFails) {
  EXPECT_FALSE(ReplaceFile(dir.path() / "no" / "such.dat", Bytes("x")));
  EXPECT_EQ(Read(dir.path() / "no" / "such.dat", 10).status, ReadStatus::kMissing);
}

// In a child process: a full disk after `bytes`, as the file size limit.
void LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The write fails part way through.
TEST_F(AtomicFileTest, FullDiskLeavesOldFileUntouched) {
  ASSERT_TRUE(ReplaceFile(file, Bytes("old")));
  std::vector<uint8_t> big(1 << 16, 0x5A);
  EXPECT_EXIT(
      {
        LimitFileSize(4096);
        bool failed = !ReplaceFile(file, big);
        bool untouched = tul::test::ReadFileBytes(file) == Bytes("old") && Names().size() == 1;
        std::_Exit(failed && untouched ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(tul::test::ReadFileBytes(file), Bytes("old"));
  EXPECT_EQ(Names(), std::vector<std::string>{"data.dat"});
}

// A process killed at an arbitrary moment of a series of writes leaves one of
// the contents whole, never a mixture or a cut file.
TEST_F(AtomicFileTest, ProcessKilledMidWriteLeavesAWholeFile) {
  const size_t size = 1 << 18;
  const std::vector<uint8_t> a(size, 0xAA), b(size, 0xBB);
  ASSERT_TRUE(ReplaceFile(file, a));
  for (int delay_us : {0, 300, 1000, 3000, 10000}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) ReplaceFile(file, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    std::vector<uint8_t> now = Read(file, 2 * size).bytes;
    EXPECT_TRUE(now == a || now == b) << "after " << delay_us << " us: " << now.size() << " bytes";
  }
  ASSERT_TRUE(ReplaceFile(file, b));  // a leftover temporary file does not block the next write
  EXPECT_EQ(tul::test::ReadFileBytes(file), b);
}

}  // namespace
}  // namespace tul::persistence
