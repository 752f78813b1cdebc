/*
 * Drives the edit box with the messages a window would get and checks its text, caret, owner calls
 * and pixels. Typed text arrives as UTF-8 but is kept as CP932, so limits and caret positions
 * count bytes while editing moves by whole characters. The box must be created, shown and focused
 * before it takes input, and its return value tells whether a message was consumed. One test goes
 * the long way, from an input script through the host's queue and the engine's hooks.
 */
#include "modes/edit_box.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "shell/engine.h"

namespace tul {
namespace {

using platform::Message;
using platform::Utf8ToCp932;

class EditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { host.SetLog(nullptr); }
  // `limit` counts bytes, not characters; 100 is the id the owner later gets back with each key.
  void Make(size_t limit) {
    ASSERT_TRUE(box.Create({100, 200, 300, 24}, 100, limit));
    box.Show(true);
    box.SetFocus(true);
  }
  int Send(uint32_t id, const std::string& text = {}, uint64_t wparam = 0) {
    return box.OnMessage(Message{id, wparam, 0, text});
  }
  int Key(int code) { return Send(platform::kMsgKeyDown, {}, static_cast<uint64_t>(code)); }

  platform::HeadlessHost host;
  Engine engine{host, EngineConfig{}};
  CAntiFont font{host};
  CEditBox box{host, font};
};

// "あいう" needs 6 bytes, so with a limit of 5 the third character is dropped whole. In "あいab" the
// two kana take 4 bytes, which leaves room for "a" alone.
TEST_F(EditBoxTest, TypedTextIsShiftJisWithinTheByteLimit) {
  struct Case {
    size_t limit;
    const char* typed;
    const char* kept;
  } cases[] = {
      {5, "あいう", "あい"},     // a double-byte character never splits
      {5, "あいab", "あいa"},
      {8, "a\tb\nc", "abc"},     // no control characters in one line
      {8, "x😀y", "xy"},         // no CP932 form: dropped
      {0, "a", ""},
  };
  for (const Case& c : cases) {
    // The box is created again for each case and must start empty; dropping the focus first makes
    // Make turn text input on anew.
    box.SetFocus(false);
    Make(c.limit);
    EXPECT_TRUE(host.TextInputActive());
    // The message counts as consumed even when nothing of it fits, as with limit 0.
    EXPECT_EQ(Send(platform::kMsgTextInput, c.typed), 1);
    EXPECT_EQ(box.Text(), Utf8ToCp932(c.kept)) << c.typed;
  }
  // The limit is still 0 from the last case, so nothing is kept.
  box.SetText(Utf8ToCp932("かきくけこ"));  // SetText obeys the limit too
  EXPECT_EQ(box.Text(), "");
}

TEST_F(EditBoxTest, EditingKeysMoveByWholeCharacters) {
  Make(32);
  // ソ is 0x83 0x5C: its trail byte is a backslash.
  Send(platform::kMsgTextInput, "aソb");
  ASSERT_EQ(box.Text(), "a\x83\x5C" "b");
  // The caret goes from 4 to 3, in front of "b"; Backspace then removes both bytes of ソ and leaves
  // it at 1.
  Key(platform::kKeyLeft);
  Key(platform::kKeyBackspace);
  EXPECT_EQ(box.Text(), "ab");
  EXPECT_EQ(box.Caret(), 1u);
  Key(platform::kKeyHome);
  Key(platform::kKeyDelete);
  EXPECT_EQ(box.Text(), "b");
  // Inserted at the start, ソ puts the caret at 2. Right passes "b" to 3, and the second Left jumps
  // from 2 to 0, never stopping between the two bytes.
  Send(platform::kMsgTextInput, "ソ");
  Key(platform::kKeyRight);
  EXPECT_EQ(box.Caret(), 3u);
  Key(platform::kKeyLeft);
  EXPECT_EQ(box.Caret(), 2u);
  Key(platform::kKeyLeft);
  EXPECT_EQ(box.Caret(), 0u);
  Key(platform::kKeyEnd);
  EXPECT_EQ(box.Caret(), 3u);
  Key(platform::kKeyBackspace);
  Key(platform::kKeyBackspace);
  Key(platform::kKeyBackspace);  // nothing left: no effect
  EXPECT_EQ(box.Text(), "");
}

TEST_F(EditBoxTest, TabAndEnterGoToTheOwnerAndCompositionHoldsTheKeys) {
  Make(32);
  struct Keys : CEditBox::Owner {
    void OwnerKey(int id, int code) override { seen.emplace_back(id, code); }
    std::vector<std::pair<int, int>> seen;
  } keys;
  box.SetOwner(keys);
  std::vector<std::pair<int, int>>& owner = keys.seen;
  Send(platform::kMsgTextInput, "ab");
  // The box reports the key as consumed although it only passes it on to the owner.
  EXPECT_EQ(Key(platform::kKeyTab), 1);
  EXPECT_EQ(Key(platform::kKeyEnter), 1);
  ASSERT_EQ(owner.size(), 2u);
  EXPECT_EQ(owner[0], std::make_pair(100, int{platform::kKeyTab}));
  EXPECT_EQ(owner[1], std::make_pair(100, int{platform::kKeyEnter}));

  // While a composition is open, keys belong to the input method: neither the owner nor the text
  // may see them. Committed text ends the composition.
  Send(platform::kMsgTextEditing, "かん");
  EXPECT_EQ(box.Composition(), Utf8ToCp932("かん"));
  Key(platform::kKeyEnter);      // the input method's Enter
  Key(platform::kKeyBackspace);  // and its Backspace
  EXPECT_EQ(owner.size(), 2u);
  EXPECT_EQ(box.Text(), "ab");
  Send(platform::kMsgTextInput, "漢");
  EXPECT_EQ(box.Composition(), "");
  EXPECT_EQ(box.Text(), "ab" + Utf8ToCp932("漢"));

  box.SetFocus(false);  // without focus nothing is consumed
  EXPECT_FALSE(host.TextInputActive());
  EXPECT_EQ(Send(platform::kMsgTextInput, "z"), 0);
  EXPECT_EQ(Key(platform::kKeyTab), 0);
  EXPECT_EQ(box.Text(), "ab" + Utf8ToCp932("漢"));
}

TEST_F(EditBoxTest, TextScriptLinesReachTheFocusedBox) {
  Make(32);
  engine.hooks.Add(&box);
  std::string error;
  auto events = platform::ParseInputScript("0 text こんにちは\n5 text !\n", error);
  ASSERT_TRUE(events) << error;
  host.AddEvents(*events);
  // Moves past both script times, 0 and 5, so both events are due before the queue is emptied.
  host.AdvanceClock(10);
  Message msg;
  while (host.PumpOne(msg)) engine.hooks.Dispatch(msg);
  EXPECT_EQ(box.Text(), Utf8ToCp932("こんにちは!"));
  // The box is destroyed before the engine, so it must leave the hook list while it still exists.
  engine.hooks.Remove(&box);
}

TEST_F(EditBoxTest, DrawsInsideItsRectangleAndGivesTheFontBack) {
  if (!font.Fonts().Resolve(platform::kDefaultFaceSjis)) GTEST_SKIP() << "no Japanese face installed";
  CBuffer screen;
  screen.Create(kBufferHeap, 1280, 720, nullptr);
  FontDesc message_font;
  message_font.height = 20;
  message_font.face = kDefaultFontFace;
  // The font in use before drawing; the checks at the end expect it back.
  font.SetFont(message_font);

  // 1200 + 100 passes the width of 1280 and 700 + 30 the height of 720.
  EXPECT_FALSE(box.Create({1200, 700, 100, 30}, 1, 8));  // leaves the picture
  ASSERT_TRUE(box.Create({100, 200, 300, 24}, 100, 32));
  box.Draw(screen);  // hidden
  EXPECT_EQ(*screen.Pixel32(100, 200), 0u);
  box.Show(true);
  box.SetFocus(true);
  Send(platform::kMsgTextInput, "ああああ");
  Send(platform::kMsgTextEditing, "い");
  box.Draw(screen);
  EXPECT_EQ(*screen.Pixel32(100, 200), 0xFF7F7F7Fu);  // frame
  EXPECT_EQ(*screen.Pixel32(99, 200), 0u);            // nothing outside
  // First pixel past the lower right corner: 100 + 300 and 200 + 24.
  EXPECT_EQ(*screen.Pixel32(400, 224), 0u);
  int dark = 0, underline = 0;
  for (int y = 201; y < 223; ++y)
    for (int x = 101; x < 399; ++x) {
      uint32_t p = *screen.Pixel32(x, y);
      // Blue and green must both be low, so the underline, whose blue is 0x80, and the grey frame
      // do not count as dark.
      if ((p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40) ++dark;
      if (p == 0xFF001080u) ++underline;
    }
  EXPECT_GT(dark, 50);       // the text and the caret
  EXPECT_GT(underline, 5);   // the composition
  // Drawing needs the box's own font, but the message font must be current again afterwards, with
  // its height of 20.
  ASSERT_NE(font.Current(), nullptr);
  EXPECT_EQ(font.Current()->height, 20);
  EXPECT_EQ(font.Current()->weight, 400);
  EXPECT_EQ(font.GlyphHeight(), 20);
}

}  // namespace
}  // namespace tul
