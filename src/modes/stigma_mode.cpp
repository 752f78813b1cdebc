/*
 * Shows five emblems at the levels last seen, then animates each changed one to its current level.
 * Open creates the surfaces, runs the mode over the game screen and stores the levels afterwards.
 * Enter fills standing_ from script integers and loads the pictures; Update then goes by phase_
 * from the opening picture, through steps timed by counter_, to the closing one. The animation
 * composes in base_ and copies or blends from it to the screen, so a new emblem lasts only once it
 * is drawn into base_. The input handlers close the screen by setting phase_ to 2, which the
 * following Update acts on.
 */
#include "modes/stigma_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "modes/mode_pictures.h"
#include "render/blend.h"
#include "render/transitions.h"
#include "resources/picture_loader.h"
#include "scene/multi_frame.h"
#include "script/variables.h"

namespace tul {

using platform::Point;
using platform::Rect;

namespace {

// Where a character's emblem stands, its size and how many levels the sheet holds.
struct EmblemPlace {
  const char* name;
  Rect r;
  int levels;
};
// Levels times width must fit the sheet: Gastor's 8 * 208 is exactly its 1664 pixels, and Fenra's
// row at 280 plus 176 ends exactly at its height of 456. The rectangles do not overlap, so
// restoring the background under one leaves the others whole.
constexpr EmblemPlace kEmblems[kStigmaCharacters] = {
    {"Pella", {102, 398, 64, 56}, 6},   {"Corva", {270, 370, 64, 56}, 6},      {"Delin", {417, 392, 64, 56}, 6},
    {"Fenra", {687, 263, 80, 176}, 14}, {"Gastor", {785, 429, 208, 112}, 8},
};
// The third character's levels 3 and 4 share a picture and level 5 overlaps it.
constexpr int kDelinColumns[6] = {0, 64, 128, 192, 192, 240};

constexpr Rect kCloseButton{469, 543, 96, 32};
// The button's three looks are stacked downwards from here, 32 pixels apart, just right of the
// first row's six emblems (6 * 64 = 384).
constexpr Point kCloseSource{384, 0};
constexpr int kCloseId = 40, kNoControl = 255;

// Where the effect plays over each of the first three emblems (the first starts left of the screen).
constexpr Point kEffectAt[3] = {{-42, 226}, {126, 198}, {273, 220}};
// The effect's step within its sequence and the entry at which the emblem turns to its new level.
constexpr int kEffectStride = 2, kEffectSwapEntry = 20;

constexpr int kChipWidth = 1664, kChipHeight = 456;
constexpr int kFadeSteps = 7;
constexpr uint64_t kStepMs = 33;
// The pause and five stages of thirty add up to kStigmaSettled: 10 + 5 * 30 = 160. A change to
// either number has to be carried over to that constant, which decides when the button starts to
// respond.
constexpr int kPauseSteps = 10, kStageSteps = 30;

constexpr const char* kSheetName = "sti_cp.abm";
constexpr const char* kMaskName = "k_dwn00.msk";
constexpr const char* kEffectName = "eff101a.abm";

// The level must already be in range, as Delin's column is an unchecked table lookup; DrawEmblem
// tests it before calling.
Point EmblemSource(int character, int level) {
  switch (character) {
    case kPella: return {64 * level, 0};
    case kCorva: return {64 * level, 56};
    case kDelin: return {kDelinColumns[level], 112};
    case kFenra: return {80 * level, 280};
    default: return {208 * level, 168};
  }
}

// Character 0 with the suffix _prm gives iPella_prm.
std::string VariableName(int character, const char* suffix) {
  return std::string("i") + kEmblems[character].name + suffix;
}

// Integer variables only; a missing one (or one of another kind) reads as 0.
int32_t ReadInt(ScriptState& s, const std::string& name) {
  const ScriptNode* n = FindGlobal(s, name);
  return n != nullptr && n->kind == kKindInt ? n->Int() : 0;
}

// A missing variable is not created, and one of another kind keeps its value.
void WriteInt(ScriptState& s, const std::string& name, int32_t v) {
  ScriptNode* n = FindGlobal(s, name);
  if (n != nullptr && n->kind == kKindInt) n->SetInt(v);
}

// Levels are summed in 64 bits and pinned to the int32 range here, so large script values cannot
// wrap round.
int32_t Saturated(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The entry of the sequence at which the emblem changes: the twentieth, or the
// last one drawn when the sequence ends before it.
int SwapEntry(int length) {
  // Entries are drawn at 0, 2, 4 and so on. Length 16 draws up to 14; length 15 stops after 12,
  // because stepping to 14 already ends it.
  const int last_drawn = length % 2 == 1 ? length - 3 : length - 2;
  // The result must be even, since EffectTick compares it for equality with a position that moves
  // by two. Lengths 0 and 1 come out negative and are raised to 0, so even then the new emblem
  // reaches base_.
  return std::clamp(last_drawn, 0, kEffectSwapEntry);
}

}  // namespace

int CStigmaMode::Open(int page) {
  if (!Join()) return -1;
  page_ = std::clamp(page, 0, kStigmaPages - 1);
  if (!CreateSurfaces()) {
    // Creation stops at the first failure, so earlier surfaces may already exist.
    ReleaseSurfaces();
    return -1;
  }
  const int result = RunOverGameScreen(engine_, *this, SaveScreenToWork());
  WriteBack();
  ReleaseSurfaces();
  return result;
}

bool CStigmaMode::CreateSurfaces() {
  using platform::kScreenHeight, platform::kScreenWidth;
  return CreateModeSurface(engine_, back_, kScreenWidth, kScreenHeight, "Back Surface") &&
         CreateModeSurface(engine_, chip_, kChipWidth, kChipHeight, "Chip Surface") &&
         CreateModeSurface(engine_, mask_, kScreenWidth, kScreenHeight, "Mask Surface", 8) &&
         CreateModeSurface(engine_, base_, kScreenWidth, kScreenHeight, "Base Surface") &&
         CreateModeSurface(engine_, backup_, kScreenWidth, kScreenHeight, "Backup Surface");
}

void CStigmaMode::ReleaseSurfaces() {
  for (CBuffer* b : {&back_, &chip_, &mask_, &base_, &backup_}) b->Release();
  effect_ = PartsPicture{};
}

void CStigmaMode::ReadValues() {
  ScriptState& s = engine_.script;
  int64_t three = 0;
  for (int c = kPella; c <= kDelin; ++c) {
    int64_t details = 0;
    for (const char* d : {"_01", "_02", "_03", "_04", "_05"}) details += ReadInt(s, VariableName(c, d));
    // Details of 1, 0, 2, 0 and 0 make level 3 on pages 1 and 2.
    standing_[c].level = page_ == 0 ? ReadInt(s, VariableName(c, "_prm")) : Saturated(details);
    three += standing_[c].level;
  }
  // Needs the loop above to have run: levels 3, 1 and 2 give Fenra 6.
  standing_[kFenra].level = page_ == 0 ? ReadInt(s, VariableName(kFenra, "_prm")) : Saturated(three);
  standing_[kGastor].level = ReadInt(s, VariableName(kGastor, page_ == 0 ? "_prm" : "_00"));
  for (int c = 0; c < kStigmaCharacters; ++c) standing_[c].shown = ReadInt(s, VariableName(c, "_prm_o"));
}

// Storing the level as the shown one too makes Changed false on the next visit until a value moves
// again.
void CStigmaMode::WriteBack() {
  ScriptState& s = engine_.script;
  for (int c = 0; c < kStigmaCharacters; ++c) {
    WriteInt(s, VariableName(c, "_prm"), standing_[c].level);
    WriteInt(s, VariableName(c, "_prm_o"), standing_[c].level);
  }
}

void CStigmaMode::Enter() {
  running_ = 1;
  result_ = 0;
  // Run state is reset here so that one object can be opened repeatedly.
  hovered_ = previous_hovered_ = kNoControl;
  phase_ = counter_ = effect_position_ = 0;
  ReadValues();
  // On page 1 Fenra's level is the total of the first three, so a change in that total is noticed
  // without testing them singly.
  if (page_ == 1 && !Changed(kFenra) && !Changed(kGastor)) return Leave(-1);  // nothing to show
  game_end_ = ReadInt(engine_.script, "iGameEnd");
  if (!LoadPictures()) return Leave(-1);
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), engine_.scene.Image(kPreviousScene), 0, 0);
  PaintAll();
}

bool CStigmaMode::LoadPictures() {
  char background[16];
  std::snprintf(background, sizeof background, "sti_bk%02d.bmp", game_end_ != 0 ? 1 : 0);
  const bool back = LoadModeBackground(engine_, background, back_);
  const bool sheet = LoadModeSheet(engine_, kSheetName, chip_);
  CopyMask();
  // The mask does not count towards success; without it the screen still opens.
  return back && sheet && LoadEffect();
}

// The mask's bytes straight after the two headers, one byte a pixel: as many
// as the file holds; a short file is reported and the rest stays black.
void CStigmaMode::CopyMask() {
  const size_t want = static_cast<size_t>(mask_.Stride()) * static_cast<size_t>(mask_.Height());
  std::memset(mask_.Pixels(), 0, want);
  auto bytes = ReadPictureFile(engine_, kMaskName);
  if (!bytes) return;
  const size_t held = bytes->size() > kPictureHeaderSize ? bytes->size() - kPictureHeaderSize : 0;
  // A file shorter than its headers gives held 0 and a source offset at its end, so nothing is
  // read past the data. The block is copied in one piece, so the file's rows must match the
  // surface's stride.
  std::memcpy(mask_.Pixels(), bytes->data() + std::min(bytes->size(), kPictureHeaderSize), std::min(want, held));
  if (held < want) ShowBadPictureMessage(engine_, kMaskName);
}

bool CStigmaMode::LoadEffect() {
  auto bytes = ReadPictureFile(engine_, kEffectName);
  if (!bytes) return false;
  if (DecodePartsPicture(effect_, std::move(*bytes), &engine_.use_mmx)) return true;
  ShowBadPictureMessage(engine_, kEffectName);
  return false;
}

void CStigmaMode::DrawEmblem(CBuffer& target, int character, int32_t level) {
  const EmblemPlace& e = kEmblems[character];
  // Restoring the background first removes the old emblem, which the alpha blit alone would leave
  // showing through. A level out of range therefore ends as bare background.
  CopyRect(target, e.r.x, e.r.y, e.r.w, e.r.h, back_, e.r.x, e.r.y);
  if (level < 0 || level >= e.levels) return;  // no emblem for a level the sheet lacks
  const Point s = EmblemSource(character, level);
  AlphaBlit(target, e.r.x, e.r.y, e.r.w, e.r.h, chip_, s.x, s.y);
}

void CStigmaMode::DrawEmblems(CBuffer& target) {
  // Gastor's emblem appears only when iGameEnd is non-zero; AnimationStep applies the same
  // condition.
  const int last = game_end_ != 0 ? kGastor : kFenra;
  for (int c = kPella; c <= last; ++c) DrawEmblem(target, c, Value(c));
  DrawButton(target, 0);
}

void CStigmaMode::DrawButton(CBuffer& target, int look) {
  const Rect& r = kCloseButton;
  CopyRect(target, r.x, r.y, r.w, r.h, back_, r.x, r.y);
  AlphaBlit(target, r.x, r.y, r.w, r.h, chip_, kCloseSource.x, kCloseSource.y + look * r.h);
}

void CStigmaMode::Update() {
  switch (phase_) {
    case 0:
      if (page_ == 0) {
        Show();
      } else {
        FadeIn();
      }
      // Must follow the drawing above, because Value returns the old levels only while phase_ is
      // 0.
      phase_ = 1;
      counter_ = 0;
      last_step_ = engine_.Now();
      break;
    case 1:
      Hover();
      if (engine_.Now() - last_step_ > kStepMs) {
        last_step_ = engine_.Now();
        AnimationStep();
      }
      break;
    default:
      if (page_ == 0) {
        // With phase_ at 2 this draws the new levels, even when the animation was cut short.
        // FadeOut instead darkens whatever the screen holds.
        Show();
      } else {
        FadeOut();
      }
      running_ = 0;
      break;
  }
}

void CStigmaMode::Show() {
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_, 0, 0);
  DrawEmblems(screen);
  PaintAll();
  CopyRect(base_, 0, 0, base_.Width(), base_.Height(), screen, 0, 0);
}

void CStigmaMode::FadeIn() {
  CopyRect(backup_, 0, 0, backup_.Width(), backup_.Height(), back_, 0, 0);
  DrawEmblems(backup_);
  if (!EffectSkip()) {
    for (int i = 0; i < kFadeSteps; ++i) {
      // Brightness runs from 32 to 224 in steps of 32; the plain copy below supplies the undimmed
      // picture, also after Ctrl breaks the loop.
      if (!BrightnessStep(backup_, 32 + 32 * i, kStepMs)) return;
      if (Held(INPUT_CTRL)) break;
    }
  }
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), backup_, 0, 0);
  PaintAll();
  CopyRect(base_, 0, 0, base_.Width(), base_.Height(), backup_, 0, 0);
}

void CStigmaMode::FadeOut() {
  CBuffer& screen = Screen();
  CopyRect(backup_, 0, 0, backup_.Width(), backup_.Height(), screen, 0, 0);
  if (!EffectSkip()) {
    for (int i = 0; i < kFadeSteps; ++i) {
      // Mirrors FadeIn, from 224 down to 32, and the black fill completes it.
      if (!BrightnessStep(backup_, 224 - 32 * i, kStepMs)) return;
      if (Held(INPUT_CTRL)) break;
    }
  }
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  PaintAll();
}

void CStigmaMode::AnimationStep() {
  int& c = counter_;
  if (c < kPauseSteps) {
    ++c;
    return;
  }
  // The stages of the counter's thirty values, one a character.
  const int stage = (c - kPauseSteps) / kStageSteps;
  const int stage_end = kPauseSteps + (stage + 1) * kStageSteps;
  if (stage <= kDelin) {
    // The counter stands still while the effect plays and jumps once it finishes, so the
    // sequence's length, not the thirty values, sets the duration. An unchanged emblem costs a
    // single step.
    if (!Changed(stage) || EffectTick(stage)) c = stage_end;
  } else if (stage <= kGastor) {
    const bool shown = stage == kFenra || game_end_ != 0;
    if (!shown || !Changed(stage)) {
      c = stage_end;
      return;
    }
    TransitionStep(stage, c - (stage_end - kStageSteps));
    ++c;
  }
}

void CStigmaMode::TransitionStep(int character, int k) {
  // Step 0 only prepares: backup_ keeps the picture with the old emblem and base_ gets the new
  // one. The later steps blend between the two.
  if (k == 0) {
    CopyRect(backup_, 0, 0, backup_.Width(), backup_.Height(), base_, 0, 0);
    DrawEmblem(base_, character, standing_[character].level);
    return;
  }
  CBuffer& screen = Screen();
  if (character == kFenra) {
    // The doubling completes the change halfway through the stage: k = 1 gives 34, k = 15 reaches
    // 512, and later steps stay clamped there.
    const int r = std::clamp(2 * (512 * k / kStageSteps), 1, 512);
    RuleBlend(base_, backup_, mask_, screen, r / 512.0);
  } else {
    // Likewise, k = 14 gives 238 and k = 15 reaches 256.
    const int r = std::clamp(2 * (256 * k / kStageSteps), 1, 256);
    // The cross-fade's last step falls one level short of the new picture; the picture itself ends it.
    if (r == 256) {
      CopyRect(screen, 0, 0, screen.Width(), screen.Height(), base_, 0, 0);
    } else {
      FadeBlend(backup_, base_, screen, r / 256.0);
    }
  }
  PaintAll();
}

bool CStigmaMode::EffectTick(int character) {
  const SequenceView sequence = SequenceAt(effect_, 0);
  const int length = static_cast<int>(sequence.entries.size());
  // Drawn into base_ before the copy below, so the new emblem appears under this very frame and
  // stays for later ones.
  if (effect_position_ == SwapEntry(length)) DrawEmblem(base_, character, standing_[character].level);
  CBuffer& screen = Screen();
  // Copying the whole base wipes the previous effect frame before the next is blended on.
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), base_, 0, 0);
  DrawEffectFrame(screen, kEffectAt[character], sequence);
  effect_position_ += kEffectStride;
  // An odd-length sequence ends on its last entry; one of even length (or none)
  // ends when the step passes its end, where it would otherwise start again.
  const bool passed = effect_position_ > length - 1;
  if (passed) effect_position_ = 0;
  PaintAll();
  // Length 16 finishes by passing its end at 16; length 15 finishes when the position reaches 14.
  const bool finished = passed || length == effect_position_ + 1;
  // The next character's effect has to start from entry 0.
  if (finished) effect_position_ = 0;
  return finished;
}

void CStigmaMode::DrawEffectFrame(CBuffer& target, Point at, const SequenceView& sequence) {
  const CBuffer& strip = effect_.buffer;
  // At least one frame, so the division below cannot be by zero. An empty sequence or a frame
  // number past the strip falls back to frame 0.
  const int frames = std::max(effect_.frames, 1);
  const int band = strip.Height() / frames;
  int frame = effect_position_ < static_cast<int>(sequence.entries.size())
                  ? sequence.entries[static_cast<size_t>(effect_position_)]
                  : 0;
  if (frame >= frames) frame = 0;
  AlphaBlit(target, at.x, at.y, strip.Width(), band, strip, 0, frame * band);
}

void CStigmaMode::Hover() {
  hovered_ = OnControl(kCloseButton, cursor_) ? kCloseId : kNoControl;
  // Until the animation settles, copies from base_ would overwrite a highlight. previous_hovered_
  // is left alone meanwhile, so a cursor already resting on the button lights it up at the first
  // call afterwards.
  if (counter_ < kStigmaSettled || hovered_ == previous_hovered_) return;
  DrawButton(Screen(), hovered_ == kCloseId ? 1 : 0);
  previous_hovered_ = hovered_;
  Paint(kCloseButton);
}

void CStigmaMode::OnDecide() {
  if (counter_ < kStigmaSettled) return;
  if (hovered_ == kCloseId) {
    DrawButton(Screen(), 2);
    // Painted before the wait, so the pressed look is visible while the key is held.
    Paint(kCloseButton);
    WaitRelease(INPUT_ENTER);
    phase_ = 2;
  }
  PaintAll();
  WaitRelease(INPUT_ENTER);
}

void CStigmaMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  phase_ = 2;  // at any time, also during the animation
}

}  // namespace tul
