#include "persistence/file_messages.h"

#include "platform/text_codec.h"
#include "shell/engine.h"

namespace tul::persistence {

void ShowSaveFailure(Engine& engine, std::string_view text_utf8) {
  engine.host.ShowMessageBox(platform::Utf8ToCp932("確認"), platform::Utf8ToCp932(text_utf8),
                             platform::MsgButtons::kOk, platform::MsgIcon::kWarning);
}

void ShowLoadFailure(Engine& engine, std::string_view text_utf8) {
  engine.host.ShowMessageBox(platform::Utf8ToCp932("エラー"), platform::Utf8ToCp932(text_utf8),
                             platform::MsgButtons::kOk, platform::MsgIcon::kError);
}

}  // namespace tul::persistence
