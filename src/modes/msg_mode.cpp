/*
 * Shows a yes/no question over the darkened game screen or a paused movie and returns the answer.
 * Ask creates the surfaces, runs the loop and releases them; Enter composes the background, loads
 * the picture and fades it in. Update follows the cursor, which the arrow handlers move, while
 * decide and cancel set the answer and fade out. The fades run between secondary_ and back_dib_,
 * and buttons are redrawn from back_surface_. Each fade step pumps messages and may end the run,
 * so its answer is checked before going on.
 */
#include "modes/msg_mode.h"

#include <algorithm>
#include <random>
#include <string>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "modes/mode_pictures.h"
#include "platform/game_files.h"
#include "render/blend.h"

namespace tul {

using platform::Point;
using platform::Rect;

namespace {

constexpr int kSheetWidth = 744, kSheetHeight = 712;
// Strength 128 towards black: channel values 200 and 201 both become 100.
constexpr uint32_t kHalfDarker = 0x80000000;
constexpr int kNoButton = 255;
constexpr uint64_t kAfterLineMs = 100;

// Where the body and the two buttons lie on the screen, and their sources in
// the question picture: normal, hover and pressed.
struct Control {
  Rect screen;
  Point source[3];
};
constexpr Control kBody{{274, 126, 744, 472}, {{0, 0}, {0, 0}, {0, 0}}};
// The looks lie below the 472 rows of the body, 80 rows each: 472 + 3 * 80 = 712, the height of
// the sheet.
constexpr Control kButtons[] = {
    {{380, 394, 256, 80}, {{0, 472}, {0, 552}, {0, 632}}},
    {{647, 394, 256, 80}, {{256, 472}, {256, 552}, {256, 632}}},
};
constexpr Point kYesCentre{380 + 256 / 2, 394 + 80 / 2};
constexpr Point kNoCentre{647 + 256 / 2, 394 + 80 / 2};

// Indexed by the question number, so the order has to match the Question values.
constexpr const char* kQuestionPictures[] = {"qload_yn.abm", "end_yn.abm", "title_yn.abm", "cfini_yn.abm"};
// The voice rows: the first three speakers twice as likely as the others.
constexpr const char* kVoicePrefixes[] = {"aa", "ab", "ac", "aa", "ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"};
// Column by question: shown (load), on yes (quit), shown (title), none (reset).
constexpr const char* kVoiceSuffixes[] = {"_sys07", "_sys03", "_sys04", nullptr};
constexpr char kNoSound[] = "nonfile";
constexpr int kEffectChannel = kChannelFirstEffect;

// Takes 1 or 2 only; kNoButton has to be sorted out before the call.
const Control& ButtonControl(int b) { return kButtons[b - 1]; }

}  // namespace

int CMsgMode::Ask(int question, CMovieMode* owner) {
  if (!Join()) return -1;
  owner_ = owner;
  movie_behind_ = false;
  question_ = std::clamp(question, 0, 3);
  // Seeded anew from the clock on each call, so equal clock values choose the same voice. The 12
  // has to match the number of prefixes.
  voice_row_ = static_cast<int>(std::minstd_rand(static_cast<uint32_t>(engine_.Now()) + 1)() % 12);
  if (!CreateSurfaces()) {
    // Releases the surfaces made before the one that failed.
    ReleaseSurfaces();
    return -1;
  }
  int result;
  {
    ModeFont font(engine_.font, 18);
    result = RunWithBusyCleared(engine_, *this);
  }
  // With a movie behind it the dialog faded out to the movie's frame. The game screen was set
  // aside in secondary_tmp_ and is put back from there.
  if (movie_behind_) {
    owner_->ResumeAfterPause();
    CopyRect(Screen(), 0, 0, platform::kScreenWidth, platform::kScreenHeight, secondary_tmp_, 0, 0);
    PaintAll();
  }
  StopEffect(engine_, kEffectChannel);
  ReleaseSurfaces();
  return result;
}

// The movie is paused before its frame is copied, so the picture stays the one on show. Black
// comes first because the frame may cover only part of the screen. The game screen has to reach
// secondary_tmp_ before secondary_ is overwritten, or Ask could not restore it.
void CMsgMode::PutMovieBehind(int w, int h) {
  movie_behind_ = true;
  owner_->PauseBehind();
  FillColour(back_dib_, 0, 0, w, h, 0);
  owner_->DrawShownFrame(back_dib_);
  CopyRect(secondary_tmp_, 0, 0, w, h, secondary_, 0, 0);
  CopyRect(secondary_, 0, 0, w, h, back_dib_, 0, 0);
}

bool CMsgMode::CreateSurfaces() {
  if (!CreateModeSurface(engine_, secondary_, platform::kScreenWidth, platform::kScreenHeight, "m_SecondaryDIB")) {
    return false;
  }
  CopyRect(secondary_, 0, 0, secondary_.Width(), secondary_.Height(), Screen(), 0, 0);
  return CreateModeSurface(engine_, back_dib_, platform::kScreenWidth, platform::kScreenHeight, "Back DIB") &&
         CreateModeSurface(engine_, secondary_tmp_, platform::kScreenWidth, platform::kScreenHeight,
                           "m_SecondaryDIB_tmp DIB") &&
         CreateModeSurface(engine_, back_surface_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface") &&
         CreateModeSurface(engine_, yes_no_, kSheetWidth, kSheetHeight, "YesNo Surface");
}

void CMsgMode::ReleaseSurfaces() {
  for (CBuffer* b : {&secondary_, &back_dib_, &secondary_tmp_, &back_surface_, &yes_no_}) b->Release();
}

void CMsgMode::Enter() {
  hovered_ = previous_hovered_ = kNoButton;
  running_ = 1;
  result_ = 0;
  const int w = std::min(back_dib_.Width(), platform::kScreenWidth);
  const int h = std::min(back_dib_.Height(), platform::kScreenHeight);
  // The movie of "avi" stays on show at its end too.
  if (owner_ && (owner_->PlayerRunning() || owner_->AviPlaying())) {
    PutMovieBehind(w, h);
  } else {
    TintCopy(back_dib_, 0, 0, w, h, secondary_, 0, 0, kHalfDarker);
    CopyRect(secondary_tmp_, 0, 0, w, h, secondary_, 0, 0);
  }
  // Taken before the dialog is composed into back_dib_, so that DrawButton can erase with it.
  CopyRect(back_surface_, 0, 0, w, h, back_dib_, 0, 0);
  // Loaded before the voice line and the fade, so a missing picture ends the run with neither
  // heard nor seen.
  if (!LoadModeSheet(engine_, kQuestionPictures[question_], yes_no_)) return Leave(-1);
  // The line for quit is a farewell and waits for a yes in OnDecide.
  if (question_ != kQuestionQuit) PlayLine(question_);
  if (!FadeIn()) return;
  CopyRect(back_dib_, 0, 0, w, h, Screen(), 0, 0);
  engine_.keys.GlideCursor(kYesCentre);
}

void CMsgMode::PlayLine(int column) {
  const char* suffix = kVoiceSuffixes[column];
  // The reset question has no suffix and gets the name that the next line drops.
  const std::string name = suffix ? std::string(kVoicePrefixes[voice_row_]) + suffix : kNoSound;
  if (Held(INPUT_CTRL) || !running_ || platform::FoldAscii(name) == kNoSound) return;
  PlaySoundFile(engine_, 0, name, "se", 0);
}

bool CMsgMode::FadeIn() {
  CopyRect(back_dib_, 0, 0, back_dib_.Width(), back_dib_.Height(), back_surface_, 0, 0);
  const Rect& body = kBody.screen;
  AlphaBlit(back_dib_, body.x, body.y, body.w, body.h, yes_no_, 0, 0);
  for (const Control& b : kButtons) {
    AlphaBlit(back_dib_, b.screen.x, b.screen.y, b.screen.w, b.screen.h, yes_no_, b.source[0].x, b.source[0].y);
  }
  CBuffer& screen = Screen();
  if (!EffectSkip()) {
    // Blends at 64, 128 and 192. The finished dialog comes from the copy after the loop, which a
    // skipped or shortened fade reaches as well. Each step starts again from secondary_, so the
    // blends do not add up.
    for (int a = 64; a <= 192; a += 64) {
      const uint64_t began = engine_.Now();
      CopyRect(screen, 0, 0, screen.Width(), screen.Height(), secondary_, 0, 0);
      TableBlend(screen, 0, 0, screen.Width(), screen.Height(), back_dib_, 0, 0, engine_.Tables().BlendRow(a));
      PaintAll();
      if (!HoldStep(began)) return false;
      Held(INPUT_ENTER);
      if (Held(INPUT_CTRL)) break;
    }
  }
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_dib_, 0, 0);
  PaintAll();
  return true;
}

bool CMsgMode::FadeOut() {
  CBuffer& screen = Screen();
  // Starts from the screen as it stands, so the button fades in its pressed or hover look.
  CopyRect(back_dib_, 0, 0, back_dib_.Width(), back_dib_.Height(), screen, 0, 0);
  if (!EffectSkip()) {
    for (int a = 64; a <= 192; a += 64) {
      const uint64_t began = engine_.Now();
      CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_dib_, 0, 0);
      TableBlend(screen, 0, 0, screen.Width(), screen.Height(), secondary_, 0, 0, engine_.Tables().BlendRow(a));
      PaintAll();
      if (!HoldStep(began)) return false;
      Held(INPUT_ENTER);
      if (Held(INPUT_CTRL)) break;
    }
  }
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), secondary_, 0, 0);
  PaintAll();
  return true;
}

void CMsgMode::DrawButton(int b, bool pressed) {
  // Lets Update pass on the old and the new button without testing either.
  if (b == kNoButton) return;
  const Control& c = ButtonControl(b);
  const Rect& r = c.screen;
  CBuffer& screen = Screen();
  CopyRect(screen, r.x, r.y, r.w, r.h, back_surface_, r.x, r.y);
  // The body's part under the button goes between background and look, because the looks are
  // blended by alpha. The yes button at (380, 394) takes it from (106, 268) in the sheet.
  AlphaBlit(screen, r.x, r.y, r.w, r.h, yes_no_, r.x - kBody.screen.x, r.y - kBody.screen.y);
  // A button other than the hovered one gets its normal look, whatever `pressed` says.
  const int state = b != hovered_ ? 0 : pressed ? 2 : 1;
  AlphaBlit(screen, r.x, r.y, r.w, r.h, yes_no_, c.source[state].x, c.source[state].y);
}

int CMsgMode::HitTest() const {
  // Yes reaches x = 636 with its edge counted and no begins at 647, so a point matches one button
  // at most.
  for (int b = 1; b <= 2; ++b) {
    const Rect& r = ButtonControl(b).screen;
    if (OnControl(r, cursor_)) return b;
  }
  return kNoButton;
}

void CMsgMode::Update() {
  // Has to change before the redraw: DrawButton compares with hovered_, and so the button just
  // left returns to normal.
  hovered_ = HitTest();
  if (hovered_ == previous_hovered_) return;
  DrawButton(previous_hovered_, false);
  DrawButton(hovered_, false);
  previous_hovered_ = hovered_;
  PaintAll();
}

void CMsgMode::OnDecide() {
  DrawButton(hovered_, true);
  PaintAll();
  // Update does not run during this wait, so moving the cursor before the release does not change
  // the answer.
  WaitRelease(INPUT_ENTER);
  if (hovered_ == kNoButton) return;  // a click beside both buttons: the dialog stays
  if (hovered_ == 1) {
    result_ = 1;
    if (question_ == kQuestionQuit) {
      // Started before the fade, so the farewell is heard over it; WaitForLine then lets it
      // finish.
      PlayLine(kQuestionQuit);
    } else {
      StopEffect(engine_, kEffectChannel);
    }
  } else {
    result_ = 2;
    if (question_ != kQuestionQuit) StopEffect(engine_, kEffectChannel);
  }
  // A close during the fade has already replaced the answer with -1.
  if (!FadeOut()) return;
  WaitForLine();
}

void CMsgMode::WaitForLine() {
  // The last time the channel was seen with a file. Seen last at 5000, the wait ends on the first
  // pass at 5100 or later; with no sound it lasts 100 ms.
  uint64_t t = engine_.Now();
  for (;;) {
    if (engine_.Now() >= t + kAfterLineMs) {
      running_ = 0;
      WaitRelease(INPUT_ENTER);
      return;
    }
    if (!PumpAndWait()) return;
    if (Held(INPUT_CTRL)) {
      running_ = 0;
      WaitRelease(INPUT_CTRL);
      return;
    }
    // For quit, decide cuts the farewell short too. OnDecide waited for the release, so this takes
    // a new press.
    if (Held(INPUT_SPACE) || (question_ == kQuestionQuit && Held(INPUT_ENTER))) {
      running_ = 0;
      return;
    }
    if (!ChannelFileName(engine_, kEffectChannel).empty()) t = engine_.Now();
  }
}

void CMsgMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  // Cancel counts as no. A question line still playing is stopped by Ask after the run.
  result_ = 2;
  if (!FadeOut()) return;
  running_ = 0;
  WaitRelease(INPUT_SPACE);
}

void CMsgMode::OnUp() {
  WaitRelease(INPUT_UP);
  // The buttons stand side by side, so up and down only bring a cursor from outside onto the no
  // button.
  if (hovered_ == kNoButton) engine_.keys.WarpCursor(kNoCentre);
  WaitRelease(INPUT_UP);
}

void CMsgMode::OnDown() {
  WaitRelease(INPUT_DOWN);
  if (hovered_ == kNoButton) engine_.keys.WarpCursor(kNoCentre);
  WaitRelease(INPUT_DOWN);
}

void CMsgMode::OnLeft() {
  if (hovered_ == 2) {
    engine_.keys.WarpCursor(kYesCentre);
  } else if (hovered_ == kNoButton) {
    engine_.keys.WarpCursor(kNoCentre);
  }
}

void CMsgMode::OnRight() {
  if (hovered_ != 2) engine_.keys.WarpCursor(kNoCentre);
}

}  // namespace tul
