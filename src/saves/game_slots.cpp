// Saving and loading a slot, and the quick pair on slot 100.
#include "saves/game_slots.h"

#include "platform/show_message.h"
#include "render/blend.h"
#include "render/scale.h"
#include "scene/scene_context.h"
#include "script/persistent_store.h"
#include "script/script_files.h"

namespace tul {

using persistence::kQuickSaveSlot;
using persistence::kThumbnailHeight;
using persistence::kThumbnailWidth;

namespace {

void ReportSaveFailure(SceneContext& engine) { ShowBox(engine.host, Caption::kSaveFailure, Sjis("セーブに失敗しました。")); }

// The size and depth are checked because kThumbnailBytes is written straight from the pixels; a
// smaller or shallower picture would be read past its end. A false here makes SaveGame report the
// save as failed.
bool WriteThumbnail(SceneContext& engine, int slot, const CBuffer& picture) {
  if (picture.Width() != kThumbnailWidth || picture.Height() != kThumbnailHeight || picture.Bits() != 32) return false;
  const size_t bytes = persistence::kThumbnailBytes;
  return persistence::WriteSlotThumbnail(engine.config.save_dir, slot, {picture.Pixels(), bytes});
}

// The player's yes to loading over the running game.
bool ConfirmLoad(SceneContext& engine) {
  // An answer of -1 falls through to the message box below; of the other values only 1 counts as
  // yes.
  const int answer = engine.presenter->AskYesNo(0);
  if (answer != -1) return answer == 1;
  return ShowBox(engine.host, Caption::kLoadQuestion, Sjis("ロードします。よろしいですか？"),
                 platform::MsgButtons::kOkCancel) == platform::MsgAnswer::kOk;
}

}  // namespace

// Pictures exactly two or four times the thumbnail size, 1120x630 or 2240x1260, take the fixed
// reductions. Any other size is stretched whole into the thumbnail, so its proportions may change.
void ShrinkToThumbnail(CBuffer& capture, const CBuffer& picture) {
  if (picture.Width() == 2 * kThumbnailWidth && picture.Height() == 2 * kThumbnailHeight) {
    Shrink2(capture, picture);
  } else if (picture.Width() == 4 * kThumbnailWidth && picture.Height() == 4 * kThumbnailHeight) {
    Shrink4(capture, picture);
  } else {
    ScaleRect(capture, 0, 0, kThumbnailWidth, kThumbnailHeight, picture, 0, 0, picture.Width(), picture.Height(), false);
  }
}

int SaveGame(SceneContext& engine, int slot, const CBuffer* thumbnail) {
  const persistence::SlotFile file = CaptureGame(engine);
  // The thumbnail is tried only once the slot file is written, and the persistent values and read
  // marks follow only when both succeeded.
  if (!persistence::WriteSlotFile(engine.config.save_dir, slot, file) ||
      (thumbnail && !WriteThumbnail(engine, slot, *thumbnail))) {
    ReportSaveFailure(engine);
    return 0;
  }
  persistence::SaveGlobalFile(engine, PersistentRecords(engine.script));
  SaveReadMarkList(engine);
  return 1;
}

int LoadGame(SceneContext& engine, int slot, bool ask) {
  const persistence::SlotRead read = persistence::ReadSlotFile(engine.config.save_dir, slot, LiveSlotLimits(engine));
  // A missing file returns before the question, so the player is not asked about an empty slot;
  // with `ask` set, the other faults are told only after a yes.
  if (read.status == persistence::ReadStatus::kMissing) return 0;
  if (ask && !ConfirmLoad(engine)) return 0;
  if (read.status != persistence::ReadStatus::kOk || read.parse.fault == persistence::SlotFault::kDamaged) {
    ShowBox(engine.host, Caption::kLoadFailure, Sjis("ロードに失敗しました。"));
    return 0;
  }
  if (read.parse.fault == persistence::SlotFault::kNotSaved) {
    ShowBox(engine.host, Caption::kWarning, Sjis("データがセーブされていません。"));
    return 0;
  }
  // The quick load fades in from the picture on screen.
  if (slot == kQuickSaveSlot) {
    // Taken before ApplySavedGame resets the scene, while the presented image still shows the game
    // being left.
    CBuffer& previous = engine.scene.Image(kPreviousScene);
    CopyRect(previous, 0, 0, previous.Width(), previous.Height(), engine.scene.Image(kPresentedImage), 0, 0);
  }
  // The fault checks above must come first, since the parsed file is dereferenced here without a
  // test of its own.
  return ApplySavedGame(engine, *read.parse.file) ? 1 : 0;
}

int QuickSave(SceneContext& engine) {
  if (!engine.flags.save_enabled) return 0;
  CBuffer capture;
  if (capture.Create(kBufferHeap, kThumbnailWidth, kThumbnailHeight, &engine.use_mmx) != 0) {
    ShowBox(engine.host, Caption::kSurface, Sjis("Capture Surface の作成に失敗しました。"));
    return 0;
  }
  // Cleared before SaveGame captures the game, so a comment left from an earlier save does not go
  // into the quick slot.
  engine.interp.save_comment.clear();
  ShrinkToThumbnail(capture, engine.scene.images[kPresentedImage]);
  return SaveGame(engine, kQuickSaveSlot, &capture);
}

int QuickLoad(SceneContext& engine) {
  if (!engine.flags.load_enabled) return 0;
  return LoadGame(engine, kQuickSaveSlot, true);
}

}  // namespace tul
