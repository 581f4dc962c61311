#pragma once
// The node suites' fixture: the headless engine, plus the engine log kept line by line for the
// cases that check what a node complained about.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "eng/Log.h"

namespace engtest {

class LoggedEngineFixture : public EngineFixture {
 protected:
  std::vector<std::string> logLines;
  void captureLog() {
    eng::setLogSink([this](const std::string& l) { logLines.push_back(l); });
  }
  void TearDown() override {
    eng::setLogSink({});
    EngineFixture::TearDown();
  }
};

}  // namespace engtest
