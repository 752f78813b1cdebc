// `tul play`: plays a game in a window, or headless for tests and tools.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "platform/headless/headless_host.h"
#include "platform/png_writer.h"
#include "platform/process_info.h"
#include "platform/desktop_host.h"
#include "platform/stop_signals.h"
#include "script/interpreter.h"
#include "shell/app_base.h"
#include "shell/autoplay.h"
#include "shell/menu_commands.h"

namespace tul::app {
namespace {

// Runs a game from start-up to exit code. ParseOptions turns the arguments into a PlayOptions;
// RunPlay then creates a headless or a desktop host, gives it the input events and the time limit,
// starts the application on it and runs the main loop. The list of shots is shared: ShotTaker
// marks in it what it has taken, and after the loop RunPlay reports the entries left unmarked. The
// host must be fully set up before StartUp and must outlive the application, which holds for the
// order of the declarations in RunPlay.
int RunPlay(const std::vector<std::string>& args);

CommandRegistration reg("play",
                        "  tul [play] [GAME_DIR] [--headless] [--frames N] [--until MS] [--input FILE]\n"
                        "             [--shot MS:PATH]... [--save-dir DIR] [--window | --fullscreen] [--strict]\n"
                        "             [--autoplay SECONDS [--seed N]]",
                        RunPlay,
                        "  GAME_DIR             the game folder (default: the bundled demo game)\n"
                        "  --headless           no window: a virtual clock, message boxes on standard output\n"
                        "  --frames N           end after N loop iterations\n"
                        "  --until MS           end at MS of the game's clock; every wait ends there\n"
                        "  --input FILE         timed input events, one a line (headless)\n"
                        "  --shot MS:PATH       the screen at MS as a PNG file (repeatable)\n"
                        "  --save-dir DIR       settings and saves in DIR instead of GAME_DIR/save\n"
                        "  --window             play in a window\n"
                        "  --fullscreen         play full screen\n"
                        "  --strict             exit 2 after a run that showed an error or warning box\n"
                        "  --autoplay SECONDS   headless: play by itself for SECONDS of virtual time\n"
                        "  --seed N             the autoplay's random seed (default: a fresh one, printed)");

// `taken` means the shot was attempted, whether or not the file could be written.
struct Shot {
  uint64_t at_ms;
  std::string path;
  bool taken = false;
};

// Writes each shot at the first frame at or after its time: from the main
// loop's iterations, and headless from every present of any loop.
class ShotTaker : public platform::FrameListener {
 public:
  // Keeps references, so the list and the engine must outlive it. `headless` is null when playing
  // in a window, and Take chooses its source of pixels by that.
  ShotTaker(std::vector<Shot>& shots, platform::HeadlessHost* headless, Engine& engine)
      : shots_(shots), headless_(headless), engine_(engine) {}
  void Shown(uint64_t now) override { Take(now); }
  void Take(uint64_t now);
  // Turns false at the first failed write and stays so; RunPlay then exits with 1.
  bool ok = true;

 private:
  std::vector<Shot>& shots_;
  platform::HeadlessHost* headless_;
  Engine& engine_;
};

// The bundled demo game: beside an installed program, else in the build.
std::filesystem::path DemoGameDir() {
  // An empty path means the program's own place is unknown; the folder fixed at build time is used
  // then, as it is when no installed folder exists.
  const std::filesystem::path exe = platform::ExecutablePath();
  if (!exe.empty()) {
    std::filesystem::path installed = exe.parent_path() / TUL_INSTALLED_GAME_DIR;
    if (std::filesystem::is_directory(installed)) return installed.lexically_normal();
  }
  return TUL_DEMO_GAME_DIR;
}

struct PlayOptions {
  std::filesystem::path game_dir = DemoGameDir();
  std::filesystem::path save_dir;
  bool headless = false;
  bool strict = false;
  // Optional, so that a given 0 differs from an option left out.
  std::optional<uint64_t> frames, until_ms;
  std::string input_file;
  std::vector<Shot> shots;
  // Holds a platform::ScreenMode value; when unset, RunPlay does not switch the mode at all.
  std::optional<int> screen_mode;
  std::optional<uint64_t> autoplay_s, seed;
};

// A day of virtual time; more is a typing mistake.
constexpr uint64_t kMaxAutoplaySeconds = 86400;

bool ParseNumber(const std::string& text, uint64_t& out) {
  // Checked before the conversion because strtoull would also take leading spaces and a minus
  // sign, turning "-1" into a huge number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

std::optional<PlayOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  PlayOptions o;
  bool have_dir = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` on to the value, so the loop does not read it again as an option. Null means the
    // arguments ended after the option's name.
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      return &args[++i];
    };
    uint64_t n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--window") {
      o.screen_mode = 0;
    } else if (a == "--fullscreen") {
      o.screen_mode = 1;
    } else if (a == "--frames" || a == "--until" || a == "--autoplay" || a == "--seed") {
      const std::string* v = value();
      // The comma expression stores the message and then returns an empty optional; the other
      // errors here do the same.
      if (!v || !ParseNumber(*v, n)) return error = a + " needs a number", std::nullopt;
      if (a == "--autoplay" && (n == 0 || n > kMaxAutoplaySeconds)) {
        return error = "--autoplay needs 1 to " + std::to_string(kMaxAutoplaySeconds) + " seconds", std::nullopt;
      }
      (a == "--frames" ? o.frames : a == "--until" ? o.until_ms : a == "--autoplay" ? o.autoplay_s : o.seed) = n;
    } else if (a == "--input" || a == "--save-dir") {
      const std::string* v = value();
      if (!v) return error = a + " needs a path", std::nullopt;
      if (a == "--input") o.input_file = *v;
      else o.save_dir = *v;
    } else if (a == "--shot") {
      const std::string* v = value();
      // Splits at the first colon, so the path may contain more of them: "1500:C:/a.png" is 1500
      // ms and "C:/a.png". A value such as "1500:" has no path and is refused below.
      size_t colon = v ? v->find(':') : std::string::npos;
      if (!v || colon == std::string::npos || !ParseNumber(v->substr(0, colon), n) || colon + 1 == v->size()) {
        return error = "--shot needs MS:PATH", std::nullopt;
      }
      o.shots.push_back(Shot{n, v->substr(colon + 1)});
    } else if (!a.empty() && a[0] != '-' && !have_dir) {
      o.game_dir = a;
      have_dir = true;
    } else {
      return error = "unknown option " + a, std::nullopt;
    }
  }
  // These checks wait until all arguments are read, so the order of the options does not matter.
  // RunPlay relies on them: autoplay uses the headless host without a test and overwrites
  // until_ms.
  if (o.autoplay_s && !o.headless) return error = "--autoplay needs --headless", std::nullopt;
  if (o.autoplay_s && o.until_ms) return error = "--autoplay sets the end of the run; leave out --until", std::nullopt;
  if (o.seed && !o.autoplay_s) return error = "--seed goes with --autoplay", std::nullopt;
  return o;
}

void ShotTaker::Take(uint64_t now) {
  for (Shot& shot : shots_) {
    // One call can take several shots. A shot for 1000 ms with frames at 990 and 1010 is taken at
    // 1010.
    if (shot.taken || now < shot.at_ms) continue;
    // Set before writing, so a path that cannot be written fails once instead of at every
    // following frame, and is not reported again as a shot without a frame.
    shot.taken = true;
    // Headless: what reached the host; in a window, the image it is given.
    CBuffer& screen = engine_.scene.Presented();
    const bool written =
        headless_ ? platform::WritePngBgra(shot.path, headless_->Frame().data(), platform::kScreenWidth,
                                           platform::kScreenHeight, platform::kScreenWidth * 4, true)
                  : !screen.Empty() && platform::WritePngBgra(shot.path, screen.Pixels(), screen.Width(),
                                                              screen.Height(), screen.Stride(), true);
    if (!written) {
      Fail("play: cannot write " + shot.path);
      ok = false;
    }
  }
}

// One line for the soak's readers (the test and the benchmark).
void PrintAutoplayCounts(const AutoPlayer::Counts& c, uint64_t ended_at) {
  std::printf("autoplay: %llu ms played, %llu clicks, %llu keys, %llu restarts; resident memory at most %zu kB from "
              "the warm-up to the middle, %zu kB from the middle to the end\n",
              static_cast<unsigned long long>(ended_at), static_cast<unsigned long long>(c.clicks),
              static_cast<unsigned long long>(c.keys), static_cast<unsigned long long>(c.restarts),
              c.resident_first_half / 1024, c.resident_second_half / 1024);
}

int RunPlay(const std::vector<std::string>& args) {
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    Fail("play: " + error);
    return UsageError(*FindCommand("play"));
  }
  PlayOptions& o = *options;
  if (!std::filesystem::is_directory(o.game_dir)) return Fail(o.game_dir.string() + ": no such game folder");

  std::unique_ptr<platform::Host> host;
  platform::HeadlessHost* headless = nullptr;
  if (!o.headless) {
    // Without a display SDL falls back to an offscreen driver: a game nobody sees.
    if (std::string why = platform::NoDisplayReason(); !why.empty()) return Fail("play: " + why);
  }
  if (o.headless) {
    auto h = std::make_unique<platform::HeadlessHost>();
    // The move below empties `h`, so the plain pointer is taken first. It stays valid for as long
    // as `host` owns the object.
    headless = h.get();
    host = std::move(h);
  } else {
    host = platform::CreateDesktopHost();
  }
  if (!o.input_file.empty()) {
    if (!headless) return Fail("play: --input needs --headless");
    std::ifstream in(o.input_file);
    if (!in) return Fail(o.input_file + ": cannot read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto events = platform::ParseInputScript(text, error);
    if (!events) return Fail(o.input_file + ": " + error);
    headless->AddEvents(*events);
  }

  std::optional<AutoPlayer> autoplay;
  if (o.autoplay_s) {
    // Autoplay ends through the ordinary time limit, so this must come before SetTimeLimit: 60
    // seconds become 60000 ms.
    o.until_ms = *o.autoplay_s * 1000;
    const uint64_t seed = o.seed ? *o.seed : FreshSeed();
    std::printf("autoplay: seed %llu\n", static_cast<unsigned long long>(seed));
    // Flushed at once so that the seed is seen even if the run ends abnormally; with it the run
    // can be started again with --seed.
    std::fflush(stdout);
    autoplay.emplace(*headless, seed, *o.until_ms);
  }
  if (o.until_ms) host->SetTimeLimit(*o.until_ms);
  platform::CatchStopSignals();

  EngineConfig config;
  config.game_dir = o.game_dir;
  config.save_dir = o.save_dir;
  // Declared after `host` and so destroyed before it; the application works on that host by
  // reference.
  CAppBase app(*host, config);
  bool started = app.StartUp();
  if (!started) {
    app.ShutDown();
    // A second copy of the same game ends at once, saying why (its first copy may be
    // hidden); a failed start-up has shown its message.
    if (!app.SecondInstance()) return 1;
    std::fprintf(stderr, "tul: %s is already being played\n", o.game_dir.string().c_str());
    return 0;
  }
  // The switch of the window's own keys: the menu strip follows, a refused full screen stays windowed.
  if (o.screen_mode) SwitchScreenMode(app.root()->engine(), static_cast<platform::ScreenMode>(*o.screen_mode));
  ShotTaker shots(o.shots, headless, app.root()->engine());
  // Headless, the modal loops (modes, fades) are seen through the host.
  if (headless) headless->AddFrameListener(&shots);
  app.MainLoop([&](Engine& e, uint64_t iteration) {
    // Headless, the listener may already have taken a shot during this iteration; the `taken` mark
    // keeps it from being written twice.
    shots.Take(e.Now());
    if (autoplay) autoplay->Step(e);
    // Without a limit a headless run ends with the script; a windowed game stays
    // open. The time limit is the host's: it ends nested loops too.
    const bool limited = o.frames || o.until_ms;
    // --frames ends the run in either kind of host. The end of the script counts only headless and
    // only without --frames, --until or --autoplay, which has set until_ms by now.
    if ((o.frames && iteration >= *o.frames) || (o.headless && !limited && ScriptHasEnded(e))) {
      e.flags.quit_requested = true;
    }
  });
  // Read before ShutDown, so the time reported is that of the end of play.
  const uint64_t ended_at = host->NowMs();
  if (headless) headless->RemoveFrameListener(&shots);
  bool shots_ok = shots.ok;
  app.ShutDown();
  if (autoplay) PrintAutoplayCounts(autoplay->counts(), ended_at);
  // A shot later than the end of the run was never attempted; it makes the run fail, so a script
  // waiting for the picture notices.
  for (const Shot& shot : o.shots) {
    if (shot.taken) continue;
    Fail("play: no frame at " + std::to_string(shot.at_ms) + " ms for " + shot.path + ": the run ended at " +
         std::to_string(ended_at) + " ms");
    shots_ok = false;
  }
  // A failed shot takes precedence over --strict: with both, the exit code is 1 and not 2.
  if (!shots_ok) return 1;
  return o.strict && host->ProblemBoxes() > 0 ? 2 : 0;
}

}  // namespace
}  // namespace tul::app
