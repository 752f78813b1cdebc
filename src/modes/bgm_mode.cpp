/*
 * Runs the music room as a mode laid over the game screen. Open creates four surfaces and hands
 * over to RunOverGameScreen; Enter loads the pictures, remembers the game's music and fades the
 * room in. Update then follows the cursor and the music channel, while the key handlers change the
 * track or playback mode. One control number indexes the layout table, the hit test and the
 * drawing, and current_, started_ and mode_ together decide what happens when a track ends.
 */
#include "modes/bgm_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "media/sound_script.h"
#include "modes/mode_pictures.h"
#include "render/blend.h"

namespace tul {

using platform::Point;
using platform::Rect;

namespace {

// Control numbers are positions in kRoom: 0 to 3 are the fixed buttons and 4 to 23 the tracks, so
// track = id - kFirstTrack. Reordering the table changes which track a button plays.
constexpr int kContinuous = 0, kRepeat = 1, kStop = 2, kReturn = 3, kFirstTrack = 4;
constexpr int kControls = kFirstTrack + kMusicRoomTracks;
constexpr int kTrackHeight = 48;

// The last value is the distance between looks in the sheet: look 2 of the first track starts at
// row 0 + 2 * 240 = 480.
constexpr SheetControl Track(int x, int y, int w, int sx, int sy) { return {{x, y, w, kTrackHeight}, {sx, sy}, 240}; }

constexpr SheetControl kRoom[kControls] = {
    {{229, 550, 200, 64}, {0, 0}, 64},       {{540, 550, 200, 64}, {200, 0}, 64},
    {{853, 550, 200, 64}, {400, 0}, 64},     {{539, 632, 200, 64}, {1, 192}, 64},
    Track(208, 106, 160, 0, 0),   Track(228, 160, 120, 160, 0),  Track(137, 214, 304, 280, 0),
    Track(247, 268, 80, 584, 0),  Track(222, 322, 136, 664, 0),  Track(249, 376, 80, 0, 48),
    Track(221, 430, 136, 80, 48), Track(220, 484, 136, 216, 48), Track(572, 106, 136, 352, 48),
    Track(558, 160, 160, 488, 48), Track(555, 214, 168, 648, 48), Track(518, 268, 240, 0, 96),
    Track(572, 322, 136, 240, 96), Track(540, 376, 200, 376, 96), Track(571, 430, 136, 576, 96),
    Track(599, 484, 80, 712, 96), Track(823, 106, 336, 0, 144),  Track(823, 160, 336, 336, 144),
    Track(883, 214, 216, 0, 192), Track(910, 268, 160, 216, 192),
};

// The sheets' sizes: the mode buttons' sheet holds three looks of 200 x 64
// side by side and the return button below them; the track sheet holds the
// twenty buttons in three looks 240 rows apart.
constexpr int kChipWidth = 600, kChipHeight = 384;
constexpr int kTrackSheetWidth = 816, kTrackSheetHeight = 720;
constexpr int kFadeSteps = 7;

Point Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The game's music as the script's "bgm" holds it: its text, or a number above 1 printed.
std::string GameMusicName(MediaContext& e) {
  // A missing variable, or a number of 1 or less, gives an empty name, and LeaveRoom then starts
  // no music.
  const std::optional<SoundVariable> bgm = GetSoundVariable(e, "bgm");
  if (!bgm) return {};
  if (!bgm->is_number) return bgm->text;
  return bgm->number > 1 ? std::to_string(bgm->number) : std::string();
}

// Tracks count from 0 but names from 1: track 0 is "bgm01" and track 19 is "bgm20".
std::string TrackName(int track) {
  char name[16];
  std::snprintf(name, sizeof name, "bgm%02d", track + 1);
  return name;
}

}  // namespace

int CBGMMode::Open() {
  if (!Join()) return -1;
  if (!CreateSurfaces()) {
    ReleaseSurfaces();
    return -1;
  }
  const int result = RunOverGameScreen(engine_, *this, backup_);
  ReleaseSurfaces();
  return result;
}

// Creation stops at the first failure; Open then releases all four surfaces, whether or not each
// was reached.
bool CBGMMode::CreateSurfaces() {
  return CreateModeSurface(engine_, backup_, platform::kScreenWidth, platform::kScreenHeight, "Backup Surface") &&
         CreateModeSurface(engine_, back_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface") &&
         CreateModeSurface(engine_, chip_, kChipWidth, kChipHeight, "Chip Surface") &&
         CreateModeSurface(engine_, buttons_, kTrackSheetWidth, kTrackSheetHeight, "BGMボタン Surface");
}

void CBGMMode::ReleaseSurfaces() {
  for (CBuffer* b : {&backup_, &back_, &chip_, &buttons_}) b->Release();
}

void CBGMMode::Enter() {
  hovered_ = previous_hovered_ = current_ = kNoTrack;
  running_ = 1;
  result_ = 0;
  mode_ = kPlayOnce;
  started_ = false;
  if (!LoadModeBackground(engine_, "bgmm_bk.bmp", back_) || !LoadModeSheet(engine_, "bgmm_cp.abm", chip_) ||
      !LoadModeSheet(engine_, "bgmm000.abm", buttons_)) {
    return Leave(-1);
  }
  // Read before any room track plays, since LeaveRoom needs this name to bring the game's music
  // back.
  game_music_ = GameMusicName(engine_);
  SaveScreenToWork();
  if (!FadeOut(true)) return;
  StopChannel(engine_, kChannelMusic);
  DrawAll();
  FadeIn(SaveScreenToWork());
}

bool CBGMMode::FadeOut(bool with_music) {
  const CBuffer& source = engine_.work;
  const int m = engine_.settings.bgm_attenuation;
  if (!EffectSkip()) {
    for (int i = 0; i < kFadeSteps; ++i) {
      // The fade runs from the user's setting towards 100. With m = 20 the first step gives 20 +
      // 80 * 31 / 255 = 29 and the seventh 89, so callers still stop the channel afterwards.
      if (with_music) SetChannelVolume(engine_, std::min(100, m + (100 - m) * (31 + 32 * i) / 255), kChannelMusic);
      if (!BrightnessStep(source, 224 - 32 * i)) return false;
      if (Held(INPUT_CTRL)) break;
    }
  }
  // Brightness steps end at 32, and Ctrl or effect skipping may end them sooner, so the screen is
  // filled with black here in every such case.
  CBuffer& screen = Screen();
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  PaintAll();
  return running_ != 0;
}

bool CBGMMode::FadeIn(const CBuffer& source) {
  if (!EffectSkip()) {
    for (int i = 0; i < kFadeSteps; ++i) {
      if (!BrightnessStep(source, 32 + 32 * i)) return false;
      if (Held(INPUT_CTRL)) break;
    }
  }
  CBuffer& screen = Screen();
  // The steps stop at brightness 224; this copy puts up the full picture, also after a shortened
  // fade.
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), source, 0, 0);
  PaintAll();
  return running_ != 0;
}

void CBGMMode::DrawAll() {
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_, 0, 0);
  for (int id = 0; id < kControls; ++id) DrawControl(id, false);
}

void CBGMMode::DrawTracks() {
  for (int id = kFirstTrack; id < kControls; ++id) DrawControl(id, false);
}

void CBGMMode::DrawControl(int id, bool pressed) {
  const SheetControl& c = kRoom[id];
  CBuffer& screen = Screen();
  // The background is restored first, because the button is blended over it and the previous look
  // would otherwise show through.
  CopyRect(screen, c.r.x, c.r.y, c.r.w, c.r.h, back_, c.r.x, c.r.y);
  int look = pressed ? 2 : hovered_ == id ? 1 : 0;
  if (id >= kFirstTrack && id - kFirstTrack == current_) {
    look = 2;
    // Drawing the current track's button arms the end-of-track test in Update. PlayTrack clears
    // the flag and draws this button last, after the start request.
    started_ = true;
  }
  if ((id == kContinuous && mode_ == kPlayContinuous) || (id == kRepeat && mode_ == kRepeatOne)) look = 2;
  const CBuffer& sheet = id >= kFirstTrack ? buttons_ : chip_;
  TintBlend(screen, c.r.x, c.r.y, c.r.w, c.r.h, sheet, c.source.x, c.source.y + look * c.look_step, 0);
  Paint(c.r);
}

int CBGMMode::HitTest() const {
  for (int id = 0; id < kControls; ++id) {
    const Rect& r = kRoom[id].r;
    if (OnControl(r, cursor_)) return id;
  }
  return kNoTrack;
}

void CBGMMode::Update() {
  const int now = HitTest();
  if (now != hovered_) {
    previous_hovered_ = hovered_;
    hovered_ = now;
    if (previous_hovered_ != kNoTrack) DrawControl(previous_hovered_, false);
    if (hovered_ != kNoTrack) DrawControl(hovered_, false);
  }
  // Music was switched off in the settings while a track was selected: the room drops the track
  // and returns to the default playback mode.
  if (engine_.settings.bgm_enabled == 0 && current_ != kNoTrack) {
    StopChannel(engine_, kChannelMusic);
    current_ = kNoTrack;
    started_ = false;
    mode_ = kPlayOnce;
    for (int id = 0; id < kControls; ++id) DrawControl(id, false);
    return;
  }
  const int music_mode = engine_.sound.record.bgm_mode;
  if (mode_ == kRepeatOne) {
    // A track started to play once is turned into a loop when repeat one is chosen midway. A
    // looping track has no end to detect, so Update returns here.
    if (music_mode == kSoundOnce) SetBgmMode(engine_, kSoundLoop);
    return;
  }
  if (music_mode == kSoundLoop) SetBgmMode(engine_, kSoundOnce);
  // An empty file name means the channel is idle. Without started_, an idle channel with no track
  // chosen would count as an ended track.
  if (!started_ || !ChannelFileName(engine_, kChannelMusic).empty()) return;
  // The track has ended.
  if (mode_ == kPlayContinuous) return PlayTrack((current_ + 1) % kMusicRoomTracks);
  current_ = kNoTrack;
  started_ = false;
  DrawTracks();
}

void CBGMMode::PlayTrack(int track) {
  const int previous = current_;
  // Set before the previous button is redrawn, so that button loses its pressed look.
  current_ = track;
  started_ = false;
  PlaySoundFile(engine_, mode_ == kRepeatOne ? 0 : 1, TrackName(track), "bgm", 0);
  if (previous != kNoTrack) DrawControl(kFirstTrack + previous, false);
  DrawControl(kFirstTrack + track, false);
}

void CBGMMode::StopTrack() {
  StopChannel(engine_, kChannelMusic);
  current_ = kNoTrack;
  started_ = false;
  DrawTracks();
}

void CBGMMode::OnDecide() {
  const int id = hovered_;
  if (id == kContinuous || id == kRepeat) {
    DrawControl(id, true);
    WaitRelease(INPUT_ENTER);
    const int chosen = id == kContinuous ? kPlayContinuous : kRepeatOne;
    // Choosing the active mode again returns to playing once; choosing the other replaces it, so
    // the two are never on together.
    mode_ = mode_ == chosen ? kPlayOnce : chosen;
    DrawControl(kContinuous, false);
    DrawControl(kRepeat, false);
  } else if (id == kStop) {
    StopTrack();
  } else if (id == kReturn) {
    DrawControl(id, true);
    WaitRelease(INPUT_ENTER);
    return LeaveRoom();
  } else if (id != kNoTrack) {
    PlayTrack(id - kFirstTrack);
  }
  WaitRelease(INPUT_ENTER);
}

void CBGMMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  if (running_) LeaveRoom();
}

void CBGMMode::LeaveRoom() {
  SaveScreenToWork();
  if (!FadeOut(true)) return;
  StopChannel(engine_, kChannelMusic);
  // Started before the fade-in, so the music is requested while the screen is still dark.
  if (!game_music_.empty()) PlaySoundFile(engine_, 0, game_music_, "bgm", 0);
  if (!FadeIn(backup_)) return;
  running_ = 0;
}

void CBGMMode::MoveTo(int dx, int dy, uint32_t mask) {
  WaitRelease(mask);
  if (!running_) return;
  const Point from = hovered_ != kNoTrack ? Centre(kRoom[hovered_].r) : cursor_;
  int best = -1;
  long best_distance = 0;
  for (int id = 0; id < kControls; ++id) {
    const Point p = Centre(kRoom[id].r);
    // along is the distance in the key's direction, across the sideways offset. From return (639,
    // 664) upwards, repeat at (640, 582) gives 82 and 1 and qualifies; continuous at (329, 582)
    // gives 82 and 310 and is rejected, as 310 exceeds 164. The starting control has along 0 and
    // drops out.
    const int along = (p.x - from.x) * dx + (p.y - from.y) * dy;
    const int across = std::abs((p.x - from.x) * dy) + std::abs((p.y - from.y) * dx);
    if (along <= 0 || across > along * 2) continue;  // not in that direction
    // Sideways offset weighs four times as much, so a control straight ahead beats a nearer one
    // off to the side.
    const long distance = static_cast<long>(along) * along + static_cast<long>(across) * across * 4;
    if (best < 0 || distance < best_distance) best = id, best_distance = distance;
  }
  // Only the cursor moves here; Update notices the new control and redraws both buttons.
  if (best >= 0) engine_.keys.WarpCursor(Centre(kRoom[best].r));
}

}  // namespace tul
