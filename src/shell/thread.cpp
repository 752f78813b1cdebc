/*
 * Provides the lock, the event and the worker thread that background work is built on. A CThread
 * runs Run on its own thread, and Stop sets its event and then joins, so Run has to watch that
 * event or Stop never returns.
 */
#include "shell/thread.h"

#include <chrono>
#include <system_error>

namespace tul {

CCriticalSection::~CCriticalSection() {
  while (IsOwnedByCurrentThread()) Unlock();
}

void CCriticalSection::Lock() {
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  ++count_;
}

void CCriticalSection::Unlock() {
  if (!IsOwnedByCurrentThread() || count_ == 0) return;
  // The owner is cleared while the mutex is still held; afterwards it could wipe out the next
  // owner's id.
  if (--count_ == 0) owner_.store(std::thread::id{}, std::memory_order_relaxed);
  mutex_.unlock();
}

bool CCriticalSection::IsOwnedByCurrentThread() const {
  return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void CEvent::Set() {
  {
    std::lock_guard guard(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

void CEvent::Reset() {
  std::lock_guard guard(mutex_);
  set_ = false;
}

bool CEvent::Wait(int64_t timeout_ms) {
  std::unique_lock guard(mutex_);
  auto ready = [this] { return set_; };
  bool got;
  if (timeout_ms < 0) {
    cv_.wait(guard, ready);
    got = true;
  } else {
    got = cv_.wait_for(guard, std::chrono::milliseconds(timeout_ms), ready);
  }
  if (got && !manual_) set_ = false;
  return got;
}

CThread::~CThread() { Stop(); }

int CThread::Start() {
  if (worker_.joinable()) return 1;
  // Clears the event left set by an earlier Stop, or a restarted worker would see it at once.
  stop_.Reset();
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return 1;
  }
  return 0;
}

void CThread::Stop() {
  if (!worker_.joinable()) return;
  stop_.Set();
  worker_.join();
}

}  // namespace tul
