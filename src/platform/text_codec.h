// Shift-JIS (CP932) <-> UTF-8 at the seam. The engine keeps text as CP932 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tul::platform {

// Characters that cannot be converted are replaced by '?' (CP932 -> UTF-8) or
// dropped (UTF-8 -> CP932).
std::string Cp932ToUtf8(std::string_view sjis);
std::string Utf8ToCp932(std::string_view utf8);
// Nothing when any byte sequence is not valid CP932.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view sjis);
// Nothing when the text is not valid UTF-8 or a character has no CP932 form.
std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8);

// True when byte b starts a two-byte CP932 character.
constexpr bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace tul::platform
