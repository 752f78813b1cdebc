#include "persistence/file_messages.h"

#include "platform/text_codec.h"
#include "persistence/persistence_context.h"

namespace tul::persistence {

void ShowSaveFailure(PersistenceContext& engine, std::string_view text_utf8) {
  engine.host.ShowMessageBox(platform::Utf8ToCp932("確認"), platform::Utf8ToCp932(text_utf8),
                             platform::MsgButtons::kOk, platform::MsgIcon::kWarning);
}

void ShowLoadFailure(PersistenceContext& engine, std::string_view text_utf8) {
  engine.host.ShowMessageBox(platform::Utf8ToCp932("エラー"), platform::Utf8ToCp932(text_utf8),
                             platform::MsgButtons::kOk, platform::MsgIcon::kError);
}

}  // namespace tul::persistence
