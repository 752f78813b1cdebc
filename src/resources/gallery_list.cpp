/*
 * Turns gallery list files into records and thumbnail items, and builds such files again. A caller
 * gets the file name for a category, fetches the bytes from a loose file or the graphics archive,
 * and hands them to the parser, which needs nothing but the bytes. Parser and writer share the
 * field offsets below and the rule that splits picture records into items, so both count items
 * alike.
 */
#include "resources/gallery_list.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/little_endian.h"
#include "platform/file_bytes.h"
#include "resources/resource_context.h"

namespace tul {

namespace {

constexpr size_t kTrailerSize = 8;
constexpr size_t kGroupOffset = 36;
constexpr size_t kSceneOffset = 44;

GalleryRecord ReadRecord(const uint8_t* p) {
  GalleryRecord r;
  // The last byte of the field ends the name whatever it holds.
  const auto* name = reinterpret_cast<const char*>(p);
  r.name.assign(name, std::find(name, name + kGalleryNameField - 1, '\0'));
  r.group = ReadU32(p + kGroupOffset);
  r.scene = ReadI32(p + kSceneOffset);
  return r;
}

// Only neighbours are compared, so a group that returns later starts a new item: groups 5, 5, 7, 5
// give {0,2}, {2,1}, {3,1}.
std::vector<GalleryItem> GroupRuns(std::span<const GalleryRecord> records) {
  std::vector<GalleryItem> items;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0 && records[i].group == records[i - 1].group) {
      ++items.back().count;
    } else {
      items.push_back({static_cast<int>(i), 1});
    }
  }
  return items;
}

// A directory of that name counts as no loose file, so the archive is still tried.
std::optional<std::filesystem::path> LooseList(ResourceContext& engine, std::string_view name) {
  auto path = engine.files.Find(name);
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

}  // namespace

std::string GalleryListName(GalleryKind kind, int category) {
  char name[16];
  std::snprintf(name, sizeof name, kind == GalleryKind::kPictures ? "cglist%02d.dat" : "hmlist%02d.dat", category);
  return name;
}

GalleryList ParseGalleryList(std::span<const uint8_t> bytes, GalleryKind kind) {
  GalleryList list;
  if (bytes.size() < kTrailerSize) return list;
  const uint8_t* trailer = bytes.data() + bytes.size() - kTrailerSize;
  // The trailer is found from the end, and bytes left over before it are dropped: 150 bytes hold
  // (150 - 8) / 48 = 2 records, with 46 ignored.
  size_t records = (bytes.size() - kTrailerSize) / kGalleryRecordSize;
  uint32_t stored_items = ReadU32(trailer + 4);
  if (kind == GalleryKind::kPictures) {
    records = std::min<size_t>(records, ReadU32(trailer));
  } else {
    stored_items &= 0xFF;
  }
  for (size_t i = 0; i < records; ++i) list.records.push_back(ReadRecord(bytes.data() + i * kGalleryRecordSize));
  if (kind == GalleryKind::kPictures) {
    list.items = GroupRuns(list.records);
  } else {
    for (size_t i = 0; i < list.records.size(); ++i) list.items.push_back({static_cast<int>(i), 1});
  }
  // The guard keeps resize from adding empty items when the stored count is too high. Records
  // beyond the last item stay in the list.
  if (list.items.size() > stored_items) list.items.resize(stored_items);
  return list;
}

std::vector<uint8_t> WriteGalleryList(std::span<const GalleryRecord> records, GalleryKind kind) {
  std::vector<uint8_t> out(records.size() * kGalleryRecordSize + kTrailerSize, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const GalleryRecord& r = records[i];
    const size_t at = i * kGalleryRecordSize;
    // At most 31 bytes are copied into the zeroed buffer, so a NUL always ends the field.
    std::copy_n(r.name.begin(), std::min(r.name.size(), kGalleryNameField - 1), out.begin() + static_cast<long>(at));
    PutU32(out, at + kGroupOffset, r.group);
    PutU32(out, at + kSceneOffset, static_cast<uint32_t>(r.scene));
  }
  const size_t items = kind == GalleryKind::kPictures ? GroupRuns(records).size() : records.size();
  PutU32(out, out.size() - 8, static_cast<uint32_t>(records.size()));
  PutU32(out, out.size() - 4, static_cast<uint32_t>(items));
  return out;
}

ListFile ReadGalleryListFile(ResourceContext& engine, std::string_view name) {
  ListFile f;
  if (auto path = LooseList(engine, name)) {
    std::error_code ec;
    // The size is checked before reading because a failed read alone could not tell kTooLarge from
    // kMissing. Once a loose file is found, the archive is not consulted, even if that file is
    // refused.
    const uintmax_t size = std::filesystem::file_size(*path, ec);
    if (ec || size > kGalleryListMaxBytes) {
      f.result = ec ? ListRead::kMissing : ListRead::kTooLarge;
      return f;
    }
    auto bytes = platform::ReadFileBytes(*path, kGalleryListMaxBytes);
    if (!bytes) return f;
    f.result = ListRead::kOk;
    f.bytes = std::move(*bytes);
    return f;
  }
  CArc* archive = engine.archives.graphics;
  if (archive == nullptr) return f;
  const int64_t size = archive->SizeOf(name);
  // This must precede the unsigned cast below, which would turn -1 into a huge size and report
  // kTooLarge.
  if (size < 0) return f;
  if (static_cast<uint64_t>(size) > kGalleryListMaxBytes) {
    f.result = ListRead::kTooLarge;
    return f;
  }
  if (archive->ReadEntry(name, f.bytes)) f.result = ListRead::kOk;
  return f;
}

// Size is not checked here, so a list that reading refuses as too large still counts as provided.
bool GalleryListProvided(ResourceContext& engine, std::string_view name) {
  if (LooseList(engine, name)) return true;
  CArc* archive = engine.archives.graphics;
  return archive && archive->SizeOf(name) >= 0;
}

}  // namespace tul
