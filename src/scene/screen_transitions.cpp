/*
 * Plays the screen transitions as tasks at the head of the effect queue. A command prepares the
 * screen images, stores its length and start time in an EffectTask and puts the script on hold;
 * TransitionStep then draws one picture per call into the presented image, by elapsed time or, for
 * the wipes, by a step counter. The ends of the ud types and the fades meet in EndEffectTask,
 * which releases the wait and pops the queue, while the fade after loading restores the saved wait
 * state itself. The old picture has to be saved before the scene is rebuilt, because both use the
 * same images.
 */
#include "scene/screen_transitions.h"

#include <string>

#include "render/blend.h"
#include "scene/choices.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/sprites.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"
#include "script/text_line.h"

namespace tul {
namespace {

constexpr int kScreenW = platform::kScreenWidth, kScreenH = platform::kScreenHeight;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr size_t kMaxMaskBytes = size_t{64} << 20;

void CopyImage(SceneContext& engine, int to, int from) {
  // The target is fetched first: Image() may have to give the normal layer its own pixels again,
  // and ReadImage() must choose the source after that.
  CBuffer& dst = engine.scene.Image(to);
  CopyRect(dst, 0, 0, dst.Width(), dst.Height(), engine.scene.ReadImage(from), 0, 0);
}

// The clock's low 32 bits, kept in a signed task field; ElapsedSince turns them back to unsigned.
int32_t NowWord(SceneContext& engine) { return static_cast<int32_t>(static_cast<uint32_t>(engine.Now())); }

// The rule mask as an 8-bit image, or null when none of the full size is loaded.
bool MaskUsable(const PictureRecord& m) {
  // KernelStep looks straight into these pixels as a screen-sized view, so the buffer must hold a
  // byte for each screen pixel.
  return m.encoding == 8 && m.width == kScreenW && m.height == kScreenH &&
         m.pixels.size() >= static_cast<size_t>(kScreenW) * kScreenH;
}

// Loads "<name>.msk" from the graphics archive into the one mask record the effects share. False
// means that the caller must not start a rule transition.
bool LoadRuleMask(SceneContext& engine, std::string_view name) {
  PictureRecord& mask = engine.scene.effects.mask;
  const std::string file = std::string(name) + ".msk";
  // Any size is stretched to the screen, but the file's size is bounded before it is decoded.
  PictureBounds bounds;
  bounds.max_width = bounds.max_height = kMaxSpriteSide;
  bounds.max_bytes = kMaxMaskBytes;
  return LoadPicture(engine, mask, file, kSlotMask, engine.archives.graphics, false, bounds) && MaskUsable(mask);
}

// One step of a kernel transition (kinds 6, 7, 17-37).
void KernelStep(SceneContext& engine, const EffectTask& task) {
  SceneState& scene = engine.scene;
  EffectsState& fx = scene.effects;
  const int kind = task.kind;
  // For these kinds p[4] is the duration and p[5] the start time, as StartUd stores them. When
  // effects finish at once the clock is ignored and the progress is put one past its final value.
  const int p = EffectsFinishAtOnce(engine) ? FinalProgress(kind) + 1
                                            : TransitionProgress(kind, ElapsedSince(engine, task.p[5]),
                                                                 static_cast<uint32_t>(task.p[4]));
  CBuffer mask;
  // Only a view of the loaded mask, made anew each step; the mask record must stay untouched while
  // the rule transition runs.
  if (kind == kTaskRule) mask.InitView(kScreenW, 8, kScreenH, fx.mask.pixels.data());
  const TransitionPictures pictures{scene.ReadImage(kPreviousScene), scene.ReadImage(kNormalLayer),
                                    kind == kTaskRule ? &mask : nullptr, scene.Presented()};
  if (!ProgressDone(kind, p)) return DrawKernelStep(kind, p, pictures, fx.kernel);
  if (!EndsOnOwnPicture(kind)) return FinishTransition(engine, true);
  // The last picture stays until the next transition command: the idle
  // composition must not bring the scene back.
  DrawKernelEnd(kind, pictures, fx.kernel);
  // Copied before the weather is drawn, so that the previous scene kept for the next transition
  // has none in it.
  CopyImage(engine, kPreviousScene, kPresentedImage);
  DrawAmbient(engine, scene.Presented(), true);
  engine.text.screen_changed = true;
  EndEffectTask(engine);
}

// Wipes advance one step per call, whatever time has passed; p[4] holds the number of steps.
void WipeStep(SceneContext& engine, const EffectTask& task) {
  SceneState& scene = engine.scene;
  int& step = scene.effects.wipe_step;
  const bool done = EffectsFinishAtOnce(engine) ||
                    DrawWipeStep(task.kind, step, task.p[4], scene.ReadImage(kNormalLayer), scene.Presented());
  // Counted before the finish, because FinishTransition leads to StartTask, which sets the
  // progress afresh for the next task.
  ++step;
  if (done) FinishTransition(engine, true);
}

// The fades: the scene darkened or brightened by a level that falls or rises with the time.
void FadeStep(SceneContext& engine, const EffectTask& task) {
  SceneState& scene = engine.scene;
  const int kind = task.kind;
  const uint32_t e = ElapsedSince(engine, task.p[1]);
  // q runs from 0 to 256 over the duration: 250 of 1000 ms give 64. A fade out uses it as the
  // level, a fade in uses 256 - 64 = 192, and the black fades negate the level to darken. The
  // 64-bit product cannot overflow for long elapsed times, and DurationOr1000 rules out a zero
  // divisor.
  const uint64_t q = EffectsFinishAtOnce(engine) ? 256 : 256 * uint64_t{e} / static_cast<uint32_t>(DurationOr1000(task.p[0]));
  const bool white = kind == kTaskFadeOutWhite || kind == kTaskFadeInWhite;
  if (q >= 256) {
    // After a fade out the plain colour becomes the scene image itself. This has to precede
    // FinishTransition, which copies that image to the screen and would otherwise bring the scene
    // back.
    if (kind == kTaskFadeOutBlack || kind == kTaskFadeOutWhite) {
      CBuffer& image = scene.Image(kSceneImage);
      FillColour(image, 0, 0, image.Width(), image.Height(), white ? kWhite : 0);
      engine.text.screen_covered = true;
    }
    return FinishTransition(engine, false);
  }
  const bool out = kind == kTaskFadeOutBlack || kind == kTaskFadeOutWhite;
  const int level = static_cast<int>(out ? q : 256 - q);
  ShiftBrightness(scene.ReadImage(kSceneImage), scene.Presented(), white ? level : -level);
  if (white) DrawAmbient(engine, scene.Presented(), false);
}

constexpr int kLoadFadeMs = 500;

// The loaded game on screen as it waited when it was saved.
void EndLoadFade(SceneContext& engine, const EffectTask& task) {
  // Does the work of EndEffectTask by hand, since the wait is not released here but set back to
  // what the loaded game was waiting for: p[6] holds the wait state and p[7] the redraw request,
  // both put there by StartLoadFade.
  CopyImage(engine, kPreviousScene, kSceneImage);
  CopyImage(engine, kPresentedImage, kSceneImage);
  engine.text.effects.PopHead();
  engine.scene.effects.StartTask();
  engine.scene.dirty.AddAll();
  TextHandover& t = engine.text;
  t.wait_state = static_cast<uint32_t>(task.p[6]);
  t.window_redraw_requested = task.p[7] != 0;
  // Text already on the page is drawn again in its window. Windows hidden for an effect are
  // brought back first, then the current one is drawn over the scene image and its text on top.
  if (!t.pending_log.empty() && t.CurrentWindow()) {
    if (engine.scene.windows_hidden_for_effect) {
      ShowWindowsAgain(engine);
      engine.scene.windows_hidden_for_effect = false;
    }
    t.CurrentWindow()->state = kWindowShown;
    WindowRedraw(engine, kPresentedImage, t.current_window, kSceneImage);
    RedrawPageText(engine, t.pending_log);
  }
  if (t.wait_state == PND_SLCT) {
    // No choice counts as selected while the list is drawn; the pointer is then placed on the
    // first one.
    t.choice_selected = -1;
    DrawChoices(engine);
    PointAtFirstChoice(engine);
  }
}

void LoadFadeStep(SceneContext& engine, const EffectTask& task) {
  // p[4] is kLoadFadeMs, so the divisor is not zero. After 250 of the 500 ms q is 128 and the two
  // pictures are blended with weight 0.5.
  const uint64_t q = 256 * uint64_t{ElapsedSince(engine, task.p[5])} / static_cast<uint32_t>(task.p[4]);
  if (q >= 256 || EffectsFinishAtOnce(engine)) return EndLoadFade(engine, task);
  SceneState& scene = engine.scene;
  FadeBlend(scene.ReadImage(kPreviousScene), scene.ReadImage(kSceneImage), scene.Presented(), static_cast<double>(q) / 256);
}

void CmdUd(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int type = ArgInt(engine, 0);
  // Type 2 has the mask's name as its second argument, which moves the number to the third place;
  // for the other types the number is second.
  if (type == 2) return StartUd(engine, type, ArgInt(engine, 2), ArgText(engine, 1));
  StartUd(engine, type, ArgInt(engine, 1));
}

// The kind is a template argument so that each fade command gets its own plain function for the
// command table.
template <int kKind>
void CmdFade(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  StartFade(engine, kKind, ArgInt(engine, 0));
}

}  // namespace

bool EffectsFinishAtOnce(const SceneContext& engine) {
  return IsSkipping(engine.text.display_mode) || engine.settings.effect_skip == 1;
}

uint32_t ElapsedSince(SceneContext& engine, int32_t start) {
  // Subtracting unsigned values stays right when the clock word wraps: from 0xFFFFFFF0 to
  // 0x00000010 is 32 ms.
  return static_cast<uint32_t>(engine.Now()) - static_cast<uint32_t>(start);
}

int DurationOr1000(int ms) { return ms <= 0 ? 1000 : ms; }

void StartTransition(SceneContext& engine, const EffectTask& task) {
  engine.text.effects.SetTransition(task);
  HoldForEffect(engine);
}

void HoldForEffect(SceneContext& engine) {
  for (MessageWindow& w : engine.text.windows) w.state = kWindowHiddenByScript;
  engine.scene.windows_hidden_for_effect = true;
  engine.scene.effects.StartTask();
  HoldWait(engine, PND_FADE);
  // With a nonzero script mode the two flags are left alone; EndEffectTask makes the same test
  // before switching them on.
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = false;
}

// The cut is a task too, so the new scene appears on the next TransitionStep and the script waits
// until then like for other transitions.
void StartCut(SceneContext& engine) {
  SceneRebuild(engine);
  StartTransition(engine, EffectTask{kTaskCut});
}

void StartUd(SceneContext& engine, int type, int argument, std::string_view mask) {
  const int kind = UdKind(type);
  // A rule transition without a usable mask (the loader has said why) is a cut.
  if (kind == kTaskCut || kind < 0 || (kind == kTaskRule && !LoadRuleMask(engine, mask))) return StartCut(engine);
  // The old normal layer is saved as the starting picture and put on screen without windows. This
  // must happen before SceneRebuild, which makes the new scene the transition leads to.
  CopyImage(engine, kPreviousScene, kNormalLayer);
  CopyImage(engine, kPresentedImage, kNormalLayer);
  SceneRebuild(engine);
  EffectTask task{kind};
  task.p = {0, 0, kScreenW, kScreenH, IsStepWipe(kind) ? WipeSteps(kind, argument) : DurationOr1000(argument),
            NowWord(engine)};
  StartTransition(engine, task);
}

void StartFade(SceneContext& engine, int kind, int duration) {
  SceneRebuild(engine);
  // The shown windows leave the screen before the first step.
  for (size_t i = 0; i < engine.text.windows.size(); ++i) {
    // The window states are read here because StartTransition below marks all windows as hidden,
    // after which the shown ones could no longer be told apart.
    if (engine.text.windows[i].state != kWindowShown) continue;
    RestoreFromScene(engine, WindowRect(engine, static_cast<int>(i)));
  }
  if (kind == kTaskFadeInWhite) {
    CBuffer& presented = engine.scene.Presented();
    FillColour(presented, 0, 0, presented.Width(), presented.Height(), kWhite);
  }
  EffectTask task{kind};
  // The fades keep duration and start in p[0] and p[1], where FadeStep looks for them, not in p[4]
  // and p[5] like the ud types.
  task.p[0] = DurationOr1000(duration);
  task.p[1] = NowWord(engine);
  StartTransition(engine, task);
  engine.scene.dirty.AddAll();
}

// Bypasses StartTransition on purpose of state: window states and the save and load flags stay as
// loaded, and the wait state is tucked into the task before PND_FADE replaces it.
void StartLoadFade(SceneContext& engine, uint32_t wait_state, bool window_redraw) {
  EffectTask task{kTaskLoadFade};
  task.p = {0, 0, kScreenW, kScreenH, kLoadFadeMs, NowWord(engine), static_cast<int32_t>(wait_state), window_redraw ? 1 : 0};
  engine.text.effects.SetTransition(task);
  engine.text.wait_state = PND_FADE;
}

bool TransitionStep(SceneContext& engine) {
  // A copy, not a reference: the handlers pop the queue when they finish, and EndLoadFade still
  // reads the task after that.
  const EffectTask task = engine.text.effects.Head();
  const int kind = task.kind;
  if (kind == TASK_CLEAR_TEXT || kind == TASK_CLEAR_TEXT_QUIET) {
    ClearWindowText(engine, kind);
    return false;
  }
  if (kind == kTaskCut) {
    FinishTransition(engine);
  } else if (IsKernelTransition(kind)) {
    KernelStep(engine, task);
  } else if (IsStepWipe(kind)) {
    // The range test below relies on the four fade kinds being consecutive numbers.
    WipeStep(engine, task);
  } else if (kind >= kTaskFadeOutBlack && kind <= kTaskFadeInWhite) {
    FadeStep(engine, task);
  } else if (kind == kTaskLoadFade) {
    LoadFadeStep(engine, task);
  } else {
    return false;
  }
  return true;
}

void FinishTransition(SceneContext& engine, bool ambient_update) {
  CopyImage(engine, kPreviousScene, kSceneImage);
  CopyImage(engine, kPresentedImage, kSceneImage);
  // Weather goes over the presented image only, after both copies, so the previous scene stays
  // free of what is drawn here.
  DrawAmbient(engine, engine.scene.Presented(), ambient_update);
  EndEffectTask(engine);
}

void EndEffectTask(SceneContext& engine) {
  ReleaseWait(engine);
  engine.text.effects.PopHead();
  engine.scene.effects.StartTask();
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = true;
  engine.script_phase_toggle = 1;  // the script goes on in the next frame
  engine.scene.dirty.AddAll();
}

bool InstallTransitionCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"ud", 207, CmdUd, "2:m[i|*:[i"},
                                         {"bout", 202, CmdFade<kTaskFadeOutBlack>, "i"},
                                         {"bin", 203, CmdFade<kTaskFadeInBlack>, "i"},
                                         {"wout", 204, CmdFade<kTaskFadeOutWhite>, "i"},
                                         {"win", 205, CmdFade<kTaskFadeInWhite>, "i"}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
