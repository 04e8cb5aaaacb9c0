/*
 * Checks a new object's name, then runs two engine frames.
 */
#include "support/Harness.h"
#include "platform/Task.h"
namespace skewers { namespace {
using testing::EngineTest;
TEST_F(EngineTest, Smoke) {
  auto& go = GameObject::Create("a");
  EXPECT_EQ(go.name(), "a");
  RunFrames(2);
}
}}
