// Message boxes of the main window.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace tul {

// The engine's texts are Shift-JIS; source files spell them in UTF-8.
std::string Sjis(std::string_view utf8);

// Brings the window forward and shows a warning box with the caption "TUL".
void ShowMessage(platform::Host& host, std::string_view text_sjis);

// Shows "LastErrorコード No.%d" when the error code is not 0.
void ShowLastError(platform::Host& host, int error_code);

}  // namespace tul
