#include "platform/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace tul::platform {
namespace {

// One converter per direction, opened on first use. iconv descriptors are not
// thread-safe, so each is used under its own lock.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// The input is handed to iconv a piece at a time: the address sanitizer's
// check of each call reads all the input it is given, which made a 4 MB
// script with many bad bytes take minutes to check under the fuzzer.
constexpr size_t kConvertPiece = 1024;

std::string Convert(Converter& conv, std::string_view in, std::string_view replacement,
                    size_t skip_unit, bool* had_bad = nullptr) {
  std::string out;
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::lock_guard guard(conv.lock);
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buf[3 * kConvertPiece];  // room for a whole piece: no character grows to more than three bytes
  while (src_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    const size_t piece = std::min(src_left, kConvertPiece);
    size_t piece_left = piece;
    size_t r = iconv(conv.cd, &src, &piece_left, &dst, &dst_left);
    src_left -= piece - piece_left;
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A character cut by the end of the piece begins the next one.
      if (errno == EINVAL && piece_left < piece && piece_left < src_left) continue;
      if (had_bad) {  // refused as a whole: the rest need not be read
        *had_bad = true;
        return out;
      }
      // EILSEQ or EINVAL: skip one unit of the bad input and go on.
      size_t n = std::min(src_left, skip_unit);
      if (skip_unit > 1 && !IsSjisLead(static_cast<unsigned char>(*src))) n = 1;
      if (skip_unit == 1) {
        // UTF-8: skip the whole bad sequence.
        n = 1;
        while (n < src_left && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) ++n;
      }
      src += n;
      src_left -= n;
      out.append(replacement);
    }
  }
  return out;
}

Converter& FromCp932() {
  static Converter conv("UTF-8", "CP932");
  return conv;
}

Converter& ToCp932() {
  static Converter conv("CP932", "UTF-8");
  return conv;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view sjis) { return Convert(FromCp932(), sjis, "?", 2); }

std::optional<std::string> Cp932ToUtf8Strict(std::string_view sjis) {
  bool bad = false;
  std::string out = Convert(FromCp932(), sjis, "", 2, &bad);
  if (bad) return std::nullopt;
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) { return Convert(ToCp932(), utf8, "", 1); }

std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8) {
  bool bad = false;
  std::string out = Convert(ToCp932(), utf8, "", 1, &bad);
  if (bad) return std::nullopt;
  return out;
}

}  // namespace tul::platform
