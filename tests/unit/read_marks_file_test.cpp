/*
 * Checks the byte form of read marks and how an engine loads and saves them. The codec tests
 * encode and decode byte vectors alone; the file tests go through an engine and its save folder.
 * There the order of calls matters: a failed load makes later saves by that same engine refuse, so
 * both steps must share one engine.
 */
#include "persistence/read_marks_file.h"

#include <gtest/gtest.h>

#include "persistence_fixture.h"

namespace tul::persistence {

// GoogleTest finds this by argument-dependent lookup, so it has to stay outside the unnamed
// namespace below.
void PrintTo(const ReadMarkRecord& r, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(r.key) << " " << r.line << "}";
}

namespace {

TEST(ReadMarksTest, FirstSectionKeyAndItsBytes) {
  EXPECT_EQ(ReadMarkKey("START", "START", ""), "START,START,");
  EXPECT_EQ(ReadMarkKey("ch01", "scene2", "^if120"), "ch01,scene2,^if120");

  std::vector<ReadMarkRecord> marks = {{ReadMarkKey("START", "START", ""), 12}};
  // The key is padded with NULs to a multiple of four and always gets at least one: 12 characters
  // take 16 bytes. Then come the '%' word, the line as a little-endian word (0x0c = 12) and a zero
  // word that ends the list: 16 + 4 + 4 + 4 = 28.
  const std::string_view expected("START,START,\0\0\0\0%\0\0\0\x0c\0\0\0\0\0\0\0", 28);
  EXPECT_EQ(EncodeReadMarks(marks), test::Bytes(expected));
  EXPECT_EQ(DecodeReadMarks(test::Bytes(expected)), marks);
  EXPECT_EQ(EncodeReadMarks({}), test::Bytes(std::string_view("\0\0\0\0", 4)));
  EXPECT_TRUE(DecodeReadMarks({}).empty());
}

TEST(ReadMarksTest, EmptyKeyIsLeftOutRatherThanEndingTheList) {
  // A key that begins with NUL reads as empty too, so records 2 and 3 both go, while the negative
  // line survives.
  std::vector<ReadMarkRecord> marks = {{"a,b,", 1}, {"", 2}, {std::string("\0x", 2), 3}, {"c,d,", -4}};
  EXPECT_EQ(DecodeReadMarks(EncodeReadMarks(marks)), (std::vector<ReadMarkRecord>{{"a,b,", 1}, {"c,d,", -4}}));
}

TEST(ReadMarksTest, DamagedFilesKeepTheWholeRecordsBeforeTheDamage) {
  std::vector<ReadMarkRecord> marks = {{"abc", 1}, {"START,START,", 2}, {"x,y,z", 3}};
  const std::vector<uint8_t> good = EncodeReadMarks(marks);
  // Offsets where each record ends: "abc" takes 4 + 8 = 12 bytes, the 12-character key 16 + 8 =
  // 24, and "x,y,z" 8 + 8 = 16, giving 12, 36 and 52. A cut at 35 therefore yields one record, and
  // a cut inside the closing zero word still yields all three.
  const size_t ends[] = {12, 12 + 24, 36 + 16};
  for (size_t size = 0; size <= good.size(); ++size) {
    size_t whole = std::count_if(std::begin(ends), std::end(ends), [&](size_t e) { return e <= size; });
    EXPECT_EQ(DecodeReadMarks(std::span(good).first(size)),
              std::vector<ReadMarkRecord>(marks.begin(), marks.begin() + static_cast<ptrdiff_t>(whole)))
        << size << " bytes";
  }
  EXPECT_TRUE(DecodeReadMarks(std::vector<uint8_t>(100, 0xFF)).empty());  // a key without its NUL
  // A first word that is not zero but starts with NUL: an empty key, passed over.
  const std::string_view empty_key("\0\xff\xff\x0c%\0\0\0\x01\0\0\0abc\0%\0\0\0\x02\0\0\0\0\0\0\0", 28);
  EXPECT_EQ(DecodeReadMarks(test::Bytes(empty_key)), (std::vector<ReadMarkRecord>{{"abc", 2}}));
}

TEST(ReadMarksFileTest, MarksBeyondTheOldBlockSizeSurviveARoundTrip) {
  test::SaveFolderFixture f;
  std::vector<ReadMarkRecord> marks;
  for (int i = 0; i < 20000; ++i) {
    // The number after "^if" keeps all keys distinct, although the script names repeat every 50
    // records.
    marks.push_back({ReadMarkKey("script" + std::to_string(i % 50), "sec", "^if" + std::to_string(i)), i});
  }
  ASSERT_TRUE(SaveReadMarks(f.engine, marks));
  EXPECT_GT(f.Read(kReadMarksFileName).size(), 262144u);
  // The stale entry shows that a successful load replaces the list instead of adding to it.
  std::vector<ReadMarkRecord> loaded = {{"stale", 1}};
  LoadReadMarks(f.engine, loaded);
  EXPECT_EQ(loaded, marks);
  EXPECT_TRUE(f.Boxes().empty());
}

TEST(ReadMarksFileTest, FileThatCouldNotBeReadIsNeverOverwritten) {
  test::SaveFolderFixture f;
  std::vector<ReadMarkRecord> marks = {{"a,b,", 5}};
  ASSERT_TRUE(SaveReadMarks(f.engine, marks));
  std::vector<ReadMarkRecord> loaded = {{"kept", 1}};
  {
    test::HeldFolderLock other(f.save_dir, /*exclusive=*/true);
    ASSERT_TRUE(other.locked());
    // The exclusive lock held here makes the load fail, which must leave the caller's list as it
    // was.
    LoadReadMarks(f.engine, loaded);
  }
  EXPECT_EQ(loaded, (std::vector<ReadMarkRecord>{{"kept", 1}}));
  EXPECT_FALSE(SaveReadMarks(f.engine, loaded));
  EXPECT_EQ(f.Read(kReadMarksFileName), EncodeReadMarks(marks));
  // One box only: the load reports the failure, and the refused save adds none.
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|既読情報のロードに失敗しました。"}));
}

// A valid file over the limit is not cut to it at the next save.
TEST(ReadMarksFileTest, FileOverTheLimitIsReportedAndLeftAlone) {
  test::SaveFolderFixture f;
  const std::filesystem::path file = f.save_dir / kReadMarksFileName;
  tul::test::WriteFile(file, EncodeReadMarks({{{"a,b,", 5}}}));
  std::filesystem::resize_file(file, kReadMarksFileMaxBytes + 4);  // sparse: no real data
  std::vector<ReadMarkRecord> loaded;
  LoadReadMarks(f.engine, loaded);
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(SaveReadMarks(f.engine, {{{"a,b,", 6}}}));
  EXPECT_EQ(std::filesystem::file_size(file), kReadMarksFileMaxBytes + 4);
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|既読情報のロードに失敗しました。"}));

  test::SaveFolderFixture next;
  // The key alone fills the limit, so its padding, '%' word and line push the encoding over it.
  const std::vector<ReadMarkRecord> huge = {{std::string(kReadMarksFileMaxBytes, 'k'), 1}};
  EXPECT_FALSE(SaveReadMarks(next.engine, huge));
  EXPECT_EQ(next.Boxes(), (std::vector<std::string>{"確認|既読情報のセーブに失敗しました。"}));
}

}  // namespace
}  // namespace tul::persistence
