/*
 * Keeps plain hook pointers, which it does not delete, and offers messages to them under one lock.
 */
#include "platform/win_hooks.h"

#include <algorithm>

namespace tul {

void CWinHookList::Add(IWinHook* hook) {
  std::lock_guard guard(lock_);
  hooks_.push_back(hook);
}

void CWinHookList::Remove(IWinHook* hook) {
  std::lock_guard guard(lock_);
  std::erase(hooks_, hook);
}

void CWinHookList::Clear() {
  std::lock_guard guard(lock_);
  hooks_.clear();
}

int CWinHookList::Dispatch(const platform::Message& msg) {
  std::lock_guard guard(lock_);
  // The loop walks a copy, because a hook that calls Add or Remove could invalidate iterators into
  // hooks_.
  const std::vector<IWinHook*> snapshot = hooks_;
  for (IWinHook* hook : snapshot) {
    if (std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) continue;
    if (int result = hook->OnMessage(msg)) return result;
  }
  return 0;
}

}  // namespace tul
