// Writes the seed corpora of the fuzz targets, one folder per target under
// the folder given, from the engine's own writers and the demo game's files.
// usage: tul_fuzz_corpus OUT_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/sound_writer.h"
#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "persistence/slot_file.h"
#include "platform/movie_writer.h"
#include "persistence/system_file.h"
#include "platform/png_writer.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "resources/picture_writer.h"
#include "base/settings.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once by main before the first Seed call, since Seed builds each path from it.
fs::path out_root;
const fs::path stage = fs::path(TUL_DEMO_GAME_DIR) / ".stage";

// A file that cannot be opened gives an empty vector, not an error, so the seed made from it is an
// empty file.
Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Calls nest with the outermost byte first: Prefixed(3, Prefixed(0, text)) is 3, 0, then the text.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Opening the stream truncates, so a second seed of the same name under one target replaces the
// first; names must differ within a target. The stream is a temporary, closed when the statement
// ends.
void Seed(const char* target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(out_root / target);
  std::ofstream(out_root / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A w x h picture of soft gradients, half transparent in one corner.
Bytes Pixels(int w, int h) {
  Bytes bgra;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The casts wrap at 16 steps: x = 15 gives 240 and x = 16 gives 0 again, so the 32-pixel
      // movie frames repeat the ramp. At 8x8 the lower alpha covers x and y from 0 to 3.
      bgra.insert(bgra.end(), {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), 0x80,
                               static_cast<uint8_t>(x < w / 2 && y < h / 2 ? 0x40 : 0xFF)});
    }
  }
  return bgra;
}

Bytes Palette() {
  Bytes p(1024);
  // Only the first two bytes of each four-byte entry follow the index; the other two stay zero.
  // Entry 200 is 200, 200, 0, 0.
  for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i) * 4] = p[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(i);
  return p;
}

// A type 2 file of 16x16 with four groups (0 the whole picture, then patches
// of groups 1, 2 and 3), one sequence each, the last a lip-sync sequence.
Bytes GroupedAbm() {
  tul::AbmInput in;
  in.type = tul::kAbmType2;
  in.width = in.height = 16;
  const tul::AbmFrameRect rects[] = {{0, 0, 16, 16, 0}, {0, 0, 8, 8, 1}, {8, 0, 8, 8, 2}, {0, 8, 8, 8, 3}};
  for (int i = 0; i < 4; ++i) {
    tul::AbmFrameInput f;
    f.rect = rects[i];
    // The pixels are sized to the frame's own rectangle: 16x16 for the first, 8x8 for the patches.
    f.bgra = Pixels(rects[i].width, rects[i].height);
    in.frames.push_back(f);
    // Sequence i holds frame i alone; the kind is 2 for the last and 1 for the others.
    in.sequences.push_back({i == 3 ? 2 : 1, {static_cast<uint16_t>(i)}});
  }
  return tul::WriteAbm(in);
}

// main relies on two things here: the first entry is the one it packs into the archive as A.BMP,
// and a name that begins with "abm" marks a multi-frame file.
std::vector<std::pair<std::string, Bytes>> Pictures() {
  const int w = 8, h = 8;
  const Bytes bgra = Pixels(w, h);
  Bytes index(static_cast<size_t>(w * h)), alpha(static_cast<size_t>(w * h));
  // The index reaches 63 * 3 = 189, so it never wraps, and the alpha is every fourth byte of the
  // BGRA picture.
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint8_t>(i * 3), alpha[i] = bgra[i * 4 + 3];
  std::vector<std::pair<std::string, Bytes>> out = {
      {"bmp8", tul::WriteBmp8(w, h, Palette().data(), index.data())},
      {"bmp24", tul::WriteBmp24(w, h, bgra.data())},
      {"ar32", tul::WriteAlphaRun32(w, h, bgra.data())},
      {"ar248", tul::WriteAlphaRun248(w, h, Palette().data(), index.data(), alpha.data())},
      {"abm2_groups", GroupedAbm()},
  };
  // Type 2 is left out because GroupedAbm supplies it.
  for (int type : {tul::kAbmType1, tul::kAbmType3}) {
    tul::AbmInput in;
    in.type = type;
    in.width = w;
    in.height = h;
    for (int f = 0; f < 3; ++f) in.frames.push_back({{0, 0, w, h, 0}, Pixels(w, h)});
    in.sequences.push_back({1, {0, 1, 2}});
    in.sequences.push_back({2, {2, 0}});
    out.push_back({"abm" + std::to_string(type), tul::WriteAbm(in)});
  }
  return out;
}

std::vector<std::pair<std::string, Bytes>> Scripts() {
  std::vector<std::pair<std::string, Bytes>> out;
  // START.TXT has to stay first: main packs scripts[0] into the archive as START.SCR.
  for (const char* name : {"START.TXT", "TITLE.TXT", "COMMON.TXT", "PROLOGUE.TXT"}) out.push_back({name, Read(stage / name)});
  // Window, picture and sound commands over the demo game's files.
  out.push_back({"commands.txt", Text("wnd(2)\r\nwnd(0,POS,100,400)\r\nwnd(0,SIZE,600,150)\r\nwnd(0,TXT,10,10,4,0,4,5)\r\n"
                                      "wnd(0,FRM,\"msgframe\",0,0)\r\nwnd(0,FP,\"prompt_f\",-1,-1)\r\nwnd(0,PP,\"prompt_p\",0,0)\r\n"
                                      "wnd(0,BTN,\"btn_auto\",\"auto\",500,120)\r\nwndon(0)\r\ncls(0)\r\n"
                                      "bgm(\"bgm01\")\r\nse(\"chime\")\r\nse(\"knock\")\r\nvar %a,$s\r\n%a=3\r\n^wh(%a>0)\r\n"
                                      "%a-=1\r\n^jsb(l)\r\n^endw\r\n:l\r\n^ret\r\n")});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tul_fuzz_corpus OUT_DIR\n");
    return 1;
  }
  out_root = argv[1];
  std::error_code ec;
  // Only this folder is emptied first, so interpreter seeds of an earlier run do not linger; in
  // the other folders a rerun just overwrites files of the same name.
  fs::remove_all(out_root / "fuzz_interpreter", ec);

  const auto pictures = Pictures();
  for (const auto& [name, bytes] : pictures) {
    Seed("fuzz_picture", name, Prefixed(0, bytes));
    Seed("fuzz_picture", name + "_cmp", Prefixed(1, tul::HuffmanEncode(bytes.data(), bytes.size())));
    // The name "f", a NUL, then the loose file (GRP/f.abm for multi-frame files, else f.bmp).
    Bytes search = Text("f");
    search.push_back(0);
    search.insert(search.end(), bytes.begin(), bytes.end());
    // rfind with position 0 is a "starts with" test: "abm2_groups" gets 0, "ar32" gets 1.
    Seed("fuzz_picture_search", name, Prefixed(name.rfind("abm", 0) == 0 ? 0 : 1, search));
  }
  for (const char* name : {"bg01", "msgframe", "bg02.bmp", "GRP\\\\bg01.bmp", "namewnd1.abm"}) {
    // The one name that carries a folder is shortened to "grp", which keeps its backslashes out of
    // the seed's file name.
    Seed("fuzz_picture_search", std::string("archive_") + (name[0] == 'G' ? "grp" : name), Prefixed(0x70, Text(name)));
  }
  const auto scripts = Scripts();
  for (const auto& [name, text] : scripts) {
    // The bare text goes in, without section labels, because fuzz_interpreter puts its own ::START
    // and ::END around the input.
    Seed("fuzz_interpreter", name, text);
    Seed("fuzz_script", name, Prefixed(0, Prefixed(0, text)));
    const Bytes full = Text("::START\r\n" + std::string(text.begin(), text.end()) + "\r\n::END\r\n");
    Seed("fuzz_script_loading", name + "_txt", Prefixed(0, full));
    // This seed and the _aos one hold the same packed bytes and differ only in the first byte, 1
    // or 2.
    Seed("fuzz_script_loading", name + "_scr", Prefixed(1, tul::HuffmanEncode(full.data(), full.size())));
    Seed("fuzz_script_loading", name + "_aos", Prefixed(2, tul::HuffmanEncode(full.data(), full.size())));
    Seed("fuzz_lint", name + "_txt", Prefixed(0, full));
    Seed("fuzz_lint", name + "_aos", Prefixed(2, tul::HuffmanEncode(full.data(), full.size())));
    Seed("fuzz_huffman", name, tul::HuffmanEncode(text.data(), text.size()));
  }
  // Found by the checker's target: a compressed script whose 8 bytes expand to
  // 4 MB that is not Shift-JIS (73 s to check under the sanitizers, 0.6 s now).
  Seed("fuzz_lint", "not_sjis_4mb_scr", Bytes{0x01, 0x00, 0x60, 0x40, 0x00, 0x40, 0x39, 0xB6, 0x02});
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"expr", "%i*3+(%i-7)/2|0x10"}, {"cond", "$s==\"abc\"&&%i>=!f)"}, {"args", "1,\"two\",%i,$s"},
           {"assign", "%i+=%i*2"}}) {
    // Whole scripts above take 0 as their first byte, so the four readers start at 1.
    const uint8_t reader = name == "expr" ? 1 : name == "cond" ? 2 : name == "args" ? 3 : 4;
    Seed("fuzz_script", name, Prefixed(reader, Prefixed(0, Text(text))));
  }

  tul::SystemSettings settings;
  tul::LoadDefaults(settings);
  const Bytes system = tul::persistence::EncodeSystemRecord(settings);
  const std::vector<tul::persistence::GlobalRecord> records = {
      {"Mode01", '%', 1, {}}, {"cg_seen", '%', 12, {}}, {"f", '!', 0x3F000000, {}}, {"name", '$', 0, "text"}};
  const Bytes global = tul::persistence::EncodeGlobalRecords(records);
  const std::vector<tul::persistence::ReadMarkRecord> mark_records = {{"START,START,", 12}, {"SCENE,S1,^if30", 44}};
  const Bytes marks = tul::persistence::EncodeReadMarks(mark_records);
  Seed("fuzz_system_file", "defaults", system);
  Seed("fuzz_global_file", "records", global);
  Seed("fuzz_read_marks", "marks", marks);
  // The same encodings again, now behind a byte that tells them apart: 0, 1 and 2 here, and 3 for
  // the slot file further down.
  Seed("fuzz_save_files", "system", Prefixed(0, system));
  Seed("fuzz_save_files", "global", Prefixed(1, global));
  Seed("fuzz_save_files", "marks", Prefixed(2, marks));

  const tul::PcmFormat mono{8000, 1, 16}, stereo{22050, 2, 16};
  std::vector<int16_t> samples;
  // A sawtooth of 40 samples, 200 Hz at 8000 samples a second, running from -16000 to 15200, so
  // both it and its negation fit 16 bits.
  for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<int16_t>((i % 40) * 800 - 16000));
  Seed("fuzz_wave", "mono16", tul::EncodeWave(Bytes(samples.size() * 2, 0x11), mono));
  // 0x80 is the midpoint of unsigned 8-bit sound, so this is silence: 400 bytes, 200 samples for
  // each channel.
  Seed("fuzz_wave", "stereo8", tul::EncodeWave(Bytes(400, 0x80), {11025, 2, 8}));
  const Bytes ogg = tul::EncodeOggVorbis(samples, mono);
  Seed("fuzz_ogg", "loose", Prefixed(0, ogg));
  Seed("fuzz_ogg", "archive", Prefixed(1, ogg));
  std::vector<int16_t> both;
  // Interleaves the channels, the second being the first negated, so the two differ.
  for (int16_t s : samples) both.insert(both.end(), {s, static_cast<int16_t>(-s)});
  Seed("fuzz_ogg", "stereo", Prefixed(0, tul::EncodeOggVorbis(both, stereo)));

  for (const char* cog : {"aa0001.cog", "ga0001.cog"}) Seed("fuzz_lip_sync", cog, Read(stage / "CV" / cog));
  for (const char* list : {"cglist00.dat", "cglist01.dat", "hmlist00.dat"}) {
    // No byte in front: fuzz_gallery_list parses each input as both kinds itself.
    Seed("fuzz_gallery_list", list, Read(stage / "GRP" / list));
  }

  std::string error;
  const fs::path aos = out_root / "arc.tmp";
  // The writer works on a path, so the archive goes through a temporary file and is read back. If
  // writing fails, the seed is simply left out.
  if (tul::WriteArchive(aos, {{"A.BMP", pictures[0].second}, {"AA0001.COG", Read(stage / "CV" / "aa0001.cog")},
                              {"START.SCR", tul::HuffmanEncode(scripts[0].second.data(), scripts[0].second.size())}},
                        error)) {
    Seed("fuzz_archive", "three_entries", Read(aos));
  }
  fs::remove(aos, ec);

  // \x83\x5C is one CP932 character whose second byte equals a backslash, matching the file
  // fuzz_game_files puts in its cv folder. The last two names point outside the game folder, where
  // that target accepts no answer.
  for (const char* name : {"GRP\\bg01.bmp", "grp/SUB/ev.abm", "cv\\\x83\x5C.ogg", "txt\\START.TXT", "se/knock.WAV",
                           "..\\save\\x", "C:\\x"}) {
    // Built from the code of the first character and the length, as in "name7112" for
    // GRP\bg01.bmp. The names in the list all begin differently, so no seed overwrites another.
    Seed("fuzz_game_files", std::string("name") + std::to_string(name[0]) + std::to_string(std::strlen(name)), Text(name));
  }

  const fs::path png = out_root / "png.tmp";
  const Bytes bgra = Pixels(8, 8);
  // The stride is 8 pixels * 4 bytes = 32. Both pictures use the same temporary file, so the first
  // must be read before the second is written.
  if (tul::platform::WritePngBgra(png, bgra.data(), 8, 8, 32, false)) Seed("fuzz_png", "rgba8x8", Read(png));
  if (tul::platform::WritePngBgra(png, bgra.data(), 8, 8, 32, true)) Seed("fuzz_png", "rgb8x8", Read(png));
  fs::remove(png, ec);

  // A movie of eight 32 x 32 frames with sound, one without sound, in the demo movie's codec, and
  // one with sound in an AVI file as "avi" plays it.
  const fs::path mpg = out_root / "movie.tmp";
  // The rate also chooses the variant: 0 means no sound and 32000 means AVI.
  for (const int rate : {44100, 0, 32000}) {
    tul::platform::MovieWriterSettings settings;
    settings.width = settings.height = 32;
    settings.quality = 3;
    settings.audio_rate = rate;
    settings.avi = rate == 32000;
    tul::platform::MovieWriter movie;
    bool ok = movie.Open(mpg, settings);
    for (int f = 0; ok && f < 8; ++f) {
      Bytes frame = Pixels(32, 32);
      // Replaces the constant third byte of each pixel with 0, 30, up to 210, so that successive
      // frames differ.
      for (size_t i = 0; i < frame.size(); i += 4) frame[i + 2] = static_cast<uint8_t>(f * 30);
      // Each frame brings 2 * rate / 25 samples: 3528 at 44100 and 2560 at 32000. A failure ends
      // the loop through ok.
      ok = movie.AddFrame(frame.data()) && (rate == 0 || movie.AddAudio(std::vector<int16_t>(2 * rate / 25, 1000)));
    }
    const char* name = rate == 0 ? "video32x32" : settings.avi ? "avi32x32" : "av32x32";
    // Finish stands first so that it runs even after a failed frame, and before the file is read
    // back.
    if (movie.Finish() && ok) Seed("fuzz_movie", name, Read(mpg));
  }
  fs::remove(mpg, ec);

  // A slot file with a window, a sprite, a variable and a gauge (within the target's small sets), and an empty one.
  tul::persistence::SlotFile slot;
  slot.memo = "memo";
  slot.file_name = "START";
  slot.section_label = "START";
  slot.line = 12;
  slot.page_text = "page";
  // One default element in each of these lists is enough to make the encoder write an entry.
  slot.call_stack.resize(1);
  slot.variables.resize(1);
  slot.windows.resize(1);
  slot.sprites.push_back({"sprite", 10, 20, 0, 0, 1, 0, 0, 0});
  slot.gauges.resize(1);
  Seed("fuzz_slot_file", "small", tul::persistence::EncodeSlotFile(slot));
  Seed("fuzz_slot_file", "empty", tul::persistence::EncodeSlotFile({}));
  // Set after "small" was encoded, so only the fuzz_save_files seed carries a comment.
  slot.comment = "comment";
  Seed("fuzz_save_files", "slot", Prefixed(3, tul::persistence::EncodeSlotFile(slot)));

  // fuzz_input_script returns early on text the parser rejects, so these lines must stay valid for
  // the seed to reach the host. The times rise from line to line, and quit comes last.
  Seed("fuzz_input_script", "events", Text("# clicks and keys\n100 key down RETURN\n100 key up RETURN\n200 mouse move 640 360\n"
                                           "250 mouse down left\n260 mouse up left\n300 wheel -120\n400 text あい\n"
                                           "500 pad down a\n520 pad up a\n540 pad down leftshoulder\n560 pad down dpup\n"
                                           "580 pad up dpup\n600 quit\n"));
  return 0;
}
