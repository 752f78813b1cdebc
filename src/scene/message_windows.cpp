/*
 * Lays out the message windows for the script and draws them, with their frames, buttons and name
 * plate, over the scene. wnd makes a set of windows, then changes one or all of them by selector;
 * such a change shows once WindowRedraw next draws the window. cls, wndon and wndoff do draw: they
 * take the scene image as the picture without windows and write to the presented image. A fade
 * runs its own message loop inside the command, blending between the scene image and a copy of the
 * finished picture made beforehand.
 */
#include "scene/message_windows.h"

#include <algorithm>
#include <string>

#include "script/interpreter.h"
#include "render/blend.h"
#include "scene/window_pictures.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/messages.h"
#include "script/variables.h"
#include "scene/scene_context.h"

namespace tul {
namespace {

// A plate missing at start-up still takes this much room.
constexpr int kPlateWidth = 384, kPlateHeight = 52;
constexpr int kPlateOffsetX = 140, kPlateOffsetY = 64;
// More windows than any game lays out; a larger count is limited to it.
constexpr int kMaxWindows = 256;
constexpr int kDefaultFadeMs = 100;
constexpr uint64_t kFadeStepMs = 33;

// Values outside the 16-bit range wrap around instead of being limited: 40000 is stored as -25536.
int16_t ArgI16(SceneContext& engine, int i) { return static_cast<int16_t>(ArgInt(engine, i)); }

bool ValidWindow(SceneContext& engine, int index) { return PicturesOf(engine, index) != nullptr; }

void ReportBadWindow(SceneContext& engine, std::string_view command, int index) {
  ShowScriptMessage(engine, Caption::kDebug, "%s に存在しないウィンドウ番号 %d が指定されました。",
                    {command, std::to_string(index)});
}

platform::Rect PlateSize(const SceneContext& engine) {
  const CBuffer& plate = engine.startup.name_window.buffer;
  if (plate.Empty()) return {0, 0, kPlateWidth, kPlateHeight};
  return {0, 0, plate.Width(), plate.Height()};
}

// The frame grows the window to the picture's size.
void ApplyFrame(MessageWindow& w, const WindowPicture& frame) {
  if (!frame.Loaded()) return;
  // A window larger than its frame keeps its size: 300 x 100 with a 640 x 80 frame becomes 640 x
  // 100.
  w.width = static_cast<int16_t>(std::max<int>(w.width, frame.image.Width()));
  w.height = static_cast<int16_t>(std::max<int>(w.height, frame.image.Height()));
}

void SetPictures(SceneContext& engine, int index, int selector) {
  MessageWindow& w = engine.text.windows[static_cast<size_t>(index)];
  WindowPictures& pics = engine.text.windows[static_cast<size_t>(index)].pictures;
  std::string name(ArgText(engine, 2));
  switch (selector) {
    case 6:
      pics.frame.x = ArgInt(engine, 3);
      pics.frame.y = ArgInt(engine, 4);
      // An empty name removes the frame and, with it, the position just stored; the window keeps
      // the size the frame had given it.
      if (name.empty()) {
        pics.frame = WindowPicture{};
      } else if (LoadWindowPicture(engine, pics.frame, name, 1)) {
        ApplyFrame(w, pics.frame);
      }
      break;
    case 7: {
      const int x = ArgInt(engine, 3), y = ArgInt(engine, 4);
      pics.fp_follows_cursor = x == -1 || y == -1;
      LoadWindowPicture(engine, pics.fp_icon, name, 0);
      pics.fp_icon.x = x;
      pics.fp_icon.y = y;
      break;
    }
    case 8:
      LoadWindowPicture(engine, pics.pp_icon, name, 0);
      break;
    default:
      break;
  }
}

void SetLayout(SceneContext& engine, MessageWindow& w, int selector) {
  switch (selector) {
    case 1:
      w.width = ArgI16(engine, 2);
      w.height = ArgI16(engine, 3);
      break;
    case 2:
      w.x = ArgI16(engine, 2);
      w.y = ArgI16(engine, 3);
      break;
    case 4:
      w.origin_x = ArgI16(engine, 2);
      w.origin_y = ArgI16(engine, 3);
      w.line_spacing = ArgInt(engine, 4);
      w.char_spacing = ArgInt(engine, 5);
      w.lines_per_page = ArgInt(engine, 6);
      w.chars_per_line = ArgInt(engine, 7);
      w.CursorToOrigin();
      break;
    case 5: {
      w.area_x = ArgI16(engine, 2);
      w.area_y = ArgI16(engine, 3);
      w.area_width = ArgI16(engine, 4);
      w.area_height = ArgI16(engine, 5);
      const uint32_t rgb = static_cast<uint32_t>(ArgInt(engine, 6));
      w.area_color = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
      // The opacity is copied from the settings as they are now, so a later change of the setting
      // does not reach this field by itself.
      w.area_opacity = static_cast<uint8_t>(engine.settings[kSetWindowOpacity]);
      break;
    }
    default:
      break;
  }
}

void SetButtons(SceneContext& engine, int index) {
  std::vector<WindowButton>& buttons = engine.text.windows[static_cast<size_t>(index)].pictures.buttons;
  std::string_view picture = ArgText(engine, 2);
  // Each call adds one button, so a script that wants to replace the buttons clears them first
  // with an empty picture name.
  if (picture.empty()) {
    buttons.clear();
    return;
  }
  if (buttons.size() >= kMaxWindowButtons) {
    ShowScriptMessage(engine, Caption::kDebug, "ウィンドウ %d のボタンは %d 個までです。",
                      {std::to_string(index), std::to_string(kMaxWindowButtons)});
    return;
  }
  WindowButton b;
  // A button whose picture cannot be loaded is left out altogether, while a failed overlay still
  // lets the button in.
  if (!LoadWindowPicture(engine, b.picture, picture, 3)) return;
  b.word = std::string(ArgText(engine, 3).substr(0, kArgTextMax));
  b.picture.x = ArgInt(engine, 4);
  b.picture.y = ArgInt(engine, 5);
  if (std::string_view overlay = ArgText(engine, 6); !overlay.empty() && LoadWindowPicture(engine, b.overlay, overlay, 1)) {
    b.overlay.x = ArgInt(engine, 7);
    b.overlay.y = ArgInt(engine, 8);
  }
  // Growing the vector can move its buttons, so a WindowButton pointer obtained earlier must not
  // be used after this.
  buttons.push_back(std::move(b));
}

void ApplySelector(SceneContext& engine, int index, int selector) {
  if (selector >= 6 && selector <= 8) {
    SetPictures(engine, index, selector);
  } else {
    SetLayout(engine, engine.text.windows[static_cast<size_t>(index)], selector);
  }
}

void CmdWnd(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  const int selector = ArgInt(engine, 1);
  // Any other selector, such as 0 or 3, makes a new set with the first argument as its count, and
  // the old windows are lost.
  const bool known = selector == 1 || selector == 2 || (selector >= 4 && selector <= 9);
  if (!known) {
    CreateWindowSet(engine, index);
    return;
  }
  if (index == -1) {
    if (selector == 9) return;
    for (int i = 0; ValidWindow(engine, i); ++i) ApplySelector(engine, i, selector);
    return;
  }
  if (!ValidWindow(engine, index)) return ReportBadWindow(engine, "wnd", index);
  if (selector == 9) return SetButtons(engine, index);
  ApplySelector(engine, index, selector);
}

void CmdCls(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  if (!ValidWindow(engine, index)) return ReportBadWindow(engine, "cls", index);
  engine.text.windows[static_cast<size_t>(index)].CursorToOrigin();
  SceneState& scene = engine.scene;
  if (scene.windows_hidden_for_effect) {
    ShowWindowsAgain(engine);
    scene.windows_hidden_for_effect = false;
  }
  WindowRedraw(engine, kPresentedImage, index, kSceneImage);
  // WindowRedraw does not record what it changed, so the rectangle is added here: the frame
  // picture's if one is loaded, else the window's own.
  const platform::Rect r = WindowRect(engine, index);
  scene.dirty.Add(r.x, r.y, r.w, r.h);
}

// Blends from the window-less scene towards `with_window` (up = true) or
// back, over `ms` milliseconds, pumping messages and presenting every step.
void RunWindowFade(SceneContext& engine, const CBuffer& with_window, int ms, bool up) {
  TextHandover& t = engine.text;
  CBuffer& presented = engine.scene.Presented();
  const CBuffer& without = engine.scene.ReadImage(kSceneImage);
  const uint64_t start = engine.Now();
  uint64_t last_step = 0;
  bool first = true;
  while (engine.pump->PumpAndPace()) {
    const uint64_t now = engine.Now();
    // The first pass draws at once; later ones draw when at least 33 ms have gone by, while
    // messages are pumped on each pass.
    if (!first && now - last_step < kFadeStepMs) continue;
    first = false;
    last_step = now;
    // 256 stands for the finished fade. With `ms` at 100, 25 ms in gives a = 64, so x is 0.25 on
    // the way up and 0.75 on the way down.
    int64_t a = static_cast<int64_t>(now - start) * 256 / ms;
    if (IsSkipping(t.display_mode) || engine.settings.effect_skip == 1) a = 256;
    if (engine.keys.IsInputDown(INPUT_CTRL) || a > 255) break;
    const double x = static_cast<double>(up ? a : 256 - a) / 256.0;
    FadeBlend(without, with_window, presented, x);
    engine.host.Present(presented.Pixels(), presented.Stride(), {0, 0, platform::kScreenWidth, platform::kScreenHeight});
  }
  // However the loop ended, by time, by skipping or because the pump stopped, the presented image
  // gets the exact end picture; the last blend may have been well short of it.
  CopyRect(presented, 0, 0, presented.Width(), presented.Height(), up ? with_window : without, 0, 0);
  ReleaseWait(engine);
  engine.scene.dirty.AddAll();
}

// A copy of a screen image in the window fade's end picture (made at the
// first fade, or when the image's size changed); false when it cannot be made.
bool CopyOfImage(SceneContext& engine, int index, CBuffer& out) {
  const CBuffer& image = engine.scene.ReadImage(index);
  if (image.Empty()) return false;
  const bool fits = !out.Empty() && out.Width() == image.Width() && out.Height() == image.Height();
  if (!fits && out.Create(kBufferHeap, image.Width(), image.Height(), &engine.use_mmx) != 0) return false;
  CopyRect(out, 0, 0, image.Width(), image.Height(), image, 0, 0);
  return true;
}

MessageWindow* CurrentOrReport(SceneContext& engine) {
  MessageWindow* w = engine.text.CurrentWindow();
  if (!w || !ValidWindow(engine, engine.text.current_window)) {
    ShowScriptMessage(engine, Caption::kDebug, "カレントウィンドウが指定されていません。", {});
    return nullptr;
  }
  return w;
}

// A zero or negative duration takes the default (a negative one would never end).
int FadeDuration(SceneContext& engine, int fallback) {
  const int ms = ArgInt(engine, 0);
  return ms > 0 ? ms : fallback;
}

void CmdWndOn(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  MessageWindow* w = CurrentOrReport(engine);
  if (!w || w->state != kWindowHiddenByScript) return;
  const int ms = FadeDuration(engine, kDefaultFadeMs);
  w->state = kWindowShown;
  // The fade starts from the window-less scene; the window drawn on it is the finished picture.
  RestoreFromScene(engine, {0, 0, platform::kScreenWidth, platform::kScreenHeight});
  WindowRedraw(engine, kPresentedImage, engine.text.current_window, kSceneImage);
  CBuffer& with_window = engine.scene.window_fade_end;
  if (!CopyOfImage(engine, kPresentedImage, with_window)) return;
  HoldWait(engine, PND_FADE);
  // The fade pumps messages while the command is still running, so in mode 0 saving and loading
  // are switched off until it is over.
  const bool guard = engine.script.mode == 0;
  if (guard) engine.flags.save_enabled = engine.flags.load_enabled = false;
  RunWindowFade(engine, with_window, ms, true);
  if (guard) engine.flags.save_enabled = engine.flags.load_enabled = true;
}

void CmdWndOff(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  MessageWindow* w = CurrentOrReport(engine);
  if (!w || w->state != kWindowShown) return;
  w->state = kWindowHiddenByScript;
  CBuffer& presented = engine.scene.Presented();
  const int ms = ArgInt(engine, 0);
  CBuffer& with_window = engine.scene.window_fade_end;
  // A duration of 0 or less, or an end picture that cannot be made, cuts straight to the
  // window-less scene; unlike wndon, no default duration steps in.
  if (ms <= 0 || !CopyOfImage(engine, kPresentedImage, with_window)) {
    CopyRect(presented, 0, 0, presented.Width(), presented.Height(), engine.scene.ReadImage(kSceneImage), 0, 0);
    engine.scene.dirty.AddAll();
  } else {
    HoldWait(engine, PND_FADE);
    RunWindowFade(engine, with_window, ms, false);
  }
  engine.flags.save_enabled = engine.flags.load_enabled = true;
}

}  // namespace

void CreateWindowSet(SceneContext& engine, int count) {
  if (count <= 0) {
    ShowScriptMessage(engine, Caption::kDebug, "wnd 数指定に 0 以下は渡せません。", {});
    count = 1;
  }
  count = std::min(count, kMaxWindows);
  // Clearing before resizing gives every window its defaults; resizing alone would keep existing
  // windows and their pictures. Pointers into the old set, such as those from PicturesOf, are
  // invalid afterwards.
  engine.text.windows.clear();
  engine.text.windows.resize(static_cast<size_t>(count));
  engine.text.current_window = 0;
}

WindowPictures* PicturesOf(SceneContext& engine, int window) {
  std::vector<MessageWindow>& windows = engine.text.windows;
  if (window < 0 || static_cast<size_t>(window) >= windows.size()) return nullptr;
  return &windows[static_cast<size_t>(window)].pictures;
}

platform::Rect WindowRect(SceneContext& engine, int window) {
  if (!ValidWindow(engine, window)) return {};
  const MessageWindow& w = engine.text.windows[static_cast<size_t>(window)];
  const WindowPicture& frame = w.pictures.frame;
  // The frame's offset counts from the window's corner: a window at (100, 500) with a 640 x 160
  // frame at (-10, 5) covers 640 x 160 from (90, 505), whatever its own width and height say.
  if (frame.Loaded()) return {w.x + frame.x, w.y + frame.y, frame.image.Width(), frame.image.Height()};
  return {w.x, w.y, w.width, w.height};
}

void RestoreFromScene(SceneContext& engine, const platform::Rect& r) {
  // Nothing goes into the dirty list here; the caller has to add the rectangle or present the
  // image itself, as the window fade does.
  CopyRect(engine.scene.Presented(), r.x, r.y, r.w, r.h, engine.scene.ReadImage(kSceneImage), r.x, r.y);
}

void WindowRedraw(SceneContext& engine, int destination, int window, int source) {
  if (!ValidWindow(engine, window)) return;
  CBuffer& dst = engine.scene.Image(destination);
  const CBuffer& src = engine.scene.ReadImage(source);
  if (dst.Empty() || src.Empty()) return;
  const MessageWindow& w = engine.text.windows[static_cast<size_t>(window)];
  WindowPictures& pics = engine.text.windows[static_cast<size_t>(window)].pictures;
  const int alpha = WindowOpacityAlpha(engine);

  const CBuffer& cell = engine.startup.name_cell.buffer;
  const CBuffer& plate = engine.startup.name_window.buffer;
  const CBuffer& cell_size = !cell.Empty() ? cell : plate;
  CopyRect(dst, w.x, w.y, cell_size.Width(), cell_size.Height(), src, w.x, w.y);
  CopyRect(dst, w.x + w.area_x, w.y + w.area_y, w.area_width, w.area_height, src, w.x + w.area_x, w.y + w.area_y);
  DrawWindowPicture(dst, pics.frame, w.x + pics.frame.x, w.y + pics.frame.y, 0, alpha);

  const bool auto_on = engine.settings[kSetAutoAdvance] == 1;
  // The loop matches the hovered button by address, so the pointer has to come from this same
  // vector; a hovered button of another window matches none.
  const WindowButton* hover = ButtonUnderMouse(engine);
  for (WindowButton& b : pics.buttons) {
    const bool active_auto = b.word == "automode" && auto_on;
    // Cell 0 is the plain look, 1 the hovered one and 2 an "automode" button while auto advance is
    // on; 2 wins over hovering.
    b.shown_cell = active_auto ? 2 : 0;
    if (&b == hover) b.shown_cell = active_auto || b.shown_cell == 2 ? 2 : 1;
    DrawWindowPicture(dst, b.picture, w.x + b.picture.x, w.y + b.picture.y, b.shown_cell, 255);
    if (b.overlay.Loaded()) {
      const int ox = w.x + b.overlay.x, oy = w.y + b.overlay.y;
      // The overlay's place counts from the window, not from its button. The scene is put back
      // there first, so translucent pixels do not build up over repeated redraws.
      CopyRect(dst, ox, oy, b.overlay.image.Width(), b.overlay.CellHeight(), src, ox, oy);
      DrawWindowPicture(dst, b.overlay, ox, oy, 0, 255);
    }
  }

  if (engine.script.mode != 2 && !plate.Empty()) {
    const int px = w.x + kPlateOffsetX, py = w.y + kPlateOffsetY;
    CopyRect(dst, px, py, plate.Width(), plate.Height(), src, px, py);
    FadedAlphaBlit(dst, px, py, plate.Width(), plate.Height(), plate, 0, 0, alpha);
  }
}

platform::Rect NamePlateRect(const SceneContext& engine, const MessageWindow& w) {
  // Without a plate picture the size falls back to 384 x 52, so a window at (100, 500) gives a
  // plate of that size at (240, 564).
  platform::Rect r = PlateSize(engine);
  r.x = w.x + kPlateOffsetX;
  r.y = w.y + kPlateOffsetY;
  return r;
}

void ClearScreenImages(SceneContext& engine) {
  for (CBuffer& image : engine.scene.images) {
    if (!image.Empty()) FillColour(image, 0, 0, image.Width(), image.Height(), 0);
  }
  engine.scene.layer_in_scene_image = false;  // both black, each its own
  engine.scene.dirty.AddAll();
  // With this cleared, the next cls does not call ShowWindowsAgain.
  engine.scene.windows_hidden_for_effect = false;
}

bool InstallWindowCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {
      {"wnd", 160, CmdWnd, "i>1:ii|2:ii|4:iiiiii|5:iiiii|6:pii|7:pii|8:p|9:ptii[Pii|*:"},
      {"cls", 192, CmdCls, "i"},
      {"wndon", 224, CmdWndOn, "[i"},
      {"wndoff", 225, CmdWndOff, "[i"}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
