// The running game taken into a slot file record.
#include "saves/game_slots.h"

#include "scene/scene_context.h"

namespace tul {

using persistence::SlotFile;
using persistence::SlotFrame;
using persistence::SlotVariable;

namespace {

// Only the field that belongs to the node's kind is filled; the others keep their defaults. Lists
// are taken by recursion, each element becoming a SlotVariable with its own name and kind, in list
// order. StoreVariable is the reverse.
SlotVariable VariableOf(const ScriptNode& node) {
  SlotVariable v;
  v.name = node.name;
  v.kind = node.kind;
  if (node.kind == kKindInt || node.kind == kKindFloat) v.cell = node.cell;
  if (node.kind == kKindString) v.text = node.text;
  if (node.kind == kKindList && node.children) {
    for (const ScriptNode* e = node.children->Head(); e; e = e->next) {
      // Elements that are not values are left out, so the saved list can be shorter than the live
      // one.
      if (e->IsValue()) v.elements.push_back(VariableOf(*e));
    }
  }
  return v;
}

// Unlike the elements of a list, the nodes at this level are taken whatever their kind;
// RestoreVariables does the sorting out when the file is loaded.
std::vector<SlotVariable> VariablesOf(const NodeList& list) {
  std::vector<SlotVariable> out;
  for (const ScriptNode* n = list.Head(); n; n = n->next) out.push_back(VariableOf(*n));
  return out;
}

// A call frame: "top" and "wh" are plain nodes, "gsb" and "jsb" hold their
// parts as nested nodes in the order the return reads them.
SlotFrame FrameOf(const ScriptNode& node) {
  SlotFrame f;
  f.name = node.name;
  if (node.name == "wh") f.line = node.Int();
  // A frame without nested parts, as "top" and "wh" are, is complete here.
  if (!node.children) return f;
  std::vector<const ScriptNode*> parts;
  for (const ScriptNode* p = node.children->Head(); p; p = p->next) parts.push_back(p);
  // The parts are read by position, so their number is checked first. A frame with another number
  // of parts is still saved, with its name alone. RestoreCallStack appends the parts in this same
  // order.
  if (node.name == "gsb" && parts.size() == 4) {
    f.file_name = parts[0]->text;
    f.section_label = parts[1]->text;
    f.line = parts[2]->Int();
    f.marker = parts[3]->text;
  } else if (node.name == "jsb" && parts.size() == 2) {
    f.section_label = parts[0]->text;
    f.line = parts[1]->Int();
  }
  return f;
}

persistence::SlotWindow WindowOf(const MessageWindow& w) {
  persistence::SlotWindow s;
  s.x = w.x, s.y = w.y, s.width = w.width, s.height = w.height;
  s.tint_percent = w.tint_percent;
  s.area_x = w.area_x, s.area_y = w.area_y, s.area_width = w.area_width, s.area_height = w.area_height;
  s.area_color = {w.area_color[0], w.area_color[1], w.area_color[2], 0};
  // Saved for the file's sake: RestoreWindow takes the opacity from the player's settings instead.
  s.area_opacity = w.area_opacity;
  s.origin_x = w.origin_x, s.origin_y = w.origin_y;
  s.line_spacing = w.line_spacing, s.char_spacing = w.char_spacing;
  s.lines_per_page = w.lines_per_page, s.chars_per_line = w.chars_per_line;
  const WindowPictures& p = w.pictures;
  // A picture that is not loaded leaves its optional field unset. On restoring, an unset frame
  // empties the live one, while an unset icon leaves the live icon as it is.
  if (p.frame.Loaded()) s.frame = persistence::SlotFramePicture{p.frame.record.name, p.frame.x, p.frame.y};
  if (p.fp_icon.Loaded()) {
    // Cells are saved as their number less one, 8 cells as 7, and RestoreWindow adds the one
    // again. An icon that follows the cursor is marked by -1 in the last field.
    s.fp_icon = persistence::SlotPromptIcon{p.fp_icon.record.name, p.fp_icon.x, p.fp_icon.y, p.fp_icon.cells - 1,
                                            p.fp_follows_cursor ? -1 : 0};
  }
  if (p.pp_icon.Loaded()) {
    s.pp_icon = persistence::SlotPromptIcon{p.pp_icon.record.name, p.pp_icon.x, p.pp_icon.y, p.pp_icon.cells - 1, 0};
  }
  // Each button gets an entry even if its picture has no name, so that the order and number of
  // buttons are kept.
  for (const WindowButton& b : p.buttons) {
    persistence::SlotWindowButton e{b.picture.record.name, b.word, b.picture.x, b.picture.y, {}, 0, 0};
    if (b.overlay.Loaded()) {
      e.overlay_picture = b.overlay.record.name;
      e.overlay_x = b.overlay.x;
      e.overlay_y = b.overlay.y;
    }
    s.buttons.push_back(std::move(e));
  }
  return s;
}

// A hidden sprite keeps only how it is drawn, not where or which cell.
persistence::SlotSprite SpriteOf(const PictureRecord& r) {
  persistence::SlotSprite s;
  // The hidden bit is never saved. A sprite that is not shown is told apart by its empty picture
  // name, which RestoreSprite looks at.
  s.sprite_class = r.sprite_class & ~kClassHidden;
  s.blend = r.blend;
  s.anchor = r.anchor;
  s.animation = r.current_sequence;
  if (!Shown(r)) return s;
  s.picture = r.name;
  s.x = r.x, s.y = r.y;
  s.cells_minus1 = r.cells_minus1, s.cell = r.cell;
  return s;
}

persistence::SlotScriptButton ButtonOf(const ScriptButton& b) {
  persistence::SlotScriptButton s;
  // Assigns the whole record, so it has to come before the label fields, which it would otherwise
  // reset. Without a picture the place stays at its defaults, but the label is still saved.
  if (!b.picture.name.empty()) s = {b.picture.name, b.picture.x, b.picture.y, {}, 0, 0};
  s.label = b.label;
  s.label_x = b.label_x, s.label_y = b.label_y;
  return s;
}

persistence::SlotGauge GaugeOf(const Gauge& g) {
  // Values are matched to the fields of SlotGauge by position, so a change in the order there has
  // to be followed here.
  return {{g.red, g.green, g.blue, 0}, g.x, g.y, g.width, g.height, g.tint, g.state, g.direction, g.maximum, g.value};
}

// The voice of the newest backlog entry, which a load gives the page again.
std::string NewestVoice(const BacklogState& backlog) {
  // An empty backlog gives an empty name, since back() may not be called on an empty vector.
  return backlog.entries.empty() ? std::string() : backlog.entries.back().voice;
}

}  // namespace

// Copies the game into a record without changing the game; ApplySavedGame is the way back.
// Windows, sprites, script buttons and gauges are identified only by their index in the record, so
// each one must get an entry, the empty and hidden ones included.
SlotFile CaptureGame(SceneContext& engine) {
  const ScriptState& script = engine.script;
  const TextHandover& t = engine.text;
  SlotFile f;
  f.memo = engine.interp.memo;
  f.comment = engine.interp.save_comment;
  f.voice_name = NewestVoice(engine.scene.backlog);
  f.file_name = script.file_name;
  f.section_label = script.section_label;
  f.marker = script.marker;
  // With the file name and section this is the place where the script resumes; EnterSavedLine
  // looks the number up with FindLine.
  f.line = script.top.line;
  // The cursor may not point past the saved page: a cursor of 12 over a page of 10 bytes is saved
  // as 10.
  f.cursor_offset = static_cast<int32_t>(std::min(t.display_cursor, t.text_buffer.size()));
  // Both texts are kept because RestorePage chooses between them by the script mode for the
  // backlog entry.
  f.pending_log = t.pending_log;
  f.page_text = t.text_buffer;

  const SoundRecord& sound = engine.sound.record;
  f.sound = {sound.bgm_mode, sound.bgm_hold, sound.bgm_name, sound.se_mode, sound.se_name, sound.env_mode,
             sound.env_name};
  f.current_window = t.current_window;
  f.mode = script.mode;
  // Stored as signed and cast back to unsigned in ShowRestoredScene, which leaves its bits
  // unchanged.
  f.wait_state = static_cast<int32_t>(t.wait_state);
  f.window_redraw = t.window_redraw_requested ? 1 : 0;

  // Head to tail; RestoreCallStack appends in the same order, so the stack comes back the same way
  // round.
  for (const ScriptNode* n = script.call_stack.Head(); n; n = n->next) f.call_stack.push_back(FrameOf(*n));
  f.variables = VariablesOf(script.globals);
  f.constants = VariablesOf(script.constants);
  // The count alone is not trusted as an index: the loop also stops at kChoiceSlots.
  for (int i = 0; i < t.choice_count && i < kChoiceSlots; ++i) {
    const ChoiceSlot& c = t.choices[static_cast<size_t>(i)];
    f.choices.push_back({c.x, c.y, c.width, c.height, c.text});
  }
  for (const MessageWindow& w : t.windows) f.windows.push_back(WindowOf(w));
  for (const PictureRecord& r : engine.scene.sprites.set) f.sprites.push_back(SpriteOf(r));
  f.effects.background_colour = static_cast<int32_t>(engine.scene.sprites.background_colour);
  const SceneState& scene = engine.scene;
  // The raw phase is saved, but a load only asks whether it was off; any other phase starts the
  // raster anew.
  f.effects.raster_state = scene.raster_phase;
  f.effects.raster_kind = scene.raster_kind;
  f.effects.weather_state = scene.weather.State();
  f.effects.weather_kind = scene.weather.Kind();
  f.effects.overlay_state = scene.overlay.State();
  f.effects.overlay_picture = scene.overlay.Name();
  f.effects.overlay_dx = scene.overlay.Dx();
  f.effects.overlay_dy = scene.overlay.Dy();
  f.colour_filter = scene.effects.colour_filter;
  f.effects.readal = engine.scene.backlog.read_marked;
  f.effects.right_click_button = engine.scene.buttons.right_click_value;
  for (const ScriptButton& b : engine.scene.buttons.set) f.script_buttons.push_back(ButtonOf(b));
  for (const Gauge& g : engine.scene.gauges.set) f.gauges.push_back(GaugeOf(g));
  return f;
}

// The sizes of the sets are read from the running game at each call, whereas the choices and the
// text have fixed limits. They are the sizes that RestoreByIndex can fill.
persistence::SlotLimits LiveSlotLimits(SceneContext& engine) {
  persistence::SlotLimits limits;
  limits.windows = engine.text.windows.size();
  limits.sprites = engine.scene.sprites.set.size();
  limits.script_buttons = engine.scene.buttons.set.size();
  limits.gauges = engine.scene.gauges.set.size();
  limits.choices = kChoiceSlots;
  limits.text_bytes = kTextBufferBytes;
  return limits;
}

}  // namespace tul
