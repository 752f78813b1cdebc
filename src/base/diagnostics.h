// Messages for the player and for tools: the one-line form in which message
// boxes and diagnostics are written to a stream.
#pragma once

#include <string>
#include <string_view>

namespace tul {

enum class MsgIcon { kNone, kWarning, kInformation, kQuestion, kError };

// Every kind of message box the engine shows. Its caption (the system's own
// text) and its icon come from one table (diagnostics.cpp).
enum class Caption {
  kStartUp,         // "TUL": start-up failures and bad operators
  kDebug,           // "デバッグ": script and scene argument errors
  kError,           // "エラー": scripts that cannot be loaded
  kSyntaxError,     // "文法エラー"
  kScriptError,     // "スクリプトエラー": jump targets
  kDivisionByZero,  // "ゼロ除算エラー"
  kMacroName,       // "マクロ名設定エラー"
  kTokenCut,        // "トークン取得エラー"
  kStringCut,       // "文字列取得エラー"
  kBadText,         // "表示文字列が不正です": an unknown code in a text line
  kBadTextByte,     // "表示文字列が不正です。": a single-byte character in a text line
  kDebugCommand,    // "debugコマンド実行"
  kSaveFailure,     // "確認": files that cannot be written
  kLoadFailure,     // "エラー": files that cannot be read
  kFileOpen,        // "ファイルオープンエラー": pictures
  kFileRead,        // "ファイルリードエラー": pictures
  kSurface,         // "メッセージ": surfaces and start-up pictures
  kQuitQuestion,    // "メッセージ": the quit confirmation
  kTitleQuestion,   // "メッセージ": the menu's back-to-title question
  kScreenMode,      // "メッセージ": a screen mode that could not be entered
  kWarning,         // "警告"
  kSoundDebug,      // "デバッグ": the sound folders
  kLoad,            // "ロード": a saved game whose script is gone
  kLoadQuestion,    // "確認": whether to load a saved game
  kVirtualScreen,   // "vsライブラリエラー"
  kFontClass,       // "CAntiFontクラス"
};

std::string_view CaptionText(Caption caption);  // UTF-8
MsgIcon CaptionIcon(Caption caption);

// Where a message about a script statement goes besides the player's box
// (CP932 caption and text, the physical line or 0): the lint tool prints it
// with its file and line. The default keeps nothing.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Report(std::string_view /*caption_sjis*/, std::string_view /*text_sjis*/, int /*line*/) {}
  // A form the readers pass over without a message box (a value missing in
  // an expression, an unclosed string or list): for authors' tools only.
  virtual void Note(std::string_view /*text_utf8*/) {}
};

Diagnostics& NoDiagnostics();

// One line for a stream: a line break is written "\n", a tab "\t" and a
// backslash "\\", so that a reader can tell one message from the next.
std::string EscapeForLine(std::string_view text);

}  // namespace tul
