#include "platform/pad_input.h"

#include <gtest/gtest.h>

#include "platform/host.h"

namespace tul::platform {
namespace {

TEST(PadKeysTest, TheStickHoldsAnArrowPastTheDeadZoneAndLetsGoOnlyWellInsideIt) {
  struct Step {
    int value;
    int held;     // the arrow held afterwards, or -1
    int pressed;  // what Stick answered
  } steps[] = {
      {10000, -1, -1},                 // inside the dead zone
      {PadKeys::kStickPress, kKeyDown, kKeyDown},
      {10000, kKeyDown, -1},           // between the two amounts: still held
      {PadKeys::kStickRelease - 1, -1, -1},
      {10000, -1, -1},                 // and not again until past the press amount
      {-32768, kKeyUp, kKeyUp},        // the full throw the other way
      {20000, kKeyDown, kKeyDown},     // straight across: Up lets go, Down holds
  };
  PadKeys pad;
  for (const Step& step : steps) {
    EXPECT_EQ(pad.Stick(0, StickAxis::kY, step.value), step.pressed) << step.value;
    for (int arrow : {kKeyUp, kKeyDown}) EXPECT_EQ(pad.Held(arrow), arrow == step.held) << step.value << " " << arrow;
  }
  EXPECT_FALSE(pad.Held(kKeyLeft) || pad.Held(kKeyRight));  // the other axis is untouched
}

TEST(PadKeysTest, APadThatGoesAwayLetsGoOfWhatItHeldAndOnlyThat) {
  PadKeys pads;
  pads.Button(1, kKeyEnter, true);
  pads.Stick(1, StickAxis::kX, -30000);
  pads.Button(2, kKeyEnter, true);
  // The cross and the stick of one pad hold Left each: letting go of one keeps it.
  pads.Button(1, kKeyLeft, true);
  pads.Button(1, kKeyLeft, false);
  EXPECT_TRUE(pads.Held(kKeyLeft));
  pads.Remove(1);
  EXPECT_FALSE(pads.Held(kKeyLeft));
  EXPECT_TRUE(pads.Held(kKeyEnter));  // still held by the other pad
  pads.Remove(2);
  EXPECT_FALSE(pads.Held(kKeyEnter));
}

}  // namespace
}  // namespace tul::platform
