#include "shell/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tul {
namespace {

TEST(CriticalSectionTest, RecursiveAndOwnerAware) {
  CCriticalSection cs;
  EXPECT_FALSE(cs.IsOwnedByCurrentThread());
  cs.Unlock();  // not held: nothing happens
  cs.Lock();
  cs.Lock();
  EXPECT_TRUE(cs.IsOwnedByCurrentThread());
  bool other_saw_owner = true;
  std::thread([&] { other_saw_owner = cs.IsOwnedByCurrentThread(); }).join();
  EXPECT_FALSE(other_saw_owner);
  cs.Unlock();
  EXPECT_TRUE(cs.IsOwnedByCurrentThread());
  cs.Unlock();
  EXPECT_FALSE(cs.IsOwnedByCurrentThread());
}

TEST(EventTest, AutoAndManualReset) {
  CEvent automatic(false), manual(true);
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0)) << "the wait that saw it cleared it";
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(1));
}

class Counter : public CThread {
 public:
  ~Counter() override { Stop(); }
  void Run() override {
    while (!WaitForStop(1)) ++ticks;
  }
  std::atomic<int> ticks{0};
};

TEST(ThreadTest, RunsUntilStopped) {
  Counter c;
  ASSERT_EQ(c.Start(), 0);
  EXPECT_EQ(c.Start(), 1) << "already running";
  while (c.ticks < 3) std::this_thread::yield();
  c.Stop();
  EXPECT_FALSE(c.Running());
  ASSERT_EQ(c.Start(), 0) << "a stopped thread starts again";
  c.Stop();
}

}  // namespace
}  // namespace tul
