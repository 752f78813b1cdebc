/*
 * Runs a two-page settings screen over the game screen, working on a copy of the settings that is
 * taken on entry. The controls form one table and a control's id is its index there; hit testing,
 * drawing and the handlers all go by that id. Update keeps the hovered control current and
 * OnDecide acts on it: a changed setting goes into the copy, WriteLive carries it to the live
 * settings, and the sound, screen or key side is told where needed. The font face and window
 * opacity wait in the copy until Open calls ApplyOnLeave. Knob offsets are separate state, worked
 * out again at each page load.
 */
#include "modes/config_mode.h"

#include <algorithm>
#include <string>

#include "base/shift_jis.h"
#include "base/speakers.h"
#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "modes/mode_pictures.h"
#include "platform/font_lookup.h"
#include "platform/show_message.h"
#include "render/blend.h"

namespace tul {

using platform::Point;
using platform::Rect;

namespace {

// kBox and kSample are only drawn: HitTest passes over them, so they are never hovered or pressed.
enum class Kind { kTab, kRadio, kSlider, kBox, kArrow, kSwitch, kSample, kButton };

// One control: its rectangle on the screen (for a slider the knob's size at
// the track's start), the normal, hover and pressed (selected, off) sources in
// the parts sheet, and a slider's track length.
struct Control {
  Kind kind;
  Rect r;
  Point source[3];
  // Zero for everything but a slider. SliderValue divides by it, so a slider needs a positive
  // track.
  int track;
};

constexpr Point kTab0[3] = {{0, 456}, {0, 528}, {0, 600}};
constexpr Point kTab1[3] = {{0, 240}, {0, 312}, {0, 384}};
constexpr Point kRadioLook[3] = {{512, 88}, {560, 88}, {608, 88}};
constexpr Point kKnobLook[3] = {{512, 48}, {528, 48}, {544, 48}};
constexpr Point kSwitchLook[3] = {{512, 0}, {560, 0}, {608, 0}};
constexpr Point kPrevLook[3] = {{512, 136}, {552, 136}, {592, 136}};
constexpr Point kNextLook[3] = {{512, 176}, {552, 176}, {592, 176}};
constexpr Point kResetLook[3] = {{0, 0}, {0, 80}, {0, 160}};
constexpr Point kReturnLook[3] = {{256, 0}, {256, 80}, {256, 160}};
constexpr Point kNoLook[3] = {};

constexpr int kKnobWidth = 16, kKnobHeight = 40, kLongTrack = 304, kShortTrack = 184;
constexpr int kBoxFontHeight = 24;
constexpr uint32_t kDisabled = 0x80000000;  // half towards black

constexpr Control Radio(int x, int y) { return {Kind::kRadio, {x, y, 48, 48}, {kRadioLook[0], kRadioLook[1], kRadioLook[2]}, 0}; }
constexpr Control Switch(int x, int y) {
  return {Kind::kSwitch, {x, y, 48, 48}, {kSwitchLook[0], kSwitchLook[1], kSwitchLook[2]}, 0};
}
constexpr Control Slider(int x, int y, int track) {
  return {Kind::kSlider, {x, y, kKnobWidth, kKnobHeight}, {kKnobLook[0], kKnobLook[1], kKnobLook[2]}, track};
}
constexpr Control Looked(Kind kind, Rect r, const Point (&look)[3]) { return {kind, r, {look[0], look[1], look[2]}, 0}; }

// The position in this list is the id: 0 and 1 are the tabs, 2 to 23 the system page, 24 to 59 the
// sound page. The id constants, kRadios, IsReset, IsReturn and the split in OnPage all depend on
// it, so an entry put in the middle shifts every one of them.
constexpr Control kControls[kConfigControls] = {
    Looked(Kind::kTab, {645, 40, 608, 72}, kTab0), Looked(Kind::kTab, {28, 40, 608, 72}, kTab1),
    Radio(128, 154), Radio(336, 154), Radio(179, 248), Radio(387, 248), Radio(792, 248), Radio(1000, 248),
    Radio(90, 342), Radio(228, 342), Radio(362, 342), Radio(477, 342),
    Slider(175, 442, kLongTrack),
    Looked(Kind::kBox, {156, 537, 340, 40}, kNoLook),
    Looked(Kind::kArrow, {102, 532, 40, 40}, kPrevLook), Looked(Kind::kArrow, {526, 532, 40, 40}, kNextLook),
    Radio(1000, 342), Radio(792, 342), Radio(763, 154), Radio(971, 154),
    Looked(Kind::kSample, {780, 454, 332, 80}, kNoLook),
    Slider(788, 539, kLongTrack),
    Looked(Kind::kButton, {255, 597, 256, 80}, kResetLook), Looked(Kind::kButton, {764, 597, 256, 80}, kReturnLook),
    Slider(128, 154, kLongTrack), Switch(59, 148), Slider(128, 249, kLongTrack), Switch(59, 243),
    Slider(128, 343, kLongTrack), Switch(59, 338),
    Radio(93, 438), Radio(276, 438), Radio(50, 532), Radio(140, 532), Radio(270, 532), Radio(360, 532),
    Slider(630, 154, kShortTrack), Switch(569, 148), Slider(630, 230, kShortTrack), Switch(569, 224),
    Slider(630, 305, kShortTrack), Switch(569, 299), Slider(630, 381, kShortTrack), Switch(569, 375),
    Slider(630, 456, kShortTrack), Switch(569, 451), Slider(630, 532, kShortTrack), Switch(569, 527),
    Slider(1016, 154, kShortTrack), Switch(956, 148), Slider(1016, 230, kShortTrack), Switch(956, 224),
    Slider(1016, 305, kShortTrack), Switch(956, 299), Slider(1016, 381, kShortTrack), Switch(956, 375),
    Slider(1016, 456, kShortTrack), Switch(956, 451),
    Looked(Kind::kButton, {255, 597, 256, 80}, kResetLook), Looked(Kind::kButton, {764, 597, 256, 80}, kReturnLook),
};

constexpr int kTabSystem = 0, kTabSound = 1;
constexpr int kPrevFont = 14, kFontBox = 13, kSampleWindow = 20;  // the other arrow, 15, steps forward
constexpr int kAutoSpeed = 12, kOpacity = 21, kBgm = 24, kVoice = 26, kSe = 28;
constexpr int kBgmSwitch = 25, kVoiceSwitch = 27, kSeSwitch = 29;
// Voice sliders have the even ids 36 to 56, and each one's switch is the next odd id, up to 57.
constexpr int kFirstVoiceKey = 36, kLastVoiceKey = 57;
constexpr int kGroupA = 1, kGroupB = 2;

const Control& ControlOf(int id) { return kControls[id]; }
// Each page has its own reset and return button, so two ids mean the same action.
bool IsReset(int id) { return id == 22 || id == 58; }
bool IsReturn(int id) { return id == 23 || id == 59; }

// The rectangle a control repaints: a slider's whole track.
Rect DrawnRect(int id) {
  const Control& c = ControlOf(id);
  if (c.kind != Kind::kSlider) return c.r;
  // The knob's left edge travels from 0 to the track length, so the area is one knob wider than
  // the track: 304 + 16 = 320 pixels for the long one.
  return {c.r.x, c.r.y, c.track + kKnobWidth, kKnobHeight};
}

// The setting a radio writes and the value it stands for.
struct RadioRow {
  int id;
  int ConfigSnapshot::*setting;
  int value;
};
// Rows with the same setting form one group. The values do not always rise with the ids: radio 6
// writes 1 and radio 7 writes 0.
constexpr RadioRow kRadios[] = {
    {2, &ConfigSnapshot::screen_mode, 0},
    {3, &ConfigSnapshot::screen_mode, 1},
    {4, &ConfigSnapshot::effect_skip, 0},
    {5, &ConfigSnapshot::effect_skip, 1},
    {6, &ConfigSnapshot::mouse_glide, 1},
    {7, &ConfigSnapshot::mouse_glide, 0},
    {8, &ConfigSnapshot::text_speed, 0},
    {9, &ConfigSnapshot::text_speed, 1},
    {10, &ConfigSnapshot::text_speed, 2},
    {11, &ConfigSnapshot::text_speed, 3},
    {16, &ConfigSnapshot::skip_read_only, 1},
    {17, &ConfigSnapshot::skip_read_only, 0},
    {18, &ConfigSnapshot::voice_stop_on_advance, 1},
    {19, &ConfigSnapshot::voice_stop_on_advance, 0},
    {30, &ConfigSnapshot::voice_ducking, 1},
    {31, &ConfigSnapshot::voice_ducking, 0},
};

// Null for 32 to 35, whose setting is a bit in voice_groups; callers handle those ids first.
const RadioRow* RadioRowOf(int id) {
  for (const RadioRow& row : kRadios) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// Voice group radios: 32/33 group A on/off, 34/35 group B on/off.
int GroupBit(int id) { return id < 34 ? kGroupA : kGroupB; }
bool GroupOn(int id) { return id % 2 == 0; }

bool RadioSelected(const ConfigSnapshot& w, int id) {
  // A voice group radio is selected when the state of its bit matches the state it stands for.
  // With voice_groups 1, radios 32 (A on) and 35 (B off) are selected.
  if (id >= 32 && id <= 35) return ((w.voice_groups & GroupBit(id)) != 0) == GroupOn(id);
  const RadioRow* row = RadioRowOf(id);
  return row && w.*(row->setting) == row->value;
}

// Every speaker group of a voice slider key (the switch key is one more).
template <typename Fn>
void ForEachSpeakerOfKey(int key, Fn fn) {
  for (int g = 0; g < kSpeakerGroups; ++g) {
    const SpeakerRow* row = SpeakerRowOf(g);
    if (row && row->slider_key == key) fn(static_cast<size_t>(g));
  }
}

// ApplySlider and ApplySwitch write all speakers of a key together, so the first one can stand for
// the rest when a value is read. The result is -1 when no speaker row has the key.
int FirstSpeakerOfKey(int key) {
  int first = -1;
  ForEachSpeakerOfKey(key, [&](size_t g) {
    if (first < 0) first = static_cast<int>(g);
  });
  return first;
}

// The live settings the screen writes at once: all but the face, the
// opacity, the fades and the automatic advance's minimum and deadline.
void WriteLive(const ConfigSnapshot& w, SystemSettings& s) {
  s.screen_mode = w.screen_mode;
  s.bgm_enabled = w.bgm_enabled;
  s.voice_enabled = w.voice_enabled;
  s.se_enabled = w.se_enabled;
  s.effect_skip = w.effect_skip;
  s.skip_read_only = w.skip_read_only;
  s.bgm_attenuation = w.bgm_attenuation;
  s.voice_attenuation = w.voice_attenuation;
  s.se_attenuation = w.se_attenuation;
  s.voice_char_attenuation = w.voice_char_attenuation;
  for (int g = 0; g < kSpeakerGroups; ++g) s[kSetVoiceSwitchFirst + g] = w.voice_switch[static_cast<size_t>(g)];
  s[kSetTextSpeed] = w.text_speed;
  s[kSetAutoMsPerChar] = w.auto_ms_per_char;
  s[kSetAutoExtraSeconds] = w.auto_extra_seconds;
  s[kSetMouseGlide] = w.mouse_glide;
  s.voice_ducking = w.voice_ducking;
  s.voice_stop_on_advance = w.voice_stop_on_advance;
  s[kSetVoiceGroups] = w.voice_groups;
}

}  // namespace

// Also reads the fields that WriteLive leaves out. Enter uses it on the live settings and Reset on
// the defaults.
ConfigSnapshot TakeSnapshot(const SystemSettings& s) {
  ConfigSnapshot w;
  w.font_face = s.font_face;
  w.screen_mode = s.screen_mode;
  w.bgm_enabled = s.bgm_enabled;
  w.voice_enabled = s.voice_enabled;
  w.se_enabled = s.se_enabled;
  w.effect_skip = s.effect_skip;
  w.skip_read_only = s.skip_read_only;
  w.bgm_attenuation = s.bgm_attenuation;
  w.voice_attenuation = s.voice_attenuation;
  w.se_attenuation = s.se_attenuation;
  w.voice_char_attenuation = s.voice_char_attenuation;
  for (int g = 0; g < kSpeakerGroups; ++g) w.voice_switch[static_cast<size_t>(g)] = s[kSetVoiceSwitchFirst + g];
  w.text_speed = s[kSetTextSpeed];
  w.auto_ms_per_char = s[kSetAutoMsPerChar];
  w.auto_extra_seconds = s[kSetAutoExtraSeconds];
  w.auto_min_seconds = s[kSetAutoMinSeconds];
  w.auto_deadline = s[kSetAutoDeadline];
  w.window_opacity = s[kSetWindowOpacity];
  w.mouse_glide = s[kSetMouseGlide];
  w.fade_enabled = s.fade_enabled;
  w.voice_ducking = s.voice_ducking;
  w.voice_stop_on_advance = s.voice_stop_on_advance;
  w.voice_groups = s[kSetVoiceGroups];
  return w;
}

int CConfigMode::Open() {
  if (!Join()) return -1;
  if (!CreateSurfaces()) {
    // CreateSurfaces stops at the first failure, so some surfaces may exist already; all four are
    // released.
    ReleaseSurfaces();
    return -1;
  }
  const int result = RunOverGameScreen(engine_, *this, backup_);
  StopEffect(engine_, kChannelVoice);
  ReleaseSurfaces();
  // Runs whatever the result was, so a new font or opacity is kept even when the run ended with
  // -1.
  ApplyOnLeave();
  return result;
}

bool CConfigMode::CreateSurfaces() {
  return CreateModeSurface(engine_, back_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface") &&
         CreateModeSurface(engine_, chip_, 704, 672, "Chip Surface") &&
         CreateModeSurface(engine_, sample_, 1280, 288, "Chip Surface") &&
         CreateModeSurface(engine_, backup_, platform::kScreenWidth, platform::kScreenHeight, "Backup Surface");
}

void CConfigMode::ReleaseSurfaces() {
  for (CBuffer* b : {&back_, &chip_, &sample_, &backup_}) b->Release();
}

void CConfigMode::Enter() {
  hovered_ = previous_hovered_ = kNoControl;
  running_ = 1;
  result_ = 0;
  page_ = 0;
  // Must come before LoadPage, which sets the knobs and looks up the font from this copy.
  working_ = TakeSnapshot(engine_.settings);
  // LoadPage has already called Leave(-1) when it returns false.
  if (!LoadPage(0, true)) return;
  if (!LoadModeSheet(engine_, "cfm_cp.abm", chip_) || !LoadModeSheet(engine_, "msgwnd1.abm", sample_)) {
    return Leave(-1);
  }
  DrawPage();
}

bool CConfigMode::LoadPage(int page, bool first_entry) {
  const std::string name = "cfm_bk" + std::to_string(page) + ".bmp";
  if (!LoadModeBackground(engine_, name, back_)) {
    Leave(-1);
    return false;
  }
  SetKnobs();
  // The font is looked up on entry only. A later page change must not do it again, since it would
  // replace a face chosen on this visit, not yet stored, with the one in the settings.
  if (page != 0 || !first_entry) return true;
  platform::FontLookup& fonts = engine_.font.Fonts();
  fonts.EnumerateFonts();
  working_.font_face = engine_.settings.font_face.empty() ? std::string(kDefaultFontFace) : engine_.settings.font_face;
  font_index_ = fonts.FindFontIndex(working_.font_face);
  // With no installed fonts there is nothing to fall back to: the name stays as it is and the
  // arrows are drawn disabled.
  if (font_index_ >= 0 || fonts.Count() == 0) return true;
  // The chosen face is gone since the last run: the default face (or the first
  // installed one) takes its place and is stored when the screen is left.
  ShowBox(engine_.host, Caption::kFontClass,
          Sjis("フォント「") + working_.font_face + Sjis("」が見つかりません。標準のフォントを使います。"));
  font_index_ = std::max(fonts.FindFontIndex(kDefaultFontFace), 0);
  fonts.GetFontName(font_index_, working_.font_face);
  return true;
}

// Turns the working values into knob offsets; it has to run after anything but a drag changes
// them. The automatic speed is halved to bring 0 to 200 ms onto the 0 to 100 scale, the reverse of
// ApplySlider: 100 ms gives 50, which is offset 152 on the long track.
void CConfigMode::SetKnobs() {
  auto set = [&](int id, int value) {
    // The clamp keeps the knob on its track when a stored value is out of range. KnobOffset rounds
    // so that the value survives: 33 on a track of 304 gives offset 203, and SliderValue(203, 304)
    // is 33 again.
    knob_[static_cast<size_t>(id)] = KnobOffset(std::clamp(value, 0, 100), ControlOf(id).track);
  };
  set(kAutoSpeed, working_.auto_ms_per_char / 2);
  set(kOpacity, working_.window_opacity);
  set(kBgm, working_.bgm_attenuation);
  set(kVoice, working_.voice_attenuation);
  set(kSe, working_.se_attenuation);
  // Steps by two to visit the sliders and pass over the switches between them.
  for (int key = kFirstVoiceKey; key < kLastVoiceKey; key += 2) {
    const int g = FirstSpeakerOfKey(key);
    if (g >= 0) set(key, working_.voice_char_attenuation[static_cast<size_t>(g)]);
  }
}

bool CConfigMode::OnPage(int id) const {
  if (id == kTabSystem || id == kTabSound) return true;
  return page_ == 0 ? id <= 23 : id >= 24;
}

void CConfigMode::DrawPage() {
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_, 0, 0);
  for (int id = 0; id < kConfigControls; ++id) {
    if (OnPage(id)) DrawControl(id, false);
  }
  // Each DrawControl paints its own area only; the background between the controls still has to be
  // painted.
  PaintAll();
}

void CConfigMode::DrawControl(int id, bool pressed) {
  const Control& c = ControlOf(id);
  const Rect area = DrawnRect(id);
  CBuffer& screen = Screen();
  // The parts are blended over what is there, so the old look, or the knob at its old place, has
  // to be wiped with the background first.
  CopyRect(screen, area.x, area.y, area.w, area.h, back_, area.x, area.y);
  const bool hover = hovered_ == id;
  // This is the look for a control without a state of its own. The cases below override it, so a
  // selected radio, the current page's tab and a switch that is off show the third look even while
  // hovered.
  int look = pressed ? 2 : hover ? 1 : 0;
  int x = c.r.x;
  switch (c.kind) {
    case Kind::kBox: DrawFontBox(); break;
    case Kind::kSample: DrawSample(); break;
    case Kind::kTab:
      if (page_ == (id == kTabSystem ? 0 : 1)) look = 2;
      break;
    case Kind::kRadio:
      if (RadioSelected(working_, id)) look = 2;
      break;
    case Kind::kSwitch: {
      // A voice switch belongs to the slider one id below it: switch 37 shows the first speaker of
      // key 36.
      const bool on = id == kBgmSwitch     ? working_.bgm_enabled == 1
                      : id == kVoiceSwitch ? working_.voice_enabled == 1
                      : id == kSeSwitch    ? working_.se_enabled == 1
                                           : working_.voice_switch[static_cast<size_t>(FirstSpeakerOfKey(id - 1))] == 1;
      if (!on) look = 2;
      break;
    }
    case Kind::kSlider: x += knob_[static_cast<size_t>(id)]; break;
    case Kind::kArrow:
      if (engine_.font.Fonts().Count() == 0) {
        // Without fonts the arrow is drawn darkened from its normal picture, and the return keeps
        // the blit below from covering it.
        TintBlend(screen, x, c.r.y, c.r.w, c.r.h, chip_, c.source[0].x, c.source[0].y, kDisabled);
        return Paint(area);
      }
      break;
    case Kind::kButton: break;
  }
  // The font box and the sample have drawn themselves. Their kNoLook sources are all (0, 0), where
  // the sheet holds the reset button, so they must not reach this blit.
  if (c.kind != Kind::kBox && c.kind != Kind::kSample) {
    AlphaBlit(screen, x, c.r.y, c.r.w, c.r.h, chip_, c.source[look].x, c.source[look].y);
  }
  Paint(area);
}

void CConfigMode::DrawFontBox() {
  const Rect& r = ControlOf(kFontBox).r;
  // Lives until the text is drawn, so that the name appears in the very face it stands for.
  ModeFont font(engine_.font, kBoxFontHeight, working_.font_face);
  const std::string& face = working_.font_face;
  engine_.font.DrawString(face, Screen(), r.x + 8, r.y + (r.h - kBoxFontHeight) / 2, 0xFFFFFF,
                          static_cast<int>(face.size()), false);
}

void CConfigMode::DrawSample() {
  const Rect& r = ControlOf(kSampleWindow).r;
  // Percent to alpha: an opacity of 50 gives 127.
  FadedAlphaBlit(Screen(), r.x, r.y, r.w, r.h, sample_, 0, 0, working_.window_opacity * 255 / 100);
}

// Finds the first control of the page, in id order, under the cursor, or kNoControl.
int CConfigMode::HitTest() const {
  const bool fonts = engine_.font.Fonts().Count() > 0;
  auto inside = [&](int id) {
    const Control& c = ControlOf(id);
    if (c.kind == Kind::kBox || c.kind == Kind::kSample || (c.kind == Kind::kArrow && !fonts)) return false;
    // Only the knob of a slider can be hit, at its present offset; a press elsewhere on the track
    // does nothing.
    const int x = c.r.x + (c.kind == Kind::kSlider ? knob_[static_cast<size_t>(id)] : 0);
    return OnControl({x, c.r.y, c.r.w, c.r.h}, cursor_);
  };
  for (int id = 0; id < kConfigControls; ++id) {
    if (OnPage(id) && inside(id)) return id;
  }
  return kNoControl;
}

void CConfigMode::Update() {
  const int now = HitTest();
  if (now == hovered_) return;
  previous_hovered_ = hovered_;
  // Set before the two redraws, because DrawControl reads hovered_ to choose the look: the control
  // just left goes back to normal and the new one lights up.
  hovered_ = now;
  if (previous_hovered_ != kNoControl) DrawControl(previous_hovered_, false);
  if (hovered_ != kNoControl) DrawControl(hovered_, false);
}

void CConfigMode::OnDecide() {
  const int id = hovered_;
  if (id == kTabSystem || id == kTabSound) {
    const int page = id == kTabSystem ? 0 : 1;
    if (page == page_) return WaitRelease(INPUT_ENTER);
    DrawControl(id, true);
    WaitRelease(INPUT_ENTER);
    // The run can end while the button is still held; nothing may be loaded or drawn after that.
    // The same check follows for the buttons.
    if (!running_) return;
    page_ = page;
    if (LoadPage(page_, false)) DrawPage();
    return;
  }
  // The buttons act when the key is released, whereas radios, switches and arrows act at the
  // press.
  if (IsReset(id) || IsReturn(id)) {
    DrawControl(id, true);
    WaitRelease(INPUT_ENTER);
    if (!running_) return;
    if (IsReturn(id)) return Leave(0);
    Reset();
    // Loading the page again moves the knobs to the reset values. Reset may have been declined, in
    // which case the same page is simply drawn again.
    if (running_ && LoadPage(page_, false)) DrawPage();
    return;
  }
  if (id == kNoControl) return WaitRelease(INPUT_ENTER);
  // DragKnob has its own loop until the release, so no WaitRelease follows.
  if (ControlOf(id).kind == Kind::kSlider) return DragKnob(id);
  Apply(id);
  WaitRelease(INPUT_ENTER);
}

// Leaves just as the return button does: changes made so far are kept, not undone.
void CConfigMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  if (running_) Leave(0);
}

void CConfigMode::Apply(int id) {
  switch (ControlOf(id).kind) {
    case Kind::kRadio: return ApplyRadio(id);
    case Kind::kSwitch: return ApplySwitch(id);
    case Kind::kArrow: return StepFont(id == kPrevFont ? -1 : 1);
    default: return;
  }
}

void CConfigMode::ApplyRadio(int id) {
  if (id >= 32 && id <= 35) {
    // Changes one bit and keeps the other group's: with both groups on (3), radio 33 leaves 2.
    working_.voice_groups = GroupOn(id) ? working_.voice_groups | GroupBit(id) : working_.voice_groups & ~GroupBit(id);
  } else {
    // Used without a null check, so every radio outside 32 to 35 needs a row in kRadios.
    const RadioRow* row = RadioRowOf(id);
    working_.*(row->setting) = row->value;
  }
  WriteLive(working_, engine_.settings);
  // The stored setting alone does not switch the display or the glide; the host and the key
  // manager are told directly.
  if (id == 2 || id == 3) engine_.host.SetScreenMode(static_cast<platform::ScreenMode>(working_.screen_mode));
  if (id == 6 || id == 7) engine_.keys.glide_option = working_.mouse_glide;
  // The radio that was selected before is not remembered, so every radio on the page is redrawn to
  // clear it.
  for (int other = 0; other < kConfigControls; ++other) {
    if (OnPage(other) && ControlOf(other).kind == Kind::kRadio) DrawControl(other, false);
  }
}

void CConfigMode::ApplySwitch(int id) {
  switch (id) {
    case kBgmSwitch:
      // Only 1 counts as on; any other value turns to 1 at the next press.
      working_.bgm_enabled = working_.bgm_enabled == 1 ? 0 : 1;
      WriteLive(working_, engine_.settings);
      SetMusicSwitch(engine_, working_.bgm_enabled == 1);
      break;
    case kVoiceSwitch:
      working_.voice_enabled = working_.voice_enabled == 1 ? 0 : 1;
      WriteLive(working_, engine_.settings);
      if (working_.voice_enabled != 1) StopEffect(engine_, kChannelVoice);
      break;
    case kSeSwitch:
      working_.se_enabled = working_.se_enabled == 1 ? 0 : 1;
      WriteLive(working_, engine_.settings);
      SetEffectSwitch(engine_, working_.se_enabled == 1);
      break;
    default: {
      const int key = id - 1;
      // The first speaker decides the new state and all speakers of the key take it, so they agree
      // afterwards even if they differed before.
      const int now = working_.voice_switch[static_cast<size_t>(FirstSpeakerOfKey(key))] == 1 ? 0 : 1;
      ForEachSpeakerOfKey(key, [&](size_t g) { working_.voice_switch[g] = now; });
      WriteLive(working_, engine_.settings);
      break;
    }
  }
  DrawControl(id, false);
}

// Takes `v` from 0 to 100, 100 being the left end of the track, and is called only when the knob
// has moved.
void CConfigMode::ApplySlider(int id, int v) {
  switch (id) {
    case kAutoSpeed:
      // One knob sets two values: at 60 the advance gets 120 ms per character and 60 / 25 = 2
      // extra seconds.
      working_.auto_ms_per_char = std::min(2 * v, 200);
      working_.auto_extra_seconds = std::min(v / 25, 4);
      break;
    case kOpacity:
      working_.window_opacity = v;
      // Redraws the sample window so that the new opacity shows while the knob moves; the live
      // setting waits until the screen is left.
      DrawControl(kSampleWindow, false);
      break;
    case kBgm:
      working_.bgm_attenuation = v;
      SetChannelVolume(engine_, v, kChannelMusic);
      break;
    case kVoice:
      working_.voice_attenuation = v;
      SetChannelVolume(engine_, v, kChannelVoice);
      break;
    case kSe:
      working_.se_attenuation = v;
      SetChannelVolume(engine_, v, kChannelAmbient);
      SetChannelVolume(engine_, v, kChannelFirstEffect);
      break;
    default:
      ForEachSpeakerOfKey(id, [&](size_t g) { working_.voice_char_attenuation[g] = v; });
      break;
  }
  WriteLive(working_, engine_.settings);
}

void CConfigMode::DragKnob(int id) {
  const Control& c = ControlOf(id);
  do {
    // The key manager keeps the cursor where the press began; the knob follows the mouse.
    const Point p = ClientToVirtual(engine_.keys.Layout(), engine_.host.CursorPos());
    // Half the knob's width is taken off so that its middle follows the mouse. For slider 12 at x
    // 175, a mouse at 335 gives 335 - 175 - 8 = 152, the value 50.
    const int offset = std::clamp(p.x - c.r.x - kKnobWidth / 2, 0, c.track);
    int& knob = knob_[static_cast<size_t>(id)];
    if (offset != knob) {
      knob = offset;
      ApplySlider(id, SliderValue(offset, c.track));
    }
    DrawControl(id, true);
  } while (Held(INPUT_ENTER) && PumpAndWait());
  // Back from the pressed look to the hover look, unless the run ended during the drag.
  if (running_) DrawControl(id, false);
}

void CConfigMode::StepFont(int delta) {
  platform::FontLookup& fonts = engine_.font.Fonts();
  const int n = fonts.Count();
  if (n == 0) return;  // nothing to choose from: the arrows are disabled
  // With no current font the start is set so that the step below wraps: forwards lands on the
  // first font, backwards on the last.
  if (font_index_ < 0) font_index_ = delta > 0 ? n - 1 : 0;
  // Adding n keeps the sum from going negative: from 0 back by one among 5 fonts is 4.
  font_index_ = (font_index_ + delta + n) % n;
  fonts.GetFontName(font_index_, working_.font_face);
  DrawControl(kFontBox, false);
}

void CConfigMode::Reset() {
  // The question runs its own mode inside this one; the flag stops a second one from opening on
  // top of it.
  if (asking_) return;
  asking_ = true;
  int answer;
  {
    // Kept in its own block so that the dialog's run is over before a message box opens or
    // settings change.
    ModeRun run(engine_, reset_dialog_);
    answer = reset_dialog_.Ask(kQuestionReset);
  }
  // -1 without a close request means the dialog could not be shown, so a plain message box asks
  // instead. After a close request the answer stays -1 and nothing is reset.
  if (answer == -1 && !reset_dialog_.CloseRequested()) {
    const platform::MsgAnswer box = ShowBox(engine_.host, Caption::kResetQuestion,
                                            Sjis("初期化してもよろしいですか？"), platform::MsgButtons::kOkCancel);
    answer = box == platform::MsgAnswer::kOk ? 1 : 2;
  }
  asking_ = false;
  if (answer != 1) return;
  const ConfigSnapshot live = working_;
  working_ = TakeSnapshot(ConfigDefaults());
  // These three have no control on this screen, so the reset leaves them as they were.
  working_.fade_enabled = live.fade_enabled;
  working_.auto_min_seconds = live.auto_min_seconds;
  working_.auto_deadline = live.auto_deadline;
  WriteLive(working_, engine_.settings);
  // WriteLive only stores values; from here on the display, the keys and the sound are brought in
  // line, as the single handlers do.
  engine_.host.SetScreenMode(static_cast<platform::ScreenMode>(working_.screen_mode));
  engine_.keys.glide_option = working_.mouse_glide;
  SetChannelVolume(engine_, working_.bgm_attenuation, kChannelMusic);
  SetMusicSwitch(engine_, working_.bgm_enabled == 1);
  SetChannelVolume(engine_, working_.voice_attenuation, kChannelVoice);
  if (working_.voice_enabled != 1) StopEffect(engine_, kChannelVoice);
  SetChannelVolume(engine_, working_.se_attenuation, kChannelAmbient);
  SetChannelVolume(engine_, working_.se_attenuation, kChannelFirstEffect);
  SetEffectSwitch(engine_, working_.se_enabled == 1);
}

void CConfigMode::ApplyOnLeave() {
  SystemSettings& s = engine_.settings;
  // With neither value changed, the font is not made again and the game screen needs no full
  // redraw.
  if (platform::FaceNamesEqual(working_.font_face, s.font_face) && working_.window_opacity == s[kSetWindowOpacity]) {
    return;
  }
  // Cut at a character boundary, so that a long name never ends in half of a two-byte character.
  s.font_face = working_.font_face.substr(0, CharBoundaryAtMost(working_.font_face, kFontFaceMaxBytes));
  s[kSetWindowOpacity] = working_.window_opacity;
  FontMetrics& f = engine_.text.font;
  // The character width depends on the face, so it is taken anew; a size of 0 is left alone.
  if (f.size != 0) f.char_width = engine_.presenter->CreateFont(f.size);
  engine_.text.full_redraw = true;  // the current window with its page, in the new font and opacity
}

}  // namespace tul
