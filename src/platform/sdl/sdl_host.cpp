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
#include "platform/screen_layout.h"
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

std::optional<PadBinding> PadBindingOfButton(Uint8 button) {
  const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return name ? PadBindingByName(name) : std::nullopt;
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
  // The window surface is the display server's own image (shared memory on
  // X11), not a texture drawn by a renderer: only changed rectangles travel.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "tul: SDL: %s\n", SDL_GetError());
  }
  // Pads are a bonus: without them the keyboard and the mouse still play.
  // The pads already plugged in arrive as added devices.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "tul: SDL game controllers: %s\n", SDL_GetError());
  }
  gUserEvent = SDL_RegisterEvents(1);
  SDL_AddEventWatch(&SdlHost::WatchPresses, this);
}

SdlHost::~SdlHost() {
  SDL_DelEventWatch(&SdlHost::WatchPresses, this);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  audio_->Close();
  DropRenderer();
  if (shown_surface_) SDL_FreeSurface(shown_surface_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

uint64_t SdlHost::NowMs() { return SDL_GetTicks64(); }

void SdlHost::SleepMs(uint32_t ms) { SDL_Delay(ms); }

void SdlHost::WaitForInput(uint32_t ms) {
  {
    std::lock_guard guard(posted_lock_);
    if (!posted_.empty()) return;
  }
  // Posted messages push an event too, so this wakes for them as well.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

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

bool SdlHost::PumpOne(Message& out) {
  // Rectangles presented since the last iteration reach the window once per iteration.
  Flush();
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A resized window shows the picture letterboxed through the renderer,
          // the 1:1 window through its surface again.
          Redraw();
          return false;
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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's contents are gone: the whole picture is uploaded again.
      if (ev.type == SDL_RENDER_DEVICE_RESET) DropRenderer();
      Redraw();
      return false;
    case SDL_KEYDOWN: {
      if (TranslateKey(ev.key, out)) return true;
      if (swallow_enter_ && ev.key.keysym.scancode == SDL_SCANCODE_RETURN) return false;
      int code = KeyCodeOfScancode(ev.key.keysym.scancode);
      if (code < 0) return false;
      out.id = kMsgKeyDown;
      out.wparam = static_cast<uint64_t>(code);
      return true;
    }
    case SDL_KEYUP:
      if (TranslateKey(ev.key, out)) return true;
      if (ev.key.keysym.scancode != SDL_SCANCODE_ESCAPE) return false;
      out.id = kMsgKeyUp;
      out.wparam = kVkEscape;
      return true;
    case SDL_MOUSEWHEEL: {
      int delta = ev.wheel.y;
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      if (delta == 0) return false;
      out.id = kMsgMouseWheel;
      out.wparam = static_cast<uint64_t>(static_cast<uint32_t>(delta) << 16);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      PlugPad(ev.cdevice);
      return false;
    case SDL_CONTROLLERBUTTONDOWN: {
      // Screens that read keys as messages (the menu, the edit box) take the pad's too.
      const std::optional<PadBinding> binding = PadBindingOfButton(ev.cbutton.button);
      if (!binding) return false;
      if (binding->wheel != 0) {
        out.id = kMsgMouseWheel;
        out.wparam = static_cast<uint64_t>(static_cast<uint32_t>(binding->wheel) << 16);
      } else {
        out.id = kMsgKeyDown;
        out.wparam = static_cast<uint64_t>(binding->key);
      }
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

bool SdlHost::TranslateKey(const SDL_KeyboardEvent& key, Message& out) {
  const SDL_Scancode sc = key.keysym.scancode;
  const bool alt_key = sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT;
  if (key.type == SDL_KEYUP) {
    if (sc == SDL_SCANCODE_RETURN) swallow_enter_ = false;
    if (!alt_key) return false;
    // Alt alone shows the menu; the Alt that ends Alt+Enter does not.
    const bool alone = alt_alone_;
    alt_alone_ = false;
    if (!alone) return false;
    out.id = kMsgSysKeyUp;
    out.wparam = kVkMenu;
    return true;
  }
  if (alt_key) {
    if (key.repeat == 0) alt_alone_ = true;
    return false;
  }
  alt_alone_ = false;
  if (key.repeat != 0) return false;
  if (sc == SDL_SCANCODE_F11 || ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                                 (key.keysym.mod & KMOD_ALT) != 0)) {
    if (sc != SDL_SCANCODE_F11) swallow_enter_ = true;
    out.id = kMsgToggleScreen;
    return true;
  }
  if (sc == SDL_SCANCODE_F12) {
    out.id = kMsgScreenshot;
    return true;
  }
  return false;
}

int SdlHost::WatchPresses(void* self, SDL_Event* ev) {
  auto* host = static_cast<SdlHost*>(self);
  std::lock_guard guard(host->presses_lock_);
  if (ev->type == SDL_KEYDOWN && ev->key.repeat == 0 && (ev->key.keysym.mod & KMOD_ALT) == 0) {
    const int code = KeyCodeOfScancode(ev->key.keysym.scancode);
    if (code >= 0 && code < 256) host->key_presses_[static_cast<size_t>(code)] = true;
  } else if (ev->type == SDL_MOUSEBUTTONDOWN) {
    const int button = MouseButtonIndex(ev->button.button);
    if (button < 2) host->button_presses_[static_cast<size_t>(button)] = true;
  } else {
    host->NotePad(*ev);
  }
  return 0;
}

void SdlHost::NotePad(const SDL_Event& ev) {
  int pressed = -1;
  switch (ev.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::optional<PadBinding> binding = PadBindingOfButton(ev.cbutton.button);
      if (!binding || binding->key < 0) return;
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      pad_keys_.Button(ev.cbutton.which, binding->key, down);
      if (down) pressed = binding->key;
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pressed = pad_keys_.Stick(ev.caxis.which, StickAxis::kX, ev.caxis.value);
      } else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pressed = pad_keys_.Stick(ev.caxis.which, StickAxis::kY, ev.caxis.value);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // A pad pulled out with a button down must not hold it for ever.
      pad_keys_.Remove(ev.cdevice.which);
      break;
    default: return;
  }
  if (pressed >= 0 && pressed < 256) key_presses_[static_cast<size_t>(pressed)] = true;
}

void SdlHost::PlugPad(const SDL_ControllerDeviceEvent& device) {
  if (device.type == SDL_CONTROLLERDEVICEADDED) {
    // `which` is the device index here; the pad's events carry its instance id.
    if (!SDL_IsGameController(device.which)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device.which);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.contains(id)) {
      SDL_GameControllerClose(pad);  // the one opened already holds its own reference
      return;
    }
    pads_[id] = pad;
    return;
  }
  auto it = pads_.find(device.which);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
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
  // The Enter of Alt+Enter switched the screen; it is not the game's.
  if (code == kKeyEnter && (swallow_enter_ || (SDL_GetModState() & KMOD_ALT) != 0)) {
    TakePress(key_presses_[static_cast<size_t>(code)]);
    return false;
  }
  // The press is taken whether or not the key is still down: it counts once.
  const bool pressed = TakePress(key_presses_[static_cast<size_t>(code)]);
  {
    std::lock_guard guard(presses_lock_);
    if (pad_keys_.Held(code)) return true;
  }
  SDL_Scancode sc = ScancodeOfKey()[static_cast<size_t>(code)];
  if (sc == SDL_SCANCODE_UNKNOWN) return pressed;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  return pressed || (sc < count && state[sc] != 0);
}

bool SdlHost::IsMouseButtonDown(int button) {
  if (button != 0 && button != 1) return false;
  const bool pressed = TakePress(button_presses_[static_cast<size_t>(button)]);
  Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  return pressed || (state & SDL_BUTTON(button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT)) != 0;
}

SdlHost::Layout SdlHost::CurrentLayout() {
  Layout l{kScreenWidth, kScreenHeight, kScreenWidth, kScreenHeight, 0, {}};
  if (window_) {
    SDL_GetWindowSize(window_, &l.ww, &l.wh);
    // The drawable is larger than the window on a high-density display.
    if (renderer_) {
      SDL_GetRendererOutputSize(renderer_, &l.dw, &l.dh);
    } else {
      l.dw = l.ww;
      l.dh = l.wh;
    }
  }
  // The strip takes the top rows of the window; the picture the rest.
  l.strip = l.wh > 0 ? StripHeight() * l.dh / l.wh : 0;
  l.pic = PictureRectIn(mode_, Size{l.dw, l.dh - l.strip});
  l.pic.y += l.strip;
  return l;
}

Point SdlHost::ToPicture(int x, int y) {
  if (!window_) return Point{x, y};
  // Window coordinates -> drawable pixels -> the 1280x720 picture.
  const Layout l = CurrentLayout();
  const Point drawable{l.ww > 0 ? x * l.dw / l.ww : x, l.wh > 0 ? y * l.dh / l.wh : y};
  return AreaToPicture(l.pic, drawable);
}

Point SdlHost::CursorPos() {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return ToPicture(x, y);
}

Point SdlHost::WindowPointOf(Point p) {
  if (!window_) return p;
  const Layout l = CurrentLayout();
  const Point d = PictureToArea(l.pic, p);
  return {l.dw > 0 ? d.x * l.ww / l.dw : d.x, l.dh > 0 ? d.y * l.wh / l.dh : d.y};
}

void SdlHost::WarpCursor(Point p) {
  if (!window_) return;
  const Point w = WindowPointOf(p);
  SDL_WarpMouseInWindow(window_, w.x, w.y);
}

bool SdlHost::CreateWindow(std::string_view title_sjis) {
  std::string title = Cp932ToUtf8(title_sjis);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                             kScreenHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  window_thread_ = std::this_thread::get_id();
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SetIcon();
  shown_.assign(static_cast<size_t>(kPictureStride) * kScreenHeight, 0);
  shown_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(shown_.data(), kScreenWidth, kScreenHeight, 32, kPictureStride,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!shown_surface_) return false;
  // The screen picture is opaque whatever its alpha bytes hold.
  SDL_SetSurfaceBlendMode(shown_surface_, SDL_BLENDMODE_NONE);
  SDL_StopTextInput();
  redraw_all_ = true;
  Flush();
  return !surface_failed_ || renderer_;
}

bool SdlHost::EnsureRenderer() {
  if (renderer_ && texture_) return true;
  // No vsync: the frame loop paces itself and must not block in a present.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kScreenHeight);
  if (!texture_) {
    DropRenderer();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  redraw_all_ = true;
  return true;
}

void SdlHost::DropRenderer() {
  if (strip_texture_) SDL_DestroyTexture(strip_texture_);
  strip_texture_ = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  redraw_all_ = true;
}

bool SdlHost::UseWindowSurface() {
  if (surface_failed_ || mode_ != ScreenMode::kWindowed) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != kScreenWidth || h != kScreenHeight + StripHeight()) return false;
  // A high-density display has more pixels than the window has points: the
  // renderer draws at the drawable's size, sharp.
  int pw = 0, ph = 0;
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
  if (pw != w || ph != h) return false;
  // The renderer owns the window while it exists.
  if (renderer_) DropRenderer();
  return true;
}

bool SdlHost::Show(const uint8_t* pixels, const SDL_Rect* rects, int count) {
  if (!window_ || count <= 0) return false;
  if (UseWindowSurface()) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    const int strip = StripHeight();
    if (target && target->w == kScreenWidth && target->h == kScreenHeight + strip) {
      SDL_Surface* source = shown_surface_;
      SDL_Surface* other = pixels == shown_.data()
                               ? nullptr
                               : SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), kScreenWidth,
                                                                    kScreenHeight, 32, kPictureStride,
                                                                    SDL_PIXELFORMAT_ARGB8888);
      if (other) {
        SDL_SetSurfaceBlendMode(other, SDL_BLENDMODE_NONE);
        source = other;
      }
      bool ok = true;
      std::vector<SDL_Rect> shown(rects, rects + count);
      for (SDL_Rect& r : shown) {
        SDL_Rect from = r;
        r.y += strip;
        ok = SDL_BlitSurface(source, &from, target, &r) == 0 && ok;
      }
      if (other) SDL_FreeSurface(other);
      if (strip > 0 && redraw_all_) {
        SDL_Surface* bar = SDL_CreateRGBSurfaceWithFormatFrom(strip_.data(), kScreenWidth, strip, 32, kPictureStride,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (bar) {
          SDL_SetSurfaceBlendMode(bar, SDL_BLENDMODE_NONE);
          SDL_Rect at{0, 0, kScreenWidth, strip};
          ok = SDL_BlitSurface(bar, nullptr, target, &at) == 0 && ok;
          shown.push_back(at);
          SDL_FreeSurface(bar);
        }
      }
      if (ok && SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size())) == 0) return true;
    }
    // No surface for this window (a driver without one): the renderer takes over for good.
    std::fprintf(stderr, "tul: SDL window surface: %s; presenting through the renderer\n", SDL_GetError());
    surface_failed_ = true;
    redraw_all_ = true;
  }
  if (!EnsureRenderer()) return false;
  // Only the changed part of the texture is uploaded; the quad is drawn whole.
  SDL_Rect bounds = rects[0];
  for (int i = 1; i < count; ++i) SDL_UnionRect(&bounds, &rects[i], &bounds);
  if (redraw_all_) bounds = SDL_Rect{0, 0, kScreenWidth, kScreenHeight};
  const uint8_t* first = pixels + static_cast<ptrdiff_t>(bounds.y) * kPictureStride + bounds.x * 4;
  SDL_UpdateTexture(texture_, &bounds, first, kPictureStride);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Layout layout = CurrentLayout();
  const Rect& pic = layout.pic;
  const SDL_Rect dst{pic.x, pic.y, pic.w, pic.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  if (StripHeight() > 0) {
    if (!strip_texture_ || redraw_all_) {
      if (strip_texture_) SDL_DestroyTexture(strip_texture_);
      strip_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kScreenWidth,
                                         strip_height_);
      if (strip_texture_) SDL_UpdateTexture(strip_texture_, nullptr, strip_.data(), kPictureStride);
    }
    // Unscaled in height, as wide as the window: its items keep their places.
    const SDL_Rect bar{0, 0, layout.dw, layout.strip};
    if (strip_texture_) SDL_RenderCopy(renderer_, strip_texture_, nullptr, &bar);
  }
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlHost::Flush() {
  if (!window_) return;
  if (redraw_all_) {
    pending_.assign(1, SDL_Rect{0, 0, kScreenWidth, kScreenHeight});
  }
  if (pending_.empty()) return;
  const bool all = redraw_all_;
  if (Show(shown_.data(), pending_.data(), static_cast<int>(pending_.size())) && all) redraw_all_ = false;
  pending_.clear();
}

void SdlHost::SetIcon() {
  // A 32x32 icon drawn here: a deep blue tile with a light page and three text lines.
  constexpr int kSide = 32;
  std::array<uint32_t, kSide * kSide> pixels{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool corner = (x < 2 || x >= kSide - 2) && (y < 2 || y >= kSide - 2);
      uint32_t c = corner ? 0x00000000u : 0xFF1C2E5Au;
      if (x >= 7 && x < 25 && y >= 5 && y < 27) c = 0xFFF4EEDCu;
      if (x >= 10 && x < 22 && (y == 10 || y == 15 || y == 20)) c = 0xFF1C2E5Au;
      if (x >= 10 && x < 17 && y == 20) c = 0xFFC8463Cu;
      pixels[static_cast<size_t>(y * kSide + x)] = c;
    }
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kSide, kSide, 32, kSide * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlHost::SetTitle(std::string_view title_sjis) {
  if (window_) SDL_SetWindowTitle(window_, Cp932ToUtf8(title_sjis).c_str());
}

bool SdlHost::SetScreenMode(ScreenMode mode) {
  if (!window_) return false;
  Uint32 flags = mode == ScreenMode::kWindowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    std::fprintf(stderr, "tul: full screen: %s\n", SDL_GetError());
    return false;
  }
  mode_ = mode;
  if (mode == ScreenMode::kWindowed) {
    // Back to the 1280x720 client area (and the menu strip), centred.
    SizeWindowForStrip();
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  Redraw();
  return true;
}

void SdlHost::ShowAndFocus() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlHost::Minimize() {
  if (window_) SDL_MinimizeWindow(window_);
}

int SdlHost::DesktopWidth() { return Desktop().w; }

Size SdlHost::Desktop() {
  // The display the window is on, or the first one before there is a window.
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_DisplayMode mode{};
  return SDL_GetDesktopDisplayMode(display, &mode) == 0 ? Size{mode.w, mode.h} : Size{};
}

std::vector<Size> SdlHost::DisplayModes() {
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  std::vector<Size> modes;
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back(Size{mode.w, mode.h});
  }
  return modes;
}

void SdlHost::ShowVersionDialog(std::string_view caption_sjis, std::string_view text_sjis) {
  // Drawn like a message box, but never offered to be hidden as a repeat.
  MessageBoxContent content{caption_sjis, text_sjis, MsgButtons::kOk, MsgIcon::kInformation};
  if (StopRequested()) return;
  if (!ShowDrawnMessageBox(content)) ShowSdlMessageBox(content);
}

bool SdlHost::IsActive() {
  if (!window_) return false;
  Uint32 flags = SDL_GetWindowFlags(window_);
  // active_ changes only when a focus event is translated, so the minimised flag is asked for
  // directly.
  return active_ && (flags & SDL_WINDOW_MINIMIZED) == 0;
}

void SdlHost::Redraw() {
  redraw_all_ = true;
  Flush();
}

void SdlHost::SizeWindowForStrip() {
  if (window_ && mode_ == ScreenMode::kWindowed) SDL_SetWindowSize(window_, kScreenWidth, kScreenHeight + strip_height_);
}

void SdlHost::SetMenuStrip(const uint8_t* bgra, int height) {
  height = bgra ? std::clamp(height, 0, kScreenHeight) : 0;
  const bool resized = height != strip_height_;
  strip_height_ = height;
  strip_.assign(bgra, bgra + static_cast<ptrdiff_t>(height) * kPictureStride);
  if (strip_texture_) SDL_DestroyTexture(strip_texture_);
  strip_texture_ = nullptr;
  if (resized) SizeWindowForStrip();
  Redraw();
}

bool SdlHost::CursorOnStrip(Point& at) {
  if (!window_ || StripHeight() <= 0) return false;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const Layout l = CurrentLayout();
  const int rows = l.dh > 0 ? l.strip * l.wh / l.dh : 0;  // window points
  if (y < 0 || y >= rows || x < 0 || x >= l.ww) return false;
  at = Point{l.ww > 0 ? x * kScreenWidth / l.ww : x, y * StripHeight() / std::max(rows, 1)};
  return true;
}

void SdlHost::Present(const uint8_t* pixels, int stride, Rect r) {
  if (!shown_surface_) return;
  if (r.x < 0) { r.w += r.x; r.x = 0; }
  if (r.y < 0) { r.h += r.y; r.y = 0; }
  r.w = std::min(r.w, kScreenWidth - r.x);
  r.h = std::min(r.h, kScreenHeight - r.y);
  if (r.w <= 0 || r.h <= 0) return;
  // BGRA bytes in memory are SDL's ARGB8888 on a little-endian machine.
  const uint8_t* first = pixels + static_cast<ptrdiff_t>(r.y) * stride + r.x * 4;
  for (int y = 0; y < r.h; ++y) {
    std::copy_n(first + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(r.w) * 4,
                shown_.data() + static_cast<ptrdiff_t>(r.y + y) * kPictureStride + r.x * 4);
  }
  // Many small pieces of one frame travel as their bounding rectangle.
  constexpr size_t kMaxPieces = 16;
  SDL_Rect area{r.x, r.y, r.w, r.h};
  if (pending_.size() >= kMaxPieces) {
    for (const SDL_Rect& held : pending_) SDL_UnionRect(&area, &held, &area);
    pending_.clear();
  }
  pending_.push_back(area);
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

std::optional<MsgAnswer> SdlHost::ShowDrawnMessageBox(const MessageBoxContent& content) {
  // A box asked for while one is up (from inside the painter), or from another
  // thread, goes to SDL's box.
  if (!box_painter_ || !shown_surface_ || in_drawn_box_ ||
      std::this_thread::get_id() != window_thread_) {
    return std::nullopt;
  }
  in_drawn_box_ = true;
  std::vector<uint8_t> frame(shown_.size());
  MessageBoxController controller(content.buttons);
  auto paint = [&] {
    MessageBoxLayout layout;
    if (!box_painter_->Paint(content, controller.State(), shown_.data(), kPictureStride, frame.data(),
                             kPictureStride, layout)) {
      return false;
    }
    controller.SetLayout(layout);
    const SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
    redraw_all_ = true;
    return Show(frame.data(), &all, 1);
  };
  if (!paint()) {
    in_drawn_box_ = false;
    return std::nullopt;
  }
  // The cursor may already rest on a button.
  controller.MouseMove(CursorPos());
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
    if (!SDL_WaitEventTimeout(&ev, 200)) continue;
    const MessageBoxState before = controller.State();
    switch (ev.type) {
      case SDL_QUIT:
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
            if (TranslateEvent(ev, activate)) PostMessage(std::move(activate));
            break;
          }
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED: {
            const SDL_Rect all{0, 0, kScreenWidth, kScreenHeight};
            redraw_all_ = true;
            Show(frame.data(), &all, 1);
            break;
          }
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        controller.KeyDown(KeyCodeOfScancode(ev.key.keysym.scancode), ev.key.repeat != 0);
        break;
      case SDL_KEYUP: answer = controller.KeyUp(KeyCodeOfScancode(ev.key.keysym.scancode)); break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED: PlugPad(ev.cdevice); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        // A answers with the focused button, B as Escape does, the cross moves the focus.
        const std::optional<PadBinding> binding = PadBindingOfButton(ev.cbutton.button);
        if (!binding || binding->key < 0) break;
        const int key = binding->key == kKeySpace ? kKeyEscape : binding->key;
        if (ev.type == SDL_CONTROLLERBUTTONDOWN) controller.KeyDown(key, false);
        else answer = controller.KeyUp(key);
        break;
      }
      case SDL_MOUSEMOTION: controller.MouseMove(ToPicture(ev.motion.x, ev.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
        controller.MouseDown(ToPicture(ev.button.x, ev.button.y), MouseButtonIndex(ev.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        answer = controller.MouseUp(ToPicture(ev.button.x, ev.button.y), MouseButtonIndex(ev.button.button));
        break;
      default: break;  // posted messages stay queued for the engine
    }
    if (!answer && !(controller.State() == before) && !paint()) answer = controller.EscapeAnswer();
  }
  // The presses that worked the box are the box's: none of them reaches the game.
  ForgetPresses();
  // The game presents only what changes: the picture under the box comes back.
  Redraw();
  if (was_hidden) SDL_HideWindow(window_);
  // Closing the window answered the box; the quit that follows it must not end
  // the game. A quit of its own (a signal) still reaches the game.
  if (window_closed) SDL_FlushEvent(SDL_QUIT);
  if (quit_requested) {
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
  // The input method's window goes beside the box wherever the picture lies.
  const Point a = WindowPointOf({where.x, where.y}), b = WindowPointOf({where.x + where.w, where.y + where.h});
  SDL_Rect r{a.x, a.y, b.x - a.x, b.y - a.y};
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}

void SdlHost::StopTextInput() { SDL_StopTextInput(); }

AudioDevice& SdlHost::Audio() { return *audio_; }

// Blocks until the opener has exited, because SpawnOpener waits for it.
bool SdlHost::OpenDocument(std::string_view target_utf8) { return SpawnOpener(target_utf8); }

std::unique_ptr<Host> CreateDesktopHost() { return std::make_unique<SdlHost>(); }

}  // namespace tul::platform
