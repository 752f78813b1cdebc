// The galleries' list files over arbitrary bytes, as both kinds.
#include <cstdint>

#include "resources/gallery_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (tul::GalleryKind kind : {tul::GalleryKind::kPictures, tul::GalleryKind::kScenes}) {
    const tul::GalleryList l = tul::ParseGalleryList({data, size}, kind);
    if (l.records.size() * tul::kGalleryRecordSize > size) __builtin_trap();
    size_t next = 0;
    for (const tul::GalleryItem& it : l.items) {
      // Items cover the records in order, each at least one.
      if (it.count < 1 || static_cast<size_t>(it.first) != next) __builtin_trap();
      next += static_cast<size_t>(it.count);
    }
    if (next > l.records.size()) __builtin_trap();
    for (const tul::GalleryRecord& r : l.records) {
      if (r.name.size() >= tul::kGalleryNameField) __builtin_trap();
    }
  }
  return 0;
}
