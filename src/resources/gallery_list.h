// The galleries' list files ("cglist00.dat" ... for pictures, "hmlist00.dat"
// ... for scenes): 48-byte records, then two 32-bit counts. The counts come
// from strangers' files, so they are bounded by what the file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tul {

struct ResourceContext;

enum class GalleryKind { kPictures, kScenes };

constexpr int kGalleryCategories = 10;
constexpr size_t kGalleryRecordSize = 48;
constexpr size_t kGalleryNameField = 32;
// Lists above this size are refused (about twenty thousand records).
constexpr size_t kGalleryListMaxBytes = 1 << 20;

struct GalleryRecord {
  std::string name;  // Shift-JIS, at most 31 bytes: the picture and the global that unlocks it
  uint32_t group = 0;  // pictures: consecutive records of one group are one item
  int32_t scene = 0;   // scenes: the number reported to the script
};

// One thumbnail: records [first, first + count) of the list.
struct GalleryItem {
  int first = 0;
  int count = 0;
  bool operator==(const GalleryItem&) const = default;
};

struct GalleryList {
  std::vector<GalleryRecord> records;
  std::vector<GalleryItem> items;
};

// "cglist%02d.dat" or "hmlist%02d.dat".
std::string GalleryListName(GalleryKind kind, int category);

// Reads a list file's bytes. Records are taken up to the stored record count
// (pictures) and never past the file; a name without its NUL ends at 31
// bytes. Pictures form an item of each run of equal groups, scenes an item of
// each record; the stored item count (scenes: its low byte) can only lower
// the number of items.
GalleryList ParseGalleryList(std::span<const uint8_t> bytes, GalleryKind kind);

// The bytes of a list with true counts (the demo's lists, tests, seeds).
std::vector<uint8_t> WriteGalleryList(std::span<const GalleryRecord> records, GalleryKind kind);

enum class ListRead { kOk, kMissing, kTooLarge };
struct ListFile {
  ListRead result = ListRead::kMissing;
  std::vector<uint8_t> bytes;
};

// A list file loose in the game folder, else in the graphics archive.
ListFile ReadGalleryListFile(ResourceContext& engine, std::string_view name);
// Whether either holds it; nothing is read.
bool GalleryListProvided(ResourceContext& engine, std::string_view name);

}  // namespace tul
