// Polled input: every decision is a query of the current key and mouse state.
// The cursor is kept in client coordinates; the game works in the virtual
// 1280 x 720 picture, mapped per screen mode.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "base/thread.h"
#include "platform/win_hooks.h"

namespace tul {

enum InputMask : uint32_t {
  INPUT_ENTER = 0x1,
  INPUT_SPACE = 0x2,
  INPUT_UP = 0x4,
  INPUT_DOWN = 0x8,
  INPUT_LEFT = 0x10,
  INPUT_RIGHT = 0x20,
  INPUT_SHIFT = 0x40,
  INPUT_CTRL = 0x80,
  INPUT_PAGEUP = 0x100,
  INPUT_PAGEDOWN = 0x200,
  INPUT_HOME = 0x400,
  INPUT_END = 0x800,
  INPUT_WHEEL = 0x1000,
  INPUT_Z = 0x10000,
  INPUT_X = 0x20000,
  INPUT_C = 0x40000,
  INPUT_V = 0x80000,
  INPUT_START = 0x100000,  // the game pad's Start: the configuration screen
};

// Where the virtual picture lies in the client area: scaled full screen fills
// the rectangle, centred full screen is offset by its corner, a window shows
// it one to one.
struct ScreenLayout {
  platform::ScreenMode mode = platform::ScreenMode::kWindowed;
  platform::Rect picture{0, 0, platform::kScreenWidth, platform::kScreenHeight};
};

platform::Point ClientToVirtual(const ScreenLayout& layout, platform::Point client);
platform::Point VirtualToClient(const ScreenLayout& layout, platform::Point virtual_point);

// Glides the system cursor towards a target: 46.6 % of the remaining distance
// every 33 ms. Runs as a thread beside the engine, or is stepped by the frame
// loop on the engine clock (headless runs, where time is virtual).
class CMouse : public CThread {
 public:
  static constexpr uint32_t kStepMs = 33;
  static constexpr double kStepFraction = 0.466;

  explicit CMouse(platform::Host& host) : host_(host) {}
  ~CMouse() override { Stop(); }

  // Starts a glide from `from` to `target` (client coordinates).
  void Begin(platform::Point from, platform::Point target);
  // One glide step; moves the system cursor. Nothing when no glide is active.
  void Step();
  // The steps that are due by now on the engine clock, one per 33 ms since
  // the glide began (or since the last step).
  void StepDue(uint64_t now);
  bool Active();
  platform::Point Current();

 protected:
  void Run() override;

 private:
  platform::Host& host_;
  bool active_ = false;
  platform::Point target_;
  platform::Point current_;
  uint64_t last_step_ = 0;
};

class CKeyManager : public IWinHook {
 public:
  enum class GlideDriver { kThread, kFrameLoop };

  explicit CKeyManager(platform::Host& host) : host_(host), mouse_(host) {}

  // Starts the glide thread (kThread) and reads the cursor. 0 when the thread
  // cannot be started. With kFrameLoop the loop calls StepGlide instead.
  int Init(GlideDriver driver);
  // Stops the glide thread.
  void Shutdown() { mouse_.Stop(); }

  // True while the input of the mask is held; refreshes the cursor position
  // unless Enter or Space is held (a click keeps the position it went down at).
  bool IsInputDown(uint32_t mask, platform::Point* where = nullptr);
  bool IsKeyDown(int code);
  // Button 0 left, 1 right; only while the cursor lies within the range.
  bool IsMouseButtonDown(int button);

  // Refreshes the stored cursor position unless Enter or Space is held.
  void RefreshCursor();
  platform::Point Cursor() const { return cursor_; }
  // The cursor (the stored one while frozen) in virtual coordinates.
  platform::Point CursorToVirtual();
  bool EnterHeld() const { return enter_held_; }
  bool SpaceHeld() const { return space_held_; }
  void SetRange(int width, int height) { range_w_ = width; range_h_ = height; }
  // Set by the presentation whenever the screen mode or the window changes.
  void SetLayout(const ScreenLayout& layout) { layout_ = layout; }
  const ScreenLayout& Layout() const { return layout_; }

  // Moves the cursor to a virtual point at once.
  void WarpCursor(platform::Point virtual_point);
  // Glides the cursor to a virtual point; only with the glide option 1 and an
  // active window.
  void GlideCursor(platform::Point virtual_point);
  // The frame loop's share of gliding when the glide has no thread.
  void StepGlide(uint64_t now) { if (driver_ == GlideDriver::kFrameLoop) mouse_.StepDue(now); }
  CMouse& Mouse() { return mouse_; }

  int64_t PendingWheel() const { return pending_wheel_; }
  void ClearWheel() { pending_wheel_ = 0; }

  int glide_option = 0;  // copy of the mouse-glide setting

  int OnMessage(const platform::Message& msg) override;

 private:
  platform::Host& host_;
  CMouse mouse_;
  GlideDriver driver_ = GlideDriver::kFrameLoop;
  ScreenLayout layout_;
  platform::Point cursor_;
  bool enter_held_ = false;
  bool space_held_ = false;
  int range_w_ = platform::kScreenWidth;
  int range_h_ = platform::kScreenHeight;
  int64_t pending_wheel_ = 0;
};

}  // namespace tul
