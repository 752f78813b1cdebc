/*
 * Both functions convert the UTF-8 text to CP932 and hand it to `ShowBox`. They differ only in the
 * caption, so callers choose by the transfer that failed.
 */
#include "persistence/file_messages.h"

#include "platform/show_message.h"
#include "platform/text_codec.h"
#include "persistence/persistence_context.h"

namespace tul::persistence {

void ShowSaveFailure(PersistenceContext& engine, std::string_view text_utf8) {
  ShowBox(engine.host, Caption::kSaveFailure, platform::Utf8ToCp932(text_utf8));
}

void ShowLoadFailure(PersistenceContext& engine, std::string_view text_utf8) {
  ShowBox(engine.host, Caption::kLoadFailure, platform::Utf8ToCp932(text_utf8));
}

}  // namespace tul::persistence
