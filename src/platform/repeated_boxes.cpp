/*
 * Counts runs of identical message boxes and remembers those the player stopped; Note is to be
 * called once per box, as each call advances the run.
 */
#include "platform/repeated_boxes.h"

namespace tul::platform {

std::string RepeatedBoxes::KeyOf(std::string_view caption_sjis, std::string_view text_sjis) {
  std::string key(caption_sjis);
  key += '\0';  // no CP932 text holds a NUL, so caption and text cannot run together
  key += text_sjis;
  return key;
}

RepeatedBoxes::Verdict RepeatedBoxes::Note(std::string_view caption_sjis, std::string_view text_sjis) {
  std::string key = KeyOf(caption_sjis, text_sjis);
  // Returns before counting, so hidden boxes do not break a run: A, A, hidden B, A still offers.
  if (hidden_.count(key)) return Verdict::kHidden;
  if (key == last_) {
    ++run_;
  } else {
    last_ = std::move(key);
    run_ = 1;
  }
  return run_ >= kRepeatsBeforeOffer ? Verdict::kOfferToHide : Verdict::kShow;
}

void RepeatedBoxes::Hide(std::string_view caption_sjis, std::string_view text_sjis) {
  hidden_.insert(KeyOf(caption_sjis, text_sjis));
}

}  // namespace tul::platform
