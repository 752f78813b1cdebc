/*
 * Reads and builds archives made of a header, a table of fixed-size name entries and the files'
 * bytes in a row. Open loads the table and hashes its names; Find then turns a name into an index,
 * EntryPosition turns that into a checked file position, and ReadAt fetches bytes through
 * ReadFile. Close gives up only the descriptor, so Reopen can go on with the loaded table. Find
 * remembers its last hit, so with duplicate names the order of lookups can change the answer.
 * ArchiveBytes lays out the same format in memory for WriteArchive.
 */
#include "resources/archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_bytes.h"
#include "base/little_endian.h"

namespace tul {
namespace {

constexpr size_t kDefaultChunk = 32768;
// An index larger than this is refused rather than allocated (about 1.6 million entries).
constexpr uint64_t kMaxIndexBytes = 64ull << 20;

// Only ASCII letters are folded; bytes above 127 have to match exactly.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Reads 0 past the end, so PreTest also works on names of fewer than two characters.
unsigned char CharAt(std::string_view s, size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// The cheap test of the first two characters: same spelling, or both in the
// opposite case. Mixed patterns are left to the full passes.
bool PreTest(std::string_view name, std::string_view entry) {
  // Both characters must follow the same pattern. "a.png" fails against "A.PNG": the letters
  // differ by 32, but the dot is the same in both.
  int n0 = CharAt(name, 0), n1 = CharAt(name, 1);
  int e0 = CharAt(entry, 0), e1 = CharAt(entry, 1);
  return (n0 == e0 && n1 == e1) || (n0 == e0 + 32 && n1 == e1 + 32) ||
         (n0 + 32 == e0 && n1 + 32 == e1);
}

// The hash of a name folded to small letters. Names longer than an index name
// cannot be in the index: false.
bool FoldedHash(std::string_view name, uint64_t& hash) {
  if (name.size() > kArcNameSize) return false;
  uint64_t words[kArcNameSize / 8] = {};
  // The unused tail of the words stays 0. The hash is kept in memory only, so the byte order
  // within the words does not matter.
  auto* bytes = reinterpret_cast<unsigned char*>(words);
  for (size_t i = 0; i < name.size(); ++i) bytes[i] = Fold(static_cast<unsigned char>(name[i]));
  uint64_t h = 0x9E3779B97F4A7C15ull * (name.size() + 1);
  for (uint64_t w : words) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  hash = h;
  return true;
}

}  // namespace

CArc::~CArc() { Close(); }

// The old table is dropped first, so a failed Open leaves the archive closed and without entries.
// The new path is kept even then, and Reopen would use it.
int CArc::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  entries_.clear();
  name_slots_.clear();
  last_hit_ = -1;
  fd_ = platform::OpenRegularFile(AT_FDCWD, path, platform::Links::kFollow).Release();
  if (fd_ < 0) return 0;
  if (!ReadIndex()) {
    entries_.clear();
    Close();
    return 0;
  }
  BuildNameIndex();
  return 1;
}

bool CArc::ReadIndex() {
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return false;
  file_size_ = static_cast<uint64_t>(end);
  uint8_t header[kArcHeaderSize];
  if (ReadFile(0, header, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
  data_base_ = ReadU32(header + 4);
  uint64_t index_size = ReadU32(header + 8);
  // Bytes beyond the last whole entry are read and ignored: the index holds
  // index size / 40 entries.
  if (index_size > kMaxIndexBytes || kArcHeaderSize + index_size > file_size_) {
    return false;
  }
  // The size was checked against the limit and the file length before this allocation, so a
  // damaged header cannot demand more memory than that.
  std::vector<uint8_t> index(static_cast<size_t>(index_size));
  if (ReadFile(kArcHeaderSize, index.data(), index.size()) != static_cast<int64_t>(index.size())) {
    return false;
  }
  // An index of 100 bytes holds 2 entries; its last 20 bytes are ignored.
  const size_t count = index.size() / kArcEntrySize;
  entries_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* rec = index.data() + i * kArcEntrySize;
    // A name that fills its field has no closing zero, and then the whole field is the name.
    const void* nul = std::memchr(rec, 0, kArcNameSize);
    size_t len = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - rec) : kArcNameSize;
    entries_.push_back(ArcEntry{std::string(reinterpret_cast<const char*>(rec), len),
                                ReadU32(rec + 32), ReadU32(rec + 36)});
  }
  return true;
}

// The table is not read again, so the file must still have the layout seen by Open. Only its
// length is measured anew, for the check in EntryPosition.
int CArc::Reopen() {
  Close();
  if (path_.empty()) return 0;
  fd_ = platform::OpenRegularFile(AT_FDCWD, path_, platform::Links::kFollow).Release();
  if (fd_ < 0) return 0;
  off_t end = ::lseek(fd_, 0, SEEK_END);
  file_size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
  return 1;
}

int CArc::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return 1;
}

int CArc::SetChunkSize(int bytes) {
  // 0 makes ReadFile use the default piece size.
  chunk_ = bytes > 0 ? bytes : 0;
  return chunk_;
}

// Delivers all `count` bytes or -1; reaching the end of the file early is a failure. pread is
// given its position, so no file offset is shared between calls. With the default piece size,
// 100000 bytes take at least four reads, the last of 1696.
int64_t CArc::ReadFile(uint64_t pos, void* dest, size_t count) const {
  size_t chunk = chunk_ > 0 ? static_cast<size_t>(chunk_) : kDefaultChunk;
  auto* out = static_cast<uint8_t*>(dest);
  size_t done = 0;
  while (done < count) {
    size_t piece = std::min(chunk, count - done);
    ssize_t got = ::pread(fd_, out + done, piece, static_cast<off_t>(pos + done));
    // An interrupted call has delivered nothing, so the same piece is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return -1;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

void CArc::BuildNameIndex() {
  // A power of two lets a mask pick the slot. With at least twice as many slots as entries, half
  // the table stays free and each probe ends at an empty slot. 100 entries get 256 slots.
  size_t slots = 16;
  while (slots < entries_.size() * 2) slots *= 2;
  name_slots_.assign(slots, NameSlot{});
  same_name_next_.assign(entries_.size(), -1);
  // Groups are chained in index order: remember each group's last entry while building.
  std::vector<int32_t> group_last(slots, -1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string& name = entries_[i].name;
    uint64_t hash = 0;
    FoldedHash(name, hash);  // stored names have at most 32 bytes
    for (size_t s = hash & (slots - 1);; s = (s + 1) & (slots - 1)) {
      NameSlot& slot = name_slots_[s];
      if (slot.entry < 0) {
        // The low bits of the hash choose the slot; the high 32 are stored to rule out most other
        // names without comparing strings.
        slot = NameSlot{static_cast<uint32_t>(hash >> 32), static_cast<int32_t>(i)};
        group_last[s] = static_cast<int32_t>(i);
        break;
      }
      if (slot.hash == static_cast<uint32_t>(hash >> 32) &&
          EqualNoCase(entries_[static_cast<size_t>(slot.entry)].name, name)) {
        // Appending at the tail keeps each group in ascending index order, which Find depends on.
        same_name_next_[static_cast<size_t>(group_last[s])] = static_cast<int32_t>(i);
        group_last[s] = static_cast<int32_t>(i);
        break;
      }
    }
  }
}

// Gives the lowest index of the group, since BuildNameIndex inserts in index order, or -1 if the
// name is absent.
int CArc::FirstWithName(std::string_view name) const {
  uint64_t hash = 0;
  if (name_slots_.empty() || !FoldedHash(name, hash)) return -1;
  size_t mask = name_slots_.size() - 1;
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const NameSlot& slot = name_slots_[s];
    if (slot.entry < 0) return -1;
    if (slot.hash == static_cast<uint32_t>(hash >> 32) &&
        EqualNoCase(name, entries_[static_cast<size_t>(slot.entry)].name)) {
      return slot.entry;
    }
  }
}

// The entry the scan would find: four passes, stopping at the first match -
// pre-tested from the last hit to the end, pre-tested from entry 0, then every
// entry from the last hit, then every entry from 0. Only entries equal to the
// name ignoring case can match, so walking their group (in index order) and
// keeping the first of each pass's kind gives the same entry.
int CArc::Find(std::string_view name) {
  if (!IsOpen()) return -1;
  bool have_hit = last_hit_ >= 0 && last_hit_ < Count();
  int pretested_after_hit = -1, pretested = -1, after_hit = -1, any = -1;
  for (int i = FirstWithName(name); i >= 0; i = same_name_next_[static_cast<size_t>(i)]) {
    // The last hit itself counts as "after", so repeated lookups stay on the same duplicate. With
    // "ab" at 2 and 9, a last hit of 4 leads to 9, and no last hit leads to 2.
    bool after = have_hit && i >= last_hit_;
    if (any < 0) any = i;
    if (after && after_hit < 0) after_hit = i;
    if (!PreTest(name, entries_[static_cast<size_t>(i)].name)) continue;
    if (pretested < 0) pretested = i;
    if (after) {
      // This is the first choice of all, and the group is walked in index order, so no later entry
      // can replace it.
      pretested_after_hit = i;
      break;
    }
  }
  int found = pretested_after_hit >= 0 ? pretested_after_hit
              : pretested >= 0         ? pretested
              : after_hit >= 0         ? after_hit
                                       : any;
  // A miss stores -1, so the next search has no last hit to start from.
  last_hit_ = found;
  return found;
}

// This is a full lookup and moves the last hit. The 64-bit result leaves room for -1 beside any
// 32-bit size.
int64_t CArc::SizeOf(std::string_view name) {
  int i = Find(name);
  return i < 0 ? -1 : int64_t{entries_[static_cast<size_t>(i)].size};
}

int64_t CArc::EntryPosition(int index) const {
  if (index < 0 || index >= Count()) return -1;
  const ArcEntry& e = entries_[static_cast<size_t>(index)];
  // Added in 64 bits, so the 32-bit base, offset and size cannot wrap around the check. An entry
  // ending exactly at the end of the file passes.
  uint64_t pos = uint64_t{data_base_} + e.offset;
  if (pos + e.size > file_size_) return -1;  // an entry the file does not hold
  return static_cast<int64_t>(pos);
}

int64_t CArc::ReadAt(int index, uint64_t pos, void* dest, size_t count) const {
  if (!IsOpen()) return -1;
  int64_t start = EntryPosition(index);
  if (start < 0) return -1;
  uint64_t size = entries_[static_cast<size_t>(index)].size;
  if (pos >= size) return 0;
  // Trims the request to the entry: size 100, pos 90 and count 50 read 10 bytes.
  count = static_cast<size_t>(std::min<uint64_t>(count, size - pos));
  return ReadFile(static_cast<uint64_t>(start) + pos, dest, count);
}

bool CArc::ReadEntry(std::string_view name, std::vector<uint8_t>& out) {
  int i = Find(name);
  // The position is checked before the resize, so a size the file cannot hold is never allocated.
  if (i < 0 || EntryPosition(i) < 0) return false;
  out.resize(entries_[static_cast<size_t>(i)].size);
  if (out.empty()) return true;
  // `out` already has its full size here, so its contents count only when true is returned.
  return ReadAt(i, 0, out.data(), out.size()) == static_cast<int64_t>(out.size());
}

std::vector<uint8_t> ArchiveBytes(const std::vector<ArcInput>& files, std::string& error) {
  uint64_t index_size = files.size() * kArcEntrySize;
  uint64_t data_base = kArcHeaderSize + index_size;
  // Filled with 0, which pads the names and leaves the header's first four bytes at 0.
  std::vector<uint8_t> head(static_cast<size_t>(data_base), 0);
  PutU32(head, 4, static_cast<uint32_t>(data_base));
  PutU32(head, 8, static_cast<uint32_t>(index_size));
  uint64_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const ArcInput& f = files[i];
    // Keeping names below the field size guarantees a closing zero.
    if (f.name.empty() || f.name.size() >= kArcNameSize) {
      error = "entry name must have 1 to 31 bytes: " + f.name;
      return {};
    }
    // Checked before the casts below, which would cut larger values to 32 bits.
    if (offset + f.bytes.size() + data_base > 0xFFFFFFFFull) {
      error = "archive would exceed 4 GB";
      return {};
    }
    size_t rec = kArcHeaderSize + i * kArcEntrySize;
    std::memcpy(head.data() + rec, f.name.data(), f.name.size());
    // Offsets count from the data base, not from the start of the archive: files of 10 and 20
    // bytes get 0 and 10.
    PutU32(head, rec + 32, static_cast<uint32_t>(offset));
    PutU32(head, rec + 36, static_cast<uint32_t>(f.bytes.size()));
    offset += f.bytes.size();
  }
  std::vector<uint8_t> bytes = std::move(head);
  for (const ArcInput& f : files) bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
  return bytes;
}

bool WriteArchive(const std::filesystem::path& out, const std::vector<ArcInput>& files,
                  std::string& error) {
  const std::vector<uint8_t> bytes = ArchiveBytes(files, error);
  // Even an archive without files has a header, so an empty result can only mean an error.
  if (bytes.empty()) return false;
  if (!platform::WriteFileAtomically(out, bytes)) {
    error = "cannot write " + out.string();
    return false;
  }
  return true;
}

}  // namespace tul
