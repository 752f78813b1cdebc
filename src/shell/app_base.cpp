/*
 * Brings the game up, runs its frame loop and takes it down again. StartUp settles the save
 * folder, takes the one-copy lock, creates the window and builds the root object, which StartRoot
 * then initialises and hooks up. MainLoop uses that root without a test, so it may run only after
 * StartUp has returned true. Between frames, OnMessage follows the activation of the window and
 * moves the game out of full screen and back.
 */
#include "shell/app_base.h"

#include <cstdio>
#include <new>

#include "persistence/save_dir.h"
#include "render/message_box_painter.h"
#include "shell/cpu.h"
#include "shell/main_loop.h"
#include "shell/menu_commands.h"
#include "shell/menu_view.h"
#include "platform/screen_layout.h"
#include "platform/show_message.h"

namespace tul {

using namespace platform;

bool StartRoot(CTulBase& root, IWinHook* app) {
  Engine& e = root.engine();
  e.processor_class = ProcessorClass();
  e.use_mmx = UseMmxFor(e.processor_class);
  // The glide is stepped by the frame loop: the window system is driven from the
  // engine thread only, and a virtual clock needs the steps in frame order.
  if (!e.keys.Init(CKeyManager::GlideDriver::kFrameLoop)) {
    ShowMessage(e.host, Sjis("キーマネージャークラスの初期化に失敗しました。"));
    return false;
  }
  e.keys.SetRange(kScreenWidth, kScreenHeight);
  if (!root.Init()) return false;
  // The hook list gets plain pointers, so ShutDown clears it before the root is destroyed. The app
  // hook is optional.
  if (app) e.hooks.Add(app);
  e.hooks.Add(&root);
  e.hooks.Add(&e.keys);
  e.display_modes = platform::UsableDisplayModes(e.host.DisplayModes());
  ShowMenuStrip(e);
  e.host.ShowAndFocus();
  e.host.StopTextInput();
  // Set last: OnMessage ignores activation messages while the state is APP_NONE.
  e.app_state = APP_ACTIVE;
  return true;
}

CAppBase::CAppBase(Host& host, EngineConfig config) : host_(host), config_(std::move(config)) {}

// ShutDown may therefore follow an explicit call or a StartUp that stopped halfway, which is why
// it tests root_.
CAppBase::~CAppBase() { ShutDown(); }

bool CAppBase::StartUp() {
  // The save folder comes first: the lock lives in it when there is no runtime folder.
  const persistence::SaveDir save = persistence::ResolveSaveDir(config_.game_dir, config_.save_dir);
  if (!save.ok && !config_.save_dir.empty()) {
    // A folder the player named is not silently replaced, nor played without.
    ShowMessage(host_, persistence::SaveDirFailureMessage(save.dir));
    return false;
  }
  if (!save.refused.empty()) ShowMessage(host_, persistence::SaveDirRefusedMessage(save.refused));
  switch (lock_.Acquire(config_.game_dir, config_.save_dir, InstanceLock::LockDir(save.dir))) {
    // No message is shown here; second_instance_ tells this case from the other failures.
    case InstanceLock::Result::kHeldElsewhere: second_instance_ = true; return false;
    case InstanceLock::Result::kUnavailable:
      std::fprintf(stderr, "tul: %s; playing without the one-copy lock\n", lock_.Error().c_str());
      break;
    case InstanceLock::Result::kAcquired: break;
  }
  // The resolved folder replaces the configured one only after the lock has been given the
  // original setting, and before the root is built from config_.
  config_.save_dir = save.dir;
  if (!host_.CreateWindow(config_.title_sjis)) {
    ShowMessage(host_, Sjis("ウィンドウの作成に失敗しました。"));
    return false;
  }
  try {
    root_ = std::make_unique<CTulBase>(host_, config_);
  } catch (const std::bad_alloc&) {
    ShowMessage(host_, Sjis("TULクラスの作成に失敗しました。"));
    return false;
  }
  box_painter_ = std::make_unique<CMessageBoxPainter>(host_);
  host_.SetMessageBoxPainter(box_painter_.get());
  if (!StartRoot(*root_, this)) return false;
  return true;
}

void CAppBase::MainLoop(const LoopObserver& observe) {
  Engine& e = root_->engine();
  root_->Prologue();
  uint64_t iteration = 0;
  while (RunIteration(e)) {
    // The observer sees iterations numbered from 1; the one that ends the loop is not reported.
    if (observe) observe(e, ++iteration);
  }
  root_->Exit();
}

void CAppBase::ShutDown() {
  if (root_) {
    root_->engine().keys.Shutdown();
    root_->engine().hooks.Clear();
    root_.reset();
  }
  // The host holds a plain pointer to the painter, so it is taken back before the painter is
  // destroyed.
  host_.SetMessageBoxPainter(nullptr);
  box_painter_.reset();
  lock_.Release();
}

void CAppBase::LeaveFullScreenWhileAway(Engine& e) {
  if (e.settings.screen_mode == 0 || e.flags.version_dialog_open || e.app_state == APP_QUITTING) return;
  // Noted before the switch to windowed mode, so that ReturnToFullScreen knows which mode to
  // restore.
  remembered_mode_ = static_cast<ScreenMode>(e.settings.screen_mode);
  SwitchScreenMode(e, ScreenMode::kWindowed);
  host_.Minimize();
  host_.SleepMs(100);
  // Set only once the window is minimised, so an activation message handled during the switch does
  // not go back to full screen.
  iconified_from_full_ = true;
}

void CAppBase::ReturnToFullScreen(Engine& e) {
  // Cleared first, so a message handled while the window is shown or the mode switched cannot
  // start a second return.
  iconified_from_full_ = false;
  host_.ShowAndFocus();
  SwitchScreenMode(e, remembered_mode_);
}

int CAppBase::OnMessage(const Message& msg) {
  // Messages can come before the root is built or after it is gone; they are ignored then.
  if (!root_) return 0;
  Engine& e = root_->engine();
  switch (msg.id) {
    case kMsgActivate:
      if (msg.wparam == 0) {
        if (e.app_state == APP_NONE || e.app_state == APP_DESTROYED) return 0;
        // Quitting is kept: losing or gaining the focus must not turn it back into a running
        // state.
        if (e.app_state != APP_QUITTING) e.app_state = APP_INACTIVE;
        LeaveFullScreenWhileAway(e);
        return 0;
      }
      if (e.app_state == APP_NONE) return 0;
      // Both the flag and an active window are needed, so a window that was never minimised from
      // full screen keeps its mode.
      if (iconified_from_full_ && host_.IsActive()) ReturnToFullScreen(e);
      if (e.app_state != APP_QUITTING && e.app_state != APP_DESTROYED) e.app_state = APP_ACTIVE;
      return 0;
    case kMsgSysCommand:
      // Restoring the window minimised from full screen restores the full screen.
      if (msg.wparam == kSysRestore && iconified_from_full_ && e.app_state != APP_NONE) ReturnToFullScreen(e);
      return 0;
    default: return 0;
  }
}

}  // namespace tul
