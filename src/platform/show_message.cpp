/*
 * Message boxes pass down a chain, ShowLastError to ShowMessage to ShowBox, which converts the
 * caption itself but expects text already in CP932.
 */
#include "platform/show_message.h"

#include "platform/text_codec.h"

namespace tul {

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

platform::MsgAnswer ShowBox(platform::Host& host, Caption caption, std::string_view text_sjis,
                            platform::MsgButtons buttons) {
  // Counted before the box opens; question icons and kDebugCommand stay out of the count.
  if (CaptionIcon(caption) != MsgIcon::kQuestion && caption != Caption::kDebugCommand) host.CountProblemBox();
  return host.ShowMessageBox(Sjis(CaptionText(caption)), text_sjis, buttons, CaptionIcon(caption));
}

void ShowMessage(platform::Host& host, std::string_view text_sjis) {
  host.ShowAndFocus();
  ShowBox(host, Caption::kStartUp, text_sjis);
}

void ShowLastError(platform::Host& host, int error_code) {
  // Returning here also leaves the window where it is, since ShowMessage would raise it.
  if (error_code == 0) return;
  ShowMessage(host, Sjis("LastErrorコード No." + std::to_string(error_code)));
}

}  // namespace tul
