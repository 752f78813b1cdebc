// The sprites: the set made by "spr" (index 0 the background, then the
// characters, event pictures and system pictures), the colour shown where no
// background is, and the commands that change them. The commands only change
// the records; the screen changes when the scene is composed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "resources/picture_loader.h"

namespace tul {

struct SceneContext;
struct ScriptState;

// The named positions of chon's x (constants of the script).
inline constexpr int kPositionLeft = 0xFFF0;
inline constexpr int kPositionCenter = 0xFFF1;
inline constexpr int kPositionRight = 0xFFF2;
inline constexpr int kPositionNone = 0xFFF3;  // the sprite keeps its x
inline constexpr int kLeftX = 320, kCenterX = 640, kRightX = 959;
// The x a named position stands for (LEFT, CENTER, RIGHT); other values as given.
int NamedX(int x);

// More sprites than any game lays out; a larger "spr" count is limited to it.
inline constexpr int kMaxSprites = 256;
// What one sprite picture may be (one side of every frame) and what all of
// them together may take; a larger picture is refused by the loader with its
// message, and "ch"/"bg" sizes outside these are refused with their own.
inline constexpr int kMaxSpriteSide = 8192;
inline constexpr size_t kSpritePictureBudget = size_t{512} << 20;

// Loader slot kinds of the sprites: the background and the others.
inline constexpr int kSlotBackground = 0;
inline constexpr int kSlotCharacter = 1;

// The sprite state of the scene: the sprite set and the background colour.
struct SpriteState {
  std::vector<PictureRecord> set;    // the SpriteSet; index 0 is the background
  uint32_t background_colour = 0;    // 0xRRGGBB, shown while the background sprite is not

  int Count() const { return static_cast<int>(set.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  PictureRecord* At(int index) { return Valid(index) ? &set[static_cast<size_t>(index)] : nullptr; }
};

inline bool Shown(const PictureRecord& r) { return !r.name.empty(); }
inline bool IsNormalSprite(const PictureRecord& r) { return r.sprite_class == 0; }
// A system sprite the player has not hidden.
inline bool IsVisibleSystemSprite(const PictureRecord& r) { return r.sprite_class > 0 && r.sprite_class < kClassHidden; }

// A fresh set of `count` empty sprites (nothing shown), as "spr" makes it.
void CreateSpriteSet(SpriteState& sprites, int count);
// Loads a picture into a sprite as the sprite commands do: through the
// picture loader within the sprites' bounds, 8-bit pictures expanded. On
// failure the loader has shown its message and the sprite is unchanged.
bool LoadSpritePicture(SceneContext& engine, PictureRecord& sprite, std::string_view name, int slot_kind);
// The memory the sprites' pictures take, as the budget counts it.
size_t SpritePictureBytes(const SpriteState& sprites);

// 1 when the sprite `selector` is shown with a picture of a special kind
// (not 8, 24, 32 or -8); -1: any shown sprite of such a kind; -2, -3, -4: any
// shown sprite of kind 2, 1 or 3.
int AnySpecialShown(const SpriteState& sprites, int selector);

// Attaches spr, ch, bg, chon, choff, bgon, bgoff (and cgoff), cgon, fill and bmp.
bool InstallSpriteCommands(ScriptState& state);

}  // namespace tul
