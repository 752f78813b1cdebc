// `tul play`: plays a game.
#include "app/commands.h"

namespace tul::app {
namespace {

int RunPlay(const std::vector<std::string>& args);

CommandRegistration reg("play",
                        "  tul [play] [GAME_DIR] [--headless] [--frames N] [--until MS] [--input FILE]\n"
                        "             [--shot MS:PATH]... [--save-dir DIR] [--window | --fullscreen]",
                        RunPlay);

int RunPlay(const std::vector<std::string>&) { return Fail("play: not built yet"); }

}  // namespace
}  // namespace tul::app
