// The seam between the engine and the machine. Everything the engine asks of an
// operating system goes through this interface, in the engine's own terms:
// Shift-JIS text, the engine's message numbers and its key codes.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/geometry.h"
#include "platform/stop_signals.h"

namespace tul::platform {

// Message numbers of the engine's window protocol.
enum MessageId : uint32_t {
  kMsgNone = 0,
  kMsgDestroy = 0x0002,
  kMsgActivate = 0x0006,   // wparam: 0 inactive, 1 active
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgKeyUp = 0x0101,      // wparam: virtual key (kVkEscape is the only one sent)
  kMsgSysKeyUp = 0x0105,   // wparam: kVkMenu, a press and release of Alt alone
  kMsgCommand = 0x0111,    // wparam: command id
  kMsgSysCommand = 0x0112, // wparam: system command
  kMsgMouseWheel = 0x020A, // wparam: delta << 16 (one notch is +-1 here)
  kMsgUser = 0x0400,
  kMsgSoundEnd = kMsgUser + 1,  // wparam: sound channel
  kMsgTextInput = 0x8001,       // text: committed UTF-8 text, converted by the owner
  kMsgTextEditing = 0x8002,     // text: the composition being typed
  kMsgKeyDown = 0x8003,         // wparam: key code; for edit boxes (Backspace, arrows, Tab, Enter)
  kMsgToggleScreen = 0x8004,    // Alt+Enter or F11: windowed <-> scaled full screen
  kMsgScreenshot = 0x8005,      // F12
};

constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kSysMaximize = 0xF030;
constexpr uint32_t kSysMinimize = 0xF020;
constexpr uint32_t kSysRestore = 0xF120;

struct Message {
  uint32_t id = kMsgNone;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  std::string text;
};

// Key codes of the engine's input tables (keyboard scan codes).
enum KeyCode : int {
  kKeyEscape = 1, kKeyBackspace = 14, kKeyTab = 15, kKeyEnter = 28, kKeyLCtrl = 29,
  kKeyLShift = 42, kKeyZ = 44, kKeyX = 45, kKeyC = 46, kKeyV = 47, kKeyRShift = 54,
  kKeySpace = 57, kKeyKp8 = 72, kKeyKp4 = 75, kKeyKp6 = 77, kKeyKp2 = 80,
  kKeyKpEnter = 156, kKeyRCtrl = 157, kKeyHome = 199, kKeyUp = 200, kKeyPageUp = 201,
  kKeyLeft = 203, kKeyRight = 205, kKeyEnd = 207, kKeyDown = 208, kKeyPageDown = 209,
  kKeyDelete = 211,
  kKeyPadStart = 240,  // no keyboard key has it: the game pad's Start alone
};

using tul::Contains;
using tul::Point;
using tul::Rect;

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

enum class ScreenMode : int { kWindowed = 0, kScaledFull = 1, kCentredFull = 2 };

// kOkOrHide: OK and "今後このメッセージを表示しない", the drawing host's own offer
// for a message repeated; the engine asks for the other three.
enum class MsgButtons { kOk, kOkCancel, kYesNo, kOkOrHide };
using tul::MsgIcon;
enum class MsgAnswer { kOk, kCancel, kYes, kNo, kHide };

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

class AudioDevice;
class MessageBoxPainter;

class Host {
 public:
  virtual ~Host() = default;

  // Clock in milliseconds; the engine clock.
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // Sleeps up to ms, waking early when a message or any input arrives.
  virtual void WaitForInput(uint32_t ms) = 0;

  // The last engine-clock time of the run (`--until`). Every loop, the
  // nested ones and the host's own message boxes included, ends there.
  void SetTimeLimit(uint64_t at_ms) { time_limit_ms_ = at_ms; }
  // True once the time limit has passed or a stop signal has come.
  bool StopRequested() { return StopSignal() != 0 || NowMs() > time_limit_ms_; }

  // Removes at most one message from the queue. False when there was none.
  virtual bool PumpOne(Message& out) = 0;
  // Queues a message for a later PumpOne; safe from any thread.
  virtual void PostMessage(Message msg) = 0;

  // Held now, or pressed since the last query of that key or button: a tap
  // between two queries (shorter than a frame) still counts, once.
  virtual bool IsKeyDown(int code) = 0;
  // Button 0 left, 1 right.
  virtual bool IsMouseButtonDown(int button) = 0;
  // Cursor in client (virtual-screen) coordinates.
  virtual Point CursorPos() = 0;
  virtual void WarpCursor(Point p) = 0;

  // Window. Titles and texts are Shift-JIS as the engine holds them.
  virtual bool CreateWindow(std::string_view title_sjis) = 0;
  virtual void SetTitle(std::string_view title_sjis) = 0;
  virtual bool SetScreenMode(ScreenMode mode) = 0;
  virtual void ShowAndFocus() = 0;
  virtual void Minimize() = 0;
  // Width of the desktop the window opens on, in pixels; 0 when unknown.
  virtual int DesktopWidth() = 0;
  // The desktop's size in pixels, read again on every call; 0x0 when unknown.
  virtual Size Desktop() = 0;
  // The monitor's display modes, as the system lists them.
  virtual std::vector<Size> DisplayModes() = 0;
  virtual bool IsActive() = 0;
  // Shows the rectangle r of a 1280x720 BGRA picture (stride in bytes).
  virtual void Present(const uint8_t* pixels, int stride, Rect r) = 0;
  // The engine-drawn menu strip, 1280 pixels wide and `height` rows of BGRA
  // (tightly packed), shown above the picture in windowed mode: the window
  // grows by its height and the cursor's y is negative over it. Height 0
  // removes it; full screen never shows it (the engine draws its own drop-down).
  virtual void SetMenuStrip(const uint8_t* /*bgra*/, int /*height*/) {}
  // True when the cursor is over the shown menu strip; `at` is then in the
  // strip's own pixels (x 0..1279, y 0..height-1).
  virtual bool CursorOnStrip(Point& /*at*/) { return false; }

  virtual MsgAnswer ShowMessageBox(std::string_view caption_sjis, std::string_view text_sjis,
                                   MsgButtons buttons, MsgIcon icon) = 0;
  // The version dialog: a box with one OK button that is never counted as a
  // repeated message.
  virtual void ShowVersionDialog(std::string_view caption_sjis, std::string_view text_sjis) {
    ShowMessageBox(caption_sjis, text_sjis, MsgButtons::kOk, MsgIcon::kInformation);
  }
  // Lets the engine draw message boxes inside the window (null: the host's own
  // box again). Hosts without a window ignore it.
  virtual void SetMessageBoxPainter(MessageBoxPainter* /*painter*/) {}

  // One-line text entry: composition and committed text arrive as messages.
  virtual void StartTextInput(Rect where) = 0;
  virtual void StopTextInput() = 0;

  // The sound output; never null (a device that failed to open plays nothing).
  virtual AudioDevice& Audio() = 0;

  // Opens a document or address with the desktop's default action, without a shell.
  virtual bool OpenDocument(std::string_view target_utf8) = 0;

  // Boxes that reported an error or a warning (not questions, not the
  // script's own debug output): `play --strict` ends with 2 after any.
  void CountProblemBox() { ++problem_boxes_; }
  int ProblemBoxes() const { return problem_boxes_; }

 private:
  uint64_t time_limit_ms_ = std::numeric_limits<uint64_t>::max();
  int problem_boxes_ = 0;
};

}  // namespace tul::platform
