// Shift-JIS (CP932) text as the engine keeps it: lead bytes, whole
// characters, two-byte codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tul {

// Lead bytes of double-byte characters.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }
constexpr bool IsAsciiAlnum(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
// Bytes of the character at text[pos]: two for a lead byte with a byte after it, else one.
inline size_t CharLengthAt(std::string_view text, size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}
// The largest length <= limit that does not split a double-byte character.
size_t CharBoundaryAtMost(std::string_view s, size_t limit);
// Appends the whole characters of `piece` that fit while `out` stays within `limit` bytes.
void AppendBounded(std::string& out, std::string_view piece, size_t limit);

}  // namespace tul
