// save/readal.dat: the read marks, the highest line executed under each script
// position, used by skipping and the backlog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tul {
struct PersistenceContext;
}

namespace tul::persistence {

inline constexpr char kReadMarksFileName[] = "readal.dat";
// More than any game reaches. Reader and writer share it: a larger file is
// reported and left as it is, larger marks are not written.
inline constexpr size_t kReadMarksFileMaxBytes = 64u << 20;

struct ReadMarkRecord {
  std::string key;   // "file,section,marker"
  int32_t line = 0;  // the highest line number executed under the key

  bool operator==(const ReadMarkRecord&) const = default;
};

// The key of a script position: "%s,%s,%s" of file name, section label and
// marker ("START,START," right after entering the first section).
std::string ReadMarkKey(std::string_view file, std::string_view section, std::string_view marker);

// Key, kind word '%' and line of every record, then a zero word. The file grows
// with the marks. A key ends at its first NUL; an empty key would read as the
// end of the list and is left out.
std::vector<uint8_t> EncodeReadMarks(std::span<const ReadMarkRecord> marks);
// Every whole record before the zero word; the records up to the last whole
// one when the data ends early. A record with an empty key adds nothing.
std::vector<ReadMarkRecord> DecodeReadMarks(std::span<const uint8_t> data);

// Start-up: replaces `marks` with the file's records; creates an empty file
// when it does not exist. On failure the marks are left as they are and the
// file is not written again in this run.
void LoadReadMarks(PersistenceContext& engine, std::vector<ReadMarkRecord>& marks);
// At the end of a save, during a load, on back-to-title and at shutdown. The
// caller records the current position first so that it is included.
bool SaveReadMarks(PersistenceContext& engine, std::span<const ReadMarkRecord> marks);

}  // namespace tul::persistence
