/*
 * Drives CKeyManager through a HeadlessHost: a test sets keys, mouse buttons, the cursor or the
 * clock on the host, then asks the manager what is held and where the cursor is. Input masks, the
 * frozen cursor, the wheel, the mapping between client and virtual coordinates, and warping or
 * gliding the cursor are covered. The frame-loop glide runs on the host's virtual clock, so its
 * positions are checked step by step; the thread glide runs in real time, so only its end is
 * checked.
 */
#include "platform/key_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/headless_host.h"
#include "shell/engine.h"

namespace tul {
namespace {

using platform::HeadlessHost;
using platform::Point;

TEST(KeyManager, EachMaskAndItsKeys) {
  struct Case {
    uint32_t mask;
    std::vector<int> keys;
  } cases[] = {
      {INPUT_ENTER, {platform::kKeyEnter, platform::kKeyKpEnter}},
      {INPUT_SPACE, {platform::kKeySpace}},
      {INPUT_UP, {200, 72}},
      {INPUT_DOWN, {208, 80}},
      {INPUT_LEFT, {203, 75}},
      {INPUT_RIGHT, {205, 77}},
      {INPUT_SHIFT, {54, 42}},
      {INPUT_CTRL, {157, 29}},
      {INPUT_PAGEUP, {201}},
      {INPUT_PAGEDOWN, {209}},
      {INPUT_HOME, {199}},
      {INPUT_END, {207}},
      {INPUT_Z, {44}},
      {INPUT_X, {45}},
      {INPUT_C, {46}},
      {INPUT_V, {47}},
      {INPUT_START, {platform::kKeyPadStart}},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    CKeyManager keys(host);
    EXPECT_FALSE(keys.IsInputDown(c.mask)) << c.mask;
    // Each key is let go before the next one is pressed, so every listed code has to hold the mask
    // on its own.
    for (int code : c.keys) {
      host.SetKey(code, true);
      EXPECT_TRUE(keys.IsInputDown(c.mask)) << c.mask << " key " << code;
      host.SetKey(code, false);
    }
  }
  // Combined or unknown masks are never held.
  HeadlessHost host;
  CKeyManager keys(host);
  // Two keys are really down, so a false result comes from the mask and not from an idle keyboard.
  host.SetKey(platform::kKeyEnter, true);
  host.SetKey(platform::kKeySpace, true);
  for (uint32_t mask : {0x3u, 0x2000u, 0u, 0x200000u}) EXPECT_FALSE(keys.IsInputDown(mask)) << mask;
}

// Button 0 counts as Enter and button 1 as Space while the cursor is on the 1280 x 720 screen. The
// far edges are inclusive: (1280, 720) still counts, but x = 1281, y = 721 or a negative
// coordinate does not.
TEST(KeyManager, MouseButtonsCountOnlyWithinTheScreen) {
  struct Case {
    Point cursor;
    bool held;
  } cases[] = {{{0, 0}, true},     {{1280, 720}, true}, {{1281, 10}, false},
               {{10, 721}, false}, {{-1, 10}, false},   {{640, -1}, false}};
  for (const Case& c : cases) {
    HeadlessHost host;
    CKeyManager keys(host);
    host.SetCursor(c.cursor);
    host.SetMouseButton(0, true);
    host.SetMouseButton(1, true);
    EXPECT_EQ(keys.IsInputDown(INPUT_ENTER), c.held) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(keys.IsInputDown(INPUT_SPACE), c.held) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(KeyManager, CursorFrozenWhileEnterOrSpaceHeld) {
  HeadlessHost host;
  CKeyManager keys(host);
  host.SetCursor({100, 100});
  host.SetKey(platform::kKeyEnter, true);
  Point p;
  EXPECT_TRUE(keys.IsInputDown(INPUT_ENTER, &p));
  host.SetCursor({500, 400});
  // A different mask is asked for and the frozen point still comes back: the freeze belongs to the
  // manager, not to the query that started it.
  EXPECT_FALSE(keys.IsInputDown(INPUT_UP, &p));
  EXPECT_EQ(p, (Point{100, 100}));
  EXPECT_EQ(keys.CursorToVirtual(), (Point{100, 100}));
  host.SetKey(platform::kKeyEnter, false);
  EXPECT_FALSE(keys.IsInputDown(INPUT_ENTER, &p));  // released: this query still reports the old spot
  EXPECT_EQ(p, (Point{100, 100}));
  // Only the reported point matters here. The query before saw the release but kept the old spot,
  // so this is the first one to show the live cursor.
  keys.IsInputDown(INPUT_UP, &p);
  EXPECT_EQ(p, (Point{500, 400}));

  host.SetMouseButton(1, true);
  EXPECT_TRUE(keys.IsInputDown(INPUT_SPACE, &p));
  host.SetCursor({7, 8});
  keys.IsInputDown(INPUT_DOWN, &p);
  EXPECT_EQ(p, (Point{500, 400}));
}

TEST(KeyManager, LastWheelMessageWins) {
  HeadlessHost host;
  host.SetLog(nullptr);
  Engine engine{host, EngineConfig{}};
  CKeyManager& keys = engine.keys;
  EXPECT_FALSE(keys.IsInputDown(INPUT_WHEEL));
  // Leaves a value pending for the next message to replace: -131072 must remain afterwards, where
  // adding the two would give -65536.
  EXPECT_EQ(keys.OnMessage({platform::kMsgMouseWheel, 1u << 16, 0, {}}), 0);  // never consumed
  // Two notches down through the host's event queue: a signed delta << 16.
  host.AddEvents({{host.NowMs(), platform::InputEvent::kWheel, -2}});
  platform::Message wheel;
  ASSERT_TRUE(host.PumpOne(wheel));
  keys.OnMessage(wheel);
  EXPECT_TRUE(keys.IsInputDown(INPUT_WHEEL));
  EXPECT_EQ(keys.PendingWheel(), -2 * 65536);
  // Asking does not use the wheel up: the value stays pending after IsInputDown until it is
  // cleared.
  keys.ClearWheel();
  EXPECT_FALSE(keys.IsInputDown(INPUT_WHEEL));
}

TEST(ScreenLayoutTest, MappingPerScreenMode) {
  // A 1920 x 1200 desktop: the 16:9 picture is 1920 x 1080 at y 60.
  ScreenLayout scaled{platform::ScreenMode::kScaledFull, {0, 60, 1920, 1080}};
  ScreenLayout centred{platform::ScreenMode::kCentredFull, {320, 180, 1280, 720}};
  ScreenLayout windowed;
  struct Case {
    const ScreenLayout* layout;
    Point client, virt;
  } cases[] = {
      {&scaled, {960, 600}, {640, 360}}, {&scaled, {0, 60}, {0, 0}},  {&scaled, {3, 61}, {2, 0}},
      {&centred, {330, 190}, {10, 10}},  {&windowed, {5, 6}, {5, 6}},
  };
  // Scaled mode removes the offset, then scales: (600 - 60) * 720 / 1080 = 360. Fractions are
  // dropped, so client (3, 61) gives 3 * 2 / 3 = 2 and 1 * 2 / 3 = 0. Centred mode only removes
  // the offset, and the default layout changes nothing.
  for (const Case& c : cases) EXPECT_EQ(ClientToVirtual(*c.layout, c.client), c.virt) << c.client.x;
  EXPECT_EQ(VirtualToClient(scaled, {640, 360}), (Point{960, 600}));
  EXPECT_EQ(VirtualToClient(centred, {10, 10}), (Point{330, 190}));
  // An empty picture (no window yet) maps one to one instead of dividing by 0.
  EXPECT_EQ(ClientToVirtual(ScreenLayout{platform::ScreenMode::kScaledFull, {0, 0, 0, 0}}, {4, 4}), (Point{4, 4}));
}

TEST(KeyManager, WarpAlwaysGlideOnlyWithTheOption) {
  HeadlessHost host;
  CKeyManager keys(host);
  keys.SetLayout({platform::ScreenMode::kScaledFull, {0, 60, 1920, 1080}});
  ASSERT_EQ(keys.Init(CKeyManager::GlideDriver::kFrameLoop), 1);
  // The warp takes virtual coordinates and moves the host's cursor at once, in client coordinates:
  // 640 * 1.5 = 960 and 360 * 1.5 + 60 = 600.
  keys.WarpCursor({640, 360});
  EXPECT_EQ(host.CursorPos(), (Point{960, 600}));
  EXPECT_EQ(keys.Cursor(), (Point{960, 600}));
  EXPECT_EQ(keys.CursorToVirtual(), (Point{640, 360}));

  // The two refused glides, option off and host inactive, come before the accepted one, because a
  // started glide would leave Active() true.
  keys.glide_option = 0;
  keys.GlideCursor({0, 0});
  EXPECT_FALSE(keys.Mouse().Active());
  keys.glide_option = 1;
  host.SetActive(false);
  keys.GlideCursor({0, 0});
  EXPECT_FALSE(keys.Mouse().Active());
  host.SetActive(true);
  keys.GlideCursor({0, 0});
  EXPECT_TRUE(keys.Mouse().Active());
}

// The glide covers 46.6 % of the remaining distance per 33 ms step and lands
// exactly on the target: 1000 px take 12 steps (466, 248, 133, 71, 38, 20,
// 11, 6, 3, 1, 1, then the last 2 px at once).
TEST(KeyManager, GlideOnTheVirtualClockIsDeterministic) {
  HeadlessHost host;
  CKeyManager keys(host);
  keys.Init(CKeyManager::GlideDriver::kFrameLoop);
  keys.glide_option = 1;
  keys.GlideCursor({1000, 0});
  // Running sums of the truncated steps. With 2 px left, 46.6 % is less than one pixel and would
  // never arrive, so the last step goes straight to the target.
  const int xs[] = {466, 714, 847, 918, 956, 976, 987, 993, 996, 997, 998, 1000};
  for (int step = 0; step < 12; ++step) {
    ASSERT_TRUE(keys.Mouse().Active()) << step;
    // Stops 1 ms short of the step to pin the interval from both sides: nothing may move at 32 ms,
    // and exactly one step is due at 33.
    host.AdvanceClock(32);
    keys.StepGlide(host.NowMs());
    EXPECT_EQ(host.CursorPos().x, step == 0 ? 0 : xs[step - 1]) << "no step before 33 ms";
    host.AdvanceClock(1);
    keys.StepGlide(host.NowMs());
    EXPECT_EQ(host.CursorPos(), (Point{xs[step], 0})) << step;
  }
  EXPECT_FALSE(keys.Mouse().Active());
  // A finished glide must stay finished, however much time passes.
  host.AdvanceClock(1000);
  keys.StepGlide(host.NowMs());
  EXPECT_EQ(host.CursorPos(), (Point{1000, 0}));
}

TEST(KeyManager, GlideThreadReachesTheTarget) {
  HeadlessHost host;
  CKeyManager keys(host);
  ASSERT_EQ(keys.Init(CKeyManager::GlideDriver::kThread), 1);
  keys.glide_option = 1;
  keys.GlideCursor({300, 200});
  // The deadline keeps a stuck thread from hanging the test; the check after the loop tells
  // arrival from timeout.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (keys.Mouse().Active() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(keys.Mouse().Active());
  EXPECT_EQ(host.CursorPos(), (Point{300, 200}));
  keys.StepGlide(host.NowMs());  // the loop's stepping stays out of the thread's way
  keys.Shutdown();
  EXPECT_FALSE(keys.Mouse().Running());
}

}  // namespace
}  // namespace tul
