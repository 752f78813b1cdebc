/*
 * Shows a list of endings in place of the game screen until the player confirms or cancels. Open
 * makes the surfaces and runs the mode; Enter fades to black, composes the list off screen in
 * back_dib_ and fades it in; Close fades the other way and clears running_. The game screen has to
 * stay untouched in engine_.work during the run, because Close fades back to it.
 */
#include "modes/end_mode.h"

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "modes/mode_pictures.h"
#include "platform/game_files.h"
#include "platform/show_message.h"
#include "render/blend.h"
#include "script/script_node.h"

namespace tul {

using platform::Rect;

namespace {

constexpr const char* kFlagNames[kEndingCount] = {"end01", "end02", "end03", "end04", "end05"};
constexpr Rect kRows[kEndingCount] = {
    {64, 98, 370, 24}, {64, 126, 370, 24}, {64, 154, 370, 24}, {64, 196, 370, 24}, {64, 224, 370, 24}};
constexpr Rect kTitleRow{40, 52, 320, 24};
constexpr int kSteps = 7;

// The frame is a left edge and a bottom line only. The line lies at r.y + r.h, just below the
// rectangle: y 122 for the first row.
void DrawRow(CAntiFont& font, CBuffer& target, const Rect& r, std::string_view text) {
  FillColour(target, r.x, r.y, 1, r.h, 0);
  FillColour(target, r.x, r.y + r.h, r.w, 1, 0);
  font.DrawString(text, target, r.x + 4, r.y + 4, 0, static_cast<int>(text.size()), false);
}

}  // namespace

// The first node whose folded name matches decides the answer; another kind or value counts as not
// reached, as does a missing name. `row` must be 0 to 4.
bool EndingReached(ScriptState& state, int row) {
  for (const ScriptNode* n = state.persistent.Head(); n; n = n->next) {
    if (platform::FoldAscii(n->name) == kFlagNames[row]) return n->kind == kKindInt && n->cell == 1;
  }
  return false;
}

int CEndMode::Open() {
  if (!Join()) return -1;
  CBuffer& saved = SaveScreenToWork();
  if (!CreateModeSurface(engine_, back_dib_, platform::kScreenWidth, platform::kScreenHeight, "Back DIB") ||
      !CreateModeSurface(engine_, back_surface_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface")) {
    back_dib_.Release();
    return -1;
  }
  int result;
  {
    ModeFont font(engine_.font, 18);
    cursor_ = {0, 0};
    result = RunWithBusyCleared(engine_, *this);
    StopEffect(engine_, kChannelVoice);
  }
  back_dib_.Release();
  back_surface_.Release();
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), saved, 0, 0);
  engine_.host.Present(screen.Pixels(), screen.Stride(), {0, 0, screen.Width(), screen.Height()});
  return result;
}

// Seven steps run from 224 down to 32 or from 32 up to 224, so black and full brightness are left
// to the callers. Skipped effects and Ctrl also give true, and the caller goes on.
bool CEndMode::Steps(const CBuffer& source, int first, int step) {
  if (EffectSkip()) return true;
  for (int i = 0, r = first; i < kSteps; ++i, r += step) {
    if (!BrightnessStep(source, r)) return false;
    Held(INPUT_ENTER);
    if (Held(INPUT_CTRL)) break;
  }
  return true;
}

bool CEndMode::Blackout() {
  CBuffer& screen = Screen();
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  PaintAll();
  return running_ != 0;
}

void CEndMode::ComposeList() {
  CopyRect(back_dib_, 0, 0, back_dib_.Width(), back_dib_.Height(), back_surface_, 0, 0);
  static const std::string kUnknown = Sjis("　Unknown");
  for (int i = 0; i < kEndingCount; ++i) {
    DrawRow(engine_.font, back_dib_, kRows[i], EndingReached(engine_.script, i) ? captions_[i] : kUnknown);
  }
  DrawRow(engine_.font, back_dib_, kTitleRow, Sjis("エンディング情報画面"));
}

void CEndMode::Enter() {
  running_ = 1;
  result_ = 0;
  if (!LoadModeBackground(engine_, "endm_bk.bmp", back_surface_)) return Leave(-1);
  if (!Steps(engine_.work, 224, -32) || !Blackout()) return;
  ComposeList();
  if (!Steps(back_dib_, 32, 32)) return;
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_dib_, 0, 0);
  PaintAll();
}

void CEndMode::Close(uint32_t mask) {
  WaitRelease(mask);
  CBuffer& screen = Screen();
  // The fade needs a fixed source while the screen itself is being darkened.
  CopyRect(back_dib_, 0, 0, back_dib_.Width(), back_dib_.Height(), screen, 0, 0);
  if (!Steps(back_dib_, 224, -32) || !Blackout() || !Steps(engine_.work, 32, 32)) return;
  running_ = 0;
  WaitRelease(mask);
}

}  // namespace tul
