/*
 * Shows two logo pictures in turn, with a randomly chosen voice line over the first. Enter runs
 * the whole sequence of fades and waits itself; Update then closes the mode once the voice channel
 * is idle. back_surface_ is the source of each fade, so a picture must be loaded again after
 * FadeOut has overwritten it. Ctrl shortens the current step, while Space ends the mode through
 * running_.
 */
#include "modes/bland_logo.h"

#include <random>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "modes/mode_pictures.h"
#include "render/blend.h"

namespace tul {

namespace {

// The first three lines twice, so each of them is twice as likely.
constexpr const char* kLogoVoices[] = {"aa_sys00", "ab_sys00", "ac_sys00", "aa_sys00", "ab_sys00", "ac_sys00",
                                       "ga_sys00", "gb_sys00", "gc_sys00", "gd_sys00", "ge_sys00", "gf_sys00"};
constexpr int kVoiceChannel = kChannelFirstEffect;
constexpr uint64_t kLingerMs = 1000;

}  // namespace

int CBlandLogo::Open() {
  engine_.hooks.Add(this);
  SaveScreenToWork();
  if (!CreateModeSurface(engine_, back_surface_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface")) {
    return -1;
  }
  int result;
  {
    // The inner block limits the font's lifetime to the run, so it is gone before the surface is
    // released.
    ModeFont font(engine_.font, 24);
    result = Run();
  }
  StopEffect(engine_, kVoiceChannel);
  back_surface_.Release();
  return result;
}

bool CBlandLogo::LinePlaying() { return !ChannelFileName(engine_, kVoiceChannel).empty(); }

// False ends the caller's fade loop. Ctrl leaves running_ set and the sequence continues; Space
// clears it.
bool CBlandLogo::StepGoesOn() {
  Held(INPUT_ENTER);
  if (Held(INPUT_CTRL)) return false;
  if (Held(INPUT_SPACE)) {
    running_ = 0;
    return false;
  }
  return true;
}

bool CBlandLogo::FadeIn() {
  for (int r = 8; r <= 248; r += 8) {
    if (!BrightnessStep(back_surface_, r)) return false;
    if (!StepGoesOn()) break;
  }
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_surface_, 0, 0);
  PaintAll();
  return running_ != 0;
}

void CBlandLogo::FadeOut() {
  CBuffer& screen = Screen();
  // Takes the current screen as the fade's source, replacing the logo held there.
  CopyRect(back_surface_, 0, 0, screen.Width(), screen.Height(), screen, 0, 0);
  for (int r = 240; r >= 16; r -= 16) {
    if (!BrightnessStep(back_surface_, r)) return;
    if (!StepGoesOn()) break;
  }
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  PaintAll();
}

bool CBlandLogo::Linger(bool while_line_plays) {
  uint64_t t = engine_.Now();
  while (engine_.Now() < t + kLingerMs) {
    if (!PumpAndWait()) return false;
    if (Held(INPUT_CTRL)) return true;
    if (Held(INPUT_SPACE)) {
      running_ = 0;
      return false;
    }
    // The wait restarts while the line plays, so a three-second line holds the picture for about
    // four seconds.
    if (while_line_plays && LinePlaying()) t = engine_.Now();
  }
  return true;
}

void CBlandLogo::Enter() {
  running_ = 1;
  result_ = 0;
  if (!LoadModeBackground(engine_, "ld_logo.bmp", back_surface_)) return Leave(-1);
  FadeIn();
  std::minstd_rand random(static_cast<uint32_t>(engine_.Now()) + 1);
  // The 12 must match the number of entries in kLogoVoices. Each doubled line has a chance of 2 in
  // 12, the others 1 in 12.
  const char* voice = kLogoVoices[random() % 12];
  if (!Held(INPUT_CTRL) && running_) PlaySoundFile(engine_, 0, voice, "se", 0);
  if (!Linger(true)) return;
  FadeOut();
  if (!LoadModeBackground(engine_, "ld_logo2.bmp", back_surface_)) return Leave(-1);
  FadeIn();
  Linger(false);
}

void CBlandLogo::Update() {
  // An idle channel counts as a decision, so the mode closes without a key, also when no line was
  // started.
  if (!LinePlaying()) OnDecide();
  if (Held(INPUT_SPACE)) {
    StopEffect(engine_, kVoiceChannel);
    running_ = 0;
  }
}

void CBlandLogo::OnDecide() {
  WaitRelease(INPUT_ENTER);
  StopEffect(engine_, kVoiceChannel);
  FadeOut();
  running_ = 0;
  WaitRelease(INPUT_ENTER);
}

void CBlandLogo::OnCtrl() {
  StopEffect(engine_, kVoiceChannel);
  FadeOut();
  running_ = 0;
}

}  // namespace tul
