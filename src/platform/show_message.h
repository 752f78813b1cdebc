// Message boxes of the main window.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace tul {

// The engine's texts are Shift-JIS; source files spell them in UTF-8.
std::string Sjis(std::string_view utf8);

// Every message box of the engine goes out here: the caption and icon of its
// kind, the text in Shift-JIS.
platform::MsgAnswer ShowBox(platform::Host& host, Caption caption, std::string_view text_sjis,
                            platform::MsgButtons buttons = platform::MsgButtons::kOk);

// Brings the window forward and shows a warning box with the caption "TUL".
void ShowMessage(platform::Host& host, std::string_view text_sjis);

// Shows "LastErrorコード No.%d" when the error code is not 0.
void ShowLastError(platform::Host& host, int error_code);

}  // namespace tul
