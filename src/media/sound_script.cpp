/*
 * Connects the script interpreter to the sound channels in both directions. Script commands enter
 * through a table of small handlers that unpack their arguments and call the matching sound
 * operation with the media context. Going the other way, sound code reads and writes script
 * globals by name, with SoundVariable as the neutral form between the two. ChannelSound answers
 * the interpreter's own requests, keeping the saved sound record in step with the channels it
 * stops.
 */
#include "media/sound_script.h"

#include "media/media_context.h"

#include "media/sound_channels.h"
#include "media/sound_commands.h"
#include "media/sound_output.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"

namespace tul {
namespace {

// A float is cut to a 32-bit integer, so 2.7 arrives as 2. The text is copied for numbers too;
// is_number tells the reader which field counts.
SoundVariable SoundValueOf(const ScriptValue& v) {
  SoundVariable out;
  out.is_number = v.kind == kKindInt || v.kind == kKindFloat;
  out.number = v.kind == kKindFloat ? TruncToInt32(v.Float()) : v.Int();
  out.text = v.text;
  return out;
}

// The first argument is passed on with its kind, not as text, because music may be given by number
// or by name.
void CmdBgmOnSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdBgmOn(MediaOf(s), SoundValueOf(Arg(s, 0)), ArgInt(s, 1)); }
void CmdBgmOffSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdBgmOff(MediaOf(s), ArgInt(s, 0), ArgInt(s, 1)); }
void CmdEnvOnSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdEnvOn(MediaOf(s), ArgText(s, 0), ArgInt(s, 1)); }
void CmdEnvOffSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdEnvOff(MediaOf(s), ArgInt(s, 0), ArgInt(s, 1)); }
void CmdSeOnSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdSeOn(MediaOf(s), ArgText(s, 0), ArgInt(s, 1), ArgInt(s, 2)); }
void CmdSeOffSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdSeOff(MediaOf(s), ArgInt(s, 0)); }
void CmdCvOnSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdCvOn(MediaOf(s), ArgText(s, 0)); }
void CmdCvOffSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdCvOff(MediaOf(s)); }
void CmdCvSlots(ScriptContext& s, ExecContext&, Cursor&) { CmdCv(MediaOf(s), ArgText(s, 0)); }

}  // namespace

// An unknown name and a global that holds no plain value both give nullopt.
std::optional<SoundVariable> GetSoundVariable(MediaContext& e, std::string_view name) {
  const ScriptNode* node = FindGlobal(e.script, name);
  if (!node || !node->IsValue()) return std::nullopt;
  return SoundValueOf(ValueOf(*node));
}

// A missing global is created with the kind of the value. The number is narrowed to 32 bits, so
// 4294967297 is stored as 1.
void SetSoundVariable(MediaContext& e, std::string_view name, const SoundVariable& value) {
  ScriptNode* node = FindGlobal(e.script, name);
  if (!node) node = &e.script.globals.Append(name, value.is_number ? kKindInt : kKindString);
  ScriptValue v;
  v.kind = value.is_number ? kKindInt : kKindString;
  v.cell = static_cast<uint32_t>(static_cast<int32_t>(value.number));
  v.text = value.text;
  StoreValue(*node, v);
}

bool InstallSoundCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {
      {"cv", 171, CmdCvSlots, "t"},         {"bgmon", 176, CmdBgmOnSlots, "B[i"}, {"bgmoff", 177, CmdBgmOffSlots, "[ii"},
      {"envon", 178, CmdEnvOnSlots, "e[i"},   {"envoff", 179, CmdEnvOffSlots, "[ii"}, {"seon", 180, CmdSeOnSlots, "s[ii"},
      {"seoff", 181, CmdSeOffSlots, "i"},   {"cvon", 182, CmdCvOnSlots, "v"},   {"cvoff", 183, CmdCvOffSlots, ""},
  };
  return InstallCommandRows(state, kRows);
}

bool ChannelSound::VoicePending() {
  MediaContext& e = engine_;
  // The order of the tests matters: output may be null, so it is checked before it is
  // dereferenced.
  return e.sound.available && e.sound.output && e.sound.output->IsPlaying(e.sound.output->Channel(kChannelVoice));
}

// Back to the title: music (unless held), ambient sound, voice and effect slot 0.
void ChannelSound::StopTitleChannels() {
  MediaContext& e = engine_;
  SoundRecord& r = e.sound.record;
  // A held track keeps its mode and name as well as its channel, so the record still describes
  // what is playing.
  if (r.bgm_hold == 0) {
    r.bgm_mode = kSoundNone;
    r.bgm_name.clear();
    StopChannel(e, kChannelMusic);
  }
  r.env_mode = kSoundNone;
  r.env_name.clear();
  StopChannel(e, kChannelAmbient);
  StopEffect(e, kChannelVoice);
  StopEffect(e, kChannelFirstEffect);
}

void ChannelSound::Release() { ReleaseSound(engine_); }

LipSyncSprites& NoLipSyncSprites() {
  static LipSyncSprites none;
  return none;
}

}  // namespace tul
