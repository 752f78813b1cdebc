// The scene's presentation: the screen images, the whole-screen redraw the
// interpreter asks for, what changed handed to the host, and what the
// interpreter asks of the message windows.
#include <algorithm>

#include "platform/show_message.h"
#include "resources/weather_pictures.h"
#include "scene/backlog.h"
#include "scene/buttons.h"
#include "scene/gauges.h"
#include "scene/choices.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"

namespace tul {

// The text now visible on the current page: what is already in pending_log plus, while text is
// still being typed out (PND_TEXT), the characters of text_buffer the display has reached.
std::string ShownPageText(const TextHandover& t) {
  std::string page = t.pending_log;
  if (t.wait_state == PND_TEXT) {
    // The cursor may stand past the end of the buffer, so it is clamped. With log_start 3, cursor
    // 10 and 8 bytes of text, end is 8 and 5 bytes are added; with log_start at or past end
    // nothing is.
    const size_t end = std::min(t.display_cursor, t.text_buffer.size());
    if (t.log_start < end) page.append(t.text_buffer, t.log_start, end - t.log_start);
  }
  return page;
}

namespace {

// A whole-screen redraw the interpreter asked for: the scene without windows,
// then the current window with its page.
void RecomposeWindows(SceneContext& engine) {
  TextHandover& t = engine.text;
  t.full_redraw = false;
  t.window_redraw_requested = false;
  RestoreFromScene(engine, {0, 0, platform::kScreenWidth, platform::kScreenHeight});
  engine.scene.dirty.AddAll();
  const MessageWindow* w = t.CurrentWindow();
  if (!w || w->state != kWindowShown) return;
  RedrawPageText(engine, ShownPageText(t));
}

}  // namespace

void PresentScene(SceneContext& engine) {
  TextHandover& t = engine.text;
  // A full redraw goes ahead at once, while a mere window redraw request waits, still set, as long
  // as a text step is due. Flush comes last so that the rectangles marked by the redraw go out in
  // the same call.
  if (t.full_redraw || (t.window_redraw_requested && !TextStepDue(engine))) RecomposeWindows(engine);
  engine.scene.dirty.Flush(engine.host, engine.scene.Presented());
}

int WindowPresenter::CreateFont(int size) {
  SceneContext& engine = engine_;
  FontDesc desc;
  desc.height = size;
  desc.weight = 400;
  desc.face = engine.settings.font_face.empty() ? std::string(kDefaultFontFace) : engine.settings.font_face;
  engine.font.SetFont(desc);
  return engine.font.CellWidth();
}

void InitSceneData(SceneContext& engine) {
  // The reset must come first: it replaces the whole record, so weather or images set up before it
  // would be lost.
  engine.scene = SceneState{};
  engine.scene.weather = WeatherSet(LoadWeatherPictures(engine.host));
  for (CBuffer& image : engine.scene.images) {
    // Create answers 0 on success. A failure is reported for the image concerned and the loop goes
    // on to the next.
    if (image.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, &engine.use_mmx) != 0) {
      ShowBox(engine.host, Caption::kVirtualScreen, Sjis("VirtualScreen生成エラー"));
    }
  }
}

void WindowPresenter::ResetScene() {
  SpriteState& sprites = engine_.scene.sprites;
  // The new set gets the old one's count, so script sprite numbers keep their range.
  CreateSpriteSet(sprites, sprites.Count());
  sprites.background_colour = 0;
  ResetScriptButtons(engine_);
  engine_.scene.buttons.right_click_value = -1;
  ResetGauges(engine_);
  ClearScreenImages(engine_);
}

void WindowPresenter::AdvanceRequest(int kind) { tul::AdvanceRequest(engine_, kind); }

void WindowPresenter::AddBacklogEntry(std::string_view text) { tul::AddBacklogEntry(engine_, text); }

void WindowPresenter::ClearBacklog() { tul::ClearBacklog(engine_); }

void WindowPresenter::ShowChoices() { tul::ShowChoices(engine_); }

void WindowPresenter::PlayerKey(int key) {
  const uint32_t state = engine_.text.wait_state;
  // The open backlog takes all keys first. Otherwise 4 steps back and 8 steps forward among
  // choices or buttons, and 1024 goes to the backlog in the remaining cases.
  if (state == PND_BACKLOG) return BacklogKey(engine_, key);
  if ((key == 4 || key == 8) && state == PND_SLCT) return ChoiceKeyStep(engine_, key == 4 ? -1 : 1);
  if ((key == 4 || key == 8) && state == PND_BUTTON) return ButtonKeyStep(engine_, key == 4 ? -1 : 1);
  if (key == 1024) BacklogKey(engine_, key);
}

void WindowPresenter::Wheel(int64_t value) { BacklogWheel(engine_, value); }

void WindowPresenter::GlideToCurrent() {
  if (engine_.text.wait_state == PND_SLCT) PointAtChoice(engine_, true);
}

ModalPump& NoModalPump() {
  // A function-local static is built on first use, so a SceneContext may take its address at
  // whatever point of start-up it is made.
  static ModalPump none;
  return none;
}

}  // namespace tul
