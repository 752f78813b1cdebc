/*
 * Runs the engine's window, input, picture and message boxes on SDL. PumpOne first redraws if
 * Present changed the picture, then hands out posted messages ahead of translated SDL events.
 * Present writes to a streaming texture and to a copy, shown_, which serves as the background of
 * drawn boxes and restores the picture after them. Keys and buttons are polled, while an event
 * watch latches presses too short for a poll to see. Pictures need a successful CreateWindow
 * first.
 */
#include "platform/sdl/sdl_host.h"

#include "platform/desktop_host.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/message_box_controller.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/open_document.h"
#include "platform/text_codec.h"

namespace tul::platform {

// Maps by physical key position, so Z, X, C and V keep their places on other keyboard layouts.
// Keys outside the list give -1, which callers must rule out before using the code as an index.
int KeyCodeOfScancode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_RETURN: return kKeyEnter;
    case SDL_SCANCODE_LCTRL: return kKeyLCtrl;
    case SDL_SCANCODE_LSHIFT: return kKeyLShift;
    case SDL_SCANCODE_Z: return kKeyZ;
    case SDL_SCANCODE_X: return kKeyX;
    case SDL_SCANCODE_C: return kKeyC;
    case SDL_SCANCODE_V: return kKeyV;
    case SDL_SCANCODE_RSHIFT: return kKeyRShift;
    case SDL_SCANCODE_SPACE: return kKeySpace;
    case SDL_SCANCODE_KP_8: return kKeyKp8;
    case SDL_SCANCODE_KP_4: return kKeyKp4;
    case SDL_SCANCODE_KP_6: return kKeyKp6;
    case SDL_SCANCODE_KP_2: return kKeyKp2;
    case SDL_SCANCODE_KP_ENTER: return kKeyKpEnter;
    case SDL_SCANCODE_RCTRL: return kKeyRCtrl;
    case SDL_SCANCODE_HOME: return kKeyHome;
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_PAGEUP: return kKeyPageUp;
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    case SDL_SCANCODE_END: return kKeyEnd;
    case SDL_SCANCODE_DOWN: return kKeyDown;
    case SDL_SCANCODE_PAGEDOWN: return kKeyPageDown;
    case SDL_SCANCODE_DELETE: return kKeyDelete;
    default: return -1;
  }
}

// An empty result means there is no objection. A variable that is set but empty counts as unset,
// and a chosen SDL_VIDEODRIVER passes without a test of whether that driver works.
std::string NoDisplayReason() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return {};
  return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (play with --headless, or choose a video "
         "driver with SDL_VIDEODRIVER)";
}

namespace {

// The reverse table, built once from KeyCodeOfScancode.
const std::array<SDL_Scancode, 256>& ScancodeOfKey() {
  static const std::array<SDL_Scancode, 256> table = [] {
    std::array<SDL_Scancode, 256> t{};
    t.fill(SDL_SCANCODE_UNKNOWN);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      int code = KeyCodeOfScancode(static_cast<SDL_Scancode>(sc));
      // The lowest scancode wins if two give the same code. Codes without a scancode stay
      // SDL_SCANCODE_UNKNOWN, which IsKeyDown tests for.
      if (code >= 0 && code < 256 && t[static_cast<size_t>(code)] == SDL_SCANCODE_UNKNOWN) {
        t[static_cast<size_t>(code)] = static_cast<SDL_Scancode>(sc);
      }
    }
    return t;
  }();
  return table;
}

// SDL_RegisterEvents returns this same value when no event type is left, so it doubles as the "not
// registered" mark that PostMessage checks.
Uint32 gUserEvent = static_cast<Uint32>(-1);

constexpr int kPictureStride = kScreenWidth * 4;

// Left is 0, right is 1 and the other buttons share 2, which WatchPresses drops because only two
// buttons are latched.
int MouseButtonIndex(Uint8 sdl_button) {
  return sdl_button == SDL_BUTTON_LEFT ? 0 : sdl_button == SDL_BUTTON_RIGHT ? 1 : 2;
}

}  // namespace

SdlHost::SdlHost() : audio_(std::make_unique<SdlAudio>()) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Stop signals are the engine's (platform/stop_signals): SDL would turn them
  // into a close request, which asks the player.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "tul: SDL: %s\n", SDL_GetError());
  }
  gUserEvent = SDL_RegisterEvents(1);
  // The watch sees events as they are added to the queue, not when they are polled, so a press is
  // latched even if PumpOne later skips its event.
  SDL_AddEventWatch(&SdlHost::WatchPresses, this);
}

SdlHost::~SdlHost() {
  // Removed first, so no late event reaches a host that is being torn down.
  SDL_DelEventWatch(&SdlHost::WatchPresses, this);
  // Closed by hand because the member audio_ is destroyed only after SDL_Quit; its destructor then
  // finds no open device. Below, texture, renderer and window go in that order, as each depends on
  // the next.
  audio_->Close();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

uint64_t SdlHost::NowMs() { return SDL_GetTicks64(); }

void SdlHost::SleepMs(uint32_t ms) { SDL_Delay(ms); }

// The message itself travels in posted_; the SDL event is an empty wake-up that TranslateEvent
// later drops. Without a registered event type the message is still queued, and the next PumpOne
// finds it.
void SdlHost::PostMessage(Message msg) {
  {
    std::lock_guard guard(posted_lock_);
    posted_.push_back(std::move(msg));
  }
  // Wakes a loop that waits for events; SDL_PushEvent is safe from any thread.
  if (gUserEvent != static_cast<Uint32>(-1)) {
    SDL_Event ev{};
    ev.type = gUserEvent;
    SDL_PushEvent(&ev);
  }
}

// Posted messages go out in the order they arrived and ahead of SDL events, so input waits while
// posted_ has entries. False means that both sources are drained.
bool SdlHost::PumpOne(Message& out) {
  // Rectangles presented since the last iteration reach the window once per iteration.
  if (present_pending_) Redraw();
  {
    std::lock_guard guard(posted_lock_);
    if (!posted_.empty()) {
      out = std::move(posted_.front());
      posted_.pop_front();
      return true;
    }
  }
  SDL_Event ev;
  // Events the engine does not need (mouse motion: the state is polled) are
  // skipped, so that one call hands out at most one engine message.
  while (SDL_PollEvent(&ev)) {
    if (TranslateEvent(ev, out)) return true;
  }
  return false;
}

// Resets out first, so a false return leaves it cleared. Translation has side effects too: focus
// changes set active_, and an exposed window is redrawn at once.
bool SdlHost::TranslateEvent(const SDL_Event& ev, Message& out) {
  out = Message{};
  switch (ev.type) {
    case SDL_QUIT:
      out.id = kMsgClose;
      return true;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.id = kMsgClose; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          active_ = true;
          out.id = kMsgActivate;
          out.wparam = 1;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          active_ = false;
          out.id = kMsgActivate;
          out.wparam = 0;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
          Redraw();
          out.id = kMsgPaint;
          return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
          out.id = kMsgSysCommand;
          out.wparam = kSysMaximize;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          out.id = kMsgSysCommand;
          out.wparam = kSysMinimize;
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          out.id = kMsgSysCommand;
          out.wparam = kSysRestore;
          return true;
        default: return false;
      }
    case SDL_KEYDOWN: {
      // Auto-repeat passes through as further key-down messages, unlike in WatchPresses, which
      // ignores repeats.
      int code = KeyCodeOfScancode(ev.key.keysym.scancode);
      if (code < 0) return false;
      out.id = kMsgKeyDown;
      out.wparam = static_cast<uint64_t>(code);
      return true;
    }
    case SDL_KEYUP:
      // Only the release of Escape is reported, and with kVkEscape instead of the code its press
      // carries.
      if (ev.key.keysym.scancode != SDL_SCANCODE_ESCAPE) return false;
      out.id = kMsgKeyUp;
      out.wparam = kVkEscape;
      return true;
    case SDL_MOUSEWHEEL: {
      int delta = ev.wheel.y;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      if (delta == 0) return false;
      out.id = kMsgMouseWheel;
      // The step count sits in the upper half of the low 32 bits: one step up gives 0x00010000,
      // one step down 0xFFFF0000, whose upper half reads as -1 when taken as signed 16 bits.
      out.wparam = static_cast<uint64_t>(static_cast<uint32_t>(delta) << 16);
      return true;
    }
    case SDL_TEXTINPUT:
      out.id = kMsgTextInput;
      out.text = ev.text.text;
      return true;
    case SDL_TEXTEDITING:
      out.id = kMsgTextEditing;
      out.text = ev.edit.text;
      return true;
    default:
      return false;
  }
}

// Latches presses for the polling calls: a key pressed and released between two polls would
// otherwise go unnoticed. Repeats are skipped, so holding a key does not set its latch again once
// taken. SDL may run a watch on the thread that adds the event, hence the lock. The result is
// ignored for watches.
int SdlHost::WatchPresses(void* self, SDL_Event* ev) {
  auto* host = static_cast<SdlHost*>(self);
  std::lock_guard guard(host->presses_lock_);
  if (ev->type == SDL_KEYDOWN && ev->key.repeat == 0) {
    const int code = KeyCodeOfScancode(ev->key.keysym.scancode);
    if (code >= 0 && code < 256) host->key_presses_[static_cast<size_t>(code)] = true;
  } else if (ev->type == SDL_MOUSEBUTTONDOWN) {
    const int button = MouseButtonIndex(ev->button.button);
    if (button < 2) host->button_presses_[static_cast<size_t>(button)] = true;
  }
  return 0;
}

// Reads and clears under one lock, so a press arriving between the two steps is not lost. The
// reference must point into key_presses_ or button_presses_, which this lock guards.
bool SdlHost::TakePress(bool& pressed) {
  std::lock_guard guard(presses_lock_);
  const bool was = pressed;
  pressed = false;
  return was;
}

void SdlHost::ForgetPresses() {
  std::lock_guard guard(presses_lock_);
  key_presses_.fill(false);
  button_presses_.fill(false);
}

bool SdlHost::IsKeyDown(int code) {
  if (code < 0 || code >= 256) return false;
  // The press is taken whether or not the key is still down: it counts once.
  const bool pressed = TakePress(key_presses_[static_cast<size_t>(code)]);
  SDL_Scancode sc = ScancodeOfKey()[static_cast<size_t>(code)];
  if (sc == SDL_SCANCODE_UNKNOWN) return pressed;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  // The latch answers for a past press, the live state for a key held now. A tap that ended before
  // the poll gives true once and then false; a held key gives true on each poll.
  return pressed || (sc < count && state[sc] != 0);
}

bool SdlHost::IsMouseButtonDown(int button) {
  if (button != 0 && button != 1) return false;
  const bool pressed = TakePress(button_presses_[static_cast<size_t>(button)]);
  Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  return pressed || (state & SDL_BUTTON(button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT)) != 0;
}

// Gathers two sizes that differ on high-DPI displays: ww and wh in window units, as mouse events
// use, and dw and dh in the renderer's pixels. The picture rectangle is in pixels. Asking SDL each
// time means a resize needs no bookkeeping.
SdlHost::Layout SdlHost::CurrentLayout() {
  Layout l{kScreenWidth, kScreenHeight, kScreenWidth, kScreenHeight, {}};
  if (window_) SDL_GetWindowSize(window_, &l.ww, &l.wh);
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &l.dw, &l.dh);
  } else {
    l.dw = l.ww;
    l.dh = l.wh;
  }
  l.pic = PictureRect(l.dw, l.dh);
  return l;
}

SDL_Rect SdlHost::PictureRect(int w, int h) const {
  if (mode_ == ScreenMode::kCentredFull) {
    // Centred without scaling; a drawable smaller than the picture gives negative offsets, which
    // cut opposite edges evenly.
    return SDL_Rect{(w - kScreenWidth) / 2, (h - kScreenHeight) / 2, kScreenWidth, kScreenHeight};
  }
  // Letterboxed: the largest 16:9 rectangle that fits.
  int pw = w, ph = w * kScreenHeight / kScreenWidth;
  // At 1920x1200 the full width gives height 1920 * 720 / 1280 = 1080, which fits and leaves bars
  // of 60 above and below. At 2560x1080 it would give 1440, so the height becomes 1080, the width
  // 1920, and the bars stand at the sides.
  if (ph > h) {
    ph = h;
    pw = h * kScreenWidth / kScreenHeight;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

Point SdlHost::ToPicture(int x, int y) {
  if (!window_) return Point{x, y};
  // Window coordinates -> drawable pixels -> the 1280x720 picture.
  const Layout l = CurrentLayout();
  // A window that reports zero size skips the scaling instead of dividing by zero.
  int px = l.ww > 0 ? x * l.dw / l.ww : x;
  int py = l.wh > 0 ? y * l.dh / l.wh : y;
  const SDL_Rect& pic = l.pic;
  if (pic.w <= 0 || pic.h <= 0) return Point{px, py};
  // In a 1280x800 window with a 2560x1600 drawable the picture is 2560x1440 at y 80: the mouse at
  // 640,400 is pixel 1280,800 and picture point 640,360. Nothing is clamped, so points on the bars
  // can come out negative or past the far edge.
  return Point{(px - pic.x) * kScreenWidth / pic.w, (py - pic.y) * kScreenHeight / pic.h};
}

Point SdlHost::CursorPos() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return ToPicture(x, y);
}

void SdlHost::WarpCursor(Point p) {
  if (!window_) return;
  const Layout l = CurrentLayout();
  // The steps of ToPicture backwards: picture to drawable pixels, then to window units. Each
  // division rounds, so reading the cursor back may not give exactly p.
  int px = l.pic.x + p.x * l.pic.w / kScreenWidth;
  int py = l.pic.y + p.y * l.pic.h / kScreenHeight;
  SDL_WarpMouseInWindow(window_, l.dw > 0 ? px * l.ww / l.dw : px, l.dh > 0 ? py * l.wh / l.dh : py);
}

bool SdlHost::CreateWindow(std::string_view title_sjis) {
  std::string title = Cp932ToUtf8(title_sjis);
  // Created hidden; ShowAndFocus reveals it once the caller is ready.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return false;
  // Kept so that ShowDrawnMessageBox can refuse other threads: SDL's renderer belongs to the
  // thread that created the window.
  window_thread_ = std::this_thread::get_id();
  // No vsync: the frame loop paces itself and must not block in a present.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // On a failure from here on, what was already created stays in the members until the destructor
  // frees it.
  if (!renderer_) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return false;
  // The screen picture is opaque whatever its alpha bytes hold.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  // Black like the cleared window, and without row padding: 1280 * 4 * 720 = 3,686,400 bytes.
  shown_.assign(static_cast<size_t>(kPictureStride) * kScreenHeight, 0);
  // SDL 2 turns text input on by itself on desktops; off, ordinary key presses send no text events
  // until StartTextInput.
  SDL_StopTextInput();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlHost::SetTitle(std::string_view title_sjis) {
  if (window_) SDL_SetWindowTitle(window_, Cp932ToUtf8(title_sjis).c_str());
}

bool SdlHost::SetScreenMode(ScreenMode mode) {
  if (!window_) return false;
  // Desktop fullscreen keeps the display's resolution, so the full-screen modes differ here only
  // in where PictureRect puts the picture.
  Uint32 flags = mode == ScreenMode::kWindowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, flags) != 0) return false;
  // Changed only after SDL accepted the switch, because PictureRect reads it; the redraw then uses
  // the new placement.
  mode_ = mode;
  Redraw();
  return true;
}

void SdlHost::ShowAndFocus() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

// Returns 0 when the mode cannot be read. A failed display lookup gives a negative index, which
// std::max turns into display 0.
int SdlHost::DesktopWidth() {
  // The display the window is on, or the first one before there is a window.
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_DisplayMode mode{};
  return SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.w : 0;
}

bool SdlHost::IsActive() {
  if (!window_) return false;
  Uint32 flags = SDL_GetWindowFlags(window_);
  // active_ changes only when a focus event is translated, so the minimised flag is asked for
  // directly.
  return active_ && (flags & SDL_WINDOW_MINIMIZED) == 0;
}

// Draws the whole window each time, since the back buffer's content is undefined after a present
// and the bars need clearing too. A redraw for any reason also settles a pending Present.
void SdlHost::Redraw() {
  if (!renderer_ || !texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect dst = CurrentLayout().pic;
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  present_pending_ = false;
}

void SdlHost::Present(const uint8_t* pixels, int stride, Rect r) {
  if (!texture_) return;
  // Clipping moves the corner and shrinks the size together: x -10 with w 100 becomes x 0 with w
  // 90. pixels is the origin of the whole picture, so the source offset is taken from the clipped
  // corner.
  if (r.x < 0) { r.w += r.x; r.x = 0; }
  if (r.y < 0) { r.h += r.y; r.y = 0; }
  r.w = std::min(r.w, kScreenWidth - r.x);
  r.h = std::min(r.h, kScreenHeight - r.y);
  if (r.w <= 0 || r.h <= 0) return;
  SDL_Rect area{r.x, r.y, r.w, r.h};
  // BGRA bytes in memory are SDL's ARGB8888 on a little-endian machine.
  const uint8_t* first = pixels + static_cast<ptrdiff_t>(r.y) * stride + r.x * 4;
  SDL_UpdateTexture(texture_, &area, first, stride);
  // Keeps shown_ in step with the texture. Without this copy a drawn box would stand on an
  // outdated background and restore it when it closes.
  for (int y = 0; y < r.h; ++y) {
    std::copy_n(first + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(r.w) * 4,
                shown_.data() + static_cast<ptrdiff_t>(r.y + y) * kPictureStride + r.x * 4);
  }
  present_pending_ = true;
}

MsgAnswer SdlHost::ShowMessageBox(std::string_view caption_sjis, std::string_view text_sjis,
                                  MsgButtons buttons, MsgIcon icon) {
  MessageBoxContent content{caption_sjis, text_sjis, buttons, icon};
  // A message only informs (OK alone): the same one again and again offers to
  // stop showing it; a question is always asked.
  const auto verdict = buttons == MsgButtons::kOk ? repeated_boxes_.Note(caption_sjis, text_sjis)
                                                  : RepeatedBoxes::Verdict::kShow;
  if (verdict == RepeatedBoxes::Verdict::kOfferToHide) content.buttons = MsgButtons::kOkOrHide;
  if (StopRequested() || verdict == RepeatedBoxes::Verdict::kHidden) {
    // The run is ending (no box waits for a click, SDL's own box could not be
    // ended) or the player stopped this message: the text still reaches them.
    std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(caption_sjis).c_str(), Cp932ToUtf8(text_sjis).c_str());
    // Built from the buttons the caller asked for, not from content.buttons, which may hold the
    // offer to hide.
    return MessageBoxController(buttons).EscapeAnswer();
  }
  std::optional<MsgAnswer> answer = ShowDrawnMessageBox(content);
  if (!answer) answer = ShowSdlMessageBox(content);
  // kHide stays inside this class: the caller asked for a plain OK box, so it gets kOk once the
  // message is recorded.
  if (*answer != MsgAnswer::kHide) return *answer;
  repeated_boxes_.Hide(caption_sjis, text_sjis);
  return MsgAnswer::kOk;
}

// Runs its own event loop over the standing picture until there is an answer. An empty result
// comes only before that loop, when nothing could be drawn, and sends the caller to SDL's box.
std::optional<MsgAnswer> SdlHost::ShowDrawnMessageBox(const MessageBoxContent& content) {
  // A box asked for while one is up (from inside the painter), or from another
  // thread, goes to SDL's box.
  if (!box_painter_ || !renderer_ || !texture_ || in_drawn_box_ ||
      std::this_thread::get_id() != window_thread_) {
    return std::nullopt;
  }
  in_drawn_box_ = true;
  std::vector<uint8_t> frame(shown_.size());
  MessageBoxController controller(content.buttons);
  // Each repaint starts from the untouched picture in shown_ and writes to frame, so button states
  // never pile up. The layout goes to the controller so that mouse points match the buttons on
  // screen.
  auto paint = [&] {
    MessageBoxLayout layout;
    if (!box_painter_->Paint(content, controller.State(), shown_.data(), kPictureStride, frame.data(),
                             kPictureStride, layout)) {
      return false;
    }
    controller.SetLayout(layout);
    SDL_UpdateTexture(texture_, nullptr, frame.data(), kPictureStride);
    Redraw();
    return true;
  };
  if (!paint()) {
    in_drawn_box_ = false;
    return std::nullopt;
  }
  // The cursor may already rest on a button.
  controller.MouseMove(CursorPos());
  // A negative hovered means no button is under the cursor, and the first painting still holds.
  if (controller.State().hovered >= 0) paint();
  // Boxes of the start-up come before the window is shown.
  const bool was_hidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
  if (was_hidden) ShowAndFocus();

  std::optional<MsgAnswer> answer;
  bool window_closed = false, quit_requested = false;
  while (!answer) {
    // The time limit or a stop signal closes the box as Escape would; the
    // engine's loop then ends the run.
    if (StopRequested()) {
      answer = controller.EscapeAnswer();
      break;
    }
    SDL_Event ev;
    // The 200 ms limit brings the loop back to StopRequested even when no event arrives.
    if (!SDL_WaitEventTimeout(&ev, 200)) continue;
    const MessageBoxState before = controller.State();
    switch (ev.type) {
      case SDL_QUIT:
        // A quit that gets here had no close of the window before it, so it is remembered and
        // pushed again once the box is gone.
        quit_requested = !window_closed;
        answer = controller.EscapeAnswer();
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            window_closed = true;
            answer = controller.EscapeAnswer();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST: {
            // The engine follows the activation once the box is gone.
            Message activate;
            // active_ is updated at once and only the message waits. The wake-up event that
            // PostMessage pushes comes back to this loop, where the default case drops it.
            if (TranslateEvent(ev, activate)) PostMessage(std::move(activate));
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED: Redraw(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        controller.KeyDown(KeyCodeOfScancode(ev.key.keysym.scancode), ev.key.repeat != 0);
        break;
      case SDL_KEYUP: answer = controller.KeyUp(KeyCodeOfScancode(ev.key.keysym.scancode)); break;
      case SDL_MOUSEMOTION: controller.MouseMove(ToPicture(ev.motion.x, ev.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
        controller.MouseDown(ToPicture(ev.button.x, ev.button.y), MouseButtonIndex(ev.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        answer = controller.MouseUp(ToPicture(ev.button.x, ev.button.y), MouseButtonIndex(ev.button.button));
        break;
      default: break;  // posted messages stay queued for the engine
    }
    // Repaints only when the event changed the controller's state. If painting fails now, the box
    // is answered as by Escape instead of waiting unseen.
    if (!answer && !(controller.State() == before) && !paint()) answer = controller.EscapeAnswer();
  }
  // The presses that worked the box are the box's: none of them reaches the game.
  ForgetPresses();
  // The game presents only what changes: the picture under the box comes back.
  SDL_UpdateTexture(texture_, nullptr, shown_.data(), kPictureStride);
  Redraw();
  // Puts the start-up state back, so showing the window for good is still left to ShowAndFocus.
  if (was_hidden) SDL_HideWindow(window_);
  // Closing the window answered the box; the quit that follows it must not end
  // the game. A quit of its own (a signal) still reaches the game.
  if (window_closed) SDL_FlushEvent(SDL_QUIT);
  if (quit_requested) {
    // Pushed after the flush above, which would otherwise remove it; PumpOne later turns it into
    // kMsgClose.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  in_drawn_box_ = false;
  return answer;
}

// Takes the boxes the drawn version refuses, as it needs neither the painter nor the renderer.
// Button ids here are 1 for the first choice and 0 for the second, while the controller counts its
// buttons from 0.
MsgAnswer SdlHost::ShowSdlMessageBox(const MessageBoxContent& content) {
  std::string caption = Cp932ToUtf8(content.caption_sjis);
  std::string text = Cp932ToUtf8(content.text_sjis);
  SDL_MessageBoxButtonData ok_cancel[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"}};
  SDL_MessageBoxButtonData yes_no[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
  SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  SDL_MessageBoxData data{};
  data.flags = content.icon == MsgIcon::kError     ? SDL_MESSAGEBOX_ERROR
               : content.icon == MsgIcon::kWarning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
  // May still be null before CreateWindow; SDL then shows a box without a parent.
  data.window = window_;
  data.title = caption.c_str();
  data.message = text.c_str();
  SDL_MessageBoxButtonData ok_or_hide[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
      {0, 0, "今後このメッセージを表示しない"}};
  data.numbuttons = 2;
  switch (content.buttons) {
    case MsgButtons::kOk:
      data.numbuttons = 1;
      data.buttons = ok;
      break;
    case MsgButtons::kOkCancel: data.buttons = ok_cancel; break;
    case MsgButtons::kYesNo: data.buttons = yes_no; break;
    case MsgButtons::kOkOrHide: data.buttons = ok_or_hide; break;
  }
  int pressed = 1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // No box could be shown (an X server without core fonts): the message still reaches the player.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    pressed = 1;
  }
  MessageBoxController answers(content.buttons);
  // Id 1 becomes button 0 and other ids button 1: in a Yes/No box, No has id 0 and so asks for the
  // second button's answer. A box that could not be shown counts as id 1.
  return answers.AnswerOf(pressed == 1 ? 0 : 1);
}

void SdlHost::StartTextInput(Rect where) {
  SDL_Rect r{where.x, where.y, where.w, where.h};
  // Set before input starts, so an input method can place its candidate list by the text field.
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}

void SdlHost::StopTextInput() { SDL_StopTextInput(); }

AudioDevice& SdlHost::Audio() { return *audio_; }

// Blocks until the opener has exited, because SpawnOpener waits for it.
bool SdlHost::OpenDocument(std::string_view target_utf8) { return SpawnOpener(target_utf8); }

std::unique_ptr<Host> CreateDesktopHost() { return std::make_unique<SdlHost>(); }

}  // namespace tul::platform
