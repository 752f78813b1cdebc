// A flood of the same message (a loop that keeps failing) would keep the
// player clicking for ever: after the same box three times in a row the drawn
// box offers to stop showing it, and a message the player stopped is not drawn
// again for the rest of the run.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tul::platform {

class RepeatedBoxes {
 public:
  enum class Verdict { kShow, kOfferToHide, kHidden };
  static constexpr int kRepeatsBeforeOffer = 3;

  // Counts one box against the one before it (caption and text together).
  Verdict Note(std::string_view caption_sjis, std::string_view text_sjis);
  // The player chose to stop showing this message.
  void Hide(std::string_view caption_sjis, std::string_view text_sjis);

 private:
  static std::string KeyOf(std::string_view caption_sjis, std::string_view text_sjis);

  std::string last_;
  int run_ = 0;
  std::set<std::string> hidden_;
};

}  // namespace tul::platform
