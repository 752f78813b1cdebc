// The interpreter on an arbitrary script: the bytes become the body of the
// section "START" of a game folder that holds pictures and sounds under the demo
// game's names, and up to kStatements statements run with every wait
// released at once, as a player who clicks through everything would. One
// engine serves every input; between inputs it is reset as back-to-title
// resets it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "resources/picture_writer.h"
#include "media/ogg_stream.h"
#include "media/sound_output.h"
#include "media/sound_script.h"
#include "media/sound_writer.h"
#include "scene/message_windows.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/system_commands.h"
#include "script/variables.h"
#include "shell/engine.h"
#include "shell/main_loop.h"
#include "shell/tul_base.h"

namespace {

namespace fs = std::filesystem;

// Time runs 256 times faster than the engine sleeps: a fade or another modal
// loop of the usual length ends after its first few steps, each of which
// composes the whole screen (the sound mixer still mixes every millisecond).
class FastHost : public tul::fuzz::QuietHost {
 public:
  void SleepMs(uint32_t ms) override { QuietHost::SleepMs(ms * 256); }
};

// Engine time one input may take: a longer fade or wait (`wndon(2147483647)`)
// ends at this time limit as at `--until`, which quits the run; at most about
// 4 steps of modal loops per input, each composing the whole screen, and the
// sound mixer mixes this much time of every sound still playing. Over one
// corpus, 2 s took 1.2 times as long for the same edges; 0.5 s reached 25-50
// edges fewer.
constexpr uint64_t kInputTimeMs = 1'000;

// Statements one input may run: over one corpus of 535 inputs, 2,000 took
// twice the time of 500 and reached 5 edges more.
constexpr int kStatements = 500;

// The script in place between inputs.
constexpr const char* kIdleScript = "::START\r\n^ret\r\n::END\r\n";

// The modal loops (fades, waits for a release) step through the main loop's
// pump, as in the game; without it they would end before their first step.
class MainLoopPump : public tul::ModalPump {
 public:
  explicit MainLoopPump(tul::Engine& engine) : engine_(engine) {}
  bool PumpAndPace() override { return tul::PumpAndPace(engine_); }

 private:
  tul::Engine& engine_;
};

struct Game {
  Game()
      : dir(tul::fuzz::ScratchDir("interp")),
        // No save folder: the shared files fail at once instead of being synced to disk.
        engine(host, tul::EngineConfig{dir, dir / "no-save-folder"}),
        presenter(engine),
        sound(engine),
        pump(engine) {
    // The interfaces the game binds at start-up: the scene reset, the sound channels, the loop.
    engine.presenter = &presenter;
    engine.sound_control = &sound;
    engine.pump = &pump;
    fs::create_directories(dir / "txt");
    WritePictures();
    for (const char* archive : {"BGM.AOS", "SE.AOS", "CV.AOS"}) WriteSounds(archive);
    fs::create_symlink(fs::path(TUL_DEMO_GAME_DIR) / "se", dir / "se");
    WriteScript(kIdleScript);
    tul::InstallCommands(engine.script);
    tul::InitEngineData(engine);
    tul::InitSceneData(engine);
    tul::InitSound(engine);
    Forget();
  }
  // What one input stored must not carry over into the next. Done as the input
  // ends, so that an input frees what it made: libFuzzer runs an input that
  // leaves more allocations than it freed a second time, with a leak check
  // (before, nearly every input). Sounds play on, as back-to-title leaves the
  // effect channels, so that the mixer meets sounds that outlast their script.
  void Forget() {
    engine.script.persistent.Clear();
    engine.interp.ClearReadMarks();
    engine.script.macros.Clear();
    tul::ResetVariables(engine.script);
    // The input's script and window pictures go too, for a small fixed script and a bare window.
    tul::EnterScriptText(engine, kIdleScript, "TITLE", "START");
    engine.text.windows.clear();
    engine.text.windows.resize(1);
    engine.text.current_window = 0;
    engine.text.windows[0].chars_per_line = 4;
    engine.text.windows[0].lines_per_page = 3;
    presenter.ClearBacklog();
  }
  // The demo game's picture names in a graphics archive of small pictures:
  // the demo's own full-screen pictures take seconds to decode here.
  void WritePictures() {
    // Opaque rows, two transparent ones and two of partial alpha: every case
    // of the decoders and the blends, with few run entries to decode (a pixel
    // of partial alpha costs a run entry per component).
    std::vector<uint8_t> bgra(32 * 32 * 4);
    for (size_t i = 0; i < bgra.size(); ++i) {
      const size_t row = i / (32 * 4), column = i / 4 % 32;
      const uint8_t alpha = row < 28 ? 255 : row < 30 ? 0 : static_cast<uint8_t>(column * 8 + 4);
      bgra[i] = i % 4 == 3 ? alpha : static_cast<uint8_t>(i * 7);
    }
    const auto abm = [&](int frames) {
      tul::AbmInput in;
      in.type = tul::kAbmType3;
      in.width = 32;
      in.height = 32;
      tul::AbmSequence all;
      for (int f = 0; f < frames; ++f) {
        in.frames.push_back({{0, 0, 32, 32, 0}, bgra});
        all.frames.push_back(static_cast<uint16_t>(f));
      }
      in.sequences.push_back(all);
      return tul::WriteAbm(in);
    };
    const std::vector<uint8_t> bmp = tul::WriteBmp24(32, 32, bgra.data());
    std::vector<tul::ArcInput> files = {
        {"bg01.bmp", bmp},          {"bg02.cmp", tul::HuffmanEncode(bmp.data(), bmp.size())},
        {"btn_auto.abm", abm(3)},   {"btn_skip.abm", abm(3)},
        {"msgcell1.bmp", bmp},      {"msgframe.abm", abm(1)},
        {"namecell1.bmp", bmp},     {"namewnd1.abm", abm(1)},
        {"prompt_f.abm", abm(4)},   {"prompt_p.abm", abm(4)},
        {"sprite.bmp", tul::WriteAlphaRun32(32, 32, bgra.data())},
    };
    std::string error;
    tul::WriteArchive(dir / "GRP.AOS", files, error);
  }
  // The demo game's sound archives under the same names, each Ogg stream
  // replaced by a second of a tone at 8 kHz with the stream's channel count:
  // decoding the demo's 44.1 kHz sound took a quarter of the time. Lip-sync
  // blocks and other entries are kept as they are.
  void WriteSounds(const char* archive) {
    tul::CArc demo;
    if (demo.Open(fs::path(TUL_DEMO_GAME_DIR) / archive) != 1) Fail("no demo sound archive", archive);
    tul::COggStream ogg([](tul::Caption, std::string_view) {});
    std::vector<tul::ArcInput> files;
    for (int i = 0; i < demo.Count(); ++i) {
      tul::ArcInput file{demo.Entry(i).name, {}};
      ogg.SetArchive(&demo);  // a failed open forgets its archive
      if (ogg.Open(file.name) == 0) {
        file.bytes = Tone(ogg.Format().channels);
        ogg.Close();
      } else {
        demo.ReadEntry(file.name, file.bytes);
      }
      if (file.bytes.empty()) Fail("no sound for", file.name.c_str());
      files.push_back(std::move(file));
    }
    std::string error;
    if (!tul::WriteArchive(dir / archive, files, error)) Fail(error.c_str(), archive);
  }
  // Without its sounds the target would quietly test less.
  [[noreturn]] static void Fail(const char* what, const char* name) {
    std::fprintf(stderr, "fuzz_interpreter: %s %s\n", what, name);
    std::abort();
  }
  static std::vector<uint8_t> Tone(int channels) {
    const tul::PcmFormat format{8000, channels, 16};
    std::vector<int16_t> samples(static_cast<size_t>(format.rate * channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i / channels) % 40 < 20 ? 6000 : -6000);
    return tul::EncodeOggVorbis(samples, format, 0.0f);
  }
  void WriteScript(const std::string& script) {
    for (const char* name : {"START.TXT", "TITLE.TXT"}) {
      tul::fuzz::WriteBytes(dir / "txt" / name, reinterpret_cast<const uint8_t*>(script.data()), script.size());
    }
  }
  fs::path dir;
  FastHost host;
  tul::Engine engine;
  tul::WindowPresenter presenter;
  tul::ChannelSound sound;
  MainLoopPump pump;
};

}  // namespace

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  game.WriteScript("::START\r\n\r\n" + std::string(reinterpret_cast<const char*>(data), size) + "\r\n::END\r\n");

  tul::Engine& engine = game.engine;
  game.host.SetTimeLimit(game.host.NowMs() + kInputTimeMs);
  engine.flags.quit_requested = false;
  engine.app_state = tul::APP_NONE;
  tul::BackToTitle(engine);
  for (int i = 0; i < kStatements; ++i) {
    engine.text.wait_state = tul::PND_NONE;
    tul::RunScriptPhase(engine);
    if (tul::ScriptHasEnded(engine) || engine.flags.quit_requested) break;
  }
  game.Forget();
  return 0;
}
