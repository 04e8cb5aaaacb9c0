// Values Box2D cannot take — not finite, or absurdly far or large — are refused by the physics
// layer with an error naming the object, and the world goes on stepping. Without the checks
// each case below ends the program inside Box2D (an assertion) or fills the world with NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "support/TempDir.h"

namespace skewers::testing {
namespace {

// The expected messages below spell these two values "nan" and "inf".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A test with isfinite is needed because comparisons with NaN are false, so a plain range check
// could let it through unnoticed.
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// One bad call and what it must lead to. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct CodeCase {
  const char* name;
  // Runs on the body of 'Level/Food' after the world has already stepped, so it meets a live body
  // and not one still being set up.
  std::function<void(Rigidbody2D&)> act;
  const char* error;  // the start of the error line
  // False where no finite placement can be written back: under a parent scaled to infinity, the
  // world position of the child is infinite or NaN whatever its local position is.
  bool placementMended = true;  // the body's placement is written back to the transform
};

// GoogleTest finds this function through the namespace of CodeCase and prints the name in place of
// the struct's raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

// Joins the physics fixture with GoogleTest's parameter source, so each CodeCase gets a fresh
// world and is read with GetParam.
class PhysicsRangeTest : public PhysicsTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PhysicsRangeTest, AValueFromCodeIsRefusedNamingTheObjectAndTheWorldGoesOn) {
  const CodeCase& c = GetParam();
  GameObject& level = GameObject::Create("Level");
  GameObject& food = Box("Food", {1, 2}, {0.5f, 0.5f});
  // The parent gives the object the path 'Level/Food' that the messages must show, and gives
  // ParentScaledToInfinity something to scale.
  food.transform().SetParent(&level.transform(), true);
  Box("Ground", {0, -1}, {10, 1}, false);
  Rigidbody2D& body = *food.GetComponent<Rigidbody2D>();
  // The body is already falling when the bad value arrives, so a refusal has to leave a moving
  // body intact.
  Steps(2);

  c.act(body);
  // The log is read only after these steps, so an error raised while stepping counts as well as
  // one raised by the call itself. The steps also give a bad value that slipped through time to
  // spread into position, velocity or rotation.
  Steps(30);
  EXPECT_TRUE(log.Contains(c.error, LogLevel::Error)) << c.name;
  EXPECT_TRUE(Finite(body.position())) << c.name;
  EXPECT_TRUE(Finite(body.velocity())) << c.name;
  EXPECT_TRUE(std::isfinite(body.rotation())) << c.name;
  EXPECT_TRUE(std::isfinite(body.mass())) << c.name;
  if (c.placementMended) {
    EXPECT_TRUE(Finite(food.transform().position().xy())) << c.name;
  }
  // Food starts at y = 2, so any lower height proves that its body is still simulated and was not
  // merely frozen at a finite place.
  EXPECT_LT(body.position().y, 2) << c.name << ": the food still falls";
}

// Each entry becomes a test of its own, for example
// Code/PhysicsRangeTest.AValueFromCodeIsRefusedNamingTheObjectAndTheWorldGoesOn/NaNPosition. Most
// entries go through a Rigidbody2D setter. The two transform entries bring the bad placement in
// from outside the body, and the last two spoil the collider's shape, which is left out while the
// body keeps falling. Finite values are refused too when they pass a limit, such as 1e30 against
// 1e+06 units, or have the wrong sign, such as a drag of -1.
INSTANTIATE_TEST_SUITE_P(
    Code, PhysicsRangeTest,
    ::testing::Values(
        CodeCase{"NaNPosition", [](Rigidbody2D& b) { b.SetPosition({kNaN, 0}); },
                 "Rigidbody2D.SetPosition: the position (nan, 0) of 'Level/Food' is not finite or beyond 1e+06 units; "
                 "it is unchanged"},
        CodeCase{"FarPosition", [](Rigidbody2D& b) { b.SetPosition({0, 1e30f}); },
                 "Rigidbody2D.SetPosition: the position (0, 1e+30) of 'Level/Food' is not finite or beyond"},
        CodeCase{"InfiniteRotation", [](Rigidbody2D& b) { b.SetRotation(kInf); },
                 "Rigidbody2D.SetRotation: the rotation inf of 'Level/Food' is not finite"},
        CodeCase{"NaNVelocity", [](Rigidbody2D& b) { b.SetVelocity({0, kNaN}); },
                 "Rigidbody2D.SetVelocity: the velocity (0, nan) of 'Level/Food' is not finite or beyond 1e+06 units/s"},
        CodeCase{"HugeAngularVelocity", [](Rigidbody2D& b) { b.SetAngularVelocity(1e20f); },
                 "Rigidbody2D.SetAngularVelocity: the angular velocity 1e+20 of 'Level/Food' is not finite or beyond"},
        CodeCase{"InfiniteMass", [](Rigidbody2D& b) { b.SetMass(kInf); },
                 "Rigidbody2D.SetMass: the mass inf of 'Level/Food' is not positive, not finite or beyond 1e+09 kg"},
        CodeCase{"NegativeDrag", [](Rigidbody2D& b) { b.SetDrag(-1); },
                 "Rigidbody2D.SetDrag: the linear drag -1 of 'Level/Food' is not finite or negative"},
        CodeCase{"NaNAngularDrag", [](Rigidbody2D& b) { b.SetAngularDrag(kNaN); },
                 "Rigidbody2D.SetAngularDrag: the angular drag nan of 'Level/Food' is not finite or negative"},
        CodeCase{"NaNGravityScale", [](Rigidbody2D& b) { b.SetGravityScale(kNaN); },
                 "Rigidbody2D.SetGravityScale: the gravity scale nan of 'Level/Food' is not finite"},
        CodeCase{"NaNForce", [](Rigidbody2D& b) { b.AddForce({kNaN, 0}, ForceMode2D::Impulse); },
                 "Rigidbody2D.AddForce: the force (nan, 0) of 'Level/Food' is not finite"},
        CodeCase{"NaNTorque", [](Rigidbody2D& b) { b.AddTorque(kNaN); },
                 "Rigidbody2D.AddTorque: the torque nan of 'Level/Food' is not finite"},
        CodeCase{"NaNMoveTarget", [](Rigidbody2D& b) { b.MovePosition({kNaN, kNaN}); },
                 "Rigidbody2D.MovePosition: the target position (nan, nan) of 'Level/Food' is not finite"},
        CodeCase{"TransformMovedToNaN", [](Rigidbody2D& b) { b.transform().SetPosition({kNaN, 1, 0}); },
                 "Rigidbody2D: the placement (nan, nan) at 0 degrees of 'Level/Food' is not finite or beyond 1e+06 "
                 "units; the body stays where it was"},
        CodeCase{"ParentScaledToInfinity", [](Rigidbody2D& b) { b.transform().parent()->SetLocalScale({kInf, 1, 1}); },
                 "of 'Level/Food' is not finite or beyond 1e+06 units; the body stays where it was",
                 false},
        CodeCase{"BoxSizeHuge",
                 [](Rigidbody2D& b) { b.gameObject().GetComponent<BoxCollider2D>()->SetSize({1e30f, 1}); },
                 "Collider2D: the shape (BoxCollider2D) of 'Level/Food' is not finite or reaches beyond 1e+06 units from "
                 "its body (its size, offset or scale); it is left out"},
        CodeCase{"OffsetNaN",
                 [](Rigidbody2D& b) { b.gameObject().GetComponent<BoxCollider2D>()->SetOffset({kNaN, 0}); },
                 "Collider2D: the shape (BoxCollider2D) of 'Level/Food' is not finite"}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ABodyEnabledWhereBox2DCannotGoIsLeftOutUntilEnabledAgainWithinRange) {
  GameObject& far = GameObject::Create("Far");
  // Placed out of range before the Rigidbody2D is added, so the body is refused on creation; there
  // is no earlier valid placement to keep.
  far.transform().SetPosition({1e30f, 0, 0});
  far.AddComponent<BoxCollider2D>().SetSize({1, 1});
  Rigidbody2D& body = far.AddComponent<Rigidbody2D>();
  EXPECT_TRUE(log.Contains("Rigidbody2D: the placement (1e+30, 0) at 0 degrees of 'Far' is not finite or beyond 1e+06 "
                           "units; the body is left out of the simulation until it is enabled again within range",
                           LogLevel::Error));
  EXPECT_FALSE(body.hasBody());
  // The world must step without the missing body.
  Steps(5);

  // The transform has to be back in range before the component is switched on again, since
  // enabling is what tries the placement anew. The pair of calls below provides that fresh
  // enabling.
  far.transform().SetPosition({0, 0, 0});
  body.SetEnabled(false);
  body.SetEnabled(true);
  EXPECT_TRUE(body.hasBody());
  Steps(5);
  EXPECT_LT(body.position().y, 0) << "within range again, it falls";
}

TEST_F(PhysicsTest, SettingsReadFromATemplateThatBox2DCannotTakeFallBackToTheirDefaults) {
  std::string error;
  // The fields come from the template and not through the setters, so there is no previous value
  // to fall back on and the defaults 1, 0 and 0.05 take over. 1e20 still fits a float, so it is
  // the limit of 1e+09 kg that stops it.
  auto food = Template::Parse(R"({"name": "Food", "components": [
      {"type": "Rigidbody2D", "fields": {"mass": 1e20, "linearDrag": -3, "angularDrag": -1}},
      {"type": "BoxCollider2D", "fields": {"size": [1, 1]}}]})",
                              "inline/Food.json", "", &error);
  ASSERT_TRUE(food) << error;
  GameObject* go = Instantiate(*food);
  ASSERT_TRUE(go);
  // Each string is only the part after the common prefix, which is added in the loop. For the
  // angular drag, this message is the sole check of the value used.
  for (const char* what : {"the mass 1e+20 of 'Food' is not positive, not finite or beyond 1e+09 kg; 1 kg is used",
                           "the linear drag -3 of 'Food' is not finite or negative; 0 is used",
                           "the angular drag -1 of 'Food' is not finite or negative; 0.05 is used"})
    EXPECT_TRUE(log.Contains(std::string("Rigidbody2D: ") + what, LogLevel::Error)) << what;
  Rigidbody2D& body = *go->GetComponent<Rigidbody2D>();
  EXPECT_NEAR(body.mass(), 1, 1e-5);
  EXPECT_FLOAT_EQ(body.drag(), 0);
  Steps(10);
  EXPECT_TRUE(Finite(body.position()));
  EXPECT_LT(body.position().y, 0);
}

TEST_F(PhysicsTest, GravityJointsAndStepsOutOfRangeAreRefused) {
  Physics2D::SetGravity({0, kNaN});
  EXPECT_TRUE(log.Contains("Physics2D.SetGravity: the gravity (0, nan) is not finite or beyond 10000 units/s2",
                           LogLevel::Error));
  // A refused gravity leaves the value from before the call, here the default.
  EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);
  // A step length that is not finite is reported through the return value.
  EXPECT_FALSE(Physics2D::Simulate(kInf));
  EXPECT_FALSE(Physics2D::Simulate(kNaN));

  GameObject& food = Box("Food", {0, 0}, {0.5f, 0.5f});
  DistanceJoint2D& rope = food.AddComponent<DistanceJoint2D>();
  rope.SetConnectedAnchor({0, 2});
  // This value is stopped by the setter, and the message names it. The anchor further down is
  // finite but far too distant, and its error speaks of the joint's anchors and distance together.
  rope.SetDistance(kNaN);
  EXPECT_TRUE(log.Contains("DistanceJoint2D.SetDistance: the distance nan of 'Food' is negative, not finite or beyond",
                           LogLevel::Error));
  rope.SetConnectedAnchor({0, 1e30f});
  EXPECT_TRUE(log.Contains("DistanceJoint2D: the anchors and distance", LogLevel::Error));
  // After both refusals the joint must not pull the body to a position that is not finite.
  Steps(10);
  EXPECT_TRUE(Finite(food.GetComponent<Rigidbody2D>()->position()));
}

TEST_F(PhysicsTest, ADamagedPhysicsSettingsFileIsNamedByItsPathAndTheDefaultsAreUsed) {
  TempDir assets("physics-settings");
  std::filesystem::create_directories(assets.path() / "settings");
  const std::filesystem::path file = assets.path() / "settings" / "Physics2D.json";
  // Clears the asset root when the test ends, however it ends. It is declared after the temporary
  // directory and so destroyed before it, which means the root never points at a directory object
  // that is gone.
  struct RootGuard {
    ~RootGuard() { Resources::SetAssetRoot({}); }
  } guard;
  struct Case {
    std::string text;
    std::string error;
  };
  // The last two texts begin with a complete, valid object whose gravity is -4, so a reader that
  // stopped at its end would yield -4 and not the default. The length 25 is the 20 characters of
  // that object, the NUL and "junk"; without it the string would end at the NUL and be valid JSON.
  // In the first text, column 21 is the last digit of 1e400.
  const Case cases[] = {
      {R"({"gravity": [0, 1e400]})", ": not valid JSON: number overflow parsing '1e400' (line 1, column 21)"},
      {std::string("{\"gravity\": [0, -4]}\0junk", 25), ": not valid JSON: a NUL byte"},
      {R"({"gravity": [0, -4]} {)", ": not valid JSON: syntax error while parsing value"},
  };
  for (const Case& c : cases) {
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the restart. Binary mode keeps the bytes as given.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    // The root is set before the restart so that the engine starts with this settings file in
    // place.
    Resources::SetAssetRoot(assets.path());
    Restart({});
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f) << c.text;
    EXPECT_TRUE(log.Contains("Physics2D settings " + file.string() + c.error, LogLevel::Error)) << c.text;
    EXPECT_TRUE(log.Contains("every layer collides with every other and gravity is the default", LogLevel::Error));
  }
}

}  // namespace
}  // namespace skewers::testing
