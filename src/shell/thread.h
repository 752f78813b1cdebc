// Worker threads and locks shared by the engine's background workers (sound
// refill, cursor glide, movie decoding).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tul {

// A recursive lock that knows its owner.
class ICriticalSection {
 public:
  virtual ~ICriticalSection() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsOwnedByCurrentThread() const = 0;
};

class CCriticalSection : public ICriticalSection {
 public:
  CCriticalSection() = default;
  // Leaves once per remaining count, so a lock held at destruction is released.
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock() override;
  // Does nothing when the calling thread does not hold the lock.
  void Unlock() override;
  bool IsOwnedByCurrentThread() const override;

  // BasicLockable, for std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int count_ = 0;  // touched only by the owner
};

// An event as worker threads use it: set, reset, and a wait with a time-out.
class CEvent {
 public:
  explicit CEvent(bool manual_reset) : manual_(manual_reset) {}
  void Set();
  void Reset();
  // True when the event was set within timeout_ms (negative: no time-out).
  // An auto-reset event is cleared by the wait that sees it.
  bool Wait(int64_t timeout_ms);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool manual_;
  bool set_ = false;
};

class IThread {
 public:
  virtual ~IThread() = default;
  virtual int Start() = 0;
  virtual void Stop() = 0;
  virtual void Run() = 0;
};

// A worker whose Run loops until the stop event is set, sleeping by waiting on it.
class CThread : public IThread {
 public:
  CThread() = default;
  // Derived classes call Stop in their own destructor, before their members go.
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // 0 on success, 1 when the thread could not be created or already runs.
  int Start() override;
  // Sets the stop event and waits for Run to return.
  void Stop() override;

  bool Running() const { return worker_.joinable(); }

 protected:
  // Sleeps up to ms; true when the stop event is set.
  bool WaitForStop(int64_t ms) { return stop_.Wait(ms); }
  bool StopRequested() { return stop_.Wait(0); }
  CCriticalSection lock_;

 private:
  CEvent stop_{true};
  std::thread worker_;
};

}  // namespace tul
