// The ordered list of message hooks the window hands every message to.
#pragma once

#include <mutex>
#include <vector>

#include "platform/host.h"

namespace tul {

class IWinHook {
 public:
  virtual ~IWinHook() = default;
  // 0: not handled, the next hook sees the message; anything else ends the dispatch.
  virtual int OnMessage(const platform::Message& msg) = 0;
};

class CWinHookList {
 public:
  void Add(IWinHook* hook);
  // Removes every entry equal to the hook.
  void Remove(IWinHook* hook);
  void Clear();
  // Calls the hooks in registration order until one handles the message. A hook
  // may add or remove hooks while it runs; removed hooks are not called any more.
  int Dispatch(const platform::Message& msg);

 private:
  std::recursive_mutex lock_;
  std::vector<IWinHook*> hooks_;
};

}  // namespace tul
