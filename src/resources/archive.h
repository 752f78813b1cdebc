// Reader of the flat archive container: a 273-byte header, an index of 40-byte
// entries (name, offset from the data base, size) and the entries' bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tul {

constexpr size_t kArcHeaderSize = 273;
constexpr size_t kArcEntrySize = 40;
constexpr size_t kArcNameSize = 32;

struct ArcEntry {
  std::string name;  // as stored, up to the first NUL within 32 bytes
  uint32_t offset = 0;
  uint32_t size = 0;
};

class CArc {
 public:
  CArc() = default;
  ~CArc();
  CArc(const CArc&) = delete;
  CArc& operator=(const CArc&) = delete;

  // Reads header and index. 1 on success, 0 for a missing, short or lying file.
  int Open(const std::filesystem::path& path);
  // Closes and opens the remembered path again; the index stays as loaded.
  int Reopen();
  // Closes the file; the index stays. Returns 1.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  int Count() const { return static_cast<int>(entries_.size()); }
  const ArcEntry& Entry(int i) const { return entries_.at(static_cast<size_t>(i)); }

  // Entry number of a name (case-insensitive) or -1; the match becomes the last hit.
  int Find(std::string_view name);
  // Entry size or -1.
  int64_t SizeOf(std::string_view name);
  // Reads a whole entry; false when it is absent or cannot be read.
  bool ReadEntry(std::string_view name, std::vector<uint8_t>& out);
  // Reads up to `count` bytes at `pos` within entry `index` in one positioned read,
  // so that several threads can stream from one archive. Returns bytes read or -1.
  int64_t ReadAt(int index, uint64_t pos, void* dest, size_t count) const;
  // Absolute file position of an entry's first byte (for streaming readers), or -1.
  int64_t EntryPosition(int index) const;

  uint32_t DataBase() const { return data_base_; }
  const std::filesystem::path& Path() const { return path_; }
  int LastHit() const { return last_hit_; }

  // Bytes per read piece; 0 means 32768.
  int SetChunkSize(int bytes);

 private:
  bool ReadIndex();
  void BuildNameIndex();
  int FirstWithName(std::string_view name) const;
  int64_t ReadFile(uint64_t pos, void* dest, size_t count) const;

  // Open-addressing hash table over the folded names: each slot holds the first
  // entry of a group of entries whose names are equal ignoring case; the groups
  // are chained in index order through same_name_next_.
  struct NameSlot {
    uint32_t hash = 0;   // high half of the name's hash (the low bits place the slot)
    int32_t entry = -1;  // -1: empty slot
  };

  int fd_ = -1;
  std::filesystem::path path_;
  uint32_t data_base_ = 0;
  uint64_t file_size_ = 0;
  std::vector<ArcEntry> entries_;
  std::vector<NameSlot> name_slots_;  // size a power of two
  std::vector<int32_t> same_name_next_;
  int last_hit_ = -1;
  int chunk_ = 0;
};

// Writes an archive of the given files, names taken from the file names (used
// by the author tool and tests). Returns false and a reason on failure.
struct ArcInput {
  std::string name;  // as stored in the index, at most 31 bytes
  std::vector<uint8_t> bytes;
};
bool WriteArchive(const std::filesystem::path& out, const std::vector<ArcInput>& files,
                  std::string& error);
// The bytes WriteArchive writes; empty and a reason on failure.
std::vector<uint8_t> ArchiveBytes(const std::vector<ArcInput>& files, std::string& error);

}  // namespace tul
