// The save and load screen: ten pages of ten slots (and in load mode the quick
// slot's row), each row with its label, the time of its file and the player's
// comment, the thumbnail of the hovered slot, the newest save marked. Picking a
// slot asks in a panel of the screen's own; saving adds a one-line comment box.
// Slot files are written and read only through SaveGame and LoadGame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "modes/edit_box.h"
#include "modes/prog_mode.h"
#include "persistence/slot_file.h"

namespace tul {

constexpr int kSaveScreenSave = 0, kSaveScreenLoad = 1;
constexpr int kSlotsPerPage = 10;
constexpr int kNoSaveItem = 255;  // no item hovered, no newest slot

// "No.%02d" with slot + 1 for slots 0-98, "No.00" for slot 99, "QSave:" for the quick slot.
std::string SlotLabel(int slot);
// The label and the local time of the slot's file, or "----/--/-- --:--" without a file.
std::string SlotCaption(int slot, const persistence::SlotSummary& summary);
// Of slots 0-99, the one whose file was written last (the lower slot on equal
// times); kNoSaveItem when none has a file.
int NewestSlot(const std::array<persistence::SlotSummary, 100>& slots);
// What the comment box offers when saving over a slot: its comment, or the
// current memo when the comment is empty or the slot's memo (case aside).
std::string InitialComment(std::string_view slot_comment, std::string_view slot_memo, std::string_view memo);

class CSaveMode : public IProgMode, private CEditBox::Owner {
 public:
  explicit CSaveMode(ModeContext& engine);

  // The start routine: 0 nothing done, slot + 1 after a save or a load, 101
  // after loading the quick slot, -1 when a surface or a picture failed or the
  // window was closed. After a load the loaded game owns the screen; otherwise
  // the game's picture is back.
  int Open(int screen_mode);

  // Tab gives the comment box the focus while the save panel is open.
  int OnMessage(const platform::Message& msg) override;
  void Enter() override;
  void Update() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { MoveTo(kUp); }
  void OnDown() override { MoveTo(kDown); }
  void OnLeft() override { MoveTo(kLeft); }
  void OnRight() override { MoveTo(kRight); }

  int Page() const { return page_; }
  int Newest() const { return newest_; }
  int Hovered() const { return hovered_; }
  // Row 0-9 of the page, 10 the quick row.
  const std::string& Caption(int row) const { return rows_[static_cast<size_t>(row)].caption; }
  const std::string& Comment(int row) const { return rows_[static_cast<size_t>(row)].comment; }
  const CEditBox& CommentBox() const { return box_; }

 private:
  enum Direction { kUp, kDown, kLeft, kRight };
  struct Row {
    std::string caption, memo, comment;
    bool exists = false;
  };

  void OwnerKey(int control_id, int key_code) override;
  bool CreateSurfaces();
  void ReleaseSurfaces();
  bool LoadPictures();
  int SlotOfRow(int row) const;
  void ReadRows();
  void DrawPage();
  void DrawItem(int item, bool pressed);
  void DrawRowTexts(int item);
  void ShowThumbnail(int slot);
  // The slot's thumbnail into the capture surface, the background where the file has none.
  void LoadThumbnail(int slot);
  void ClearThumbnail();
  int HitTest() const;
  void PlayLine(const char* suffix);
  void MoveTo(Direction d);
  void DecideRow(int item);
  // The panel over the screen until yes or no; true when a game was loaded.
  bool Confirm(int item);
  // While the box has the focus the keys type into it: the inputs are only waited out.
  void WaitOutInputs(bool enter);
  void OpenCommentBox(int row);
  void CloseCommentBox();
  void RedrawCommentBox();
  void UpdatePanelButtons();
  void DrawPanelButton(int button, bool pressed);
  void DecidePanel(int row);
  bool Execute(int row);

  int screen_mode_ = kSaveScreenSave;
  int page_ = 0;
  int hovered_ = kNoSaveItem;
  int previous_hovered_ = kNoSaveItem;
  int newest_ = kNoSaveItem;
  int panel_hovered_ = kNoSaveItem;  // 1 yes, 2 no
  int panel_previous_ = kNoSaveItem;
  int panel_result_ = 0;  // 0 open, 1 done, 2 cancelled
  int voice_row_ = 0;
  std::array<Row, kSlotsPerPage + 1> rows_;
  CEditBox box_;
  bool box_enter_ = false;  // Enter was pressed inside the box
  std::string box_shown_;   // what the box showed when it was last drawn
  CBuffer back_, chip_, yes_no_, capture_, backup_;
};

}  // namespace tul
