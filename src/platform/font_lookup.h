// Installed fonts through fontconfig: the list of faces the configuration
// offers, and the file behind a face name. Face names are Shift-JIS, as the
// settings hold them.
#pragma once

#include "base/settings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tul::platform {

struct FontFile {
  std::string path;
  int index = 0;              // face index inside a collection file
  std::string family_utf8;    // the family fontconfig chose
  bool operator==(const FontFile&) const = default;
};

// The face every unknown or missing name falls back to.
inline constexpr std::string_view kDefaultFaceSjis = kDefaultFontFace;

// A Shift-JIS face name with its single-byte letters in lower case (trail
// bytes of double-byte characters are never folded): equal folds, equal faces.
std::string FoldFaceName(std::string_view sjis);
inline bool FaceNamesEqual(std::string_view a_sjis, std::string_view b_sjis) {
  return FoldFaceName(a_sjis) == FoldFaceName(b_sjis);
}

class FontLookup {
 public:
  static constexpr int kMaxFaces = 4096;
  static constexpr size_t kMaxNameBytes = 255;

  FontLookup();
  ~FontLookup();
  FontLookup(const FontLookup&) = delete;
  FontLookup& operator=(const FontLookup&) = delete;

  // Fills the face list once: Japanese TrueType/CFF faces that are fixed-pitch
  // (mono or dual width) or named メイリオ, without the vertical '@' variants,
  // plus the default face when it resolves to an installed face. Returns the count.
  int EnumerateFonts();
  // A fixed face list in place of the installed faces; EnumerateFonts keeps it.
  void SetFaces(std::vector<std::string> faces_sjis) {
    faces_ = std::move(faces_sjis);
    enumerated_ = true;
  }
  // Index of a face in the list (case-insensitive), or -1.
  int FindFontIndex(std::string_view face_sjis) const;
  // The name at index; false when the index is out of range.
  bool GetFontName(int index, std::string& out_sjis) const;
  int Count() const { return static_cast<int>(faces_.size()); }

  // The font file for a face. A name that matches no installed Japanese face
  // resolves as the default face; nothing only when no Japanese face exists.
  std::optional<FontFile> Resolve(std::string_view face_sjis);

 private:
  struct Impl;
  std::optional<FontFile> Match(const std::string& family_utf8, bool exact_family);
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> faces_;
  bool enumerated_ = false;
};

}  // namespace tul::platform
