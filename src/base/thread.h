// Worker threads and the recursive lock shared by the engine's few threads
// (cursor glide, sound refill, movie).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tul {

// A manual-reset event: stays set until Reset.
class CEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // Waits at most ms milliseconds; true when the event is set.
  bool WaitFor(uint32_t ms);
  void Wait();

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Recursive lock that knows its owner and its depth.
class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;
  // Releases what the destroying thread still holds.
  virtual ~CCriticalSection();
  virtual void Lock();
  // Does nothing unless the calling thread holds the lock: releasing someone
  // else's lock would corrupt it.
  virtual void Unlock();
  virtual bool IsOwnedByCurrentThread() const;
  int Depth() const;  // meaningful on the owning thread

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};  // default id: free
  int count_ = 0;                         // touched only by the owner
};

// Holds a CCriticalSection for one scope.
class CLock {
 public:
  explicit CLock(CCriticalSection& cs) : cs_(cs) { cs_.Lock(); }
  ~CLock() { cs_.Unlock(); }
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

 private:
  CCriticalSection& cs_;
};

// A worker thread that calls Run until the stop event is set. Run uses
// WaitForStop as its sleep. A derived class must call Stop in its own
// destructor: the thread may not outlive the object whose Run it calls.
class CThread {
 public:
  CThread() = default;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;
  virtual ~CThread();
  // 0 when the thread runs, 1 when it could not be started or already runs.
  virtual int Start();
  // Sets the stop event and waits for the thread to end. Safe to repeat.
  virtual void Stop();
  bool Running() const { return thread_.joinable(); }

 protected:
  virtual void Run() = 0;
  // Sleeps at most ms milliseconds; true when the thread is asked to stop.
  bool WaitForStop(uint32_t ms) { return stop_.WaitFor(ms); }
  bool StopRequested() const { return stop_.IsSet(); }
  CCriticalSection& Section() { return lock_; }

 private:
  std::thread thread_;
  CEvent stop_;
  CCriticalSection lock_;
};

}  // namespace tul
