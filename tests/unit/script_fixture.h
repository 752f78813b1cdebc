// A fresh engine on a quiet headless host for the script tests, with helpers
// that speak UTF-8 on the test side and CP932 on the engine side.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul::test {

class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture() : engine(host, EngineConfig{dir.path(), dir.path() / "save"}) { host.SetLog(nullptr); }

  static std::string S(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }
  static std::string U(std::string_view sjis) { return platform::Cp932ToUtf8(sjis); }

  // "caption|text" of every message box shown so far, and forgets them.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> out;
    for (size_t i = seen_; i < host.MessageBoxes().size(); ++i) {
      out.push_back(host.MessageBoxes()[i].caption_utf8 + "|" + host.MessageBoxes()[i].text_utf8);
    }
    seen_ = host.MessageBoxes().size();
    return out;
  }

  TempDir dir;
  platform::HeadlessHost host;
  Engine engine;

 private:
  size_t seen_ = 0;
};

}  // namespace tul::test
