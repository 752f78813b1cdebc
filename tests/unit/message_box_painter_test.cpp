/*
 * Checks the drawn message box: how its text wraps, where its parts lie and what a change of state
 * redraws. The fixture paints from a plain background picture into a second picture, and the tests
 * examine the pixels, the box rectangle and the button layout that Paint hands back. That layout
 * is also fed to a MessageBoxController, to prove that drawn buttons and clickable areas agree.
 * The last test shows that the headless host answers without using a painter at all.
 */
#include "render/message_box_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/message_box_controller.h"
#include "platform/text_codec.h"

namespace tul {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::Rect;

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

constexpr int kStride = kScreenWidth * 4;
// The three low bytes are all well above zero, so darkening can be seen in each of them.
constexpr uint32_t kBackground = 0xFF8040C0;

// The right and bottom edges are outside: a rectangle at x 0 of width 10 covers 0 to 9.
bool Inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }
// Shared edges count as within.
bool Within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

class MessageBoxPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetLog(nullptr);
    // Without a Japanese face the measurements mean nothing, so the tests are skipped and not
    // failed.
    if (!font.Fonts().Resolve(platform::kDefaultFaceSjis)) GTEST_SKIP() << "no Japanese face installed";
    FontDesc d;
    d.height = 20;
    d.face = std::string(platform::kDefaultFaceSjis);
    font.SetFont(d);
    std::fill(shown.begin(), shown.end(), kBackground);
  }
  // Reads the picture in shown and writes out and layout, so both hold the result of the latest
  // call only.
  bool Paint(const std::string& caption, const std::string& text, MsgButtons buttons, MsgIcon icon,
             platform::MessageBoxState state = {}) {
    return painter.Paint({caption, text, buttons, icon}, state, reinterpret_cast<const uint8_t*>(shown.data()),
                         kStride, reinterpret_cast<uint8_t*>(out.data()), kStride, layout);
  }
  uint32_t Out(int x, int y) const { return out[static_cast<size_t>(y * kScreenWidth + x)]; }

  // The font and the painter are built from the host, and members are built in the order of
  // declaration, so it must come first.
  platform::HeadlessHost host;
  CAntiFont font{host};
  CMessageBoxPainter painter{host};
  std::vector<uint32_t> shown = std::vector<uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<uint32_t> out = std::vector<uint32_t>(kScreenWidth * kScreenHeight);
  platform::MessageBoxLayout layout;
};

TEST_F(MessageBoxPainterTest, WrapsAtLineFeedsAndAtTheWidth) {
  // A character moves the pen by its advance, but the last one of a line needs its whole cell.
  // Three wide characters therefore need 2 * full + cell, and one pixel less leaves room for two.
  const int cell = font.RowBytes(), full = font.Advance(0x82A0), half = font.Advance('a');
  struct Case {
    const char* text;
    int width;
    int max_lines;
    std::vector<const char*> lines;
  };
  // When lines are left over, the last permitted one ends in an ellipsis, which may push out a
  // character: "あいう" would fit, but "あい…" is shown. A tab becomes a space and other control
  // characters vanish. The literal is split after \x01 because the c would otherwise be read as a
  // hex digit.
  const Case cases[] = {
      {"abc", 800, 5, {"abc"}},
      {"a\r\nb\nc", 800, 5, {"a", "b", "c"}},
      {"a\n\nb\n", 800, 5, {"a", "", "b"}},
      {"あいうえお", 2 * full + cell, 5, {"あいう", "えお"}},
      {"あいうえお", 2 * full + cell - 1, 5, {"あい", "うえ", "お"}},
      {"あ\nい\nう", 800, 2, {"あ", "い…"}},
      {"あ\nい\n", 800, 2, {"あ", "い"}},  // a closing line feed leaves nothing over
      {"あいうえお", 2 * full + cell, 1, {"あい…"}},
      {"a\tb\x01" "c", 800, 5, {"a bc"}},
      {"あ", cell - 1, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = WrapMessageText(font, Sjis(c.text), c.width, c.max_lines);
    // This must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].sjis, Sjis(c.lines[i]));
      EXPECT_LE(lines[i].extent, c.width);
    }
  }
  // '@' and a digit are two narrow characters here, not a picture glyph; a
  // cut double-byte character at the end is dropped.
  const auto at = WrapMessageText(font, "@1\x82", 800, 5);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0].sjis, "@1");
  // The first character counts with its advance and the last with its cell.
  EXPECT_EQ(at[0].extent, half + cell);
}

TEST_F(MessageBoxPainterTest, DrawsInsideTheBoxOverAnEvenlyDarkenedPicture) {
  std::string long_line;
  while (long_line.size() < 64 * 1024) long_line += Sjis("長いメッセージの行です。ABC 123 ");
  std::string many_lines;
  for (int i = 0; i < 500; ++i) many_lines += Sjis("行\r\n");
  const std::string long_caption(4000, 'C');
  struct Case {
    std::string caption, text;
    MsgButtons buttons;
    MsgIcon icon;
  };
  // The cases run from empty to far too long, in the caption as well as in the text. The size
  // limits of the box hold for all of them.
  const Case cases[] = {
      {"TUL", Sjis("ファイルが見つかりません。"), MsgButtons::kOk, MsgIcon::kWarning},
      {Sjis("確認"), Sjis("終了しますか？"), MsgButtons::kYesNo, MsgIcon::kQuestion},
      {"TUL", long_line, MsgButtons::kOkCancel, MsgIcon::kError},
      {long_caption, many_lines, MsgButtons::kYesNo, MsgIcon::kInformation},
      {"", "", MsgButtons::kOk, MsgIcon::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    ASSERT_TRUE(Paint(c.caption, c.text, c.buttons, c.icon));
    const Rect box = painter.Box();
    EXPECT_TRUE(Within(box, Rect{0, 0, kScreenWidth, kScreenHeight}));
    EXPECT_LE(box.w, 900);
    EXPECT_LE(box.h, 640);
    // Outside the box and its shadow every pixel is the same darkened colour.
    const Rect shadow{box.x, box.y, box.w + 16, box.h + 16};
    // The corner pixel is the reference for the rest of the picture, so it has to lie outside the
    // box and its shadow.
    const uint32_t dark = Out(0, 0);
    // Compares the three colour bytes one by one; the top byte is left out.
    for (int c2 = 0; c2 < 3; ++c2) EXPECT_LT((dark >> (8 * c2)) & 0xFF, (kBackground >> (8 * c2)) & 0xFF);
    int stray = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (!Inside(shadow, x, y) && Out(x, y) != dark) ++stray;
    EXPECT_EQ(stray, 0);
    // The buttons: one per answer, inside the box, apart.
    ASSERT_EQ(layout.count, platform::MessageBoxButtonCount(c.buttons));
    for (int i = 0; i < layout.count; ++i) EXPECT_TRUE(Within(layout.buttons[static_cast<size_t>(i)], box));
    if (layout.count == 2) {
      // Strictly less, so at least one pixel column stays free between the buttons.
      EXPECT_LT(layout.buttons[0].x + layout.buttons[0].w, layout.buttons[1].x);
    }
  }
}

// Dark ink of the text between the title bar and the buttons.
struct InkBounds {
  // The start values are beyond any real column, so the first ink pixel sets both. With no ink at
  // all the margin checks would pass, and only the row count would fail.
  int left = 1 << 30, right = -1, rows = 0;
};

TEST_F(MessageBoxPainterTest, LongTextWrapsIntoManyLinesInsideTheMargins) {
  std::string text;
  // 30 times 15 characters make the 450 the row count below relies on.
  for (int i = 0; i < 30; ++i) text += Sjis("あいうえおかきくけこさしすせそ");
  ASSERT_TRUE(Paint("TUL", text, MsgButtons::kOk, MsgIcon::kNone));
  const Rect box = painter.Box();
  InkBounds ink;
  // Starts below the title bar and stops above the buttons, so the ink of their labels is not
  // counted.
  for (int y = box.y + 41; y < layout.buttons[0].y; ++y) {
    bool any = false;
    for (int x = box.x + 1; x < box.x + box.w - 1; ++x) {  // inside the frame line
      const uint32_t p = Out(x, y);
      // A pixel is ink when all three colour bytes are in the lower half of their range.
      if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        any = true;
      }
    }
    // Counts pixel rows, not text lines: 11 lines with at least 10 inked rows each give the 110
    // expected below.
    ink.rows += any ? 1 : 0;
  }
  EXPECT_GE(ink.left, box.x + 16);
  EXPECT_LE(ink.right, box.x + box.w - 16);
  // 450 characters of about 21 pixels cannot stand in fewer than 11 lines of 850 pixels.
  EXPECT_GE(ink.rows, 11 * 10);
  EXPECT_GT(box.w, 800);
}

TEST_F(MessageBoxPainterTest, FocusAndHoverRedrawOnlyTheButtons) {
  const std::string caption = "TUL", text = Sjis("保存しますか？");
  ASSERT_TRUE(Paint(caption, text, MsgButtons::kYesNo, MsgIcon::kQuestion, {0, -1, -1}));
  // A copy is needed because the next Paint overwrites out.
  const std::vector<uint32_t> first = out;
  // Each state differs from the first one in a single field, so a change in the picture can be
  // traced to that field.
  for (const platform::MessageBoxState state : {platform::MessageBoxState{1, -1, -1},
                                                platform::MessageBoxState{0, 1, -1},
                                                platform::MessageBoxState{0, -1, 0}}) {
    ASSERT_TRUE(Paint(caption, text, MsgButtons::kYesNo, MsgIcon::kQuestion, state));
    int changed = 0, outside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        if (out[static_cast<size_t>(y * kScreenWidth + x)] == first[static_cast<size_t>(y * kScreenWidth + x)])
          continue;
        ++changed;
        if (!Inside(layout.buttons[0], x, y) && !Inside(layout.buttons[1], x, y)) ++outside;
      }
    // A state that changed nothing would pass the check for stray pixels, so some difference is
    // required too.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(MessageBoxPainterTest, TheReportedButtonsAnswerAClickOnThem) {
  using platform::MsgAnswer;
  const struct {
    MsgButtons buttons;
    MsgAnswer left, right;
  } sets[] = {{MsgButtons::kYesNo, MsgAnswer::kYes, MsgAnswer::kNo},
              {MsgButtons::kOkOrHide, MsgAnswer::kOk, MsgAnswer::kHide}};
  for (const auto& set : sets) {
    ASSERT_TRUE(Paint("TUL", Sjis("続けますか？"), set.buttons, MsgIcon::kQuestion));
    for (int i = 0; i < 2; ++i) {
      // A new controller for each click keeps focus and presses from carrying over.
      platform::MessageBoxController box(set.buttons);
      box.SetLayout(layout);
      const Rect& r = layout.buttons[static_cast<size_t>(i)];
      // The centre is well away from the edges, so rounding in the halves does not matter.
      const platform::Point centre{r.x + r.w / 2, r.y + r.h / 2};
      box.MouseDown(centre, 0);
      EXPECT_EQ(box.MouseUp(centre, 0), i == 0 ? set.left : set.right);
    }
    // The buttons sit side by side on the screen, each as wide as the other.
    const Rect& a = layout.buttons[0];
    const Rect& b = layout.buttons[1];
    EXPECT_EQ(a.w, b.w);
    EXPECT_LT(a.x + a.w, b.x);
    EXPECT_TRUE(Within(b, Rect{0, 0, kScreenWidth, kScreenHeight}));
  }
  // "今後このメッセージを表示しない" needs far more than the usual width.
  EXPECT_GT(layout.buttons[1].w, 14 * 18);
}

TEST_F(MessageBoxPainterTest, RefusesPicturesOfAnotherShape) {
  uint8_t* pixels = reinterpret_cast<uint8_t*>(out.data());
  const uint8_t* background = reinterpret_cast<const uint8_t*>(shown.data());
  const platform::MessageBoxContent content{"TUL", "x", MsgButtons::kOk, MsgIcon::kNone};
  // Each call spoils one argument: a row of the target one pixel short, then a row of the
  // background, then no background at all.
  EXPECT_FALSE(painter.Paint(content, {}, background, kStride, pixels, kStride - 4, layout));
  EXPECT_FALSE(painter.Paint(content, {}, background, kStride - 4, pixels, kStride, layout));
  EXPECT_FALSE(painter.Paint(content, {}, nullptr, kStride, pixels, kStride, layout));
  // A refused call must leave the layout without buttons, so that nothing can be clicked.
  EXPECT_EQ(layout.count, 0);
}

// Draws nothing but reports success and counts its calls, so that any use of it by the host shows.
class CountingPainter : public platform::MessageBoxPainter {
 public:
  bool Paint(const platform::MessageBoxContent&, const platform::MessageBoxState&, const uint8_t*, int, uint8_t*,
             int, platform::MessageBoxLayout&) override {
    ++calls;
    return true;
  }
  int calls = 0;
};

TEST(MessageBoxHeadlessTest, HeadlessHostKeepsItsLoggedBoxesWithAPainterInstalled) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  CountingPainter painter;
  host.SetMessageBoxPainter(&painter);
  // The answer to a yes/no box is yes, without any input.
  EXPECT_EQ(host.ShowMessageBox("TUL", Sjis("テスト"), MsgButtons::kYesNo, MsgIcon::kQuestion),
            platform::MsgAnswer::kYes);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  // The text goes in as CP932 and is recorded as UTF-8.
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "テスト");
  EXPECT_EQ(painter.calls, 0);
}

}  // namespace
}  // namespace tul
