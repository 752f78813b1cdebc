/*
 * Turns a named picture into a 32-bit image for a message window and draws single cells of it,
 * clipped and faded, into a screen buffer. Loading empties the target, limits the loader by what
 * the windows' pictures already hold, expands the decoded record and then splits its height into
 * cells. The opaque flag set during expansion later decides how drawing blends. Record and image
 * are both kept, so both count towards the budget.
 */
#include "scene/window_pictures.h"

#include <algorithm>
#include <cstring>

#include "render/blend.h"
#include "resources/picture_loader.h"
#include "scene/scene_context.h"

namespace tul {
namespace {

// The record's first frame as 32-bit pixels; false for an empty picture.
bool FillImage(SceneContext& engine, const PictureRecord& r, WindowPicture& pic) {
  if (r.width <= 0 || r.height <= 0) return false;
  const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  const bool indexed = r.encoding == kIndexedAlphaRun248 || r.encoding == kIndexed8;
  // The sizes are checked before any pixel is read: a 100 by 50 picture needs 5000 bytes when
  // indexed, 20000 otherwise.
  if (r.pixels.size() < pixels * (indexed ? 1 : 4)) return false;
  if (indexed && (r.palette.size() < kPaletteSize || (r.encoding == kIndexedAlphaRun248 && r.alpha.size() < pixels))) {
    return false;
  }
  if (pic.image.Create(kBufferHeap, r.width, r.height, &engine.use_mmx) != 0) return false;
  for (int y = 0; y < r.height; ++y) {
    uint8_t* out = pic.image.Row(y);
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(r.width);
    if (!indexed) {
      std::memcpy(out, r.pixels.data() + row * 4, static_cast<size_t>(r.width) * 4);
      continue;
    }
    for (int x = 0; x < r.width; ++x) {
      const uint8_t index = r.pixels[row + static_cast<size_t>(x)];
      // Palette entries are four bytes apart but only three are copied, so index 5 reads bytes 20
      // to 22; the alpha byte is set separately below.
      std::memcpy(out + x * 4, r.palette.data() + index * 4, 3);
      out[x * 4 + 3] = r.encoding == kIndexedAlphaRun248 ? r.alpha[row + static_cast<size_t>(x)] : 255;
    }
  }
  pic.opaque = r.encoding == kTrueColour24 || r.encoding == kIndexed8;
  return true;
}

size_t PictureBytes(const WindowPicture& pic) {
  const PictureRecord& r = pic.record;
  return r.pixels.size() + r.alpha.size() + r.palette.size() +
         static_cast<size_t>(pic.image.Width()) * static_cast<size_t>(pic.image.Height()) * 4;
}

}  // namespace

// Summed afresh from the windows on each call, so no running total has to be kept in step with
// loads and frees.
size_t WindowPictureBytes(const SceneContext& engine) {
  size_t total = 0;
  for (const MessageWindow& window : engine.text.windows) {
    const WindowPictures& w = window.pictures;
    total += PictureBytes(w.frame) + PictureBytes(w.fp_icon) + PictureBytes(w.pp_icon);
    for (const WindowButton& b : w.buttons) total += PictureBytes(b.picture) + PictureBytes(b.overlay);
  }
  return total;
}

bool LoadWindowPicture(SceneContext& engine, WindowPicture& pic, std::string_view name, int cells) {
  // Freeing comes before measuring, so a window's old picture does not count against its
  // replacement. A failed load therefore loses the old picture too.
  FreeWindowPicture(pic);
  const size_t used = WindowPictureBytes(engine);
  PictureBounds bounds;
  bounds.max_width = kMaxWindowPictureWidth;
  bounds.max_height = cells > 0 ? cells * kMaxWindowCellHeight : kMaxIconStripHeight;
  // The record and its image are about the same size.
  bounds.max_bytes = used < kWindowPictureBudget ? (kWindowPictureBudget - used) / 2 : 0;
  if (!LoadPicture(engine, pic.record, name, 0, engine.archives.graphics, false, bounds)) return false;
  if (!FillImage(engine, pic.record, pic)) {
    FreeWindowPicture(pic);
    return false;
  }
  // Square cells; a picture narrower than one pixel row counts as one cell.
  const int width = pic.image.Width();
  // A strip 32 wide and 256 high gives 8 cells; one 32 by 20 divides to 0 and is raised to 1.
  pic.cells = cells > 0 ? cells : std::max(1, width > 0 ? pic.image.Height() / width : 1);
  pic.cell = 0;
  return true;
}

void FreeWindowPicture(WindowPicture& pic) {
  // The position outlives the reset, so a reloaded picture stays where it was placed.
  const int x = pic.x, y = pic.y;
  pic = WindowPicture{};
  pic.x = x;
  pic.y = y;
}

void DrawWindowPicture(CBuffer& dst, const WindowPicture& pic, int x, int y, int cell, int alpha,
                       const platform::Rect& clip) {
  if (!pic.Loaded()) return;
  const int ch = pic.CellHeight();
  // A cell number out of range shows the nearest cell: with 4 cells of 32 rows, cell 9 starts at
  // row 96.
  const int sy0 = std::clamp(cell, 0, pic.cells - 1) * ch;
  const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
  const int x1 = std::min(x + pic.image.Width(), clip.x + clip.w), y1 = std::min(y + ch, clip.y + clip.h);
  if (x1 <= x0 || y1 <= y0) return;
  // The source start moves by what the clip cuts off: x = -10 against a clip at 0 reads from
  // column 10.
  const int sx = x0 - x, sy = sy0 + (y0 - y), w = x1 - x0, h = y1 - y0;
  alpha = std::clamp(alpha, 0, 255);
  if (pic.opaque) {
    if (alpha >= 255) {
      CopyRect(dst, x0, y0, w, h, pic.image, sx, sy);
    } else {
      ConstAlphaBlit(dst, x0, y0, w, h, pic.image, sx, sy, alpha);
    }
  } else {
    FadedAlphaBlit(dst, x0, y0, w, h, pic.image, sx, sy, alpha);
  }
}

// Whole-number division rounds down: 50 gives 127, 100 gives 255.
int WindowOpacityAlpha(const SceneContext& engine) { return engine.settings[kSetWindowOpacity] * 255 / 100; }

}  // namespace tul
