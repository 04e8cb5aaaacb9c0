// Transform: local and world placement under translated, rotated and scaled parents, re-parenting
// with and without keeping the world placement, sibling order, lookup by path, and the refusal
// to parent an object under itself or its own child.
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

using TransformTest = EngineTest;

constexpr float kEps = 1e-4f;

#define EXPECT_VEC_NEAR(actual, x_, y_, z_)                 \
  do {                                                      \
    const Vector3 v_ = (actual);                            \
    EXPECT_NEAR(v_.x, (x_), kEps) << #actual;               \
    EXPECT_NEAR(v_.y, (y_), kEps) << #actual;               \
    EXPECT_NEAR(v_.z, (z_), kEps) << #actual;               \
  } while (false)

Transform& Make(const char* name, Transform* parent = nullptr) {
  Transform& t = GameObject::Create(name).transform();
  if (parent) t.SetParent(parent, false);
  return t;
}

/// Where the transform maps its own local unit axes: checks the whole world placement, not only
/// the position.
struct Placement {
  Vector3 origin, xAxis, yAxis;
};
Placement WorldPlacement(const Transform& t) {
  return {t.TransformPoint({0, 0, 0}), t.TransformPoint({1, 0, 0}), t.TransformPoint({0, 1, 0})};
}
void ExpectSamePlacement(const Placement& a, const Placement& b) {
  EXPECT_TRUE(ApproxEqual(a.origin, b.origin, kEps));
  EXPECT_TRUE(ApproxEqual(a.xAxis, b.xAxis, kEps));
  EXPECT_TRUE(ApproxEqual(a.yAxis, b.yAxis, kEps));
}

TEST_F(TransformTest, WorldPlacementComposesTranslateRotateScale) {
  Transform& parent = Make("parent");
  parent.SetLocalPosition({2, 3, 1});
  parent.SetLocalRotation(90);
  parent.SetLocalScale({2, 2, 1});
  Transform& child = Make("child", &parent);
  child.SetLocalPosition({1, 0, 0.5f});
  child.SetLocalRotation(45);

  EXPECT_VEC_NEAR(child.position(), 2, 5, 1.5f);  // (1,0) scaled by 2, turned a quarter left
  EXPECT_NEAR(child.rotation(), 135, kEps);
  EXPECT_VEC_NEAR(child.lossyScale(), 2, 2, 1);
  EXPECT_VEC_NEAR(child.right(), -std::sqrt(0.5f), std::sqrt(0.5f), 0);
  EXPECT_VEC_NEAR(child.up(), -std::sqrt(0.5f), -std::sqrt(0.5f), 0);
  const Vector3 p{0.3f, -1.2f, 0};
  EXPECT_TRUE(ApproxEqual(child.InverseTransformPoint(child.TransformPoint(p)), p, kEps));
}

TEST_F(TransformTest, WorldSettersUnderAParentSetTheMatchingLocalValues) {
  Transform& parent = Make("parent");
  parent.SetLocalPosition({-1, 4, 0});
  parent.SetLocalRotation(-30);
  parent.SetLocalScale({0.5f, 3, 1});
  Transform& child = Make("child", &parent);
  child.SetPosition({3, -2, 0});
  child.SetRotation(60);
  EXPECT_VEC_NEAR(child.position(), 3, -2, 0);
  EXPECT_NEAR(child.rotation(), 60, kEps);
  EXPECT_NEAR(child.localRotation(), 90, kEps);
  child.Translate({1, 1, 0});
  EXPECT_VEC_NEAR(child.position(), 4, -1, 0);
}

struct ReparentCase {
  const char* name;
  Vector3 parentPosition;
  float parentRotation;
  Vector3 parentScale;
};

class ReparentKeepingWorld : public EngineTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentKeepingWorld, KeepsPositionRotationAndScale) {
  const ReparentCase& c = GetParam();
  Transform& grand = Make("grand");
  grand.SetLocalRotation(20);
  grand.SetLocalScale({1.5f, 1.5f, 1});
  Transform& parent = Make("parent", &grand);
  parent.SetLocalPosition(c.parentPosition);
  parent.SetLocalRotation(c.parentRotation);
  parent.SetLocalScale(c.parentScale);

  Transform& obj = Make("obj");
  obj.SetLocalPosition({1.25f, -0.75f, 2});
  obj.SetLocalRotation(10);
  obj.SetLocalScale({2, 2, 1});
  const Placement before = WorldPlacement(obj);
  const Vector3 scaleBefore = obj.lossyScale();

  obj.SetParent(&parent, true);
  EXPECT_EQ(obj.parent(), &parent);
  ExpectSamePlacement(WorldPlacement(obj), before);
  EXPECT_NEAR(obj.rotation(), 10, kEps);
  EXPECT_TRUE(ApproxEqual(obj.lossyScale(), scaleBefore, kEps));

  obj.SetParent(nullptr, true);  // and back to the root
  ExpectSamePlacement(WorldPlacement(obj), before);
  EXPECT_VEC_NEAR(obj.localPosition(), 1.25f, -0.75f, 2);
  EXPECT_NEAR(obj.localRotation(), 10, kEps);
  EXPECT_VEC_NEAR(obj.localScale(), 2, 2, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Parents, ReparentKeepingWorld,
    ::testing::Values(ReparentCase{"Translated", {3, -2, 1}, 0, {1, 1, 1}},
                      ReparentCase{"Rotated", {0, 0, 0}, 90, {1, 1, 1}},
                      ReparentCase{"ScaledUniformly", {1, 1, 0}, 0, {0.25f, 0.25f, 1}},
                      ReparentCase{"RotatedAndScaled", {-4, 2.5f, 0}, 135, {3, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, ReparentUnderANonUniformlyScaledParentKeepsTheWorldPlacement) {
  Transform& parent = Make("parent");
  parent.SetLocalPosition({1, 2, 0});
  parent.SetLocalScale({2, 0.5f, 1});
  Transform& obj = Make("obj");
  obj.SetLocalPosition({-3, 5, 0});
  obj.SetLocalScale({1, 1, 1});
  const Placement before = WorldPlacement(obj);
  obj.SetParent(&parent, true);
  ExpectSamePlacement(WorldPlacement(obj), before);
  EXPECT_VEC_NEAR(obj.localScale(), 0.5f, 2, 1);
  EXPECT_VEC_NEAR(obj.localPosition(), -2, 6, 0);
}

TEST_F(TransformTest, ReparentWithoutKeepingWorldKeepsTheLocalPlacement) {
  Transform& parent = Make("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalRotation(90);
  Transform& obj = Make("obj");
  obj.SetLocalPosition({1, 0, 0});
  obj.SetLocalRotation(5);
  obj.SetParent(&parent, false);
  EXPECT_VEC_NEAR(obj.localPosition(), 1, 0, 0);
  EXPECT_NEAR(obj.localRotation(), 5, kEps);
  EXPECT_VEC_NEAR(obj.position(), 10, 1, 0);
  EXPECT_NEAR(obj.rotation(), 95, kEps);
}

TEST_F(TransformTest, RefusesToParentUnderItselfOrItsOwnChild) {
  Transform& a = Make("a");
  Transform& b = Make("b", &a);
  Transform& c = Make("c", &b);
  a.SetLocalPosition({1, 1, 0});
  for (Transform* under : {&c, &b, &a}) {
    log.Clear();
    a.SetParent(under);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Transform.SetParent: '" + under->gameObject().name() + "' is 'a' or one of its children",
                             LogLevel::Error));
  }
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(c.parent(), &b);
  EXPECT_VEC_NEAR(a.position(), 1, 1, 0);
  EXPECT_TRUE(c.IsChildOf(a));
  EXPECT_FALSE(a.IsChildOf(c));
  EXPECT_EQ(&c.root(), &a);
}

TEST_F(TransformTest, SiblingIndexOrdersChildren) {
  Transform& p = Make("p");
  Transform& a = Make("a", &p);
  Transform& b = Make("b", &p);
  Transform& c = Make("c", &p);
  auto order = [&] {
    std::string s;
    for (int i = 0; i < p.childCount(); ++i) s += p.GetChild(i)->gameObject().name();
    return s;
  };
  EXPECT_EQ(order(), "abc");
  EXPECT_EQ(c.GetSiblingIndex(), 2);
  c.SetAsFirstSibling();
  EXPECT_EQ(order(), "cab");
  c.SetSiblingIndex(1);
  EXPECT_EQ(order(), "acb");
  a.SetAsLastSibling();
  EXPECT_EQ(order(), "cba");
  b.SetSiblingIndex(99);  // clamped to the last place
  EXPECT_EQ(order(), "cab");
  b.SetSiblingIndex(-5);  // clamped to the first
  EXPECT_EQ(order(), "bca");
  EXPECT_EQ(p.GetChild(3), nullptr);
  EXPECT_EQ(p.GetChild(-1), nullptr);

  // Roots are siblings in their scene.
  Transform& q = Make("q");
  EXPECT_EQ(q.GetSiblingIndex(), 1);
  q.SetAsFirstSibling();
  EXPECT_EQ(engine->ActiveScene().roots().front().get(), &q.gameObject());
}

TEST_F(TransformTest, ReparentedObjectGoesLastAmongItsNewSiblings) {
  Transform& p = Make("p");
  Make("a", &p);
  Transform& x = Make("x");
  x.SetParent(&p);
  EXPECT_EQ(x.GetSiblingIndex(), 1);
  EXPECT_EQ(engine->ActiveScene().roots().size(), 1u);
}

TEST_F(TransformTest, FindFollowsAPathOfNames) {
  Transform& root = Make("Canvas");
  Transform& panel = Make("Panel", &root);
  Transform& button = Make("Button", &panel);
  Transform& label = Make("Label", &button);
  Make("Button", &root);  // same name elsewhere: only the path decides
  EXPECT_EQ(root.Find("Panel"), &panel);
  EXPECT_EQ(root.Find("Panel/Button"), &button);
  EXPECT_EQ(root.Find("Panel/Button/Label"), &label);
  EXPECT_EQ(panel.Find("Button/Label"), &label);
  EXPECT_EQ(root.Find("Button/Label"), nullptr);
  EXPECT_EQ(root.Find("Panel/Missing"), nullptr);
  EXPECT_EQ(root.Find("Label"), nullptr);  // children only, not any descendant
  button.gameObject().SetActive(false);
  EXPECT_EQ(root.Find("Panel/Button/Label"), &label);  // inactive objects are found too
}

TEST_F(TransformTest, ReparentAcrossScenesMovesTheSubtree) {
  Scene& first = engine->ActiveScene();
  Scene& other = engine->CreateScene("Other");
  Transform& p = GameObject::Create("p", &other).transform();
  Transform& obj = Make("obj");
  Transform& kid = Make("kid", &obj);
  obj.SetParent(&p);
  EXPECT_EQ(obj.gameObject().scene(), &other);
  EXPECT_EQ(kid.gameObject().scene(), &other);
  Ref<GameObject> kidRef(kid.gameObject());
  engine->UnloadScene(first);
  EXPECT_TRUE(kidRef);
  engine->UnloadScene(other);
  EXPECT_FALSE(kidRef);
}

TEST_F(TransformTest, LocalChangesAdvanceTheVersion) {
  Transform& t = Make("t");
  const auto v0 = t.version();
  t.SetLocalPosition({1, 0, 0});
  t.SetLocalRotation(3);
  t.SetLocalScale({2, 2, 2});
  EXPECT_EQ(t.version(), v0 + 3);
}

}  // namespace
}  // namespace skewers
