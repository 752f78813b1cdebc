// The messages the player sees when a file in the save folder cannot be
// transferred: save failures under "確認", load failures under "エラー".
#pragma once

#include <string_view>

namespace tul {
struct PersistenceContext;
}

namespace tul::persistence {

// `text_utf8` is converted to the engine's CP932 at the call.
void ShowSaveFailure(PersistenceContext& engine, std::string_view text_utf8);
void ShowLoadFailure(PersistenceContext& engine, std::string_view text_utf8);

}  // namespace tul::persistence
