// The multi-frame pictures (kinds 1, 2 and 3) of the sprites: their frame
// sequences played one step per draw (looping, blinking, or following the
// lip-sync data of the playing voice), "anmnum" that switches a sprite's
// sequence, and the mouths the voice switches on and off.
#pragma once

#include <cstdint>
#include <span>

#include "media/sound_state.h"
#include "render/buffer.h"
#include "resources/picture_decode.h"

namespace tul {

struct SceneContext;
struct ScriptState;

enum SequenceKind : int { kSequenceLoop = 0, kSequenceBlink = 1, kSequenceLipSync = 2 };

// One sequence of a picture's table: its kind and frame numbers.
struct SequenceView {
  int kind = kSequenceLoop;
  std::span<const uint16_t> entries;
};

// Sequence `index` of the table, empty when the table does not hold it.
SequenceView SequenceAt(const PictureRecord& r, int index);
SequenceView SequenceAt(const PartsPicture& p, int index);

// Draws the current frame of a multi-frame picture with its top-left corner at
// (x, y) into `dst` at opacity `alpha`, clipped to `dst`, and advances its
// animation by one step. Kinds 1 and 3 hold their frames stacked in the pixel
// plane, kind 2 its body and parts as frame images placed by their groups.
// Frame numbers past the picture's frames show frame 0.
void DrawMultiFrame(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int alpha);

// The sprites' mouths as the sound reaches them.
class SpriteMouths : public LipSyncSprites {
 public:
  explicit SpriteMouths(SceneContext& engine) : engine_(engine) {}
  bool Active() override;
  void StartMouths() override;
  void ResetMouths() override;

 private:
  void SetMouths(bool on);
  SceneContext& engine_;
};

// Attaches "anmnum".
bool InstallAnimationCommands(ScriptState& state);

}  // namespace tul
