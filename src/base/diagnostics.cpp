/*
 * Keeps the caption and icon of each kind of message box in one table and looks them up by the
 * enum's value. A check at compile time guarantees that rows and enum agree, so the lookup needs
 * no search. Beside it are the shared do-nothing Diagnostics object and the escaping that keeps a
 * message on one line.
 */
#include "base/diagnostics.h"

#include <iterator>

namespace tul {

namespace {

struct CaptionRow {
  Caption caption;
  std::string_view text_utf8;
  MsgIcon icon;
};

// In the order of the enum.
constexpr CaptionRow kCaptions[] = {
    {Caption::kStartUp, "TUL", MsgIcon::kWarning},
    {Caption::kDebug, "デバッグ", MsgIcon::kNone},
    {Caption::kError, "エラー", MsgIcon::kNone},
    {Caption::kSyntaxError, "文法エラー", MsgIcon::kNone},
    {Caption::kScriptError, "スクリプトエラー", MsgIcon::kNone},
    {Caption::kDivisionByZero, "ゼロ除算エラー", MsgIcon::kNone},
    {Caption::kMacroName, "マクロ名設定エラー", MsgIcon::kNone},
    {Caption::kTokenCut, "トークン取得エラー", MsgIcon::kNone},
    {Caption::kStringCut, "文字列取得エラー", MsgIcon::kNone},
    {Caption::kBadText, "表示文字列が不正です", MsgIcon::kNone},
    {Caption::kBadTextByte, "表示文字列が不正です。", MsgIcon::kNone},
    {Caption::kDebugCommand, "debugコマンド実行", MsgIcon::kNone},
    {Caption::kSaveFailure, "確認", MsgIcon::kWarning},
    {Caption::kLoadFailure, "エラー", MsgIcon::kError},
    {Caption::kFileOpen, "ファイルオープンエラー", MsgIcon::kWarning},
    {Caption::kFileRead, "ファイルリードエラー", MsgIcon::kWarning},
    {Caption::kSurface, "メッセージ", MsgIcon::kWarning},
    {Caption::kQuitQuestion, "メッセージ", MsgIcon::kQuestion},
    {Caption::kTitleQuestion, "メッセージ", MsgIcon::kQuestion},
    {Caption::kScreenMode, "メッセージ", MsgIcon::kWarning},
    {Caption::kWarning, "警告", MsgIcon::kWarning},
    {Caption::kSoundDebug, "デバッグ", MsgIcon::kInformation},
    {Caption::kLoad, "ロード", MsgIcon::kWarning},
    {Caption::kLoadQuestion, "確認", MsgIcon::kQuestion},
    {Caption::kVirtualScreen, "vsライブラリエラー", MsgIcon::kError},
    {Caption::kFontClass, "CAntiFontクラス", MsgIcon::kWarning},
};

// Runs in the compiler: swapping the first two rows puts kDebug, value 1, at index 0, and the
// build stops.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < std::size(kCaptions); ++i) {
    if (static_cast<size_t>(kCaptions[i].caption) != i) return false;
  }
  // Relies on kFontClass being the last enumerator. A caption added after it needs a row in the
  // table and its name here.
  return std::size(kCaptions) == static_cast<size_t>(Caption::kFontClass) + 1;
}
static_assert(InEnumOrder(), "one row per caption, in the order of the enum");

// Indexes without a range check, so `caption` must be one of the enumerators.
const CaptionRow& RowOf(Caption caption) { return kCaptions[static_cast<size_t>(caption)]; }

}  // namespace

std::string_view CaptionText(Caption caption) { return RowOf(caption).text_utf8; }

MsgIcon CaptionIcon(Caption caption) { return RowOf(caption).icon; }

Diagnostics& NoDiagnostics() {
  // One object serves all callers; the base class's methods are empty, so sharing it carries no
  // state between them.
  static Diagnostics none;
  return none;
}

std::string EscapeForLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      // Doubled so that a backslash followed by an n in the text stays distinct from a real line
      // break, which is written as a single backslash and n.
      case '\\': out += "\\\\"; break;
      default: out += ch;
    }
  }
  return out;
}

}  // namespace tul
