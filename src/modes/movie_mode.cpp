/*
 * Plays movies through one player, created on first use, either as a mode or beside the running
 * script. Play saves the screen, lets Enter open the file and Update show its frames, then puts
 * the screen back. StartAvi only begins playback; PresentAvi has to be called repeatedly to
 * advance it until StopAvi. Finish closes the stream but keeps the player for the next movie.
 */
#include "modes/movie_mode.h"

#include <algorithm>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "modes/mode_pictures.h"
#include "render/blend.h"
#include "render/scale.h"

namespace tul {

namespace {

constexpr int kScreenW = platform::kScreenWidth, kScreenH = platform::kScreenHeight;

}  // namespace

std::string MoviePath(std::string_view name_sjis) {
  std::string path = "movie\\" + std::string(name_sjis);
  if (name_sjis.find('.') == std::string_view::npos) path += ".mpg";
  return path;
}

CDirectShow& CMovieMode::Player() {
  if (!player_) {
    player_ = std::make_unique<CDirectShow>(engine_.host, engine_.files, engine_.settings, engine_.sound.output.get());
    player_->Start();
  }
  return *player_;
}

void CMovieMode::ReleasePlayer() {
  // Comes first because StopAvi closes the stream through the player that the next line destroys.
  StopAvi();
  player_.reset();
}

bool CMovieMode::StartAvi(std::string_view name_sjis) {
  StopAvi();
  CDirectShow& p = Player();
  p.SetDestination(0, 0);
  if (p.Open(std::string(name_sjis) + ".avi") != 0) return false;
  if (!CreateModeSurface(engine_, avi_picture_, kScreenW, kScreenH, "Back Surface")) {
    // The stream is open but avi_ is still false, so a later StopAvi would not close it.
    Finish();
    return false;
  }
  p.Activate();
  p.Play();
  avi_ = true;
  engine_.scene.dirty.SetCovered(true);
  PresentAvi(true);
  return true;
}

void CMovieMode::StopAvi() {
  if (!avi_) return;
  avi_ = false;
  Finish();
  avi_picture_.Release();
  // The game picture shows again at once: the script may go on into a modal
  // box or fade before this frame presents.
  DirtyRects& dirty = engine_.scene.dirty;
  dirty.SetCovered(false);
  dirty.AddAll();
  dirty.Flush(engine_.host, engine_.scene.Presented());
}

bool CMovieMode::PresentAvi(bool again) {
  if (!avi_) return false;
  const bool changed = player_->Advance();
  CBuffer frame;
  platform::Rect at;
  // True means that a movie is playing, even when this pass had nothing to present.
  if (!FrameView(frame, at) || !(changed || again)) return true;
  if (changed) ScaleRect(avi_picture_, 0, 0, kScreenW, kScreenH, frame, 0, 0, at.w, at.h, false);
  engine_.host.Present(avi_picture_.Pixels(), avi_picture_.Stride(), {0, 0, kScreenW, kScreenH});
  return true;
}

bool CMovieMode::FrameView(CBuffer& view, platform::Rect& at) const {
  const platform::MovieFrame* f = player_ ? player_->CurrentFrame() : nullptr;
  if (!f) return false;
  at = player_->GetDestination();
  // The view borrows the player's pixels, so it must not outlive the frame. The cast only
  // satisfies InitView: the callers use the view as a source.
  view.InitView(at.w, 32, at.h, const_cast<uint8_t*>(f->bgra.data()));
  return true;
}

void CMovieMode::DrawShownFrame(CBuffer& target) const {
  if (avi_) return CopyRect(target, 0, 0, kScreenW, kScreenH, avi_picture_, 0, 0);
  CBuffer frame;
  platform::Rect at;
  if (FrameView(frame, at)) CopyRect(target, at.x, at.y, at.w, at.h, frame, 0, 0);
}

void CMovieMode::PauseBehind() {
  paused_behind_ = PlayerRunning();
  if (paused_behind_) player_->Pause();
}

void CMovieMode::ResumeAfterPause() {
  if (paused_behind_) player_->Resume();
  paused_behind_ = false;
}

int CMovieMode::Play(std::string_view name_sjis, int x, int y) {
  if (!Join()) return -1;
  StopAvi();
  CBuffer& saved = SaveScreenToWork();
  path_ = MoviePath(name_sjis);
  x_ = x;
  y_ = y;
  cursor_ = {0, 0};
  const int result = RunWithBusyCleared(engine_, *this);
  // A run ended by a window close leaves the loop without reaching the Finish in Update, so the
  // stream is closed here.
  Finish();
  StopEffect(engine_, kChannelVoice);
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), saved, 0, 0);
  // Goes to the host directly, because Paint shows nothing once the result is -1.
  engine_.host.Present(screen.Pixels(), screen.Stride(), {0, 0, screen.Width(), screen.Height()});
  return result;
}

void CMovieMode::Finish() {
  if (!player_ || !player_->StreamReady()) return;
  player_->Close();
  player_->Deactivate();
}

void CMovieMode::Enter() {
  running_ = 1;
  result_ = 0;
  CDirectShow& p = Player();
  p.SetDestination(x_, y_);
  if (p.Open(path_) != 0) {
    // The result stays 0, so Play answers a movie that cannot be opened like one that has ended.
    running_ = 0;
    return;
  }
  p.Activate();
  p.Play();
  present_flag_ = false;
  ShowFrame();
}

void CMovieMode::ShowFrame() {
  CDirectShow& p = Player();
  if (!p.CurrentFrame()) return;
  const platform::Rect d = p.GetDestination();
  DrawShownFrame(Screen());
  // Only the part on the screen is painted: at x = -100 a 640 wide movie gives left 0, right 540
  // and a width of 540. One wholly outside gives no area and is not painted.
  const int left = std::max(d.x, 0), top = std::max(d.y, 0);
  const int right = std::min(d.x + d.w, platform::kScreenWidth), bottom = std::min(d.y + d.h, platform::kScreenHeight);
  if (right > left && bottom > top) Paint({left, top, right - left, bottom - top});
}

void CMovieMode::Update() {
  CDirectShow& p = Player();
  if (p.Advance()) ShowFrame();
  // A paused player that is not looping counts as ended, so a pause made during the run has to be
  // resumed before the next Update.
  const bool ended = p.IsPaused() && !p.IsLoop(1);
  if (ended || Held(INPUT_SPACE)) {
    Finish();
    present_flag_ = true;
    running_ = 0;
  }
}

}  // namespace tul
