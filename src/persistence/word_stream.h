// The shape every engine-written data file shares: 32-bit little-endian words,
// and texts stored as their bytes, a NUL and zero bytes up to the next word
// boundary (floor(n / 4) + 1 words for n bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tul::persistence {

// Number of words a padded text of `bytes` bytes occupies.
constexpr size_t PaddedTextWords(size_t bytes) { return bytes / 4 + 1; }

class WordWriter {
 public:
  void Word(uint32_t value);
  void Int(int32_t value) { Word(static_cast<uint32_t>(value)); }
  // The text up to its first NUL, then the padding.
  void PaddedText(std::string_view text);
  // Raw bytes followed by zero bytes up to the next word boundary (at least one).
  void PaddedBytes(std::string_view bytes);

  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads words from untrusted bytes: every read is bounded by the data and
// answers nothing once it would run past the end.
class WordReader {
 public:
  explicit WordReader(std::span<const uint8_t> data) : data_(data) {}

  std::optional<uint32_t> PeekWord() const;
  std::optional<uint32_t> Word();
  std::optional<int32_t> Int();
  // A text up to its NUL; the position moves past the padding. Nothing when no
  // NUL comes before the end of the data.
  std::optional<std::string> PaddedText();
  // The bytes up to the first byte equal to `terminator` (not NUL), skipping the
  // zero byte and the padding after it (either may be cut off at the very end).
  std::optional<std::string> PaddedBytesUntil(uint8_t terminator);

  bool AtEnd() const { return pos_ >= data_.size(); }

 private:
  std::optional<std::string> TakeUntil(uint8_t terminator);

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace tul::persistence
