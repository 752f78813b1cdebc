#include "platform/message_box_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tul::platform {
namespace {

// A key pressed and let go.
std::optional<MsgAnswer> Tap(MessageBoxController& c, int code) {
  c.KeyDown(code, false);
  return c.KeyUp(code);
}

TEST(MessageBoxControllerTest, KeysMoveTheFocusAndAnswer) {
  struct Case {
    MsgButtons buttons;
    std::vector<int> moves;  // keys tapped before the last one
    int last;
    MsgAnswer expected;
  };
  const Case cases[] = {
      {MsgButtons::kOk, {}, kKeyEnter, MsgAnswer::kOk},
      {MsgButtons::kOk, {kKeyRight, kKeyTab}, kKeySpace, MsgAnswer::kOk},
      {MsgButtons::kOk, {}, kKeyEscape, MsgAnswer::kOk},
      {MsgButtons::kOkCancel, {}, kKeyEnter, MsgAnswer::kOk},
      {MsgButtons::kOkCancel, {kKeyRight}, kKeyEnter, MsgAnswer::kCancel},
      {MsgButtons::kOkCancel, {kKeyTab, kKeyTab}, kKeyKpEnter, MsgAnswer::kOk},  // Tab wraps round
      {MsgButtons::kOkCancel, {kKeyLeft}, kKeySpace, MsgAnswer::kCancel},        // so does Left
      {MsgButtons::kOkCancel, {}, kKeyEscape, MsgAnswer::kCancel},
      {MsgButtons::kYesNo, {}, kKeyEnter, MsgAnswer::kYes},
      {MsgButtons::kYesNo, {kKeyRight, kKeyRight, kKeyLeft}, kKeyEnter, MsgAnswer::kNo},
      {MsgButtons::kYesNo, {kKeyZ, kKeyUp}, kKeyEnter, MsgAnswer::kYes},  // other keys do nothing
      {MsgButtons::kYesNo, {kKeyRight}, kKeyEscape, MsgAnswer::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "buttons " << static_cast<int>(c.buttons) << " last key " << c.last);
    MessageBoxController box(c.buttons);
    for (int key : c.moves) EXPECT_EQ(Tap(box, key), std::nullopt);
    EXPECT_EQ(Tap(box, c.last), c.expected);
  }
}

TEST(MessageBoxControllerTest, KeysAnswerOnlyOnTheReleaseOfAPressSeenByTheBox) {
  MessageBoxController box(MsgButtons::kYesNo);
  // Held down when the box opened: the release, or a repeat, is not an answer.
  EXPECT_EQ(box.KeyUp(kKeyEnter), std::nullopt);
  EXPECT_EQ(box.KeyUp(kKeyEscape), std::nullopt);
  EXPECT_EQ(box.KeyUp(-1), std::nullopt);  // a key the box does not use
  box.KeyDown(kKeyEnter, true);
  EXPECT_EQ(box.KeyUp(kKeyEnter), std::nullopt);
  // Pressed inside: the focused button shows pressed, the focus still moves,
  // and the release answers with the button focused then.
  box.KeyDown(kKeyEnter, false);
  EXPECT_EQ(box.State().pressed, 0);
  box.KeyDown(kKeyRight, true);
  EXPECT_EQ(box.State().focused, 1);
  EXPECT_EQ(box.State().pressed, 1);
  EXPECT_EQ(box.KeyUp(kKeySpace), std::nullopt);  // not the armed key
  EXPECT_EQ(box.KeyUp(kKeyEnter), MsgAnswer::kNo);
  EXPECT_EQ(box.State().pressed, -1);
}

class MessageBoxMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxLayout layout;
    layout.count = 2;
    layout.buttons = {Rect{100, 200, 50, 20}, Rect{160, 200, 50, 20}};
    box.SetLayout(layout);
  }
  MessageBoxController box{MsgButtons::kOkCancel};
};

TEST_F(MessageBoxMouseTest, HoverFollowsTheCursorAndAClickOnAButtonAnswers) {
  box.MouseMove(Point{99, 205});
  EXPECT_EQ(box.State().hovered, -1);
  box.MouseMove(Point{100, 200});
  EXPECT_EQ(box.State().hovered, 0);
  box.MouseMove(Point{209, 219});
  EXPECT_EQ(box.State().hovered, 1);
  box.MouseMove(Point{210, 219});  // right edge is outside
  EXPECT_EQ(box.State().hovered, -1);

  box.MouseDown(Point{170, 210}, 0);
  EXPECT_EQ(box.State().pressed, 1);
  EXPECT_EQ(box.State().focused, 1);
  EXPECT_EQ(box.MouseUp(Point{171, 211}, 0), MsgAnswer::kCancel);
}

TEST_F(MessageBoxMouseTest, AClickAnswersOnlyWhenPressAndReleaseHitTheSameButton) {
  // Released elsewhere: nothing, and the press is over.
  box.MouseDown(Point{110, 210}, 0);
  EXPECT_EQ(box.MouseUp(Point{170, 210}, 0), std::nullopt);
  EXPECT_EQ(box.State().pressed, -1);
  // A press begun before the box opened, or outside the buttons.
  EXPECT_EQ(box.MouseUp(Point{110, 210}, 0), std::nullopt);
  box.MouseDown(Point{10, 10}, 0);
  EXPECT_EQ(box.MouseUp(Point{110, 210}, 0), std::nullopt);
  // The right button does not press.
  box.MouseDown(Point{110, 210}, 1);
  EXPECT_EQ(box.MouseUp(Point{110, 210}, 1), std::nullopt);
  EXPECT_EQ(box.MouseUp(Point{110, 210}, 0), std::nullopt);
  // While a key is held the mouse does not answer.
  box.KeyDown(kKeyEnter, false);
  box.MouseDown(Point{170, 210}, 0);
  EXPECT_EQ(box.MouseUp(Point{170, 210}, 0), std::nullopt);
  EXPECT_EQ(box.KeyUp(kKeyEnter), MsgAnswer::kOk);
}

TEST(MessageBoxControllerTest, LayoutsWithMoreRectanglesThanButtonsHitOnlyTheButtons) {
  MessageBoxController box(MsgButtons::kOk);
  MessageBoxLayout layout;
  layout.count = 2;
  layout.buttons = {Rect{0, 0, 10, 10}, Rect{20, 0, 10, 10}};
  box.SetLayout(layout);
  box.MouseMove(Point{25, 5});
  EXPECT_EQ(box.State().hovered, -1);
}

}  // namespace
}  // namespace tul::platform
