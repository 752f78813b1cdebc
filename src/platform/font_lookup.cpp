#include "platform/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <span>

#include "platform/text_codec.h"

namespace tul::platform {

namespace {

// The Windows face names games ask for, mapped onto the Japanese faces a Linux
// desktop carries. Loaded after the system configuration, so it only adds.
constexpr const char* kGothic[] = {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
                                   "TakaoGothic", "VL Gothic"};
constexpr const char* kPGothic[] = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "TakaoPGothic"};
constexpr const char* kMincho[] = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho"};
constexpr const char* kPMincho[] = {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho"};

struct Alias {
  const char* windows_name;  // UTF-8
  std::span<const char* const> prefer;
};

constexpr Alias kAliases[] = {
    {"ＭＳ ゴシック", kGothic}, {"MS Gothic", kGothic},   {"ＭＳ Ｐゴシック", kPGothic},
    {"MS PGothic", kPGothic},   {"ＭＳ 明朝", kMincho},   {"MS Mincho", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},  {"MS PMincho", kPMincho}, {"メイリオ", kPGothic},
    {"Meiryo", kPGothic},
};

std::string AliasConfig() {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const Alias& alias : kAliases) {
    xml += "<alias binding=\"same\"><family>" + std::string(alias.windows_name) + "</family><prefer>";
    for (const char* family : alias.prefer) xml += "<family>" + std::string(family) + "</family>";
    xml += "</prefer></alias>\n";
  }
  return xml + "</fontconfig>\n";
}

bool IsAlias(std::string_view face_sjis) {
  for (const Alias& alias : kAliases)
    if (FaceNamesEqual(Utf8ToCp932(alias.windows_name), face_sjis)) return true;
  return false;
}

const char* FcString(FcPattern* p, const char* object, int n) {
  FcChar8* s = nullptr;
  return FcPatternGetString(p, object, n, &s) == FcResultMatch ? reinterpret_cast<const char*>(s) : nullptr;
}

bool CoversJapanese(FcPattern* p) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) != FcResultMatch) return false;
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

bool IsOutlineFormat(FcPattern* p) {
  const char* format = FcString(p, FC_FONTFORMAT, 0);
  return format && (std::string_view(format) == "TrueType" || std::string_view(format) == "CFF");
}

// Fontconfig reports Japanese fixed-pitch faces as dual width (half and full).
bool IsFixedPitch(FcPattern* p) {
  int spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

// The family name a Japanese desktop shows: the Japanese one when there is one.
std::string DisplayFamily(FcPattern* p) {
  std::string first;
  for (int n = 0;; ++n) {
    const char* family = FcString(p, FC_FAMILY, n);
    if (!family) break;
    if (n == 0) first = family;
    const char* lang = FcString(p, FC_FAMILYLANG, n);
    if (lang && std::string_view(lang) == "ja") return family;
  }
  return first;
}

bool HasFamily(FcPattern* p, const std::string& family_utf8) {
  std::string wanted = Utf8ToCp932(family_utf8);
  for (int n = 0;; ++n) {
    const char* family = FcString(p, FC_FAMILY, n);
    if (!family) return false;
    if (FaceNamesEqual(Utf8ToCp932(family), wanted)) return true;
  }
}

// CP932 bytes for a UTF-8 name, or nothing when a character has no CP932 form.
std::optional<std::string> ToSjisExactly(const std::string& utf8) {
  std::string sjis = Utf8ToCp932(utf8);
  auto back = Cp932ToUtf8Strict(sjis);
  if (!back || *back != utf8) return std::nullopt;
  return sjis;
}

}  // namespace

std::string FoldFaceName(std::string_view sjis) {
  std::string folded(sjis);
  for (size_t i = 0; i < folded.size(); ++i) {
    auto c = static_cast<unsigned char>(folded[i]);
    if (IsSjisLead(c)) {
      ++i;  // the trail byte stays as it is
    } else if (c >= 'A' && c <= 'Z') {
      folded[i] = static_cast<char>(c + 32);
    }
  }
  return folded;
}

struct FontLookup::Impl {
  bool loaded = false;
  FcConfig* config = nullptr;
  std::map<std::string, std::optional<FontFile>> resolved;  // by CP932 name as asked
  ~Impl() {
    if (config) FcConfigDestroy(config);
  }
  // The system configuration with our aliases, built on first use: reading
  // the font directories is not free, and many runs never draw text.
  FcConfig* Config() {
    if (loaded) return config;
    loaded = true;
    config = FcInitLoadConfig();
    if (config) {
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(AliasConfig().c_str()), FcTrue);
      if (!FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        config = nullptr;
      }
    }
    return config;
  }
};

FontLookup::FontLookup() : impl_(std::make_unique<Impl>()) {}

FontLookup::~FontLookup() = default;

int FontLookup::EnumerateFonts() {
  FcConfig* config = impl_->Config();
  if (enumerated_ || !config) return Count();
  enumerated_ = true;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  std::vector<std::string> names;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    std::string family = DisplayFamily(font);
    if (!IsOutlineFormat(font) || family.empty() || family[0] == '@') continue;
    auto sjis = ToSjisExactly(family);
    if (!sjis || sjis->size() > kMaxNameBytes) continue;
    bool meiryo = *sjis == "\x83\x81\x83\x43\x83\x8a\x83\x49";  // メイリオ
    if (IsFixedPitch(font) || meiryo) names.push_back(*sjis);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);

  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The settings name the default face by its Windows name; list it when it maps.
  if (Resolve(kDefaultFaceSjis)) names.insert(names.begin(), std::string(kDefaultFaceSjis));
  for (auto& name : names) {
    if (static_cast<int>(faces_.size()) < kMaxFaces - 1) {
      faces_.push_back(std::move(name));
    } else if (faces_.size() == kMaxFaces - 1) {
      faces_.push_back(std::move(name));  // the last slot, overwritten by later faces
    } else {
      faces_.back() = std::move(name);
    }
  }
  return Count();
}

int FontLookup::FindFontIndex(std::string_view face_sjis) const {
  for (size_t i = 0; i < faces_.size(); ++i)
    if (FaceNamesEqual(faces_[i], face_sjis)) return static_cast<int>(i);
  return -1;
}

bool FontLookup::GetFontName(int index, std::string& out_sjis) const {
  if (index < 0 || index >= Count()) return false;
  out_sjis = faces_[static_cast<size_t>(index)];
  return true;
}

std::optional<FontFile> FontLookup::Match(const std::string& family_utf8, bool exact_family) {
  FcConfig* config = impl_->Config();
  if (!config) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!family_utf8.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
  FcLangSet* ja = FcLangSetCreate();
  FcLangSetAdd(ja, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, ja);
  FcLangSetDestroy(ja);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::optional<FontFile> file;
  if (font && CoversJapanese(font) && (!exact_family || HasFamily(font, family_utf8))) {
    const char* path = FcString(font, FC_FILE, 0);
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (path) file = FontFile{path, index, FcString(font, FC_FAMILY, 0) ? FcString(font, FC_FAMILY, 0) : ""};
  }
  if (font) FcPatternDestroy(font);
  return file;
}

std::optional<FontFile> FontLookup::Resolve(std::string_view face_sjis) {
  std::string key(face_sjis);
  auto it = impl_->resolved.find(key);
  if (it != impl_->resolved.end()) return it->second;
  std::string family = Cp932ToUtf8(face_sjis);
  std::string fallback = Cp932ToUtf8(kDefaultFaceSjis);
  // An installed face by its own name, or a Windows name through our aliases
  // (the match then carries the alias's target, so it is not checked by name);
  // anything else as the default face; last, whatever Japanese face there is.
  std::optional<FontFile> file = Match(family, !IsAlias(face_sjis));
  if (!file) file = Match(fallback, false);
  if (!file) file = Match("", false);
  impl_->resolved.emplace(std::move(key), file);
  return file;
}

}  // namespace tul::platform
