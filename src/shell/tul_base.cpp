#include "shell/tul_base.h"

#include "platform/text_codec.h"

#include <cstdio>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "persistence/save_dir.h"
#include "scene/backlog.h"
#include "scene/buttons.h"
#include "scene/gauges.h"
#include "scene/multi_frame.h"
#include "persistence/system_file.h"
#include "platform/font_lookup.h"
#include "scene/effects.h"
#include "scene/screen_transitions.h"
#include "scene/sprite_effects.h"
#include "scene/sprites.h"
#include "script/interpreter.h"
#include "script/persistent_store.h"
#include "script/script_files.h"
#include "script/system_commands.h"
#include "shell/main_loop.h"
#include "shell/menu_commands.h"
#include "platform/draw_rect.h"
#include "platform/show_message.h"

namespace tul {

using namespace platform;

namespace {

// Without a Japanese face every text of the game is blank. The message is in
// plain ASCII: it must show in the fallback box, which has no such face either.
void WarnWithoutJapaneseFont(Engine& e) {
  if (e.font.Fonts().Resolve(kDefaultFaceSjis)) return;
  static constexpr char kText[] =
      "No Japanese font is installed, so the game's texts cannot be shown.\n"
      "Install the package fonts-ipafont-gothic (the IPAGothic face), for example:\n"
      "sudo apt-get install fonts-ipafont-gothic";
  std::fprintf(stderr, "tul: %s\n", kText);
  ShowMessage(e.host, kText);
}

}  // namespace

CTulBase::CTulBase(Host& host, EngineConfig config)
    : engine_(std::make_unique<Engine>(host, std::move(config))) {
  engine_->flags.os_is_nt = true;
}

bool InstallCommands(ScriptState& state) {
  // The variable commands come with the script state itself.
  const bool system = InstallSystemCommands(state);
  const bool sound = InstallSoundCommands(state);
  const bool windows = InstallWindowCommands(state);
  const bool sprites = InstallSpriteCommands(state);
  const bool transitions = InstallTransitionCommands(state);
  const bool effects = InstallEffectCommands(state);
  const bool sprite_effects = InstallSpriteEffectCommands(state);
  const bool backlog = InstallBacklogCommands(state);
  const bool buttons = InstallButtonCommands(state);
  const bool gauges = InstallGaugeCommands(state);
  const bool animations = InstallAnimationCommands(state);
  return system && sound && windows && sprites && transitions && effects && sprite_effects && backlog && buttons &&
         gauges && animations;
}

bool CTulBase::LoopPump::PumpAndPace() { return tul::PumpAndPace(engine_); }

void CTulBase::StderrDiagnostics::Report(std::string_view caption_sjis, std::string_view text_sjis, int line) {
  const ScriptState& s = engine_.script;
  const int32_t at = line > 0 ? line : PhysicalLine(s, s.top.line);
  std::string where = platform::Cp932ToUtf8(s.origin.empty() ? s.file_name : s.origin);
  if (at > 0) where += ":" + std::to_string(at);
  if (!where.empty()) where += ": ";
  std::fprintf(stderr, "%s%s: %s\n", where.c_str(), EscapeForLine(platform::Cp932ToUtf8(caption_sjis)).c_str(),
               EscapeForLine(platform::Cp932ToUtf8(text_sjis)).c_str());
}

bool CTulBase::Init() {
  Engine& e = *engine_;
  // Where the script reaches the scene and the sound, and the scene the loop.
  e.presenter = &modes_;
  e.sound_control = &sound_;
  e.sound.lip_sync_sprites = &mouths_;
  e.pump = &pump_;
  e.diagnostics = &diagnostics_;
  InstallCommands(e.script);
  persistence::SaveDir save = persistence::ResolveSaveDir(e.config.game_dir, e.config.save_dir);
  e.config.save_dir = save.dir;
  if (!save.ok) ShowMessage(e.host, persistence::SaveDirFailureMessage(save.dir));
  WarnWithoutJapaneseFont(e);
  persistence::LoadSystemFile(e);
  // A window on a desktop exactly as wide as the screen picture has no room
  // for its frame: such a desktop plays in scaled full screen.
  if (e.settings.screen_mode == 0 && e.host.DesktopWidth() == kScreenWidth) e.settings.screen_mode = 1;
  LoadScriptFiles(e);
  e.host.SetTitle(e.config.title_sjis);
  e.script_phase_toggle = 0;

  InitEngineData(e);  // opens the archives, enters "START"; the scene reset runs first
  InitSceneData(e);   // the four screen images
  InitSound(e);
  if (e.settings.screen_mode != 0) {
    const auto mode = static_cast<ScreenMode>(e.settings.screen_mode);
    e.settings.screen_mode = 0;
    SwitchScreenMode(e, mode);
  }

  if (e.screen.Create(kBufferScreen, kScreenWidth, kScreenHeight, &e.use_mmx) != 0) {
    ShowMessage(e.host, Sjis("各モードのセカンダリサーフェース生成に失敗しました"));
    Exit();
    return false;
  }
  e.keys.glide_option = e.settings[kSetMouseGlide];
  e.flags.adult_content = e.settings[kSetAdultContent] == 1;
  // The persistent "Mode01" follows the adult-content option (set as `global` sets it).
  ScriptValue adult;
  adult.kind = kKindInt;
  adult.cell = e.flags.adult_content ? 1 : 0;
  SetPersistent(e, "Mode01", adult);
  e.flags.quit_requested = false;
  return true;
}

void CTulBase::Prologue() {
  Engine& e = *engine_;
  LoadStartupPictures(e, e.startup);
  e.flags.mode_running = true;
  modes_.RunLogo();
  if (e.flags.quit_requested) return;
  e.flags.mode_running = false;
}

void CTulBase::Exit() {
  modes_.Release();
  TeardownEngineData(*engine_);  // stops the sound, writes the read marks and the system file
  engine_->startup = StartupPictures{};
  engine_->screen.Release();
}

void CTulBase::RepaintWindow(Engine& e) {
  CBuffer& image = e.scene.Presented();
  if (image.Empty()) return;
  CUBitBlt blit(e.host, image.Pixels(), image.Stride());
  blit.AddRect(0, 0, 0, 0, kScreenWidth, kScreenHeight);
}

int CTulBase::ConfirmQuit(Engine& e) {
  int answer = e.presenter->ConfirmQuit();
  // A run being stopped (the time limit, a signal) ended the dialog: it quits without a box.
  if (answer == -1 && e.host.StopRequested()) return 1;
  if (answer == -1) {
    MsgAnswer a = ShowBox(e.host, Caption::kQuitQuestion, Sjis("終了してもよろしいですか？"), MsgButtons::kOkCancel);
    answer = a == MsgAnswer::kOk ? 1 : 2;
  }
  return answer;
}

int CTulBase::OnMessage(const Message& msg) {
  Engine& e = *engine_;
  switch (msg.id) {
    case kMsgClose: {
      if (e.flags.mode_busy) return 1;  // a confirmation is already open
      // A running mode ends on it and posts it again once it has been left;
      // a movie instead stays, paused behind the question.
      if (e.flags.mode_running && !modes_.MoviePlaying()) return 0;
      const int answer = AskConfirmation(e, [&] { return ConfirmQuit(e); });
      if (answer == 1) {
        e.app_state = APP_QUITTING;
        e.host.PostMessage(Message{kMsgDestroy, 0, 0, {}});
      }
      return 1;
    }
    case kMsgActivate:
      // The click that brought the window forward is not the game's: only pump
      // and pace while it is held, so that no frame sees it.
      if (msg.wparam != 0) {
        while ((e.keys.IsInputDown(INPUT_ENTER) || e.keys.IsInputDown(INPUT_SPACE)) && PumpAndPace(e)) {
        }
      }
      return 0;
    case kMsgSoundEnd:
      OnSoundEnd(e, static_cast<int>(msg.wparam));
      return 1;
    case kMsgPaint:
      if (!e.flags.mode_running && !modes_.PresentMovie(true)) RepaintWindow(e);
      return 0;
    case kMsgCommand: return RunMenuCommand(e, static_cast<int>(msg.wparam & 0xFFFF));
    case kMsgKeyUp:
      if (msg.wparam != kVkEscape || e.escape_running) return 0;
      e.escape_running = true;
      SwitchScreenMode(e, ScreenMode::kWindowed);
      e.escape_running = false;
      return 0;
    case kMsgSysCommand:
      if (msg.wparam != kSysMaximize) return 0;
      SwitchScreenMode(e, ScreenMode::kScaledFull);
      return 1;
    case kMsgToggleScreen:
      SwitchScreenMode(e, e.settings.screen_mode == 0 ? ScreenMode::kScaledFull : ScreenMode::kWindowed);
      return 1;
    case kMsgScreenshot: {
      const std::filesystem::path shot = SaveScreenshot(e);
      if (shot.empty()) {
        std::fprintf(stderr, "tul: the screenshot could not be written\n");
      } else {
        std::fprintf(stderr, "tul: screenshot %s\n", shot.string().c_str());
      }
      return 1;
    }
    case kMsgSysKeyUp:
      // Alt shows the menu in full screen (and opens the strip for the keyboard in a window).
      if (msg.wparam != kVkMenu) return 0;
      if (e.settings.screen_mode != 0) e.menu_shown = true;
      e.menu_requested = true;
      return 0;
    case kMsgDestroy:
      e.flags.quit_requested = true;
      e.app_state = APP_DESTROYED;
      return 1;
    default:
      return 0;
  }
}

}  // namespace tul
