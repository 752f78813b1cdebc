#include "scene/screen_transitions.h"

#include "render/blend.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"

namespace tul {
namespace {

void CopyImage(SceneContext& engine, int to, int from) {
  CBuffer& dst = engine.scene.Image(to);
  CopyRect(dst, 0, 0, dst.Width(), dst.Height(), engine.scene.Image(from), 0, 0);
}

// Every transition type shows the new scene at once until the others exist.
void CmdUd(ScriptContext& script, ExecContext&, Cursor&) { StartCut(SceneOf(script)); }

}  // namespace

void StartTransition(SceneContext& engine, int kind) {
  for (MessageWindow& w : engine.text.windows) w.state = kWindowHiddenByScript;
  engine.scene.windows_hidden_for_effect = true;
  engine.text.effects.ResetTo(EffectTask{kind});
  HoldWait(engine, PND_FADE);
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = false;
}

void StartCut(SceneContext& engine) {
  SceneRebuild(engine);
  StartTransition(engine, TASK_CUT);
}

bool TransitionStep(SceneContext& engine) {
  const int head = engine.text.effects.HeadKind();
  if (head == TASK_CLEAR_TEXT || head == TASK_CLEAR_TEXT_QUIET) {
    ClearWindowText(engine, head);
    return false;
  }
  if (head != TASK_CUT) return false;
  FinishTransition(engine);
  return true;
}

void FinishTransition(SceneContext& engine) {
  CopyImage(engine, kPreviousScene, kSceneImage);
  CopyImage(engine, kPresentedImage, kSceneImage);
  DrawAmbient(engine, engine.scene.Presented(), false);
  ReleaseWait(engine);
  engine.text.effects.PopHead();
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = true;
  engine.script_phase_toggle = 1;  // the script goes on in the next frame
  engine.scene.dirty.AddAll();
}

bool InstallTransitionCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"ud", 207, CmdUd}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
