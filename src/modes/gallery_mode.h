// The CG gallery and the scene gallery: category tabs, page buttons and pages
// of 3 x 3 thumbnails of what the player has unlocked. A CG opens a full-screen
// viewer of its seen variations; a scene ends the gallery and leaves its
// number in "reg" for the script to replay it.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "modes/prog_mode.h"
#include "resources/gallery_list.h"
#include "resources/picture_decode.h"

namespace tul {

constexpr int kGalleryNone = 255;
constexpr int kGalleryReturn = 20;
constexpr int kGalleryFirstPageButton = 10;
constexpr int kGalleryFirstThumb = 21;
constexpr int kGalleryControls = 30;
constexpr int kGallerySlots = 9;

// What differs between the two galleries' files and messages (UTF-8 texts).
struct GalleryFiles {
  GalleryKind kind;
  const char* background;   // by category
  const char* parts;
  const char* page_sheet;   // by category and page
  const char* locked;
  const char* list_missing;
  const char* list_memory;
};

// One visible thumbnail of the current page.
struct GallerySlot {
  bool present = false;
  bool unlocked = false;
  int seen = 0, total = 0;  // variations
};

class CGalleryMode : public IProgMode {
 public:
  CGalleryMode(ModeContext& engine, const GalleryFiles& files) : IProgMode(engine), files_(files) {}

  // The start routine: 0, or -1 when a picture or a surface failed or the
  // window was closed. The game screen is back when it returns.
  int Open();

  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { MoveCursor(kUp, INPUT_UP); }
  void OnDown() override { MoveCursor(kDown, INPUT_DOWN); }
  void OnLeft() override { MoveCursor(kLeft, INPUT_LEFT); }
  void OnRight() override { MoveCursor(kRight, INPUT_RIGHT); }

  int Category() const { return category_; }
  int Page() const { return page_; }
  int PageCount() const { return page_count_; }
  int Hovered() const { return hovered_; }
  bool Enabled(int id) const;
  const GallerySlot& Slot(int i) const { return slots_[static_cast<size_t>(i)]; }
  const GalleryList& List() const { return list_; }

  enum Direction { kUp, kDown, kLeft, kRight };
  // The control an arrow key leads to from `id` (kGalleryNone: none).
  int Neighbour(int id, Direction d) const;

 protected:
  // Where a run starts: the CG gallery at its first page, the scene gallery where it was left.
  virtual void StartPosition() = 0;
  // An unlocked thumbnail was chosen.
  virtual void Choose(int item) = 0;
  // Redraws every control over the background.
  void DrawAll();
  // The leaving fade; the run ends.
  void LeaveGallery();
  int ItemOfSlot(int slot) const { return page_ * kGallerySlots + slot; }

  int category_ = 0;
  int page_ = 0;

 private:
  bool CreateSurfaces();
  void ReleaseSurfaces();
  void FindCategories();
  void LoadList();
  void PreparePage();
  bool LoadPageSheet();
  bool LoadPicture(const std::string& name, CBuffer& out, bool alpha_sheet);
  bool FadeOut();
  bool FadeIn(const CBuffer& source);
  void Draw(int id, bool pressed);
  void Redraw(int id, bool pressed);
  void DrawLabel(int slot, const platform::Rect& r);
  int HitTest() const;
  void SwitchCategory(int category);
  void SwitchPage(int page);
  void MoveCursor(Direction d, uint32_t mask);

  const GalleryFiles& files_;
  std::bitset<kGalleryCategories> present_;
  GalleryList list_;
  std::array<GallerySlot, kGallerySlots> slots_{};
  int page_count_ = 0;
  int hovered_ = kGalleryNone;
  int previous_hovered_ = kGalleryNone;
  CBuffer back_;     // the category's background
  CBuffer chip_;     // tabs, page buttons, return
  CBuffer sheet_;    // the page's thumbnails
  CBuffer locked_;   // a locked thumbnail
  CBuffer backup_;   // the game screen
};

class CCGMode : public CGalleryMode {
 public:
  explicit CCGMode(ModeContext& engine);

  // The viewer's record index (-1 while it is closed).
  int ViewedRecord() const { return viewed_; }

 protected:
  void StartPosition() override;
  void Choose(int item) override;

 private:
  // Shows `record`'s picture full screen until Enter (true: go on) or Space.
  bool ShowVariation(int record, bool& go_on);
  bool LoadViewerPicture(const std::string& name);
  void DrawViewer(int offset);

  PartsPicture picture_;
  int viewed_ = -1;
};

class CHMode : public CGalleryMode {
 public:
  explicit CHMode(ModeContext& engine);
  // Whether the last run ended with a scene chosen.
  bool Replay() const { return replay_; }

 protected:
  void StartPosition() override;
  void Choose(int item) override;

 private:
  bool replay_ = false;
};

}  // namespace tul
