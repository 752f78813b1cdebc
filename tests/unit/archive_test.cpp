#include "resources/archive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "resources/archives.h"
#include "test_support.h"

namespace tul {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::filesystem::path MakeArchive(const test::TempDir& dir, const std::vector<ArcInput>& files,
                                  const char* name = "T.AOS") {
  std::string error;
  std::filesystem::path path = dir.path() / name;
  EXPECT_TRUE(WriteArchive(path, files, error)) << error;
  return path;
}

TEST(ArchiveTest, ReadsEntriesWrittenByThePacker) {
  test::TempDir dir;
  auto path = MakeArchive(dir, {{"a.txt", Bytes("alpha")}, {"B.BMP", Bytes("")}, {"c.ogg", Bytes("gamma!")}});
  CArc arc;
  ASSERT_EQ(arc.Open(path), 1);
  EXPECT_EQ(arc.Count(), 3);
  std::vector<uint8_t> out;
  ASSERT_TRUE(arc.ReadEntry("c.ogg", out));
  EXPECT_EQ(out, Bytes("gamma!"));
  ASSERT_TRUE(arc.ReadEntry("b.bmp", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(arc.SizeOf("A.TXT"), 5);
  EXPECT_EQ(arc.SizeOf("missing"), -1);
  uint8_t part[3];
  EXPECT_EQ(arc.ReadAt(0, 2, part, 10), 3);  // clipped at the entry's end
  EXPECT_EQ(std::memcmp(part, "pha", 3), 0);
}

TEST(ArchiveTest, FindPassesAndLastHit) {
  test::TempDir dir;
  auto path = MakeArchive(dir, {{"bg01.bmp", Bytes("0")}, {"Xy.bmp", Bytes("1")}, {"bg02.bmp", Bytes("2")},
                                {"ab.bmp", Bytes("3")}});
  CArc arc;
  ASSERT_EQ(arc.Open(path), 1);
  EXPECT_EQ(arc.Find("BG02.BMP"), 2);  // all capitals: the pre-tested pass finds it
  EXPECT_EQ(arc.LastHit(), 2);
  EXPECT_EQ(arc.Find("bg01.bmp"), 0);  // behind the last hit: found from entry 0
  EXPECT_EQ(arc.Find("xY.bmp"), 1);    // mixed case against the opposite pattern: full passes
  EXPECT_EQ(arc.Find("nothing"), -1);
  EXPECT_EQ(arc.LastHit(), -1);        // a failed lookup makes the next one start at entry 0
  EXPECT_EQ(arc.Find("AB.BMP"), 3);
  arc.Close();
  EXPECT_EQ(arc.Find("ab.bmp"), -1);   // a closed archive finds nothing
}

TEST(ArchiveTest, RefusesBadFiles) {
  test::TempDir dir;
  CArc arc;
  EXPECT_EQ(arc.Open(dir.path() / "missing.aos"), 0);
  test::WriteFile(dir.path() / "empty.aos", "");
  EXPECT_EQ(arc.Open(dir.path() / "empty.aos"), 0);
  test::WriteFile(dir.path() / "short.aos", std::string(100, '\0'));
  EXPECT_EQ(arc.Open(dir.path() / "short.aos"), 0);

  // A header announcing more index bytes than the file holds.
  auto path = MakeArchive(dir, {{"a.txt", Bytes("alpha")}});
  std::vector<uint8_t> bytes = test::ReadFileBytes(path);
  auto with_index_size = [&](uint32_t size) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(b.data() + 8, &size, 4);
    test::WriteFile(dir.path() / "lying.aos", b);
    return arc.Open(dir.path() / "lying.aos");
  };
  EXPECT_EQ(with_index_size(0xFFFFFFF0u), 0);
  EXPECT_EQ(with_index_size(400), 0);
  // A size that is no multiple of 40 holds size / 40 whole entries.
  EXPECT_EQ(with_index_size(39), 1);
  EXPECT_EQ(arc.Count(), 0);
  EXPECT_EQ(arc.Find("a.txt"), -1);
  EXPECT_EQ(with_index_size(41), 1);
  EXPECT_EQ(arc.Count(), 1);
  std::vector<uint8_t> alpha;
  EXPECT_TRUE(arc.ReadEntry("a.txt", alpha));
  EXPECT_EQ(alpha, Bytes("alpha"));

  // An entry that points past the end of the file is not read.
  std::vector<uint8_t> b = bytes;
  uint32_t size = 1000;
  std::memcpy(b.data() + kArcHeaderSize + 36, &size, 4);
  test::WriteFile(dir.path() / "past.aos", b);
  ASSERT_EQ(arc.Open(dir.path() / "past.aos"), 1);
  std::vector<uint8_t> out;
  EXPECT_FALSE(arc.ReadEntry("a.txt", out));
}

TEST(ArchiveTest, NamesWithoutTerminatorAreReadWithin32Bytes) {
  test::TempDir dir;
  auto path = MakeArchive(dir, {{"x", Bytes("q")}});
  std::vector<uint8_t> b = test::ReadFileBytes(path);
  std::memset(b.data() + kArcHeaderSize, 'n', kArcNameSize);
  test::WriteFile(path, b);
  CArc arc;
  ASSERT_EQ(arc.Open(path), 1);
  EXPECT_EQ(arc.Entry(0).name, std::string(32, 'n'));
}

TEST(ArchiveTest, ReadsAnEntryBeyond2GiB) {
  test::TempDir dir;
  auto path = dir.path() / "big.aos";
  // Header and index by hand: one entry at data base + 0x90000000, in a sparse file.
  std::vector<uint8_t> head(kArcHeaderSize + kArcEntrySize, 0);
  uint32_t base = static_cast<uint32_t>(head.size()), index = kArcEntrySize, offset = 0x90000000u, size = 4;
  std::memcpy(head.data() + 4, &base, 4);
  std::memcpy(head.data() + 8, &index, 4);
  std::memcpy(head.data() + kArcHeaderSize, "far.bin", 7);
  std::memcpy(head.data() + kArcHeaderSize + 32, &offset, 4);
  std::memcpy(head.data() + kArcHeaderSize + 36, &size, 4);
  test::WriteFile(path, head);
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "FAR!", 4, static_cast<off_t>(uint64_t{base} + offset)), 4);
  ::close(fd);
  CArc arc;
  ASSERT_EQ(arc.Open(path), 1);
  std::vector<uint8_t> out;
  ASSERT_TRUE(arc.ReadEntry("FAR.BIN", out));
  EXPECT_EQ(out, Bytes("FAR!"));
}

TEST(ArchiveTest, VoiceArchiveIsOpenOnlyWhileNeeded) {
  test::TempDir dir;
  MakeArchive(dir, {{"aa0001.ogg", Bytes("v")}}, "cv.aos");
  MakeArchive(dir, {{"bg.bmp", Bytes("g")}}, "GRP.AOS");
  Archives arcs;
  arcs.OpenAll(dir.path());
  EXPECT_NE(arcs.graphics, nullptr);
  EXPECT_EQ(arcs.script, nullptr);  // missing archives simply find nothing
  EXPECT_EQ(arcs.voice, nullptr);
  EXPECT_FALSE(arcs.cv.IsOpen());
  CArc* cv = arcs.VoiceArchive();
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->Find("AA0001.OGG"), 0);
  arcs.ReleaseVoiceArchive();
  EXPECT_FALSE(arcs.cv.IsOpen());
  std::filesystem::remove(dir.path() / "cv.aos");
  EXPECT_EQ(arcs.VoiceArchive(), nullptr);
}

}  // namespace
}  // namespace tul
