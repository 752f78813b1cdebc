// A checked slot file put back into the running game.
#include <algorithm>

#include "media/sound_channels.h"
#include "platform/show_message.h"
#include "render/blend.h"
#include "saves/game_slots.h"
#include "render/colour_filter.h"
#include "scene/composition.h"
#include "scene/effects.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/sprites.h"
#include "scene/buttons.h"
#include "scene/gauges.h"
#include "scene/window_pictures.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_files.h"
#include "script/system_commands.h"
#include "script/text_line.h"

namespace tul {

using persistence::SlotFile;
using persistence::SlotVariable;

namespace {

// The scene back to its state before any load: no tasks, the current
// window's text at its origin and hidden, nothing waited for, every sound
// channel stopped.
void ResetForLoad(SceneContext& engine) {
  // Has to run before RestoreHeaderAndState: CurrentWindow must still mean the window of the game
  // being left, which would otherwise stay on show.
  TextHandover& t = engine.text;
  t.effects.Clear();
  if (MessageWindow* w = t.CurrentWindow()) {
    w->CursorToOrigin();
    w->state = kWindowHiddenByScript;
  }
  t.wait_state = PND_NONE;
  // The mode tested here is the one before the load. ApplySavedGame makes the same test again at
  // its end with the loaded mode.
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = true;
  for (int ch = 0; ch < kSoundChannelCount; ++ch) StopEffect(engine, ch);
  t.display_mode = DISP_NORMAL;
}

// Appends one variable to the list and calls itself for the elements of a list, so nested records
// rebuild nested nodes. Order is kept because Append is called in record order.
void StoreVariable(NodeList& list, const SlotVariable& v) {
  ScriptNode& node = list.Append(v.name, v.kind);
  node.cell = v.cell;
  if (v.kind == kKindString) node.text = v.text;
  if (v.kind == kKindList) {
    NodeList& elements = node.MakeList();
    for (const SlotVariable& e : v.elements) StoreVariable(elements, e);
  }
}

void RestoreVariables(NodeList& list, const std::vector<SlotVariable>& records) {
  // Emptied first, so that variables the running game had but the save lacks do not survive the
  // load.
  list.Clear();
  for (const SlotVariable& v : records) {
    // Records of any other kind are dropped, although VariablesOf may have saved them.
    if (v.kind == kKindInt || v.kind == kKindFloat || v.kind == kKindString || v.kind == kKindList) StoreVariable(list, v);
  }
}

// Builds the nodes that FrameOf reads. Each kind of frame needs its own layout, and a name that is
// none of the four is skipped.
void RestoreCallStack(NodeList& stack, const std::vector<persistence::SlotFrame>& frames) {
  stack.Clear();
  for (const persistence::SlotFrame& f : frames) {
    if (f.name == "top") {
      stack.Append("top", kKindInt);
    } else if (f.name == "wh") {
      stack.Append("wh", kKindInt).SetInt(f.line);
    } else if (f.name == "gsb") {
      // The parts all carry the name of their frame and are known by position only: file, section,
      // line, marker. FrameOf expects exactly these four.
      NodeList& parts = stack.Append("gsb", kKindList).MakeList();
      parts.Append("gsb", kKindString).SetText(f.file_name);
      parts.Append("gsb", kKindString).SetText(f.section_label);
      parts.Append("gsb", kKindInt).SetInt(f.line);
      parts.Append("gsb", kKindString).SetText(f.marker);
    } else if (f.name == "jsb") {
      // A "jsb" frame stays in the same file, so it holds just section and line.
      NodeList& parts = stack.Append("jsb", kKindList).MakeList();
      parts.Append("jsb", kKindString).SetText(f.section_label);
      parts.Append("jsb", kKindInt).SetInt(f.line);
    }
  }
}

// A saved picture into a window picture; an empty name empties it.
void RestoreWindowPicture(SceneContext& engine, WindowPicture& pic, const std::string& name, int cells) {
  if (name.empty()) {
    FreeWindowPicture(pic);
    return;
  }
  LoadWindowPicture(engine, pic, name, cells);
}

// Writes a saved window over the live one of the same index. Numbers are narrowed to the live
// fields without a range check, so they have to fit already. What an absent entry means differs:
// no frame empties the frame, while absent icons or an empty button list leave the live ones in
// place.
void RestoreWindow(SceneContext& engine, MessageWindow& w, const persistence::SlotWindow& s) {
  w.x = static_cast<int16_t>(s.x), w.y = static_cast<int16_t>(s.y);
  w.width = static_cast<int16_t>(s.width), w.height = static_cast<int16_t>(s.height);
  w.tint_percent = static_cast<int8_t>(s.tint_percent);
  w.area_x = static_cast<int16_t>(s.area_x), w.area_y = static_cast<int16_t>(s.area_y);
  w.area_width = static_cast<int16_t>(s.area_width), w.area_height = static_cast<int16_t>(s.area_height);
  w.area_color = {s.area_color.red, s.area_color.green, s.area_color.blue};
  // The player's present setting wins over the opacity in the save, so loading an old game does
  // not undo it.
  w.area_opacity = static_cast<uint8_t>(engine.settings[kSetWindowOpacity]);
  w.origin_x = static_cast<int16_t>(s.origin_x), w.origin_y = static_cast<int16_t>(s.origin_y);
  w.line_spacing = s.line_spacing, w.char_spacing = s.char_spacing;
  w.lines_per_page = s.lines_per_page, w.chars_per_line = s.chars_per_line;

  WindowPictures& p = w.pictures;
  if (!s.frame) {
    FreeWindowPicture(p.frame);
  } else {
    RestoreWindowPicture(engine, p.frame, s.frame->picture, 1);
    p.frame.x = s.frame->x, p.frame.y = s.frame->y;
    p.frame.cell = 0;
  }
  if (s.fp_icon) {
    // Back from the saved count less one: a saved 7 loads the picture as 8 cells.
    RestoreWindowPicture(engine, p.fp_icon, s.fp_icon->picture, s.fp_icon->cells_minus1 + 1);
    p.fp_icon.x = s.fp_icon->x, p.fp_icon.y = s.fp_icon->y;
    // The -1 that WindowOf writes for an icon following the cursor.
    p.fp_follows_cursor = s.fp_icon->auto_position == -1;
    p.fp_icon.cell = 0;
  }
  if (s.pp_icon) {
    RestoreWindowPicture(engine, p.pp_icon, s.pp_icon->picture, s.pp_icon->cells_minus1 + 1);
    p.pp_icon.x = s.pp_icon->x, p.pp_icon.y = s.pp_icon->y;
    p.pp_icon.cell = 0;
  }
  // A save without buttons keeps the live ones. Otherwise they are replaced as a whole, not merged
  // by index.
  if (s.buttons.empty()) return;
  p.buttons.clear();
  for (const persistence::SlotWindowButton& e : s.buttons) {
    WindowButton b;
    // Button pictures are loaded as three cells, their overlays as one. A button without a picture
    // name keeps its command and place.
    if (!e.picture.empty()) LoadWindowPicture(engine, b.picture, e.picture, 3);
    b.word = e.command;
    b.picture.x = e.x, b.picture.y = e.y;
    // The overlay gets its place only if its picture was loaded.
    if (!e.overlay_picture.empty() && LoadWindowPicture(engine, b.overlay, e.overlay_picture, 1)) {
      b.overlay.x = e.overlay_x, b.overlay.y = e.overlay_y;
    }
    p.buttons.push_back(std::move(b));
  }
}

// A saved sprite into the sprite of its index: its picture loaded again (or
// the sprite hidden), then its place and how it is drawn.
void RestoreSprite(SceneContext& engine, PictureRecord& r, const persistence::SlotSprite& s) {
  // Only the name is cleared here; the fields below are set in either case.
  if (s.picture.empty()) {
    r.name.clear();
  } else {
    LoadSpritePicture(engine, r, s.picture, kSlotBackground);
  }
  // Set after the picture is loaded, so that the saved values stand over whatever the load put
  // into these fields. Moving them up could lose the saved cell or place.
  r.x = static_cast<int16_t>(s.x), r.y = static_cast<int16_t>(s.y);
  r.cells_minus1 = static_cast<int8_t>(s.cells_minus1), r.cell = static_cast<int8_t>(s.cell);
  r.sprite_class = static_cast<uint8_t>(s.sprite_class);
  r.blend = static_cast<int8_t>(s.blend);
  r.anchor = static_cast<int8_t>(s.anchor);
  r.current_sequence = static_cast<uint16_t>(s.animation);
}

// A saved script button into the button of its index, at state 0.
void RestoreButton(SceneContext& engine, ScriptButton& b, const persistence::SlotScriptButton& s) {
  if (s.picture.empty()) {
    b.picture.name.clear();
  } else {
    LoadSpritePicture(engine, b.picture, s.picture, kSlotButton);
  }
  b.picture.x = static_cast<int16_t>(s.x), b.picture.y = static_cast<int16_t>(s.y);
  // The slot record has no cell count for script buttons, so the three cells are fixed here:
  // cells_minus1 of 2 means cells 0 to 2.
  b.picture.cells_minus1 = 2;
  b.picture.cell = 0;
  b.label = s.label;
  b.label_x = static_cast<int16_t>(s.label_x), b.label_y = static_cast<int16_t>(s.label_y);
}

// Two fields have other names in the record: opacity goes to tint and shown to state. A gauge has
// no picture, so no engine is needed and the function is passed to RestoreByIndex as it is.
void RestoreGauge(Gauge& g, const persistence::SlotGauge& s) {
  g.red = s.colour.red, g.green = s.colour.green, g.blue = s.colour.blue;
  g.x = static_cast<int16_t>(s.x), g.y = static_cast<int16_t>(s.y);
  g.width = static_cast<int16_t>(s.width), g.height = static_cast<int16_t>(s.height);
  g.tint = static_cast<int8_t>(s.opacity);
  g.state = static_cast<uint8_t>(s.shown);
  g.direction = static_cast<int16_t>(s.direction);
  g.maximum = static_cast<int16_t>(s.maximum), g.value = static_cast<int16_t>(s.value);
}

// Entry i of a section into record i of its set; extra entries of either side are left.
template <typename Record, typename Entry, typename Apply>
void RestoreByIndex(std::vector<Record>& set, const std::vector<Entry>& entries, Apply apply) {
  // Stops at the shorter side. With 10 live records and 8 entries, records 8 and 9 keep what they
  // had; with 12 entries the last two are ignored.
  for (size_t i = 0; i < set.size() && i < entries.size(); ++i) apply(set[i], entries[i]);
}

// Takes over only what can be set before the script text is entered. The line and marker follow in
// EnterSavedLine, the cursor in RestorePage and the wait state in ShowRestoredScene.
void RestoreHeaderAndState(SceneContext& engine, const SlotFile& f) {
  InterpreterState& interp = engine.interp;
  ScriptState& script = engine.script;
  TextHandover& t = engine.text;
  interp.memo = f.memo;
  interp.save_comment = f.comment;
  script.file_name = f.file_name;
  script.section_label = f.section_label;
  t.pending_log = f.pending_log;
  t.text_buffer = f.page_text;

  SoundRecord& sound = engine.sound.record;
  // Assigned by position, in the order in which CaptureGame fills the sound part.
  sound = {f.sound.bgm_mode, f.sound.bgm_hold, f.sound.bgm_name, f.sound.se_mode, f.sound.se_name,
           f.sound.env_mode, f.sound.env_name};
  // From here on CurrentWindow refers to the saved game's window.
  t.current_window = f.current_window;
  script.mode = f.mode;
}

void RestoreChoices(TextHandover& t, const std::vector<persistence::SlotChoice>& choices) {
  t.choice_count = static_cast<int>(choices.size());
  // Slots past the saved choices keep their old contents; choice_count tells how many are in use.
  for (size_t i = 0; i < choices.size() && i < t.choices.size(); ++i) {
    ChoiceSlot& c = t.choices[i];
    c.x = static_cast<int16_t>(choices[i].x), c.y = static_cast<int16_t>(choices[i].y);
    c.width = static_cast<int16_t>(choices[i].width), c.height = static_cast<int16_t>(choices[i].height);
    c.text = choices[i].text;
  }
}

// The script at the saved section, the interpreter on the saved line. False
// when that line no longer exists in the script.
bool EnterSavedLine(SceneContext& engine, const ScriptText& text, const SlotFile& f) {
  // The text is entered first, then the marker, line and node are set over the result, so that the
  // saved position is the one that stays.
  ScriptState& script = engine.script;
  script.origin = text.origin;
  EnterScriptText(engine, text.text, f.file_name, f.section_label);
  engine.text.screen_changed = false;
  script.marker = f.marker;
  SaveReadMarkList(engine);
  // The number and the node are set together and only when the line was found, so top never pairs
  // the saved line with a node of another one. On false the caller halts the script.
  ScriptNode* node = FindLine(script, f.line);
  if (!node) return false;
  script.top.line = f.line;
  script.top.node = node;
  return true;
}

// The page as it stood: the backlog holds it, the line's speaker is taken
// again, and the text display resumes at the saved character.
void RestorePage(SceneContext& engine, const SlotFile& f) {
  // Needs the node set by EnterSavedLine, which is read below without a null test, and the texts
  // set by RestoreHeaderAndState.
  TextHandover& t = engine.text;
  ScriptState& script = engine.script;
  engine.presenter->ClearBacklog();
  // Set before the entry is added, so that the voice is in place when the backlog takes the page.
  t.backlog_voice = f.voice_name;
  // In mode 2 the whole page text becomes the entry, in the other modes the pending log.
  engine.presenter->AddBacklogEntry(script.mode == 2 ? f.page_text : f.pending_log);
  script.top.page_start = script.top.cursor = 0;
  // Other kinds of line have no text to prepare and leave char_count alone.
  if (KindOfLine(script.top.node->text) == LineKind::kText) t.char_count = PrepareTextLine(engine, script.top);
  // Already set by RestoreHeaderAndState, but set again after PrepareTextLine, which is given the
  // engine, so that the buffer ends up holding the saved page.
  t.text_buffer = f.page_text;
  // Clamped to the page once more, as the offset comes from a file. A negative one turns into a
  // huge size_t and so lands at the end of the page.
  t.display_cursor = t.log_start = std::min(static_cast<size_t>(f.cursor_offset), t.text_buffer.size());
  // Counts two bytes to a character, so a log of 40 bytes gives 20.
  const int n = static_cast<int>(t.pending_log.size() / 2);
  // The deadline is worked out anew from the present time, because the save holds none.
  engine.settings[kSetAutoDeadline] =
      static_cast<int>(static_cast<uint32_t>(AutoAdvanceDeadline(engine.settings, engine.Now(), n)));
}

// The restored scene on screen with the page, and the saved wait resumed.
void ShowRestoredScene(SceneContext& engine, const SlotFile& f) {
  // Comes after the windows, sprites and lasting effects are restored, since the scene is built
  // from them. The rebuilt scene is copied to the other two images, so that both start from the
  // same picture, and the page is drawn on the presented one alone.
  TextHandover& t = engine.text;
  SceneRebuild(engine);
  const CBuffer& scene = engine.scene.Image(kSceneImage);
  for (int image : {kPreviousScene, kPresentedImage}) CopyRect(engine.scene.Image(image), 0, 0, scene.Width(), scene.Height(), scene, 0, 0);
  // Set only now; ResetForLoad had cleared the wait for the time of the load.
  t.wait_state = static_cast<uint32_t>(f.wait_state);
  t.window_redraw_requested = f.window_redraw != 0;
  // With no pending text, or no current window, the window is not shown here.
  if (!t.pending_log.empty() && t.CurrentWindow()) {
    t.CurrentWindow()->state = kWindowShown;
    // The window is drawn before its text, which would otherwise be covered.
    WindowRedraw(engine, kPresentedImage, t.current_window, kSceneImage);
    RedrawPageText(engine, t.pending_log);
  }
  if (t.wait_state == PND_SLCT) PointAtFirstChoice(engine);
  engine.scene.dirty.AddAll();
}

void RestartMusic(SceneContext& engine) {
  // A copy, so that the names and modes stay as saved while PlaySoundFile works on the engine that
  // holds the record.
  const SoundRecord r = engine.sound.record;
  // The second argument is 0 for looping music and 1 for the rest. Environment sound is resumed
  // only if it looped, and the sound effect in the record is not started.
  if (!r.bgm_name.empty()) PlaySoundFile(engine, r.bgm_mode == kSoundLoop ? 0 : 1, r.bgm_name, "bgm", 0);
  if (!r.env_name.empty() && r.env_mode == kSoundLoop) PlaySoundFile(engine, 0, r.env_name, "env", 0);
}

// The raster, weather, overlay and colour filter as they were: a running
// weather or overlay starts again (a fading one is left off), the raster
// from its start.
void RestoreLastingEffects(SceneContext& engine, const persistence::SlotFile& f) {
  SceneState& scene = engine.scene;
  const persistence::SlotEffects& e = f.effects;
  // A kind outside 0 to 2 counts as no raster: a saved kind of 3 gives phase off and kind 0.
  const bool raster = e.raster_state != kRasterOff && e.raster_kind >= 0 && e.raster_kind <= 2;
  scene.raster_phase = raster ? kRasterStarting : kRasterOff;
  scene.raster_kind = raster ? e.raster_kind : 0;
  scene.weather.Reset();
  // Fall takes the kind counted from 1, so a saved kind of 0 is started with 1.
  if (e.weather_state == kAmbientShown) scene.weather.Fall(e.weather_kind + 1);
  scene.overlay.Reset();
  if (e.overlay_state == kAmbientShown) ShowOverlay(engine, e.overlay_picture, e.overlay_dx, e.overlay_dy);
  // A filter number outside the known range falls back to 0.
  scene.effects.colour_filter = f.colour_filter >= 0 && f.colour_filter <= kFilterLast ? f.colour_filter : 0;
}

}  // namespace

// Returns true when the saved game runs. False has two meanings: with the script missing the old
// game is untouched, with the saved line missing the old game is already overwritten and the
// script is halted. The steps between depend on each other: the reset needs the old window and
// mode, pictures need the colour filter, the page needs the line's node, and the display needs all
// of them.
bool ApplySavedGame(SceneContext& engine, const SlotFile& f) {
  // The saved script is looked for before anything changes, so that a game
  // whose script is gone goes on as it was.
  std::optional<ScriptText> text = ReadScriptText(engine, f.file_name);
  // The last point at which the load can be given up without loss.
  if (!text) {
    ShowBox(engine.host, Caption::kLoad, Sjis("ロードできませんでした。"));
    return false;
  }
  ResetForLoad(engine);
  RestoreHeaderAndState(engine, f);
  RestoreCallStack(engine.script.call_stack, f.call_stack);
  RestoreVariables(engine.script.globals, f.variables);
  RestoreVariables(engine.script.constants, f.constants);
  RestoreChoices(engine.text, f.choices);
  RestoreByIndex(engine.text.windows, f.windows, [&](MessageWindow& w, const auto& e) { RestoreWindow(engine, w, e); });
  SceneState& scene = engine.scene;
  RestoreLastingEffects(engine, f);  // the colour filter first: the sprites' pictures are loaded through it
  RestoreByIndex(scene.sprites.set, f.sprites, [&](PictureRecord& r, const auto& e) { RestoreSprite(engine, r, e); });
  // Keeps the low 24 bits: 0xFF102030 becomes 0x102030.
  scene.sprites.background_colour = static_cast<uint32_t>(f.effects.background_colour) & 0xFFFFFFu;
  scene.backlog.read_marked = f.effects.readal;
  scene.buttons.right_click_value = f.effects.right_click_button;
  RestoreByIndex(scene.buttons.set, f.script_buttons, [&](ScriptButton& b, const auto& e) { RestoreButton(engine, b, e); });
  RestoreByIndex(scene.gauges.set, f.gauges, RestoreGauge);
  // The old state cannot be brought back here, so the script is stopped instead of running on from
  // a place that does not fit the restored variables.
  if (!EnterSavedLine(engine, *text, f)) {
    ShowBox(engine.host, Caption::kLoad, Sjis("ロードできませんでした。"));
    HaltScript(engine);
    return false;
  }
  RestorePage(engine, f);
  ShowRestoredScene(engine, f);
  SetCaption(engine, CaptionOf(engine.interp));
  // Repeated because script.mode is now the loaded one; the test in ResetForLoad saw the mode of
  // the game that was left.
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = true;
  // Kept for last, so no music starts for a load that fails at the saved line.
  RestartMusic(engine);
  return true;
}

}  // namespace tul
