/*
 * Joins the script interpreter to the sound channels in both directions. InstallSoundCommands
 * attaches small handlers that turn argument slots into plain parameters for the sound commands.
 * BindSoundLinks gives the sound side functions that read and write script state, and gives the
 * interpreter hooks that query or stop sound. Variables cross the border as SoundVariable,
 * converted by SoundValueOf on the way out and by SetVariable on the way in.
 */
#include "script/sound_script.h"

#include "media/sound_channels.h"
#include "media/sound_commands.h"
#include "media/sound_output.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"

namespace tul {
namespace {

// A float must be read through Float() before it becomes a number, since the raw cell of 1.0 would
// read as 1065353216. An empty slot, kind 0, counts as text and not as a number.
SoundVariable SoundValueOf(const ScriptValue& v) {
  SoundVariable out;
  out.is_number = v.kind == kKindInt || v.kind == kKindFloat;
  out.number = v.kind == kKindFloat ? TruncToInt32(v.Float()) : v.Int();
  out.text = v.text;
  return out;
}

// These handlers ignore the cursor because their arguments are already in the slots. Only bgmon
// passes its first slot on with its type, so the sound command can tell a number from a text.
void CmdBgmOnSlots(Engine& e, ExecContext&, Cursor&) { CmdBgmOn(e, SoundValueOf(Arg(e, 0)), ArgInt(e, 1)); }
void CmdBgmOffSlots(Engine& e, ExecContext&, Cursor&) { CmdBgmOff(e, ArgInt(e, 0), ArgInt(e, 1)); }
void CmdEnvOnSlots(Engine& e, ExecContext&, Cursor&) { CmdEnvOn(e, ArgText(e, 0), ArgInt(e, 1)); }
void CmdEnvOffSlots(Engine& e, ExecContext&, Cursor&) { CmdEnvOff(e, ArgInt(e, 0), ArgInt(e, 1)); }
void CmdSeOnSlots(Engine& e, ExecContext&, Cursor&) { CmdSeOn(e, ArgText(e, 0), ArgInt(e, 1), ArgInt(e, 2)); }
void CmdSeOffSlots(Engine& e, ExecContext&, Cursor&) { CmdSeOff(e, ArgInt(e, 0)); }
void CmdCvOnSlots(Engine& e, ExecContext&, Cursor&) { CmdCvOn(e, ArgText(e, 0)); }
void CmdCvOffSlots(Engine& e, ExecContext&, Cursor&) { CmdCvOff(e); }
void CmdCvSlots(Engine& e, ExecContext&, Cursor&) { CmdCv(e, ArgText(e, 0)); }

// A name that is missing and a node that holds a list both give nullopt, so the caller sees only
// numbers and texts.
std::optional<SoundVariable> GetVariable(Engine& e, std::string_view name) {
  const ScriptNode* node = FindGlobal(e.script, name);
  if (!node || !node->IsValue()) return std::nullopt;
  return SoundValueOf(ValueOf(*node));
}

// A missing variable is created at the tail of the globals, after the built-in ones. StoreValue
// then writes the value in both cases, so a new node and an old one take the same path.
void SetVariable(Engine& e, std::string_view name, const SoundVariable& value) {
  ScriptNode* node = FindGlobal(e.script, name);
  if (!node) node = &e.script.globals.Append(name, value.is_number ? kKindInt : kKindString);
  ScriptValue v;
  v.kind = value.is_number ? kKindInt : kKindString;
  // Going through int32_t keeps the bit pattern of negative numbers: -1 is stored as 0xFFFFFFFF
  // and Int() reads it back as -1.
  v.cell = static_cast<uint32_t>(static_cast<int32_t>(value.number));
  v.text = value.text;
  StoreValue(*node, v);
}

}  // namespace

void InstallSoundCommands(ScriptState& state) {
  struct Entry {
    const char* keyword;
    CommandHandler handler;
  };
  static constexpr Entry kEntries[] = {
      {"bgmon", CmdBgmOnSlots}, {"bgmoff", CmdBgmOffSlots}, {"envon", CmdEnvOnSlots},
      {"envoff", CmdEnvOffSlots}, {"seon", CmdSeOnSlots},   {"seoff", CmdSeOffSlots},
      {"cvon", CmdCvOnSlots},   {"cvoff", CmdCvOffSlots},   {"cv", CmdCvSlots},
  };
  for (const Entry& entry : kEntries) AttachCommand(state, entry.keyword, entry.handler);
}

// The lambdas capture nothing and are handed the engine on each call, so the links keep no pointer
// to the engine they were bound on.
void BindSoundLinks(Engine& engine) {
  SoundLinks& links = engine.sound.links;
  links.wait_state = [](Engine& e) { return e.text.wait_state; };
  links.set_wait_state = [](Engine& e, uint32_t state) { e.text.wait_state = state; };
  links.display_mode = [](Engine& e) { return static_cast<int>(e.text.display_mode); };
  links.get_variable = GetVariable;
  links.set_variable = SetVariable;
  links.record_read_mark = [](Engine& e) { RecordReadMark(e); };
  // Unread: the read mark of the position does not exceed the current line + 1.
  links.current_line_unread = [](Engine& e) { return RecordReadMark(e).Int() <= e.script.top.line + 1; };

  InterpreterHooks& hooks = engine.interp.hooks;
  hooks.release_sound = ReleaseSound;
  // Automatic advance waits while a voice plays.
  hooks.voice_pending = [](Engine& e) {
    // The tests run from left to right, so the output is not touched while sound is unavailable or
    // the pointer is null. The answer is then false and no voice holds up the advance.
    return e.sound.available && e.sound.output && e.sound.output->IsPlaying(e.sound.output->Channel(kChannelVoice));
  };
  // Back to the title: music (unless held), ambient sound, voice and effect slot 0.
  hooks.stop_sound_channels = [](Engine& e) {
    // The mode and name in the record are cleared together with the channel, so the record does
    // not go on naming sound that was stopped. With bgm_hold set, the music and its record entry
    // both stay.
    SoundRecord& r = e.sound.record;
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
  };
}

}  // namespace tul
