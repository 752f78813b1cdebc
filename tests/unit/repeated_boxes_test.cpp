// The count behind the offer to stop showing a message shown again and again.
#include "platform/repeated_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tul::platform {
namespace {

using Verdict = RepeatedBoxes::Verdict;

TEST(RepeatedBoxesTest, CountsTheSameCaptionAndTextInARow) {
  struct Step {
    const char* caption;
    const char* text;
    Verdict expected;
  };
  const std::vector<Step> steps = {
      {"A", "x", Verdict::kShow},
      {"A", "x", Verdict::kShow},
      {"A", "x", Verdict::kOfferToHide},
      {"A", "x", Verdict::kOfferToHide},  // as long as the run lasts
      {"B", "x", Verdict::kShow},         // another caption is another message
      {"A", "x", Verdict::kShow},         // the run starts again
      {"A", "x", Verdict::kShow},
      {"A", "x", Verdict::kOfferToHide},
      // Caption and text are kept apart: "Ax" + "" is not "A" + "x".
      {"Ax", "", Verdict::kShow},
  };
  RepeatedBoxes boxes;
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(boxes.Note(steps[i].caption, steps[i].text), steps[i].expected) << "step " << i;
  }
}

TEST(RepeatedBoxesTest, AHiddenMessageStaysHiddenAndOthersAreNotTouched) {
  RepeatedBoxes boxes;
  boxes.Hide("A", "x");
  EXPECT_EQ(boxes.Note("A", "x"), Verdict::kHidden);
  EXPECT_EQ(boxes.Note("A", "y"), Verdict::kShow);
  EXPECT_EQ(boxes.Note("A", "x"), Verdict::kHidden);
  // A hidden one between two others does not break their run.
  EXPECT_EQ(boxes.Note("A", "y"), Verdict::kShow);
  EXPECT_EQ(boxes.Note("A", "x"), Verdict::kHidden);
  EXPECT_EQ(boxes.Note("A", "y"), Verdict::kOfferToHide);
}

}  // namespace
}  // namespace tul::platform
