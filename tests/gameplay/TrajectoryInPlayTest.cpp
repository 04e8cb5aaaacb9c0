// The trajectory preview in the game as it starts: it previews the food the supply has just hung,
// keeps its dots through a throw, and shows none before the first food or once the level is gone.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "gameplay/PhysicTrajectoryMgr.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"

namespace skewers::testing {
namespace {

class TrajectoryInPlayTest : public PlayTest {
 protected:
  PhysicTrajectoryMgr& Preview() {
    auto* mgr = Game::GetMgr<PhysicTrajectoryMgr>();
    EXPECT_NE(mgr, nullptr) << "the start scene holds the preview";
    return *mgr;
  }
  static bool AnyDotShown(const PhysicTrajectoryMgr& mgr) {
    for (const Ref<GameObject>& dot : mgr.markers)
      if (dot && dot->activeInHierarchy()) return true;
    return false;
  }
  static Vector2 DotAt(const PhysicTrajectoryMgr& mgr, int i) {
    const Vector3 p = mgr.markers[static_cast<std::size_t>(i)]->transform().position();
    return {p.x, p.y};
  }
};

TEST_F(TrajectoryInPlayTest, TheDotsTraceTheFallOfTheFoodTheSupplyHung) {
  PhysicTrajectoryMgr& mgr = Preview();
  EXPECT_FALSE(AnyDotShown(mgr)) << "no dots on the menu";
  common->playerDt->currentLevel = 1;  // one rope straight over one skewer
  Level& level = StartLevel(1);
  EXPECT_FALSE(AnyDotShown(mgr)) << "none before the first food";
  ASSERT_TRUE(RunUntil([&] { return HangingFood(level) != nullptr; }, 2000));
  RunFor(1500);  // it comes to rest on its rope
  Food* food = foods->curFood.Get();
  ASSERT_NE(food, nullptr);
  ASSERT_EQ(food, HangingFood(level));
  EXPECT_TRUE(mgr.isOk);
  EXPECT_EQ(mgr.target.Get(), food->GetComponent<Rigidbody2D>());
  ASSERT_TRUE(mgr.targetCopy);
  EXPECT_EQ(mgr.targetCopy->gameObject().scene(), mgr.physicsScene());
  EXPECT_FALSE(mgr.targetCopy->GetComponent<SpriteRenderer>()->enabled()) << "the copy is never seen";

  RunFrames(1);
  const Vector2 start = food->GetComponent<Rigidbody2D>()->position();
  const float dt = Time::fixedDeltaTime() * 5, g = -Physics2D::gravity().y;
  for (int k = 1; k <= PhysicTrajectoryMgr::simulateCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(mgr.markers[static_cast<std::size_t>(k - 1)]->activeInHierarchy());
    EXPECT_NEAR(DotAt(mgr, k - 1).x, start.x, 0.01);
    EXPECT_NEAR(DotAt(mgr, k - 1).y, start.y - g * dt * dt * static_cast<float>(k * (k + 1)) / 2, 0.02);
  }

  // A throw clears the supply's current food: the dots stay where they were while it falls.
  const Vector2 last = DotAt(mgr, 9);
  Tap(ScreenPointOf(food->transform().position()));
  RunFrames(1);
  ASSERT_FALSE(foods->curFood);
  RunFor(300);
  EXPECT_EQ(DotAt(mgr, 9), last);
  EXPECT_TRUE(AnyDotShown(mgr));

  // Back to the menu: the level goes 600 ms later and the dots with it.
  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  ASSERT_TRUE(RunUntil([&] { return !levels->curLevel; }, 2000));
  RunFrames(2);
  EXPECT_FALSE(AnyDotShown(mgr));
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing
