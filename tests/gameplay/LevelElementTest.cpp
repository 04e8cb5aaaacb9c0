// The level elements other than portals: removal areas, enlargers, boosters, the electric bar,
// the bumper, the force area and animated scenery, each through its own template.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "ElementFixture.h"
#include "core/AllEvent.h"
#include "gameplay/DiedArea.h"
#include "gameplay/LevelEle_AreaEffector.h"
#include "gameplay/LevelEle_Anim.h"
#include "gameplay/LevelEle_Bonus.h"
#include "gameplay/LevelEle_DoublePortal.h"
#include "gameplay/LevelEle_Portal.h"
#include "gameplay/LevelEle_Scaler.h"
#include "gameplay/LevelEle_ScalerHelper.h"
#include "gameplay/LevelEle_SpeedUp.h"
#include "gameplay/LevelEle_SpeedUpHelper.h"
#include "gameplay/LevelEle_Trash.h"
#include "gameplay/PhysicTrajectoryMgr.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/system/Haptics.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers::testing {
namespace {

using LevelElementTest = ElementTest;

/// How a food is made not free.
struct FoodState {
  // Doubles as a key: the booster and electric bar tests compare it with "free" and "dying" to
  // pick their expectations, so a renamed row changes what they check.
  const char* name;
  // Runs on a food just made, before any frame, so the food's first contact already sees the flag.
  std::function<void(Food&)> mark;
};
// At most one flag is set per row, so a differing result can be put down to that flag alone.
const FoodState kStates[] = {
    {"free", [](Food&) {}},
    {"hanging", [](Food& f) { f.isCentered = true; }},
    {"pierced", [](Food& f) { f.isSpiked = true; }},
    {"dying", [](Food& f) { f.isDied = true; }},
};

// Each template is built and checked at once, then all of them run together, so the log checks at
// the end cover errors from building as well as from the first frames.
TEST_F(LevelElementTest, EveryElementTemplateBuildsWithItsPartsInPlace) {
  struct Case {
    const char* path;
    std::function<void(GameObject&)> check;
  };
  const Case cases[] = {
      {"elements/RemovalArea", [](GameObject& go) { EXPECT_NE(go.GetComponent<DiedArea>(), nullptr); }},
      {"elements/Portal", [](GameObject& go) { EXPECT_NE(go.GetComponent<LevelEle_Portal>(), nullptr); }},
      {"elements/PortalExit", [](GameObject& go) { EXPECT_NE(go.GetComponent<SpriteRenderer>(), nullptr); }},
      {"elements/DoublePortal",
       [](GameObject& go) {
         auto* p = go.GetComponent<LevelEle_DoublePortal>();
         // ASSERT_NE returns from this lambda only: it keeps a missing component from being
         // dereferenced below, while the loop still goes on to the other templates.
         ASSERT_NE(p, nullptr);
         EXPECT_NE(p->par.Get(), nullptr);
         // Placed without a turn, the portal points along +x.
         EXPECT_NEAR(p->dir().x, 1, 1e-5);
       }},
      {"elements/Enlarger", [](GameObject& go) { EXPECT_EQ(go.GetComponent<LevelEle_Scaler>()->scalerMore, 1.5f); }},
      {"elements/Booster", [](GameObject& go) { EXPECT_EQ(go.GetComponent<LevelEle_SpeedUp>()->speedupMore, 2); }},
      {"elements/ElectricBar",
       [](GameObject& go) {
         auto* bar = go.GetComponent<LevelEle_Trash>();
         ASSERT_NE(bar, nullptr);
         EXPECT_NE(bar->left.Get(), nullptr);
         EXPECT_NE(bar->right.Get(), nullptr);
         EXPECT_NE(bar->par.Get(), nullptr);
         EXPECT_EQ(bar->boxCol.Get(), go.GetComponent<BoxCollider2D>()) << "taken from the object";
       }},
      {"elements/Bumper", [](GameObject& go) { EXPECT_NE(go.GetComponent<LevelEle_Bonus>()->burstEffect.Get(), nullptr); }},
      {"elements/ForceArea",
       [](GameObject& go) {
         EXPECT_NE(go.GetComponent<AreaEffector2D>(), nullptr);
         EXPECT_NE(go.GetComponent<LevelEle_AreaEffector>()->particle.Get(), nullptr);
       }},
      {"elements/Fan", [](GameObject& go) { EXPECT_NE(go.GetComponent<LevelEle_Anim>(), nullptr); }},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    c.check(Place(c.path, {x, 0}));
    // The ten elements stand at x = 0, 10 … 90 and stay there, so the spacing keeps neighbours
    // from acting on each other.
    x += 10;
  }
  RunFor(300);
  EXPECT_FALSE(log.Contains("Template error"));
  EXPECT_FALSE(log.Contains("has no field"));
  EXPECT_NE(Engine::Get().FindObjectOfType<LevelEle_Anim>()->transform().localRotation(), 0) << "the fan turns";
}

// The area makes no exception for a food's state, unlike the enlarger, booster and electric bar.
// Each food ends up inactive, so the next row can use the same spot.
TEST_F(LevelElementTest, ARemovalAreaTakesAnyFoodOutOfPlayAtOnce) {
  Place("elements/RemovalArea", {0, 0}).transform().SetLocalScale({4, 1, 1});
  for (const FoodState& s : kStates) {
    SCOPED_TRACE(s.name);
    Food& food = MakeFood({0, 0}, {}, 0);
    s.mark(food);
    RunFrames(2);
    EXPECT_FALSE(food.gameObject().activeSelf());
  }
  // The counterexample: a body with a collider but no Food. Without gravity it stays inside the
  // area for both frames instead of falling out of it.
  GameObject& crate = GameObject::Create("Crate");
  crate.AddComponent<Rigidbody2D>().SetGravityScale(0);
  crate.AddComponent<BoxCollider2D>().SetSize({0.3f, 0.3f});
  RunFrames(2);
  EXPECT_TRUE(crate.activeSelf()) << "only foods";
}

// The food falls at a steady 3 units a second through two enlargers. A second enlargement would
// show as 1.5 × 1.5 = 2.25, so the unchanged 1.5 proves that the first contact used up its only
// chance.
TEST_F(LevelElementTest, AnEnlargerEnlargesAFreeFoodOnceInItsLife) {
  Place("elements/Enlarger", {0, 0});
  Place("elements/Enlarger", {0, -1.5f});
  Food& food = MakeFood({0, 1}, {0, -3}, 0);
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).y < -0.2f; }, 1000));
  EXPECT_EQ(food.transform().localScale().x, 1.5f);
  EXPECT_EQ(food.transform().localScale().y, 1.5f);
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).y < -2.5f; }, 1000)) << "through the second";
  EXPECT_EQ(food.transform().localScale().x, 1.5f);

  // A hanging food in an enlarger is marked but keeps its size, also when it comes back free.
  Place("elements/Enlarger", {5, 0});
  Food& hanging = MakeFood({5, 0}, {}, 0);
  hanging.isCentered = true;
  RunFrames(2);
  // The helper component is the mark: it is added on contact even when the size stays, and that is
  // what rules out a later enlargement.
  EXPECT_NE(hanging.GetComponent<LevelEle_ScalerHelper>(), nullptr);
  hanging.isCentered = false;
  // Two frames well outside end the first contact. Without them the move back would be no new
  // entry, and the size check would prove nothing.
  hanging.transform().SetPosition({5, 2, 0});
  RunFrames(2);
  hanging.transform().SetPosition({5, 0, 0});
  RunFrames(2);
  EXPECT_EQ(hanging.transform().localScale().x, 1);
}

// Doubling keeps the direction, so the path is straight: from y = 1.2 down to the second booster
// at -2 is 3.2 units, with a quarter of that, 0.8, sideways. A second doubling would give a y
// velocity of -8 instead of -4.
TEST_F(LevelElementTest, ABoosterDoublesAFreeFoodsVelocityOnce) {
  Place("elements/Booster", {0, 0});
  Place("elements/Booster", {0, -2});
  Food& food = MakeFood({0, 1.2f}, {0.5f, -2}, 0);
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).y < 0.5f; }, 1000));
  EXPECT_NEAR(VelocityOf(food).x, 1, 1e-5);
  EXPECT_NEAR(VelocityOf(food).y, -4, 1e-5);
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).y < -3; }, 1000)) << "through the second";
  EXPECT_NEAR(VelocityOf(food).y, -4, 1e-5);

  for (const FoodState& s : kStates) {
    if (std::string(s.name) == "free") continue;
    SCOPED_TRACE(s.name);
    Food& other = MakeFood({6, 0}, {0, -0.1f}, 0);
    s.mark(other);
    // The booster comes after the food is marked, so it meets a food that is already not free. The
    // slow -0.1 keeps the food in place, and a wrong boost would read -0.2.
    Place("elements/Booster", {6, 0});
    RunFrames(2);
    EXPECT_NE(other.GetComponent<LevelEle_SpeedUpHelper>(), nullptr);
    EXPECT_NEAR(VelocityOf(other).y, -0.1f, 1e-5) << "not sped up";
    // Clears the spot for the next row's food, which is made at the same position.
    Object::Destroy(&other.gameObject());
  }
}

TEST_F(LevelElementTest, TheElectricBarFadesFreeFoodsOnlyInSparks) {
  Game::AddMgr<Sdk_VibrationMgr>(false);
  RunFor(200);  // past the cool-down of the manager's start
  GameObject& bar = Place("elements/ElectricBar", {0, 0});
  // The box is 1 unit long, so the bar now reaches from -2 to 2 and all four foods, at -1.5, -0.5,
  // 0.5 and 1.5, lie on it.
  bar.transform().SetLocalScale({4, 1, 1});
  auto* trash = bar.GetComponent<LevelEle_Trash>();
  float x = -1.5f;
  for (const FoodState& s : kStates) {
    SCOPED_TRACE(s.name);
    // Leaves only this row's requests to be counted below.
    Haptics::ClearRequests();
    Food& food = MakeFood({x, 0}, {}, 0);
    s.mark(food);
    RunFrames(2);
    // The bar strikes free and dying foods; hanging and pierced ones stay untouched.
    const bool struck = std::string(s.name) == "free" || std::string(s.name) == "dying";
    // The dying row had isDied set by its mark, so there it is the haptic and the sparks that show
    // the strike.
    EXPECT_EQ(food.isDied, struck);
    EXPECT_EQ(!Haptics::Requests().empty(), struck);
    if (struck) {
      EXPECT_EQ(Haptics::Requests().front().kind, static_cast<std::int32_t>(EHapticTypes::LightImpact));
      EXPECT_TRUE(trash->par->isPlaying());
      EXPECT_NEAR(trash->par->transform().position().x, x, 1e-4) << "the sparks are at the food";
    }
    RunFor(600);
    // By now more than the 500 ms have passed. Only the free food is inactive: a dying one draws
    // sparks, but the bar does not take it away.
    EXPECT_EQ(food.gameObject().activeSelf(), !struck || std::string(s.name) == "dying")
        << "a free food is gone 500 ms after it met the bar";
    RunFor(200);  // out of the haptics cool-down
    // Foods that stay active remain on the bar, so each row needs its own place. It also means
    // that sparks left at the previous food would fail the position check.
    x += 1;
  }
}

TEST_F(LevelElementTest, TheElectricBarsCapsSitAtItsEndsAtAnyTurnAndKeepTheirSize) {
  struct Case {
    float rotation, scaleX, scaleY;
  };
  // 150 and -100 degrees have a negative cosine, which swaps the caps' sides in x. The differing
  // scaleY values show that the bar's thickness has no part in the reach. For 30 degrees and
  // scaleX 2 the reach is 1, so the left cap sits at (0.134, 1.5) and the right one at (1.866,
  // 2.5).
  for (const Case c : {Case{0, 3, 1}, Case{30, 2, 0.5f}, Case{150, 3, 1}, Case{90, 1.5f, 2}, Case{-100, 2, 1}}) {
    SCOPED_TRACE(c.rotation);
    GameObject& bar = Place("elements/ElectricBar", {1, 2}, c.rotation);
    bar.transform().SetLocalScale({c.scaleX, c.scaleY, 1});
    // The scale was changed after the bar was built, so the caps are read only after a frame with
    // the new length.
    RunFrames(1);
    auto* trash = bar.GetComponent<LevelEle_Trash>();
    const float a = c.rotation * std::numbers::pi_v<float> / 180;
    const float reach = 0.5f * c.scaleX;  // half the 1-unit box, times the bar's length
    const Vector3 left = trash->left->transform().position(), right = trash->right->transform().position();
    EXPECT_NEAR(left.x, 1 - std::cos(a) * reach, 1e-4);
    EXPECT_NEAR(left.y, 2 - std::sin(a) * reach, 1e-4);
    EXPECT_NEAR(right.x, 1 + std::cos(a) * reach, 1e-4);
    EXPECT_NEAR(right.y, 2 + std::sin(a) * reach, 1e-4);
    // A world scale of 1 means the caps are not stretched along with the bar.
    EXPECT_NEAR(trash->left->transform().lossyScale().x, 1, 1e-5);
    EXPECT_NEAR(trash->right->transform().lossyScale().y, 1, 1e-5);
    Object::Destroy(&bar);
  }
}

TEST_F(LevelElementTest, ABumperBurstsAtTheContactTowardsTheFood) {
  Game::AddMgr<Sdk_VibrationMgr>(false);
  RunFor(200);
  struct Case {
    const char* what;
    Vector2 from, v;
    Vector2 point;   // the contact, on the bumper's rim
    float rotation;  // the burst's turn: its up axis points back at the food
  };
  // In the last row the rim point is 0.37 × cos 45° = 0.26 from the centre on both axes, and the
  // up axis (0, 1) turned by 135 degrees is (-0.71, -0.71), back towards the lower left.
  const Case cases[] = {
      {"from above", {0, 1.2f}, {0, -4}, {0, 0.37f}, 0},
      {"from the right", {1.2f, 0}, {-4, 0}, {0.37f, 0}, -90},
      {"from the lower left", {-0.8f, -0.8f}, {3, 3}, {-0.26f, -0.26f}, 135},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Haptics::ClearRequests();
    auto* bumper = Place("elements/Bumper", {x, 0}).GetComponent<LevelEle_Bonus>();
    Food& food = MakeFood({x + c.from.x, c.from.y}, c.v, 0);
    // Polling every 10 ms stops just after the hit, so the velocity read below is that of the
    // bounce.
    ASSERT_TRUE(RunUntil([&] { return bumper->burstEffect->isPlaying(); }, 500));
    const Transform& burst = bumper->burstEffect->transform();
    EXPECT_NEAR(burst.position().x, x + c.point.x, 0.03);
    EXPECT_NEAR(burst.position().y, c.point.y, 0.03);
    // The remainder brings the difference into -180 … 180, so 135 and -225 count as the same turn.
    EXPECT_NEAR(std::remainder(burst.rotation() - c.rotation, 360.0f), 0, 1);
    EXPECT_FALSE(Haptics::Requests().empty());
    EXPECT_LT(Vector2::Dot(VelocityOf(food), c.v), 0) << "it bounced back";
    // Lets the haptics cool-down pass, as in the electric bar test, so the next bump can make its
    // own request.
    RunFor(200);
    x += 10;
  }
}

// The outside food is the control: the same fall without the area, so the upward speed inside can
// only come from the push.
TEST_F(LevelElementTest, AForceAreaPushesAFoodInsideItAndNotOneOutside) {
  GameObject& area = Place("elements/ForceArea", {0, 0});
  area.transform().SetLocalScale({2, 2, 1});
  Food& inside = MakeFood({0, -0.5f});
  Food& outside = MakeFood({3, -0.5f});
  RunFor(300);
  EXPECT_GT(VelocityOf(inside).y, 0) << "lifted against gravity";
  EXPECT_GT(PositionOf(inside).y, -0.5f);
  EXPECT_LT(VelocityOf(outside).y, -2) << "falls freely";
  EXPECT_NEAR(VelocityOf(outside).x, 0, 1e-6);

  // Turned a quarter, the area pushes to the left; its arrows are turned with it.
  GameObject& turned = Place("elements/ForceArea", {10, 0}, 90);
  turned.transform().SetLocalScale({2, 2, 1});
  // Without gravity the area's push is the only force, so a y velocity near zero shows that it
  // acts purely sideways.
  Food& pushed = MakeFood({10, 0}, {}, 0);
  RunFor(300);
  EXPECT_LT(VelocityOf(pushed).x, -1);
  EXPECT_NEAR(VelocityOf(pushed).y, 0, 1e-4);
  // The particles' start rotation carries the area's turn in degrees: 90 here and 0 for the
  // unturned area.
  EXPECT_EQ(turned.GetComponent<LevelEle_AreaEffector>()->particle->startRotation, 90);
  EXPECT_EQ(area.GetComponent<LevelEle_AreaEffector>()->particle->startRotation, 0);
}

}  // namespace
}  // namespace skewers::testing

namespace skewers::testing {
namespace {

TEST_F(LevelElementTest, TheElementsSandboxSceneBuildsAndPlays) {
  auto scene = Resources::Load<Template>("scenes/Elements");
  ASSERT_TRUE(scene);
  // Stops the test when nothing was built, since the log checks below would then pass on an empty
  // scene.
  ASSERT_FALSE(InstantiateRoots(*scene, engine->ActiveScene()).empty());
  RunFor(3000);
  EXPECT_FALSE(log.Contains("Template error"));
  EXPECT_FALSE(log.Contains("has no field"));
  auto* preview = Engine::Get().FindObjectOfType<PhysicTrajectoryMgr>();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isOk) << "it previews the hanging food";
  // The tenth marker lies more than 4 units under the hanging food, so the previewed path really
  // falls away from it.
  EXPECT_LT(preview->markers[9]->transform().position().y, preview->target->position().y - 4);
}

}  // namespace
}  // namespace skewers::testing

namespace skewers::testing {
namespace {

// Foods from the gameplay fixture's food template, the level's skewer and rope, and the game's
// own element templates placed in it.
class ElementsInALevelTest : public GameplayTest {
 protected:
  // Loads from the game's assets and switches the root straight back, because PlaceLevel and
  // SpawnFood look their templates up under the fixture root at each call.
  GameObject& PlaceElement(const std::string& path, Vector2 position, float rotation, Transform& parent) {
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    auto t = Resources::Load<Template>(path);
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/gameplay");
    EXPECT_TRUE(t) << path;
    GameObject* go = Instantiate(*t, Vector3{position.x, position.y, 0}, rotation, &parent);
    EXPECT_NE(go, nullptr) << path;
    return *go;
  }
};

// Exit at y = 1, booster at 0.2 and skewer tip at -0.5 share the line x = 0, so a food leaving the
// portal meets them in that order.
TEST_F(ElementsInALevelTest, AFoodDroppedBesideTheSkewerIsTakenOntoItByAPortalPairAndABooster) {
  GameObject& level = PlaceLevel("levels/SkewerAndAnchor");  // its skewer's tip is at (0, -0.5)
  auto* in = PlaceElement("elements/DoublePortal", {3, 0}, 0, level.transform()).GetComponent<LevelEle_DoublePortal>();
  auto* out = PlaceElement("elements/DoublePortal", {0, 1}, 180, level.transform()).GetComponent<LevelEle_DoublePortal>();
  // The pair is linked in both directions before the first frame runs.
  in->targetPlace = out;
  out->targetPlace = in;
  PlaceElement("elements/Booster", {0, 0.2f}, 0, level.transform());
  // Subscribed before the food exists, so no landing can be missed.
  auto landed = Count(AllEvent::SpikeFood);

  Food& food = SpawnFood({3, 1.5f}, &level.transform());
  // The food is inactive while in transit. This wait has to come first: the food starts active, so
  // the next one would otherwise succeed at once.
  ASSERT_TRUE(RunUntil([&] { return !food.gameObject().activeSelf(); }, 1000)) << "taken by the portal";
  ASSERT_TRUE(RunUntil([&] { return food.gameObject().activeSelf(); }, 600)) << "out of the other end";
  EXPECT_NEAR(food.transform().position().x, 0, 1e-4);
  // Taken within 10 ms of the exit, ahead of the booster, as the base for the comparison below.
  const float speedOut = food.GetComponent<Rigidbody2D>()->velocity().Length();
  ASSERT_TRUE(RunUntil([&] { return food.GetComponent<LevelEle_SpeedUpHelper>() != nullptr; }, 500));
  // The booster's factor is 2; the bound of 1.8 leaves a margin.
  EXPECT_GT(food.GetComponent<Rigidbody2D>()->velocity().Length(), 1.8f * speedOut) << "boosted";
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000)) << "pierced by the skewer below";
  // The landing is announced exactly once, and the skewer's own list agrees with the food's flag.
  EXPECT_EQ(landed->heard, 1);
  EXPECT_EQ(SkewerOf(level).foodsInSpike.size(), 1u);
}

}  // namespace
}  // namespace skewers::testing
