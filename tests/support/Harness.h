// Test harness: a fresh engine on the virtual clock per test, with log capture.
//
//   TEST_F(EngineTest, Something) { RunFrames(3); RunFor(2000); EXPECT_TRUE(log.Has("...")); }
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace skewers::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(std::make_unique<Engine>()) {}

  void RunFrames(int n) { engine->RunFrames(n); }
  void RunFor(double ms) { engine->RunFor(ms); }
  /// Ends the run now: every scene is destroyed (hooks run), every routine ended.
  void ShutDown() { engine.reset(); }

  LogCapture log;
  std::unique_ptr<Engine> engine;
};

}  // namespace skewers::testing
