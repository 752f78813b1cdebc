// Saved games: the running game taken into a slot file and put back from one,
// and the save, load, quick save and quick load that the screens, the window
// words and the menu call.
#pragma once

#include <string>

#include "persistence/slot_file.h"
#include "render/buffer.h"

namespace tul {

struct SceneContext;

// The game as a slot file records it, with the player's `SaveComment`.
persistence::SlotFile CaptureGame(SceneContext& engine);

// The sizes of the running game's sets, which a slot file must not exceed.
persistence::SlotLimits LiveSlotLimits(SceneContext& engine);

// Puts a checked slot file into the running game: the scene reset, the
// script position, variables, windows and sound, the page shown again and the
// music restarted. False, with the load's message, when the saved script can
// no longer be found; nothing has been changed then.
bool ApplySavedGame(SceneContext& engine, const persistence::SlotFile& file);

// A picture of the game reduced into a 560x315 capture for a thumbnail.
void ShrinkToThumbnail(CBuffer& capture, const CBuffer& picture);

// Writes the slot (and its thumbnail when one is given), then the persistent
// values and the read marks; 1 saved, 0 failed after "セーブに失敗しました。".
int SaveGame(SceneContext& engine, int slot, const CBuffer* thumbnail);

// Loads a slot; with `ask` the player confirms first. 1 loaded, 0 not (a
// missing file says nothing; a damaged one is refused with a message and the
// game goes on as it was).
int LoadGame(SceneContext& engine, int slot, bool ask);

// Slot 100 with a 560x315 picture of the screen, while saving is enabled.
int QuickSave(SceneContext& engine);
// Slot 100 after a confirmation, while loading is enabled.
int QuickLoad(SceneContext& engine);

}  // namespace tul
