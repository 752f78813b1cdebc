/*
 * Writes and reads word-aligned little-endian data. The writer leaves its buffer a multiple of
 * four bytes long after each write, so the next item starts on a boundary. The reader keeps one
 * position that moves only when a read succeeds, so items must be read in the order they were
 * written.
 */
#include "persistence/word_stream.h"

#include <algorithm>

#include "base/little_endian.h"

namespace tul::persistence {

void WordWriter::Word(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void WordWriter::PaddedText(std::string_view text) {
  PaddedBytes(text.substr(0, text.find('\0')));
}

void WordWriter::PaddedBytes(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  // Runs at least once: 4 bytes of text get four zeros, 3 bytes get one.
  do {
    bytes_.push_back(0);
  } while (bytes_.size() % 4 != 0);
}

std::optional<uint32_t> WordReader::PeekWord() const {
  // Subtracting from the size avoids overflow in pos_ + 4; the first test keeps the subtraction
  // from wrapping.
  if (data_.size() < 4 || pos_ > data_.size() - 4) return std::nullopt;
  return ReadU32(data_.data() + pos_);
}

std::optional<uint32_t> WordReader::Word() {
  auto word = PeekWord();
  if (word) pos_ += 4;
  return word;
}

std::optional<int32_t> WordReader::Int() {
  auto word = Word();
  if (!word) return std::nullopt;
  return static_cast<int32_t>(*word);
}

std::optional<std::string> WordReader::PaddedText() { return TakeUntil(0); }

std::optional<std::string> WordReader::PaddedBytesUntil(uint8_t terminator) { return TakeUntil(terminator); }

// From position 0, "abc" and its NUL move the position to 4; "abc" and another terminator move it
// to 8, past the zeros.
std::optional<std::string> WordReader::TakeUntil(uint8_t terminator) {
  auto begin = data_.begin() + static_cast<ptrdiff_t>(std::min(pos_, data_.size()));
  auto end = std::find(begin, data_.end(), terminator);
  if (end == data_.end()) return std::nullopt;
  std::string text(begin, end);
  // A terminator other than NUL is followed by at least one zero byte of its own.
  size_t after = static_cast<size_t>(end - data_.begin()) + 1 + (terminator != 0 ? 1 : 0);
  // The next word boundary after that; a file may end before it.
  pos_ = std::min((after + 3) / 4 * 4, data_.size());
  return text;
}

}  // namespace tul::persistence
