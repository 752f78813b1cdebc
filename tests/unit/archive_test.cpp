#include "resources/archive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <random>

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

// The lookup as a plain scan: four passes, the first two testing the first two
// characters (same spelling or both in the opposite case), each stopping at the
// first entry equal ignoring case, passes 1 and 3 starting at the last hit.
int ScanFind(const std::vector<std::string>& names, std::string_view name, int& last_hit) {
  auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int{c}; };
  auto equal = [&](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
  };
  auto at = [](std::string_view s, size_t i) { return i < s.size() ? int{static_cast<unsigned char>(s[i])} : 0; };
  auto pretest = [&](std::string_view e) {
    int n0 = at(name, 0), n1 = at(name, 1), e0 = at(e, 0), e1 = at(e, 1);
    return (n0 == e0 && n1 == e1) || (n0 == e0 + 32 && n1 == e1 + 32) || (n0 + 32 == e0 && n1 + 32 == e1);
  };
  int count = static_cast<int>(names.size());
  bool have_hit = last_hit >= 0 && last_hit < count;
  auto pass = [&](int from, bool pre) {
    for (int i = from; i < count; ++i) {
      if ((!pre || pretest(names[static_cast<size_t>(i)])) && equal(name, names[static_cast<size_t>(i)])) return i;
    }
    return -1;
  };
  int found = have_hit ? pass(last_hit, true) : -1;
  if (found < 0) found = pass(0, true);
  if (found < 0 && have_hit) found = pass(last_hit, false);
  if (found < 0) found = pass(0, false);
  last_hit = found;
  return found;
}

// An archive of the given index names (0 to 32 bytes, 32 without a terminator), entries empty.
std::filesystem::path WriteIndexOnly(const test::TempDir& dir, const std::vector<std::string>& names) {
  std::vector<uint8_t> bytes(kArcHeaderSize + names.size() * kArcEntrySize, 0);
  uint32_t base = static_cast<uint32_t>(bytes.size()), index = static_cast<uint32_t>(names.size() * kArcEntrySize);
  std::memcpy(bytes.data() + 4, &base, 4);
  std::memcpy(bytes.data() + 8, &index, 4);
  for (size_t i = 0; i < names.size(); ++i) {
    std::memcpy(bytes.data() + kArcHeaderSize + i * kArcEntrySize, names[i].data(), names[i].size());
  }
  auto path = dir.path() / "index.aos";
  test::WriteFile(path, bytes);
  return path;
}

TEST(ArchiveTest, IndexedFindGivesTheEntryTheScanFinds) {
  // Few letters, both cases, and pairs that differ by 32 without being letters
  // ('@' '`', '[' '{', 0xC1 0xE1), so that duplicates and every pre-test outcome are common.
  const std::string alphabet = "aAbB@`[{\xC1\xE1.1";
  std::mt19937 rng(1234);
  auto random_name = [&](size_t max_len) {
    std::string s(rng() % (max_len + 1), ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  test::TempDir dir;
  for (int round = 0; round < 40; ++round) {
    size_t count = 1 + rng() % 300;
    std::vector<std::string> names(count);
    for (std::string& n : names) n = random_name(rng() % 8 == 0 ? 5 : 3);
    if (round % 5 == 0) names[rng() % count] = std::string(32, 'Q');  // a name filling its 32 bytes
    CArc arc;
    ASSERT_EQ(arc.Open(WriteIndexOnly(dir, names)), 1);
    int last_hit = -1;
    std::string query;
    for (int q = 0; q < 2000; ++q) {
      auto recase = [&](std::string s) {
        for (char& c : s) {
          if (std::isalpha(static_cast<unsigned char>(c)) && rng() % 2) c = static_cast<char>(c ^ 32);
        }
        return s;
      };
      switch (rng() % 6) {
        case 0: query = names[rng() % count]; break;
        case 1: query = recase(names[rng() % count]); break;
        case 2: query = random_name(4); break;
        case 3: query = rng() % 2 ? std::string(32, 'q') : std::string(33, 'q'); break;
        default: query = recase(query);  // the same name again in another spelling: the last hit decides
      }
      int expected = ScanFind(names, query, last_hit);
      ASSERT_EQ(arc.Find(query), expected) << "round " << round << " query \"" << query << "\"";
      ASSERT_EQ(arc.LastHit(), last_hit);
    }
  }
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
