/*
 * Checks the byte format of the global variable records, then the rules for loading and saving the
 * file that holds them. The format tests encode and decode in memory; the file tests use a
 * temporary save folder and compare the message boxes shown. Load and save share state through the
 * engine: after a failed load, the same engine refuses to save, so the order of calls matters.
 */
#include "persistence/global_file.h"

#include <gtest/gtest.h>

#include <bit>

#include "persistence_fixture.h"

namespace tul::persistence {

// Argument-dependent lookup finds this only in the namespace of GlobalRecord, so it must stay
// outside the unnamed one. PrintToString keeps names and texts with unprintable bytes readable in
// failure messages.
void PrintTo(const GlobalRecord& r, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(r.name) << " " << r.kind << " " << r.number << " "
      << ::testing::PrintToString(r.text) << "}";
}

namespace {

using test::Bytes;

std::vector<uint8_t> Join(std::initializer_list<std::string_view> parts) {
  std::vector<uint8_t> out;
  for (std::string_view p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The explicit length is needed because the mark contains NULs; the literal alone would stop after
// "RF".
const std::string_view kEnd("RF\0\0", 4);

TEST(GlobalRecordsTest, Mode01IsStoredScrambledWithKindAndValue) {
  std::vector<GlobalRecord> store = {{"Mode01", '%', 1, {}}};
  // "Mode01" less 0x17 per byte, the terminator 0 - 0x17, one zero byte.
  std::vector<uint8_t> expected = Join({std::string_view("\x36\x58\x4d\x4e\x19\x1a\xe9\x00", 8),
                                        std::string_view("%\0\0\0\x01\0\0\0", 8), kEnd});
  // The six letters, terminator and zero byte fill 8 bytes; kind and value take 4 bytes each, low
  // byte first. With the end mark the file is 20 bytes long.
  EXPECT_EQ(EncodeGlobalRecords(store), expected);
  EXPECT_EQ(DecodeGlobalRecords(expected), store);
  EXPECT_EQ(EncodeGlobalRecords({}), Bytes(kEnd));
  EXPECT_TRUE(DecodeGlobalRecords(Bytes(kEnd)).empty());
}

TEST(GlobalRecordsTest, EveryKindAndNameLengthSurvivesARoundTrip) {
  // A '!' value travels as the bits of its float in the integer field. That lets the NaN compare
  // equal after the round trip, which it would not do as a float.
  std::vector<GlobalRecord> store = {
      {"", '%', -5, {}},
      {"f", '!', std::bit_cast<int32_t>(1.5f), {}},
      {"nan", '!', std::bit_cast<int32_t>(0x7FC00001u), {}},
      {"abcd", '$', 0, ""},
      {"abcde", '$', 0, "\x83\x5c\x95\x5c text"},
      {"\x82\xa0\x82\xa2", '%', 2147483647, {}},
  };
  EXPECT_EQ(DecodeGlobalRecords(EncodeGlobalRecords(store)), store);

  // A name of n bytes takes floor((n + 5) / 4) words.
  for (size_t n = 0; n < 9; ++n) {
    std::vector<GlobalRecord> one = {{std::string(n, 'a'), '%', 0, {}}};
    // Two name bytes fit in one word (7 / 4), but three need two (8 / 4), since a zero byte always
    // follows the terminator. The 8 is kind and value, the 4 is the end mark.
    EXPECT_EQ(EncodeGlobalRecords(one).size(), (n + 5) / 4 * 4 + 8 + 4) << n;
  }
}

TEST(GlobalRecordsTest, ValuesThatCannotBeStoredAreLeftOut) {
  // A '*' record has no stored form, a NUL would end its name early, and 0x17 less 0x17 would be
  // stored as 0. A NUL in a text value does not drop the record; it only cuts the text there.
  std::vector<GlobalRecord> store = {
      {"box", '*', 0, {}},
      {std::string("a\0b", 3), '%', 1, {}},
      {"a\x17", '%', 1, {}},
      {"keep", '$', 0, std::string("cut\0here", 8)},
  };
  EXPECT_EQ(DecodeGlobalRecords(EncodeGlobalRecords(store)),
            (std::vector<GlobalRecord>{{"keep", '$', 0, "cut"}}));
}

TEST(GlobalRecordsTest, DamagedFilesKeepTheWholeRecordsBeforeTheDamage) {
  std::vector<GlobalRecord> store = {{"one", '%', 1, {}}, {"two", '$', 0, "second value"}, {"three", '!', 3, {}}};
  const std::vector<uint8_t> good = EncodeGlobalRecords(store);
  // Where each record is whole: a text value needs its NUL, not its padding.
  const size_t ends[] = {8 + 8, 16 + 8 + 4 + 13, 44 + 8 + 8};
  // The ends are 16, 41 and 60 in a file of 64 bytes. A cut at 40 therefore keeps one record, and
  // a cut at 41 keeps two, although the text's padding runs on to 44.
  for (size_t size = 0; size <= good.size(); ++size) {
    size_t whole = std::count_if(std::begin(ends), std::end(ends), [&](size_t e) { return e <= size; });
    std::vector<GlobalRecord> got = DecodeGlobalRecords(std::span(good).first(size));
    EXPECT_EQ(got, std::vector<GlobalRecord>(store.begin(), store.begin() + static_cast<ptrdiff_t>(whole)))
        << size << " bytes";
  }

  // A record of another kind has no value and adds nothing.
  std::vector<uint8_t> other = Join({std::string_view("\x4b\xe9\0\0", 4), std::string_view("X\0\0\0", 4)});
  std::vector<uint8_t> with_other = other;
  with_other.insert(with_other.end(), good.begin(), good.end());
  // The first good record starts right after the kind word "X". Skipping a value there would
  // swallow the start of the name "one" and lose that record.
  EXPECT_EQ(DecodeGlobalRecords(with_other), store);

  for (uint8_t fill : {0x00, 0xE9, 0xFF}) {
    // The shortest record is one name word and one kind word, 8 bytes, so 1000 bytes can never
    // yield more than 125 records.
    EXPECT_LE(DecodeGlobalRecords(std::vector<uint8_t>(1000, fill)).size(), 1000u / 8);
  }
}

TEST(GlobalFileTest, ValuesSurviveIntoTheNextRun) {
  test::SaveFolderFixture first;
  std::vector<GlobalRecord> store;
  LoadGlobalFile(first.engine, store);
  store = {{"Mode01", '%', 1, {}}, {"cg_01", '%', 1, {}}};
  ASSERT_TRUE(SaveGlobalFile(first.engine, store));

  test::SaveFolderFixture next;
  // Both fixtures now share the first one's folder, while the second engine starts without any
  // state of the first.
  next.engine.config.save_dir = first.save_dir;
  // A successful load replaces the store; "stale" would survive if records were merged in.
  std::vector<GlobalRecord> loaded = {{"stale", '%', 9, {}}};
  LoadGlobalFile(next.engine, loaded);
  EXPECT_EQ(loaded, store);
  EXPECT_TRUE(first.Boxes().empty());
  EXPECT_TRUE(next.Boxes().empty());
}

TEST(GlobalFileTest, FileThatCouldNotBeReadIsNeverOverwritten) {
  test::SaveFolderFixture f;
  std::vector<GlobalRecord> store = {{"Mode01", '%', 1, {}}};
  ASSERT_TRUE(SaveGlobalFile(f.engine, store));
  std::vector<GlobalRecord> loaded = {{"kept", '%', 2, {}}};
  {
    // The exclusive lock makes the load fail. It is released at the end of this block, so the
    // refused save below is due to the remembered failure and not to the lock.
    test::HeldFolderLock other(f.save_dir, /*exclusive=*/true);
    ASSERT_TRUE(other.locked());
    LoadGlobalFile(f.engine, loaded);
  }
  // A failed load leaves the caller's records as they were.
  EXPECT_EQ(loaded, (std::vector<GlobalRecord>{{"kept", '%', 2, {}}}));
  EXPECT_FALSE(SaveGlobalFile(f.engine, loaded));
  EXPECT_EQ(f.Read(kGlobalFileName), EncodeGlobalRecords(store));
  // Only the load is reported; the refused save adds no second box.
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|グローバル変数のロードに失敗しました。"}));
}

// Reader and writer share one limit: a larger file is reported and kept whole,
// a larger store is not written (and the old file stays).
TEST(GlobalFileTest, FileOverTheLimitIsReportedAndLeftAlone) {
  test::SaveFolderFixture f;
  const std::filesystem::path file = f.save_dir / kGlobalFileName;
  tul::test::WriteFile(file, EncodeGlobalRecords({{{"a", '%', 1, {}}}}));
  std::filesystem::resize_file(file, kGlobalFileMaxBytes + 1);  // sparse: no real data
  std::vector<GlobalRecord> loaded;
  LoadGlobalFile(f.engine, loaded);
  EXPECT_TRUE(loaded.empty());
  // An empty store would easily fit the limit, so only the failed load can be the reason for this
  // refusal.
  EXPECT_FALSE(SaveGlobalFile(f.engine, loaded));
  EXPECT_EQ(std::filesystem::file_size(file), kGlobalFileMaxBytes + 1);
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|グローバル変数のロードに失敗しました。"}));

  // A new engine is needed, since the first one no longer saves after its failed load.
  test::SaveFolderFixture next;
  const std::vector<GlobalRecord> small = {{"a", '%', 1, {}}};
  ASSERT_TRUE(SaveGlobalFile(next.engine, small));
  // The text alone fills the limit, so the name, kind and end mark push the encoded store over it.
  const std::vector<GlobalRecord> huge = {{"big", '$', 0, std::string(kGlobalFileMaxBytes, 'x')}};
  EXPECT_FALSE(SaveGlobalFile(next.engine, huge));
  EXPECT_EQ(next.Read(kGlobalFileName), EncodeGlobalRecords(small));
  EXPECT_EQ(next.Boxes(), (std::vector<std::string>{"確認|グローバル変数のセーブに失敗しました。"}));
}

TEST(GlobalFileTest, FirstStartThatCannotCreateTheFileShowsTheLoadMessage) {
  test::SaveFolderFixture f;
  // This folder is never created, so there is neither a file to read nor a place to make one.
  f.engine.config.save_dir = f.save_dir / "missing";
  std::vector<GlobalRecord> store;
  LoadGlobalFile(f.engine, store);
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|グローバル変数のロードに失敗しました。"}));
}

}  // namespace
}  // namespace tul::persistence
