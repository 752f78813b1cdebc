// save/global.dat: the persistent values that outlive every play-through
// (seen pictures, unlocked extras), in the order of the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tul {
struct PersistenceContext;
}

namespace tul::persistence {

inline constexpr char kGlobalFileName[] = "global.dat";
// Subtracted from every byte of a stored name and from its terminator. A
// control character, so no name a script can write contains it and a
// scrambled name never holds a zero byte.
inline constexpr uint8_t kGlobalNameScramble = 0x17;
// The word after the last record: 'R', 'F', 0, 0.
inline constexpr uint32_t kGlobalEndTag = 0x4652;
// More than any game stores. Reader and writer share it: a larger file is
// reported and left as it is, a larger store is not written.
inline constexpr size_t kGlobalFileMaxBytes = 16u << 20;

// One persistent value as the file holds it.
struct GlobalRecord {
  std::string name;
  char kind = '%';     // '%' integer, '!' float, '$' text
  int32_t number = 0;  // '%': the value; '!': the float's bits
  std::string text;    // '$': the value

  bool operator==(const GlobalRecord&) const = default;
};

// The records followed by the end tag. Records of another kind, or whose name
// holds a NUL or the scramble byte, cannot be stored and are left out; a text
// ends at its first NUL.
std::vector<uint8_t> EncodeGlobalRecords(std::span<const GlobalRecord> records);
// Every whole record before the end tag; the data may end early, in which
// case the records up to the last whole one are kept. Records of another kind
// add nothing.
std::vector<GlobalRecord> DecodeGlobalRecords(std::span<const uint8_t> data);

// Start-up: replaces `store` with the file's records; creates the file (the end
// tag alone) when it does not exist. On failure the store is left as it is
// and the file is not written again in this run.
void LoadGlobalFile(PersistenceContext& engine, std::vector<GlobalRecord>& store);
// After `global` sets a value, after `cgon` and at the end of every save.
bool SaveGlobalFile(PersistenceContext& engine, std::span<const GlobalRecord> store);

}  // namespace tul::persistence
