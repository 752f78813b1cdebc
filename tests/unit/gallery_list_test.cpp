/*
 * Checks how a gallery list's bytes become records and the items that span them. The tests write
 * bytes with WriteGalleryList, in some cases damage them, and pass them to ParseGalleryList with
 * the list's kind. That kind decides the grouping: picture lists join neighbours of one group,
 * scene lists give each record its own item. The bytes end in an eight-byte trailer, record count
 * before item count, and the damaged cases show that neither count can produce more than the
 * records present.
 */
#include "resources/gallery_list.h"

#include <gtest/gtest.h>

#include "base/little_endian.h"

namespace tul {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<GalleryItem> Items(const GalleryList& l) { return l.items; }

GalleryRecord Rec(const char* name, uint32_t group, int32_t scene = 0) { return {name, group, scene}; }

// A list of `records` with the trailer counts replaced.
Bytes Lying(const std::vector<GalleryRecord>& records, uint32_t record_count, uint32_t item_count) {
  Bytes b = WriteGalleryList(records, GalleryKind::kPictures);
  PutU32(b, b.size() - 8, record_count);
  PutU32(b, b.size() - 4, item_count);
  return b;
}

TEST(GalleryListTest, ConsecutiveRecordsOfOneGroupFormOneItem) {
  // Group 7 comes back after group 8: a new item, not the first one again.
  const std::vector<GalleryRecord> records = {Rec("ev01a", 7), Rec("ev01b", 7), Rec("ev01c", 7), Rec("ev02", 8),
                                              Rec("ev03", 7)};
  const GalleryList l = ParseGalleryList(WriteGalleryList(records, GalleryKind::kPictures), GalleryKind::kPictures);
  ASSERT_EQ(l.records.size(), 5u);
  EXPECT_EQ(l.records[1].name, "ev01b");
  EXPECT_EQ(l.records[3].group, 8u);
  // Each pair is first record and length: ev01a to ev01c are {0, 3}, ev02 is {3, 1}, and the
  // returning group 7 is {4, 1}.
  EXPECT_EQ(Items(l), (std::vector<GalleryItem>{{0, 3}, {3, 1}, {4, 1}}));
}

TEST(GalleryListTest, SceneListsHaveAnItemPerRecordAndTheirNumbers) {
  // The first two share group 0, which would make them one item in a picture list.
  const std::vector<GalleryRecord> records = {Rec("h01", 0, 11), Rec("h02", 0, 12), Rec("h03", 5, -3)};
  const GalleryList l = ParseGalleryList(WriteGalleryList(records, GalleryKind::kScenes), GalleryKind::kScenes);
  EXPECT_EQ(Items(l), (std::vector<GalleryItem>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(l.records[2].scene, -3);
}

TEST(GalleryListTest, CountsThatLieAreBoundedByTheFile) {
  // Groups 1, 2, 2 make two items as pictures, so the record and item counts differ.
  const std::vector<GalleryRecord> three = {Rec("a", 1), Rec("b", 2), Rec("c", 2)};
  struct Case {
    const char* what;
    Bytes bytes;
    GalleryKind kind;
    size_t records, items;
  };
  Bytes junk_tail = WriteGalleryList(three, GalleryKind::kPictures);
  // Inserted before the trailer, so the two counts stay the last eight bytes.
  junk_tail.insert(junk_tail.end() - 8, {1, 2, 3, 4, 5});  // not a whole record
  Bytes scenes = WriteGalleryList(three, GalleryKind::kScenes);
  PutU32(scenes, scenes.size() - 8, 0);           // not read for scenes
  // The low byte is 2, so two items come out although three records are read.
  PutU32(scenes, scenes.size() - 4, 0x10000102);  // only the low byte counts
  // Stored counts act as upper limits. With one record and two items stored, only one item is
  // left, since the second would start past the last record.
  const Case cases[] = {
      {"record count past the file", Lying(three, 0x7FFFFFFF, 0xFFFFFFFF), GalleryKind::kPictures, 3, 2},
      {"fewer records stored", Lying(three, 1, 2), GalleryKind::kPictures, 1, 1},
      {"fewer items stored", Lying(three, 3, 1), GalleryKind::kPictures, 3, 1},
      {"bytes that are no record", junk_tail, GalleryKind::kPictures, 3, 2},
      {"scene count's low byte", scenes, GalleryKind::kScenes, 3, 2},
      {"trailer only, lying", Lying({}, 40, 40), GalleryKind::kPictures, 0, 0},
      {"shorter than the trailer", Bytes{9, 0, 0, 0, 9}, GalleryKind::kScenes, 0, 0},
  };
  for (const Case& c : cases) {
    const GalleryList l = ParseGalleryList(c.bytes, c.kind);
    EXPECT_EQ(l.records.size(), c.records) << c.what;
    EXPECT_EQ(l.items.size(), c.items) << c.what;
  }
}

TEST(GalleryListTest, ANameWithoutItsNulEndsAt31Bytes) {
  Bytes b = WriteGalleryList(std::vector<GalleryRecord>{Rec("x", 0)}, GalleryKind::kPictures);
  // Overwrites the whole 32-byte name field at the start of the first record, its NUL included.
  std::fill(b.begin(), b.begin() + 32, 'n');
  const GalleryList l = ParseGalleryList(b, GalleryKind::kPictures);
  ASSERT_EQ(l.records.size(), 1u);
  EXPECT_EQ(l.records[0].name, std::string(31, 'n'));
}

}  // namespace
}  // namespace tul
