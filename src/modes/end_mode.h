// The ending list: a fixed picture with a row per ending, showing its caption
// once the player has reached that ending.
#pragma once

#include <array>
#include <string>

#include "modes/prog_mode.h"

namespace tul {

constexpr int kEndingCount = 5;

class CEndMode : public IProgMode {
 public:
  using IProgMode::IProgMode;

  // The game's names of its endings (Shift-JIS), one per row.
  void SetCaptions(const std::array<std::string, kEndingCount>& captions) { captions_ = captions; }
  // The start routine: 0, or -1 when the picture or a surface failed or the
  // window was closed. The game screen is back when it returns.
  int Open();

  void Enter() override;
  void OnDecide() override { Close(INPUT_ENTER); }
  void OnCancel() override { Close(INPUT_SPACE); }

 private:
  // Brightness steps of `source` from r = first by `step` (7 steps); Ctrl ends them.
  bool Steps(const CBuffer& source, int first, int step);
  bool Blackout();
  void ComposeList();
  void Close(uint32_t mask);

  std::array<std::string, kEndingCount> captions_;
  CBuffer back_dib_;      // the composed list
  CBuffer back_surface_;  // the background picture
};

// Whether the persistent integer "endNN" of row i (0-based) is 1.
bool EndingReached(ScriptState& state, int row);

}  // namespace tul
