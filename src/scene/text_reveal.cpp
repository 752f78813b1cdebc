// The text display: reveals the text buffer in the current window one
// character per frame (or all at once), with its control pairs, the
// line-break rule, outlined glyphs and the speaker name.
#include <cctype>
#include <vector>

#include "media/sound_channels.h"
#include "scene/choices.h"
#include "scene/line_break.h"
#include "scene/message_windows.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/text_codes.h"
#include "script/text_line.h"
#include "script/variables.h"
#include "scene/scene_context.h"

namespace tul {
namespace {

constexpr uint16_t kDash = 0x815C;  // ― keeps its left edge clean of outline
constexpr char kOpenName[] = "\x81\x79";   // 【
constexpr char kCloseName[] = "\x81\x7A";  // 】
constexpr int kFastestSpeed = 4;  // never waits at the end of a line
constexpr uint32_t kSpeedDelayMs[] = {90, 45, 16};
// The name plate's text position relative to the window.
constexpr int kNameTextX = 188, kNameTextY = 69;

int Pitch(const TextHandover& t, const MessageWindow& w) { return t.font.size + w.line_spacing; }
int Advance(const TextHandover& t, const MessageWindow& w) { return t.font.char_width + w.char_spacing; }
int OutlineWidth(const FontMetrics& f) { return static_cast<int>(f.outline >> 24); }

std::string_view Rest(std::string_view text, size_t pos) { return pos < text.size() ? text.substr(pos) : std::string_view(); }


void DrawGlyph(SceneContext& engine, std::string_view ch, int x, int y) {
  const FontMetrics& f = engine.text.font;
  DrawOutlinedGlyph(engine, ch, x, y, f.text_color, f.outline & 0xFFFFFF);
}


void MarkCharacter(SceneContext& engine, const MessageWindow& w) {
  const TextHandover& t = engine.text;
  const int o = OutlineWidth(t.font);
  engine.scene.dirty.Add(w.x + w.cursor_x - o, w.y + w.cursor_y - o, Advance(t, w) + 2 * o, Pitch(t, w) + 2 * o);
}

void MarkWindow(SceneContext& engine, int window) {
  const platform::Rect r = WindowRect(engine, window);
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

// Draws the character at text[pos] at the cursor, moves on and applies the line-break rule.
void PutCharacter(SceneContext& engine, MessageWindow& w, std::string_view text, size_t pos, size_t len) {
  DrawGlyph(engine, text.substr(pos, len), w.x + w.cursor_x, w.y + w.cursor_y);
  MarkCharacter(engine, w);
  ++w.column;
  w.cursor_x = static_cast<int16_t>(w.cursor_x + Advance(engine.text, w));
  if (BreaksAfter(w.column, w.chars_per_line, Rest(text, pos + len))) NewTextLine(w, engine.text.font);
}

// Quotation marks of the spoken text; the speaker is forgotten when they close.
void CountQuotes(SceneContext& engine, uint16_t code) {
  int& depth = engine.scene.quote_depth;
  if (code == 0x8169 || code == 0x8175 || code == 0x8177) ++depth;
  if (code == 0x816A || code == 0x8176 || code == 0x8178) {
    if (--depth < 1) engine.text.speaker_name.clear();
  }
}

void AppendLog(TextHandover& t, std::string_view piece) {
  if (t.pending_log.size() >= kTextBufferBytes) return;
  const size_t room = kTextBufferBytes - t.pending_log.size();
  t.pending_log.append(piece.substr(0, std::min(room, piece.size())));
}

// The text from the log start to the display cursor goes to the page's log.
void AppendShown(TextHandover& t) {
  const size_t end = std::min(t.display_cursor, t.text_buffer.size());
  if (t.log_start < end) AppendLog(t, std::string_view(t.text_buffer).substr(t.log_start, end - t.log_start));
}

// The speaker name of "[name]" at text[pos]; answers the index past "]".
size_t DrawSpeakerName(SceneContext& engine, int window, std::string_view text, size_t pos) {
  TextHandover& t = engine.text;
  MessageWindow& w = t.windows[static_cast<size_t>(window)];
  WindowPictures& pics = *PicturesOf(engine, window);
  const TextPiece piece = ReadTextPiece(text, pos);
  const std::string_view name = piece.operand;
  engine.scene.quote_depth = 0;

  w.CursorToOrigin();
  if (w.state == kWindowHiddenByPlayer) {
    w.state = kWindowShown;
    WindowRedraw(engine, kPresentedImage, window, kSceneImage);
    MarkWindow(engine, window);
  }
  const int advance = Advance(t, w);
  if (pics.frame.Loaded()) {
    const platform::Rect plate = NamePlateRect(engine, w);
    const int y = w.y + kNameTextY + plate.h / 2 - (OutlineWidth(t.font) + t.font.size) / 2;
    int x = w.x + kNameTextX + advance;
    for (size_t i = 0; i < name.size(); i += CharLengthAt(name, i)) {
      DrawGlyph(engine, name.substr(i, CharLengthAt(name, i)), x, y);
      x += advance;
    }
    w.cursor_y = static_cast<int16_t>(w.cursor_y - Pitch(t, w));
    --w.line;
    engine.scene.dirty.Add(plate.x, plate.y, plate.w, plate.h);
  } else {
    std::string bracketed = kOpenName + std::string(name) + kCloseName;
    for (size_t i = 0; i < bracketed.size(); i += CharLengthAt(bracketed, i)) {
      DrawGlyph(engine, std::string_view(bracketed).substr(i, CharLengthAt(bracketed, i)), w.x + w.cursor_x, w.y + w.cursor_y);
      ++w.column;
      w.cursor_x = static_cast<int16_t>(w.cursor_x + advance);
      if (w.column >= w.chars_per_line) NewTextLine(w, t.font);
    }
    engine.scene.dirty.Add(w.x + w.origin_x, w.y + w.origin_y, advance * std::max(w.chars_per_line, 1) + OutlineWidth(t.font),
                           Pitch(t, w) * 2);
  }
  w.column = 0;
  w.line = 0;
  w.cursor_x = w.origin_x;
  w.cursor_y = static_cast<int16_t>(w.cursor_y + Pitch(t, w));
  return pos + piece.length;
}

// Shows the current window when the player or a name had hidden it, and
// brings back windows an effect hid.
void OpenForText(SceneContext& engine, int window, MessageWindow& w) {
  TextHandover& t = engine.text;
  SceneState& scene = engine.scene;
  const bool was_hidden = w.state == kWindowHiddenByPlayer;
  if (!was_hidden && !t.window_redraw_requested && !scene.windows_hidden_for_effect) return;
  if (was_hidden) w.state = kWindowShown;
  const bool whole = scene.windows_hidden_for_effect || t.full_redraw;
  if (scene.windows_hidden_for_effect) {
    ShowWindowsAgain(engine);
    scene.windows_hidden_for_effect = false;
  }
  if (t.full_redraw) RestoreFromScene(engine, {0, 0, platform::kScreenWidth, platform::kScreenHeight});
  t.window_redraw_requested = false;
  t.full_redraw = false;
  WindowRedraw(engine, kPresentedImage, window, kSceneImage);
  if (whole) {
    scene.dirty.AddAll();
  } else {
    MarkWindow(engine, window);
  }
}

// The text speed's pause between characters; false while it lasts.
bool SpeedAllows(SceneContext& engine) {
  TextHandover& t = engine.text;
  SystemSettings& s = engine.settings;
  if (t.display_mode != DISP_NORMAL) return true;
  const int speed = s[kSetTextSpeed];
  const uint32_t now = static_cast<uint32_t>(engine.Now());
  if (speed >= 0 && speed < 3) {
    if (now - static_cast<uint32_t>(s[kSetLastCharTime]) < kSpeedDelayMs[speed]) return false;
  } else if (speed >= 3) {
    t.display_mode = DISP_REVEAL;
  }
  s[kSetLastCharTime] = static_cast<int>(now);
  return true;
}

void StartPrompt(SceneContext& engine, uint32_t state, int window) {
  engine.scene.prompt_time = 0;
  HoldWait(engine, state);
  MarkWindow(engine, window);
}

class TextStep {
 public:
  TextStep(SceneContext& engine, int window)
      : e_(engine), t_(engine.text), window_(window), w_(t_.windows[static_cast<size_t>(window)]),
        pics_(*PicturesOf(engine, window)) {}

  void Run() {
    const std::string_view buf = t_.text_buffer;
    while (t_.wait_state != PND_PPROMPT) {
      size_t& cur = t_.display_cursor;
      const TextPiece piece = ReadTextPiece(buf, cur);
      switch (piece.code) {
        case TextCode::kEnd: return EndOfText();
        case TextCode::kSpeaker:
          cur = DrawSpeakerName(e_, window_, buf, cur);
          continue;
        case TextCode::kNewLine:
          NewTextLine(w_, t_.font);
          cur += piece.length;
          continue;
        case TextCode::kVoice:
          if (!Voice(piece)) return;  // reported: the step ends
          continue;
        case TextCode::kPagePrompt: return PagePrompt();
        case TextCode::kFullPrompt: return FullPrompt();
        case TextCode::kImmediate: return Immediate();
        default: break;  // characters, and the bytes of any other pair
      }
      const size_t len = CharLengthAt(buf, cur);  // a pair of single bytes goes one at a time
      PutCharacter(e_, w_, buf, cur, len);
      CountQuotes(e_, CodeAt(buf, cur));
      cur += len;
      const int mode = t_.display_mode;
      if (mode == DISP_NORMAL || mode == DISP_NOSKIP) return;
      StopAtUnreadText();
    }
  }

 private:
  bool PromptsAllowed() const { return t_.display_mode <= DISP_REVEAL && e_.settings[kSetTextSpeed] < kFastestSpeed; }

  // The line has been shown in full: the text task ends with it, so that no
  // later statement's wait is taken over by a prompt of this line.
  void EndOfText() {
    t_.effects.PopHead();
    if (t_.display_cursor == 0) {  // nothing to show
      ReleaseWaitFor(e_, PND_TEXT);
      return;
    }
    AppendShown(t_);
    AppendLog(t_, "\\n");
    t_.log_start = 0;
    RecordReadMark(e_);
    PlacePromptIcon(e_, pics_, w_, false);
    NewTextLine(w_, t_.font);
    if (PromptsAllowed()) {
      StartPrompt(e_, PND_PPROMPT, window_);
      t_.display_mode = DISP_NORMAL;
    } else {
      ReleaseWaitFor(e_, PND_TEXT);
    }
  }

  // The voice code: false when the variable `cv` is missing (reported).
  bool Voice(const TextPiece& piece) {
    const std::string name(piece.operand);
    // Past the name either way: a missing variable is reported once, not every frame.
    t_.display_cursor += piece.length;
    const ScriptNode* cv = FindGlobal(e_.script, "cv");
    if (!cv) {
      ShowScriptMessage(e_, Caption::kDebug, "cvコマンドが未使用です。", {});
      return false;
    }
    t_.backlog_voice = name;
    const int mode = t_.display_mode;
    if ((mode == DISP_NORMAL || mode == DISP_REVEAL) && e_.settings[kSetTextSpeed] < kFastestSpeed) {
      PlaySoundFile(e_, 1, cv->text + name, "cv", 0);
    }
    return true;
  }

  void PagePrompt() {
    if (t_.display_mode == DISP_NOSKIP || t_.display_mode == DISP_NORMAL) {
      PlacePromptIcon(e_, pics_, w_, false);
      StartPrompt(e_, PND_PPROMPT, window_);
    }
    t_.display_cursor += 2;
    AppendShown(t_);
    t_.log_start = t_.display_cursor;
  }

  void FullPrompt() {
    t_.effects.PopHead();
    t_.display_cursor += 2;
    if (IsSkipping(t_.display_mode)) {
      t_.effects.Append(EffectTask{TASK_CLEAR_TEXT, window_});
      return;
    }
    if (pics_.fp_follows_cursor) PlacePromptIcon(e_, pics_, w_, true);
    StartPrompt(e_, PND_FPROMPT, window_);
    e_.flags.save_enabled = e_.flags.load_enabled = true;
    AppendShown(t_);
    t_.log_start = 0;
    RecordReadMark(e_);
  }

  void Immediate() {
    t_.display_cursor += 2;
    AppendShown(t_);
    t_.log_start = 0;
    RecordReadMark(e_);
    ReleaseWaitFor(e_, PND_TEXT);
    t_.effects.PopHead();
  }

  // Skipping ends at text the player has not read yet.
  void StopAtUnreadText() {
    int& mode = t_.display_mode;
    if (e_.settings.skip_read_only != 1 || !IsSkipping(mode)) return;
    if (e_.script.top.line < RecordReadMark(e_).Int()) return;
    if (mode == DISP_SKIP) {
      StopSkip(e_);
    } else {
      mode = DISP_NORMAL;
    }
  }

  SceneContext& e_;
  TextHandover& t_;
  int window_;
  MessageWindow& w_;
  WindowPictures& pics_;
};

}  // namespace

// The outline rings (eight stamps per pixel of width, the dash without its
// left-hand ones) and then the character itself, drawn in one pass.
void DrawOutlinedGlyph(SceneContext& engine, std::string_view ch, int x, int y, uint32_t colour, uint32_t outline_colour) {
  DrawOutlinedGlyph(engine, engine.scene.Presented(), ch, x, y, colour, outline_colour);
}

void DrawOutlinedGlyph(SceneContext& engine, CBuffer& dst, std::string_view ch, int x, int y, uint32_t colour,
                       uint32_t outline_colour) {
  const FontMetrics& f = engine.text.font;
  const bool dash = CodeAt(ch, 0) == kDash;
  std::vector<GlyphStamp> stamps;
  stamps.reserve(static_cast<size_t>(8 * OutlineWidth(f) + 1));
  for (int i = 1; i <= OutlineWidth(f); ++i) {
    const int offsets[8][2] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
    for (const auto& o : offsets) {
      if (dash && o[0] < 0) continue;
      stamps.push_back({o[0], o[1], outline_colour});
    }
  }
  stamps.push_back({0, 0, colour});
  engine.font.DrawStamped(ch, dst, x, y, stamps);
}

bool TextStepDue(const SceneContext& engine) {
  const TextHandover& t = engine.text;
  return t.effects.HeadKind() == TASK_TEXT && t.wait_state != PND_PPROMPT && t.wait_state != PND_FPROMPT &&
         t.wait_state != PND_BACKLOG;
}

void PlacePromptIcon(SceneContext& engine, WindowPictures& pics, const MessageWindow& w, bool f_icon) {
  WindowPicture& icon = f_icon ? pics.fp_icon : pics.pp_icon;
  const bool fits = w.column < w.chars_per_line;
  icon.x = fits ? w.cursor_x : w.origin_x;
  icon.y = fits ? w.cursor_y : w.cursor_y + Pitch(engine.text, w);
}

void ShowTextStep(SceneContext& engine) {
  TextHandover& t = engine.text;
  const int window = t.current_window;
  if (!t.CurrentWindow() || !PicturesOf(engine, window)) {
    // Nowhere to show it (the interpreter has said so): the line is passed over.
    t.effects.PopHead();
    ReleaseWaitFor(engine, PND_TEXT);
    return;
  }
  MessageWindow& w = *t.CurrentWindow();
  OpenForText(engine, window, w);
  if (!SpeedAllows(engine)) return;
  MarkWindow(engine, window);
  if (PicturesOf(engine, window)->frame.Loaded() && engine.script.mode == 1) {
    const platform::Rect plate = NamePlateRect(engine, w);
    engine.scene.dirty.Add(plate.x, plate.y, plate.w, plate.h);
  }
  TextStep(engine, window).Run();
}

void DrawPageText(SceneContext& engine, int window, std::string_view text) {
  MessageWindow& w = engine.text.windows[static_cast<size_t>(window)];
  size_t i = 0;
  while (i < text.size()) {
    const TextPiece piece = ReadTextPiece(text, i);
    switch (piece.code) {
      case TextCode::kEnd: i = text.size(); continue;
      case TextCode::kSpeaker: i = DrawSpeakerName(engine, window, text, i); continue;
      case TextCode::kNewLine: NewTextLine(w, engine.text.font); i += piece.length; continue;
      // Voices and prompts are passed over: nothing waits or plays.
      case TextCode::kVoice:
      case TextCode::kPagePrompt:
      case TextCode::kFullPrompt:
      case TextCode::kImmediate: i += piece.length; continue;
      default: break;
    }
    const size_t len = CharLengthAt(text, i);
    PutCharacter(engine, w, text, i, len);
    i += len;
  }
  if (w.column >= w.chars_per_line) NewTextLine(w, engine.text.font);
}

void RedrawPageText(SceneContext& engine, std::string_view text) {
  const int window = engine.text.current_window;
  MessageWindow* w = engine.text.CurrentWindow();
  if (!w || !PicturesOf(engine, window)) return;
  w->CursorToOrigin();
  WindowRedraw(engine, kPresentedImage, window, kSceneImage);
  MarkWindow(engine, window);
  DrawPageText(engine, window, text);
  if (ChoicesOpen(engine)) DrawChoices(engine);
}

void ClearWindowText(SceneContext& engine, int kind) {
  TextHandover& t = engine.text;
  const int window = t.effects.Empty() ? t.current_window : t.effects.Head().window;
  const int index = window >= 0 ? window : t.current_window;
  if (PicturesOf(engine, index)) {
    t.windows[static_cast<size_t>(index)].CursorToOrigin();
    WindowRedraw(engine, kPresentedImage, index, kSceneImage);
    if (kind == TASK_CLEAR_TEXT) MarkWindow(engine, index);
  }
  t.effects.PopHead();
  t.pending_log.clear();
  ResetTextCursors(t);
  ReleaseWait(engine);
}

}  // namespace tul
