#include "shell/menu_commands.h"

#include <ctime>
#include <string>
#include <system_error>

#include "media/sound_channels.h"
#include "modes/msg_mode.h"
#include "platform/png_writer.h"
#include "platform/show_message.h"
#include "script/persistent_store.h"
#include "script/system_commands.h"
#include "shell/engine.h"
#include "shell/menu_model.h"
#include "shell/menu_view.h"

namespace tul {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::ScreenMode;

namespace {

constexpr char kVersion[] = "Ver.1.00";

void ShowVersion(Engine& e) {
  // Deactivation leaves full screen, except while this dialog is open.
  e.flags.version_dialog_open = true;
  const std::string& title = e.interp.caption.empty() ? e.config.title_sjis : e.interp.caption;
  e.host.ShowVersionDialog(Sjis("バージョン情報"), std::string(kVersion) + "\n" + e.config.notice_sjis + "\n" + title);
  e.flags.version_dialog_open = false;
}

void BackToTitleAsked(Engine& e) {
  const bool yes = AskConfirmation(e, [&] {
    // The dialog's question 2; the system box when its picture is missing.
    const int answer = e.presenter->AskYesNo(kQuestionTitle);
    if (answer != -1) return answer == 1;
    return ShowBox(e.host, Caption::kTitleQuestion, Sjis("タイトルに戻ります。よろしいですか？"), MsgButtons::kOkCancel) ==
           MsgAnswer::kOk;
  });
  if (!yes) return;
  StopAllEffects(e);
  // The title channels and the movie stop, the display mode returns to
  // normal, "START" of "TITLE" is entered, the read marks are saved, the call
  // stack is cut back and the title restored; the scene reset runs first.
  BackToTitle(e);
}

void ToggleAdultContent(Engine& e) {
  const bool on = !e.flags.adult_content;
  e.flags.adult_content = on;
  e.settings[kSetAdultContent] = on ? 1 : 0;
  // The persistent "Mode01" is set as the script's `global` sets it (and
  // written to its file).
  ScriptValue value;
  value.kind = kKindInt;
  value.cell = on ? 1 : 0;
  SetPersistent(e, "Mode01", value);
}

void Run(Engine& e, int id) {
  switch (id) {
    case kCmdVersion: ShowVersion(e); break;
    case kCmdBackToTitle: BackToTitleAsked(e); break;
    case kCmdQuit: e.host.PostMessage(platform::Message{platform::kMsgClose, 0, 0, {}}); break;
    case kCmdHomePage: e.host.OpenDocument(e.config.home_page); break;
    case kCmdAdultContent: ToggleAdultContent(e); break;
    default: break;
  }
}

}  // namespace

int RunMenuCommand(Engine& e, int id) {
  if (e.command_running || !CommandEnabled(e.menu, MenuStateOf(e), id)) return 0;
  e.command_running = true;
  Run(e, id);
  e.command_running = false;
  return 0;
}

bool SwitchScreenMode(Engine& e, ScreenMode target) {
  const auto current = static_cast<ScreenMode>(e.settings.screen_mode);
  if (current == target) return true;
  if (current != ScreenMode::kWindowed && target != ScreenMode::kWindowed) {
    e.host.SetScreenMode(ScreenMode::kWindowed);
    e.settings.screen_mode = 0;
    e.host.SleepMs(100);
  }
  if (e.host.SetScreenMode(target)) {
    e.settings.screen_mode = static_cast<int>(target);
    // The menu strip belongs to the window; full screen shows it on Alt.
    e.menu_shown = target == ScreenMode::kWindowed;
    ShowMenuStrip(e);
    return true;
  }
  // A full screen refused by the display server: the game stays visible in a
  // window, and the player hears of it once.
  e.host.SetScreenMode(ScreenMode::kWindowed);
  e.settings.screen_mode = 0;
  e.menu_shown = true;
  ShowMenuStrip(e);
  if (!e.screen_mode_failure_told) {
    e.screen_mode_failure_told = true;
    ShowBox(e.host, Caption::kScreenMode, Sjis("フルスクリーンに切り替えられませんでした。ウィンドウで表示します。"));
  }
  return false;
}

std::filesystem::path SaveScreenshot(Engine& e) {
  const CBuffer& image = e.scene.Presented();
  if (image.Empty()) return {};
  const std::filesystem::path dir = e.config.save_dir.parent_path() / "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path path = dir / (std::string(stamp) + ".png");
  // Two in one second get a counter.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 100; ++n) {
    path = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  if (!platform::WritePngBgra(path, image.Pixels(), image.Width(), image.Height(), image.Stride(), true)) return {};
  return path;
}

}  // namespace tul
