// The frame profile: off, it records nothing; on, one record per engine frame whose sections
// add up to the frame, with a physics step charged to Physics even inside a FixedUpdate, the
// drawing phase to Drawing, and nothing of what runs between frames.
#include "platform/base/FrameProfile.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

/// Steps the default world from its FixedUpdate, as the game's conductor does.
class Stepper : public Component {
  SKEWERS_TYPE(Stepper, Component, "Test.FrameProfileStepper")

 public:
  void FixedUpdate() override {
    Physics2D::Simulate(0.02f);
    steppedIn.insert(Time::frameCount());
  }
  std::set<std::int64_t> steppedIn;  ///< the frames it stepped in
};

class FrameProfileTest : public ::testing::Test {
 protected:
  FrameProfileTest() {
    Physics2D::SetAutoSimulation(false);
    body = &GameObject::Create("Body");
    body->AddComponent<Rigidbody2D>();
    body->AddComponent<BoxCollider2D>();
    stepper = &body->AddComponent<Stepper>();
    FrameProfile::Clear();
  }
  ~FrameProfileTest() override {
    FrameProfile::SetEnabled(false);
    FrameProfile::Clear();
  }
  static std::int64_t Sum(const FrameTimes& f) { return std::accumulate(f.sectionNs.begin(), f.sectionNs.end(), 0LL); }
  static std::int64_t Section(const FrameTimes& f, FrameSection s) { return f.sectionNs[static_cast<int>(s)]; }

  Engine engine;
  GameObject* body = nullptr;
  Stepper* stepper = nullptr;
};

TEST_F(FrameProfileTest, OffItRecordsNothing) {
  engine.RunFrames(5);
  EXPECT_TRUE(FrameProfile::frames().empty());
}

TEST_F(FrameProfileTest, OnItRecordsEachFrameWithItsSectionsAddingUpToTheFrame) {
  bool drew = false;
  engine.AddSystem(EnginePhase::Render, [&] { drew = true; });
  FrameProfile::SetEnabled(true);
  engine.RunFrames(12);  // 12 frames of 1/60 s hold 10 fixed steps of 0.02 s
  FrameProfile::SetEnabled(false);
  const std::size_t framesWithSteps = stepper->steppedIn.size();
  engine.RunFrames(3);
  ASSERT_TRUE(drew);
  const std::vector<FrameTimes>& frames = FrameProfile::frames();
  ASSERT_EQ(frames.size(), 12u) << "one record per frame run while on, none after";
  int framesWithPhysics = 0;
  for (const FrameTimes& f : frames) {
    EXPECT_EQ(Sum(f), f.wallNs) << "every nanosecond of the frame is in one section";
    EXPECT_GE(f.cpuNs, 0);
    EXPECT_GT(Section(f, FrameSection::Logic), 0);
    EXPECT_GT(Section(f, FrameSection::Drawing), 0) << "the render phase is drawing";
    EXPECT_EQ(Section(f, FrameSection::UI), 0) << "no UI in this scene";
    framesWithPhysics += Section(f, FrameSection::Physics) > 0 ? 1 : 0;
  }
  // The step inside FixedUpdate was charged to Physics, in every frame that held one and no other.
  EXPECT_GE(framesWithSteps, 9u);
  EXPECT_LT(framesWithSteps, 12u) << "some frames hold no step";
  EXPECT_EQ(static_cast<std::size_t>(framesWithPhysics), framesWithSteps);
}

TEST_F(FrameProfileTest, ScopesOutsideAFrameAndEndOfFrameSystemsAreNotTheFrames) {
  body->SetActive(false);  // no step inside the frames
  FrameProfile::SetEnabled(true);
  int stepsAtEnd = 0;
  engine.AddSystem(EnginePhase::EndOfFrame, [&] {
    // Where the autoplay player thinks, stepping a world of its own: after the frame has closed.
    if (Physics2D::Simulate(0.02f)) ++stepsAtEnd;
  });
  EXPECT_TRUE(Physics2D::Simulate(0.02f));  // between frames: no frame is open
  engine.RunFrames(4);
  EXPECT_EQ(stepsAtEnd, 4);
  ASSERT_EQ(FrameProfile::frames().size(), 4u);
  for (const FrameTimes& f : FrameProfile::frames()) {
    EXPECT_EQ(Sum(f), f.wallNs);
    EXPECT_EQ(Section(f, FrameSection::Physics), 0) << "the steps after the frames are not in them";
  }
}

}  // namespace
}  // namespace skewers
