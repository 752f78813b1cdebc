/*
 * Carries out the script commands that create, load, place and hide sprites, by changing the
 * picture records in `engine.scene.sprites`. Record 0 is the background and the records from 1 on
 * are the other sprites. A handler reads its arguments by position, reports a bad index or
 * argument and returns. Before some pictures are replaced or hidden, the current scene is copied
 * to the previous one, so that step has to come first. Loads and plane allocations draw on one
 * byte budget shared by the whole set.
 */
#include "scene/sprites.h"

#include <algorithm>
#include <string>

#include "render/blend.h"
#include "scene/scene_context.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/messages.h"
#include "script/persistent_store.h"

namespace tul {
namespace {

// Everything but these four values is special, including the kinds 1, 2 and 3 that AnySpecialShown
// can also ask for singly.
bool IsSpecialKind(int kind) { return kind != 8 && kind != 24 && kind != 32 && kind != -8; }

bool IsString(SceneContext& engine, int i) { return Arg(engine, i).kind == kKindString; }

void ReportBadSprite(SceneContext& engine, std::string_view command) {
  ShowScriptMessage(engine, Caption::kDebug, "%s コマンドのスプライト指定が間違っています。", {command});
}

void ReportBadArgument(SceneContext& engine, std::string_view command) {
  ShowScriptMessage(engine, Caption::kDebug, "%sコマンドに不正な引数が渡されました。", {command});
}

// The "before" picture of a transition is kept when a special picture would
// otherwise leave the scene without one.
void KeepSceneAsPrevious(SceneContext& engine) {
  // The previous image sets the size of the copy, which starts at the top left corner of both
  // pictures.
  CBuffer& previous = engine.scene.Image(kPreviousScene);
  CopyRect(previous, 0, 0, previous.Width(), previous.Height(), engine.scene.ReadImage(kSceneImage), 0, 0);
}

// Frames are counted as well as the planes, so a multi-frame picture is charged to the budget in
// full.
size_t RecordBytes(const PictureRecord& r) {
  size_t total = r.pixels.size() + r.alpha.size() + r.palette.size();
  for (const FrameImage& f : r.frame_images) total += f.bgra.size();
  return total;
}

// What the sprites other than `except` leave of the budget.
size_t BudgetLeft(const SpriteState& sprites, const PictureRecord& except) {
  // `except` must belong to `sprites`, or this unsigned subtraction could wrap. Its own bytes are
  // left out because the new picture is to take their place.
  const size_t used = SpritePictureBytes(sprites) - RecordBytes(except);
  return used < kSpritePictureBudget ? kSpritePictureBudget - used : 0;
}

// The planes of "ch 1" and "bg 1": a palette, a pixel plane of 4 bytes a
// pixel and, with `mask`, a mask plane; false (with a message) for a size
// no sprite can have.
bool AllocatePlanes(SceneContext& engine, std::string_view command, PictureRecord& r, int width, int height,
                    bool mask) {
  // Negative sides become 0 before the cast, which would otherwise turn them into huge sizes; the
  // test below still sees the original values and rejects them.
  const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  // A 100 by 50 sprite needs 5000 * 5 = 25000 bytes with a mask and 20000 without, plus the
  // palette.
  if (width <= 0 || height <= 0 || width > kMaxSpriteSide || height > kMaxSpriteSide ||
      pixels * (mask ? 5 : 4) + kPaletteSize > BudgetLeft(engine.scene.sprites, r)) {
    ShowScriptMessage(engine, Caption::kDebug, "%s コマンドのサイズ指定が間違っています。", {command});
    return false;
  }
  // The record is first touched here, so a refused size leaves the old planes and dimensions as
  // they were.
  r.palette.assign(kPaletteSize, 0);
  r.pixels.assign(pixels * 4, 0);
  if (mask) r.alpha.assign(pixels, 0);
  r.width = width;
  r.height = height;
  return true;
}

// The x of chon: a named position or the value, then the anchor.
int16_t ChonX(int x, int anchor, int width) {
  // With x 400 and width 200, anchor 1 gives 300 and anchor 2 gives 200. The width has to be that
  // of the picture just loaded.
  x = NamedX(x);
  if (anchor == 1) x -= width / 2;
  if (anchor == 2) x -= width;
  return static_cast<int16_t>(x);
}

// Cells are bands of equal height; a cell count the picture cannot hold, or a
// cell outside them, is reported and brought inside.
void StoreCells(SceneContext& engine, PictureRecord& r, int cell, int cells_minus1) {
  // The count is stored in an int8_t, hence 127; a picture 100 high allows at most 99, which is
  // one row per cell.
  const int most = std::clamp(r.height - 1, 0, 127);
  const bool inside = cells_minus1 >= 0 && cells_minus1 <= most && cell >= 0 && cell <= cells_minus1;
  // `inside` is tested first, so a `cells_minus1` of -1 never reaches the division by zero. At
  // height 300, a value of 2 gives three bands of 100; a value of 6 leaves a remainder of 6 rows,
  // which is reported, but the count is kept.
  if (!inside || r.height % (cells_minus1 + 1) != 0) {
    ShowScriptMessage(engine, Caption::kDebug, "chon コマンドのセル指定が間違っています。", {});
  }
  // The count is clamped before the cell because it is the cell's upper limit: cell 5 with
  // `cells_minus1` 2 becomes cell 2.
  cells_minus1 = std::clamp(cells_minus1, 0, most);
  r.cells_minus1 = static_cast<int8_t>(cells_minus1);
  r.cell = static_cast<int8_t>(std::clamp(cell, 0, cells_minus1));
}

// Only the name is cleared. The planes stay allocated and still count in SpritePictureBytes.
void Hide(PictureRecord& r) { r.name.clear(); }

// Before a sprite goes away: a shown multi-frame picture of kind 1 or 3
// leaves its last picture as the previous scene.
void KeepSceneBeforeHiding(SceneContext& engine) {
  // Must run before Hide, since AnySpecialShown passes over records that are not shown.
  const SpriteState& s = engine.scene.sprites;
  if (AnySpecialShown(s, -3) || AnySpecialShown(s, -4)) KeepSceneAsPrevious(engine);
}

void CmdSpr(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  int count = ArgInt(engine, 0);
  if (count <= 0) return;
  // Too large a count is reported, yet the set is still created at the limit. A count of zero or
  // less leaves the present set alone.
  if (count > kMaxSprites) {
    ShowScriptMessage(engine, Caption::kDebug, "spr コマンドのスプライト数は %d 個までです。",
                      {std::to_string(kMaxSprites)});
    count = kMaxSprites;
  }
  CreateSpriteSet(engine.scene.sprites, count);
}

// False when the planes of selector 1 could not be had.
bool ApplyCh(SceneContext& engine, PictureRecord& r, int selector, bool all) {
  // The meaning depends on the selector: a width for 1, an x for 2, and a setting for 4 to 6,
  // where a value out of range becomes 0.
  const int value = ArgInt(engine, 2);
  switch (selector) {
    case 1:
      return AllocatePlanes(engine, "ch", r, value, ArgInt(engine, 3), true);
    case 2:
      r.x = static_cast<int16_t>(value);
      r.y = static_cast<int16_t>(ArgInt(engine, 3));
      break;
    case 4:
      r.sprite_class = static_cast<uint8_t>(value >= 1 && value <= 3 ? value : 0);
      break;
    case 5:
      // Values 4 and 5 are accepted only for a single sprite; given to all sprites at once they
      // become 0.
      r.blend = static_cast<int8_t>(value >= 1 && value <= (all ? 3 : 5) ? value : 0);
      break;
    case 6:
      r.anchor = static_cast<int8_t>(value == 1 || value == 2 ? value : 0);
      break;
    default:
      break;
  }
  return true;
}

void CmdCh(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  SpriteState& s = engine.scene.sprites;
  const int index = ArgInt(engine, 0);
  const int selector = ArgInt(engine, 1);
  if (s.Count() < 2 || (index != -1 && !s.Valid(index))) return ReportBadSprite(engine, "ch");
  if (index != -1) {
    ApplyCh(engine, *s.At(index), selector, false);
    return;
  }
  // One message for a size that no sprite, or not all of them, can have.
  for (int i = 1; i < s.Count() && ApplyCh(engine, *s.At(i), selector, true); ++i) {
  }
}

void CmdBg(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  PictureRecord* bg = engine.scene.sprites.At(0);
  if (!bg) return ReportBadSprite(engine, "bg");
  const int selector = ArgInt(engine, 0);
  // The arguments sit one place earlier than in "ch" because there is no sprite index. The result
  // can be dropped, as a refusal has already been reported.
  if (selector == 1) AllocatePlanes(engine, "bg", *bg, ArgInt(engine, 1), ArgInt(engine, 2), false);
  if (selector == 2) {
    bg->x = static_cast<int16_t>(ArgInt(engine, 1));
    bg->y = static_cast<int16_t>(ArgInt(engine, 2));
  }
}

// An index hides that record whatever its class, while -1 hides only the normal sprites from 1 on
// and so spares the background.
void Choff(SceneContext& engine, int index) {
  SpriteState& s = engine.scene.sprites;
  if (index != -1 && !s.Valid(index)) return ReportBadSprite(engine, "choff");
  KeepSceneBeforeHiding(engine);
  if (index != -1) return Hide(*s.At(index));
  for (int i = 1; i < s.Count(); ++i) {
    if (IsNormalSprite(*s.At(i))) Hide(*s.At(i));
  }
}

void CmdChon(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  if (!IsString(engine, 1)) return ReportBadArgument(engine, "chon");
  const int index = ArgInt(engine, 0);
  PictureRecord* r = engine.scene.sprites.At(index);
  if (!r) return ReportBadSprite(engine, "chon");
  // For a sprite of class 3, hidden or not, chon acts as choff and loads nothing.
  if ((r->sprite_class & ~kClassHidden) == 3) return Choff(engine, index);
  const int x = ArgInt(engine, 2);
  // kPositionNone keeps the x the sprite already has. On a sprite not shown this is reported, but
  // the command goes on.
  if (x == kPositionNone && !Shown(*r)) {
    ShowScriptMessage(engine, Caption::kStartUp, "表示されていないスプライトに【NON】コマンドを指定しています。", {});
  }
  // Has to precede the load, which replaces the picture being tested.
  if (AnySpecialShown(engine.scene.sprites, index)) KeepSceneAsPrevious(engine);
  // A failed load returns before the flags, position and cells are changed.
  if (!LoadSpritePicture(engine, *r, ArgText(engine, 1), kSlotCharacter)) return;
  r->character_flag = 1;
  r->background_flag = 0;
  // ChonX here and StoreCells below use the new picture's width and height, so both follow the
  // load.
  if (x != kPositionNone) r->x = ChonX(x, r->anchor, r->width);
  r->y = static_cast<int16_t>(ArgInt(engine, 3));
  StoreCells(engine, *r, ArgInt(engine, 4), ArgInt(engine, 5));
}

void CmdChoff(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  Choff(engine, ArgInt(engine, 0));
}

// bgon and cgon: the picture into the background sprite. True when it loaded.
bool BackgroundOn(SceneContext& engine, std::string_view command) {
  if (!IsString(engine, 0)) {
    ReportBadArgument(engine, command);
    return false;
  }
  SpriteState& s = engine.scene.sprites;
  PictureRecord* bg = s.At(0);
  if (!bg) {
    ReportBadSprite(engine, command);
    return false;
  }
  if (AnySpecialShown(s, 0)) KeepSceneAsPrevious(engine);
  if (!LoadSpritePicture(engine, *bg, ArgText(engine, 0), kSlotBackground)) return false;
  bg->background_flag = 1;
  bg->character_flag = 0;
  bg->x = static_cast<int16_t>(ArgInt(engine, 1));
  bg->y = static_cast<int16_t>(ArgInt(engine, 2));
  // Drops a colour set by "fill", but only once the load has succeeded.
  s.background_colour = 0;
  return true;
}

void CmdBgon(ScriptContext& script, ExecContext&, Cursor&) { BackgroundOn(SceneOf(script), "bgon"); }

// A shown event picture is recorded as seen at once: the gallery reads the
// global variable named after it.
void CmdCgon(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  // A picture that failed to load is not recorded as seen.
  if (!BackgroundOn(engine, "cgon")) return;
  ScriptValue seen;
  seen.kind = kKindInt;
  seen.cell = 1;
  SetPersistent(engine, engine.scene.sprites.set[0].name, seen);
}

void CmdBgoff(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  PictureRecord* bg = engine.scene.sprites.At(0);
  if (!bg) return ReportBadSprite(engine, "bgoff");
  KeepSceneBeforeHiding(engine);
  Hide(*bg);
}

void CmdFill(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  SpriteState& s = engine.scene.sprites;
  if (PictureRecord* bg = s.At(0)) Hide(*bg);
  // Each channel keeps its low 8 bits: 255, 128, 0 gives 0xFF8000, while 256 becomes 0 and -1
  // becomes 255.
  const auto byte = [&](int i) { return static_cast<uint32_t>(ArgInt(engine, i)) & 0xFF; };
  s.background_colour = byte(0) << 16 | byte(1) << 8 | byte(2);
}

void CmdBmp(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  if (!IsString(engine, 0)) return ReportBadArgument(engine, "bmp");
  ExportPicture(engine, ArgText(engine, 0));
}

}  // namespace

// Other values pass through as plain coordinates. kPositionNone is not handled here, so CmdChon
// tests for it before calling ChonX.
int NamedX(int x) {
  if (x == kPositionLeft) return kLeftX;
  if (x == kPositionCenter) return kCenterX;
  if (x == kPositionRight) return kRightX;
  return x;
}

// Replaces every record, so pointers into the old set become invalid. A count of 0 gives an empty
// set, and each new record's palette already uses part of the budget.
void CreateSpriteSet(SpriteState& sprites, int count) {
  sprites.set.assign(static_cast<size_t>(std::clamp(count, 0, kMaxSprites)), PictureRecord{});
  for (PictureRecord& r : sprites.set) r.palette.assign(kPaletteSize, 0);
}

// Summed afresh on each call, so no running total has to be kept in step when planes change.
size_t SpritePictureBytes(const SpriteState& sprites) {
  size_t total = 0;
  for (const PictureRecord& r : sprites.set) total += RecordBytes(r);
  return total;
}

// `sprite` must be a record of `engine.scene.sprites`, because the budget is worked out by taking
// its bytes from the set's total.
bool LoadSpritePicture(SceneContext& engine, PictureRecord& sprite, std::string_view name, int slot_kind) {
  PictureBounds bounds;
  bounds.max_width = kMaxSpriteSide;
  // Multi-frame pictures stack their frames; the byte bound holds them all.
  bounds.max_height = kMaxSpriteSide;
  bounds.max_bytes = BudgetLeft(engine.scene.sprites, sprite);
  // Returning here keeps the colour filter from being applied when nothing was loaded.
  if (!LoadPicture(engine, sprite, name, slot_kind, engine.archives.graphics, true, bounds)) return false;
  ApplyColourFilter(engine.scene.effects.colour_filter, sprite);  // "mono" reaches every later picture
  return true;
}

// Negative selectors search the whole set: -1 for any special kind, -2 for kind 2, -3 for kind 1
// and -4 for kind 3. Other values name one sprite, and an invalid index gives 0.
int AnySpecialShown(const SpriteState& sprites, int selector) {
  const auto any = [&](auto pred) {
    return std::any_of(sprites.set.begin(), sprites.set.end(),
                       [&](const PictureRecord& r) { return Shown(r) && pred(r.Kind()); });
  };
  switch (selector) {
    case -1:
      return any(IsSpecialKind);
    case -2:
      return any([](int k) { return k == 2; });
    case -3:
      return any([](int k) { return k == 1; });
    case -4:
      return any([](int k) { return k == 3; });
    default: {
      if (!sprites.Valid(selector)) return 0;
      const PictureRecord& r = sprites.set[static_cast<size_t>(selector)];
      return Shown(r) && IsSpecialKind(r.Kind());
    }
  }
}

bool InstallSpriteCommands(ScriptState& state) {
  // Each handler reads its arguments by position, so its pattern has to change with it: chon reads
  // arguments 0 to 5, matching the six letters of its row.
  static constexpr CommandRow kRows[] = {
      {"spr", 162, CmdSpr, "i"},           {"ch", 163, CmdCh, "ii[i*"},       {"bg", 164, CmdBg, "1:ii|2:ii"},
      {"fill", 195, CmdFill, "iii"},       {"chon", 226, CmdChon, "ipii[ii"}, {"choff", 227, CmdChoff, "i"},
      {"bgon", 228, CmdBgon, "p[ii"},      {"bgoff", 229, CmdBgoff, ""},      {"cgon", 230, CmdCgon, "p[ii"},
      {"bmp", 251, CmdBmp, "p"}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
