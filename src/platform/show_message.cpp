#include "platform/show_message.h"

#include "platform/text_codec.h"

namespace tul {

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

void ShowMessage(platform::Host& host, std::string_view text_sjis) {
  host.ShowAndFocus();
  host.ShowMessageBox("TUL", text_sjis, platform::MsgButtons::kOk, platform::MsgIcon::kWarning);
}

void ShowLastError(platform::Host& host, int error_code) {
  if (error_code == 0) return;
  ShowMessage(host, Sjis("LastErrorコード No." + std::to_string(error_code)));
}

}  // namespace tul
