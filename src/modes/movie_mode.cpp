#include "modes/movie_mode.h"

#include <algorithm>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "render/blend.h"

namespace tul {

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
  StopAvi();
  player_.reset();
}

bool CMovieMode::StartAvi(std::string_view name_sjis) {
  StopAvi();
  CDirectShow& p = Player();
  p.SetDestination(0, 0);
  if (p.Open(std::string(name_sjis) + ".avi", MovieFit::kClientArea) != 0) return false;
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
  engine_.scene.dirty.SetCovered(false);
  engine_.scene.dirty.AddAll();
}

bool CMovieMode::PresentAvi(bool again) {
  if (!avi_) return false;
  const bool changed = player_->Advance();
  const platform::MovieFrame* f = player_->CurrentFrame();
  if (f && (changed || again)) {
    engine_.host.Present(f->bgra.data(), platform::kScreenWidth * 4,
                         {0, 0, platform::kScreenWidth, platform::kScreenHeight});
  }
  return true;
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
  Finish();
  StopEffect(engine_, kChannelVoice);
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), saved, 0, 0);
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
  const platform::MovieFrame* f = p.CurrentFrame();
  if (!f) return;
  const platform::Rect d = p.GetDestination();
  CBuffer frame;
  frame.InitView(d.w, 32, d.h, const_cast<uint8_t*>(f->bgra.data()));
  CopyRect(Screen(), d.x, d.y, d.w, d.h, frame, 0, 0);
  const int left = std::max(d.x, 0), top = std::max(d.y, 0);
  const int right = std::min(d.x + d.w, platform::kScreenWidth), bottom = std::min(d.y + d.h, platform::kScreenHeight);
  if (right > left && bottom > top) Paint({left, top, right - left, bottom - top});
}

void CMovieMode::Update() {
  CDirectShow& p = Player();
  if (p.Advance()) ShowFrame();
  const bool ended = p.IsPaused() && !p.IsLoop(1);
  if (ended || Held(INPUT_SPACE)) {
    Finish();
    present_flag_ = true;
    running_ = 0;
  }
}

}  // namespace tul
