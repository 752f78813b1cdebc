/*
 * Provides a manual-reset event, a recursive lock that tracks its owner, and a worker thread
 * stopped through such an event. Stop only asks and then joins, so Run must check the event to
 * end.
 */
#include "base/thread.h"

#include <chrono>
#include <system_error>

namespace tul {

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

bool CEvent::IsSet() const {
  std::lock_guard guard(mutex_);
  return set_;
}

bool CEvent::WaitFor(uint32_t ms) {
  std::unique_lock guard(mutex_);
  return cv_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return set_; });
}

void CEvent::Wait() {
  std::unique_lock guard(mutex_);
  cv_.wait(guard, [this] { return set_; });
}

CCriticalSection::~CCriticalSection() {
  while (IsOwnedByCurrentThread()) Unlock();
}

void CCriticalSection::Lock() {
  mutex_.lock();
  owner_.store(std::this_thread::get_id());
  ++count_;
}

void CCriticalSection::Unlock() {
  if (!IsOwnedByCurrentThread() || count_ == 0) return;
  // Cleared before the mutex is released; later it could overwrite the id of the next owner.
  if (--count_ == 0) owner_.store(std::thread::id{});
  mutex_.unlock();
}

bool CCriticalSection::IsOwnedByCurrentThread() const {
  return owner_.load() == std::this_thread::get_id();
}

int CCriticalSection::Depth() const { return IsOwnedByCurrentThread() ? count_ : 0; }

CThread::~CThread() { Stop(); }

int CThread::Start() {
  // A thread whose Run has returned stays joinable, so Stop must come before another Start.
  if (thread_.joinable()) return 1;
  stop_.Reset();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return 1;
  }
  return 0;
}

void CThread::Stop() {
  stop_.Set();
  // A thread cannot join itself; called from Run, this only sets the event.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace tul
