/*
 * Exercises a recursive lock, a thread class whose loop ends on request, and an event that stays
 * set until it is reset. CountingThread supplies the loop: Start runs it on another thread, Stop
 * has it end and waits for that, and its atomic members let the test follow it from outside.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tul {
namespace {

TEST(CriticalSection, RecursiveDepthAndOwner) {
  CCriticalSection cs;
  EXPECT_FALSE(cs.IsOwnedByCurrentThread());
  cs.Unlock();  // nothing held: no effect
  cs.Lock();
  cs.Lock();
  EXPECT_EQ(cs.Depth(), 2);
  cs.Unlock();
  EXPECT_TRUE(cs.IsOwnedByCurrentThread());
  cs.Unlock();
  EXPECT_FALSE(cs.IsOwnedByCurrentThread());
  EXPECT_EQ(cs.Depth(), 0);
}

TEST(CriticalSection, ForeignUnlockDoesNotRelease) {
  CCriticalSection cs;
  cs.Lock();
  std::thread other([&] {
    cs.Unlock();  // not the owner: ignored
    EXPECT_FALSE(cs.IsOwnedByCurrentThread());
  });
  other.join();
  EXPECT_TRUE(cs.IsOwnedByCurrentThread());
  EXPECT_EQ(cs.Depth(), 1);
  cs.Unlock();
}

TEST(CriticalSection, ExcludesOtherThreads) {
  CCriticalSection cs;
  // Not atomic, so a lock that let both threads in would lose updates and leave less than 2 *
  // 20000.
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      CLock hold(cs);
      CLock again(cs);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

class CountingThread : public CThread {
 public:
  // Stopping here ends Run before steps and finished are destroyed.
  ~CountingThread() override { Stop(); }
  std::atomic<int> steps{0};
  std::atomic<bool> finished{false};

 protected:
  void Run() override {
    while (!WaitForStop(1)) ++steps;
    finished = true;
  }
};

TEST(Thread, RunsUntilStoppedAndRestarts) {
  CountingThread t;
  ASSERT_EQ(t.Start(), 0);
  EXPECT_EQ(t.Start(), 1);  // already running
  while (t.steps < 3) std::this_thread::yield();
  t.Stop();
  EXPECT_TRUE(t.finished);
  EXPECT_FALSE(t.Running());
  t.Stop();  // repeated stop is harmless

  t.finished = false;
  ASSERT_EQ(t.Start(), 0);  // the stop event was cleared by Start
  // The count carries on from the first run, so progress is measured from this value.
  int before = t.steps;
  while (t.steps < before + 2) std::this_thread::yield();
  t.Stop();
  EXPECT_TRUE(t.finished);
}

TEST(Event, WaitTimesOutUnlessSet) {
  CEvent ev;
  EXPECT_FALSE(ev.WaitFor(1));
  ev.Set();
  EXPECT_TRUE(ev.WaitFor(1000));
  EXPECT_TRUE(ev.IsSet());  // manual reset
  ev.Reset();
  EXPECT_FALSE(ev.IsSet());
}

}  // namespace
}  // namespace tul
