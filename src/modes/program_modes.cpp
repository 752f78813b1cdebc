/*
 * Holds one instance of each program mode and opens it on request, keeping a ModeRun on the stack
 * for as long as that mode's call lasts. Numbers from the script enter through OpenSystemScreen
 * and go to the same methods that direct callers use. The save and load screen opens only while
 * its flag in the engine allows it, and two flags here keep the logo to one showing and yes/no
 * questions from nesting.
 */
#include "modes/program_modes.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/show_message.h"
#include "saves/game_slots.h"

namespace tul {

namespace {

// The game's endings, shown once reached (the product's own names).
constexpr const char* kEndingCaptions[kEndingCount] = {"　春の約束", "　夏の終わり", "　秋の手紙", "　冬の灯",
                                                       "　もうひとつの朝"};

bool SaveScreenEnabled(const RootFlags& flags, int kind) {
  return kind == kSaveScreenSave ? flags.save_enabled : flags.load_enabled;
}

}  // namespace

ProgramModes::ProgramModes(ModeContext& engine)
    : WindowPresenter(engine),
      engine_(engine),
      logo_(engine),
      movie_(engine),
      end_(engine),
      dialog_(engine),
      config_(engine),
      music_room_(engine),
      save_(engine),
      cg_gallery_(engine),
      scene_gallery_(engine),
      stigma_(engine) {
  std::array<std::string, kEndingCount> captions;
  for (int i = 0; i < kEndingCount; ++i) captions[static_cast<size_t>(i)] = Sjis(kEndingCaptions[i]);
  end_.SetCaptions(captions);
}

// The menu's picture is the screen, which the movie mode draws into; the
// frame of "avi" is presented beside it and goes in here.
void ProgramModes::PauseMovieUnder(CBuffer& picture) {
  if (movie_.AviPlaying()) movie_.DrawShownFrame(picture);
  movie_.PauseBehind();
}

int ProgramModes::RunLogo() {
  if (logo_done_) return 0;
  // Set before the logo opens, so a logo that fails is not tried again; later calls return 0.
  logo_done_ = true;
  ModeRun run(engine_, logo_);
  return logo_.Open();
}

int ProgramModes::OpenEndingList() {
  ModeRun run(engine_, end_);
  return end_.Open();
}

bool ProgramModes::OpenConfig() {
  ModeRun run(engine_, config_);
  return config_.Open() != 0;
}

int ProgramModes::OpenMusicRoom() {
  ModeRun run(engine_, music_room_);
  return music_room_.Open();
}

int ProgramModes::OpenCGGallery() {
  ModeRun run(engine_, cg_gallery_);
  return cg_gallery_.Open();
}

int ProgramModes::OpenSceneGallery() {
  ModeRun run(engine_, scene_gallery_);
  return scene_gallery_.Open();
}

bool ProgramModes::OpenStigma(int page) {
  ModeRun run(engine_, stigma_);
  return stigma_.Open(page) != 0;
}

int ProgramModes::AskYesNo(int question) {
  if (asking_) return 2;
  asking_ = true;
  int answer;
  {
    // The inner block ends the dialog's run before asking_ is cleared and the movie's frame is
    // presented again.
    ModeRun run(engine_, dialog_);
    // A movie on show is paused behind the dialog and goes on from there after it.
    answer = dialog_.Ask(question, &movie_);
  }
  asking_ = false;
  movie_.PresentAvi(true);
  return answer;
}

void ProgramModes::PlayMovie(std::string_view name, int x, int y) {
  ModeRun run(engine_, movie_);
  movie_.Play(name, x, y);
}

bool ProgramModes::OpenSaveScreen(int kind) {
  if (!SaveScreenEnabled(engine_.flags, kind)) return false;
  RunSaveScreen(kind);
  return true;
}

int ProgramModes::RunSaveScreen(int kind) {
  // Checked here too because this can be called without OpenSaveScreen, which drops the screen's
  // result and reports only that it was opened.
  if (!SaveScreenEnabled(engine_.flags, kind)) return 0;
  ModeRun run(engine_, save_);
  return save_.Open(kind);
}

// The tul:: prefix is needed: the bare name would find this member, which takes no argument.
int ProgramModes::QuickSave() { return tul::QuickSave(engine_); }

// The load asks the load question itself (through AskYesNo).
int ProgramModes::QuickLoad() { return tul::QuickLoad(engine_); }

bool ProgramModes::OpenSystemScreen(int function, int arg) {
  // Cases 3 to 6, 9 and 10 count as run whatever their screen returns, while the quick slot counts
  // only on 1. Only case 10 uses arg.
  switch (function) {
    case 1: return OpenSaveScreen(0);
    case 2: return OpenSaveScreen(1);
    case 3: OpenCGGallery(); return true;
    case 4: OpenSceneGallery(); return true;
    case 5: OpenMusicRoom(); return true;
    case 6: OpenEndingList(); return true;
    case 7: return QuickSave() == 1;
    case 8: return QuickLoad() == 1;
    case 9: OpenConfig(); return true;
    case 10: OpenStigma(arg); return true;
    default: return false;
  }
}

}  // namespace tul
