// Transform: local and world placement under translated, rotated and scaled parents, re-parenting
// with and without keeping the world placement, sibling order, lookup by path, the refusal
// to parent an object under itself or its own child, and the cached world placement, which must
// follow every change of the object, its parents and its chain of parents.
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

using TransformTest = EngineTest;

// Absolute tolerance for float rounding. The coordinates in these tests stay small, so one fixed
// bound serves positions, angles in degrees and scales alike.
constexpr float kEps = 1e-4f;

// Copies the vector into v_ first, so an expression such as child.position() is evaluated once for
// all three checks. The do/while wrapper makes the macro a single statement that takes its own
// semicolon.
#define EXPECT_VEC_NEAR(actual, x_, y_, z_)                 \
  do {                                                      \
    const Vector3 v_ = (actual);                            \
    EXPECT_NEAR(v_.x, (x_), kEps) << #actual;               \
    EXPECT_NEAR(v_.y, (y_), kEps) << #actual;               \
    EXPECT_NEAR(v_.z, (z_), kEps) << #actual;               \
  } while (false)

// Attaches without keeping the world placement, so a new object's local values are left as they
// were created. With no parent the object stays a root of its scene. The reference belongs to the
// GameObject and dangles once that object is destroyed.
Transform& Make(const char* name, Transform* parent = nullptr) {
  Transform& t = GameObject::Create(name).transform();
  if (parent) t.SetParent(parent, false);
  return t;
}

/// Where the transform maps its own local unit axes: checks the whole world placement, not only
/// the position.
struct Placement {
  // xAxis and yAxis are the mapped points (1,0,0) and (0,1,0), not directions, so they include the
  // translation. A wrong angle or scale shows as a shifted tip even when the origin is right.
  // Scale along z does not show here.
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

  // The parent's scale turns (1,0) into (2,0), its quarter turn gives (0,2), and adding (2,3)
  // gives (2,5). Depth is 1 + 0.5 * 1 = 1.5.
  EXPECT_VEC_NEAR(child.position(), 2, 5, 1.5f);  // (1,0) scaled by 2, turned a quarter left
  EXPECT_NEAR(child.rotation(), 135, kEps);
  EXPECT_VEC_NEAR(child.lossyScale(), 2, 2, 1);
  // The axes have unit length despite the scale of 2: right is (cos 135, sin 135) and up is (-sin
  // 135, cos 135).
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
  // The parent contributes -30 degrees, so a world angle of 60 needs a local one of 60 - (-30) =
  // 90.
  EXPECT_NEAR(child.localRotation(), 90, kEps);
  // The offset is applied along the world axes: the result moves by exactly (1,1) although the
  // child is turned by 60 degrees and its parent is scaled unevenly.
  child.Translate({1, 1, 0});
  EXPECT_VEC_NEAR(child.position(), 4, -1, 0);
}

// One parent placement to test. The name becomes the suffix of the generated test's name, so it
// must be unique in the suite and hold just letters and digits.
struct ReparentCase {
  const char* name;
  Vector3 parentPosition;
  float parentRotation;
  Vector3 parentScale;
};

class ReparentKeepingWorld : public EngineTest, public ::testing::WithParamInterface<ReparentCase> {};

// Every parent here scales x and y equally. With uneven scale, a turned object would be sheared,
// and no local rotation and scale could reproduce its world placement. In RotatedAndScaled the
// parents add up to 155 degrees and a scale of 4.5, so obj needs a local rotation of 10 - 155 =
// -145 and a local x scale of 2 / 4.5.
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
  // Taken by value before the move, because obj is a live reference and would report the new
  // placement afterwards.
  const Placement before = WorldPlacement(obj);
  const Vector3 scaleBefore = obj.lossyScale();

  obj.SetParent(&parent, true);
  EXPECT_EQ(obj.parent(), &parent);
  ExpectSamePlacement(WorldPlacement(obj), before);
  EXPECT_NEAR(obj.rotation(), 10, kEps);
  EXPECT_TRUE(ApproxEqual(obj.lossyScale(), scaleBefore, kEps));

  // A root has no parent to compose with, so its local values must equal its world values. That
  // makes the numbers set at the start the expected result, and errors from either conversion
  // would show here.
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

// Uneven scale can be undone exactly here because neither object is turned. The local scale is 1 /
// 2 and 1 / 0.5, and the local position is (-3 - 1) / 2 = -2 and (5 - 2) / 0.5 = 6.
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
  // The unchanged local (1,0) is turned a quarter left to (0,1) and then moved by the parent's
  // (10,0). The angles add up to 90 + 5 = 95.
  EXPECT_VEC_NEAR(obj.position(), 10, 1, 0);
  EXPECT_NEAR(obj.rotation(), 95, kEps);
}

TEST_F(TransformTest, RefusesToParentUnderItselfOrItsOwnChild) {
  Transform& a = Make("a");
  Transform& b = Make("b", &a);
  Transform& c = Make("c", &b);
  a.SetLocalPosition({1, 1, 0});
  // Tries the grandchild, the direct child and the object itself, so the check has to walk the
  // whole chain of parents and not just compare one level.
  for (Transform* under : {&c, &b, &a}) {
    // Cleared in each round, so the count of one line below belongs to this refusal alone.
    log.Clear();
    a.SetParent(under);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Transform.SetParent: '" + under->gameObject().name() + "' is 'a' or one of its children",
                             LogLevel::Error));
  }
  // A refused call must leave the hierarchy and placement exactly as they were, including the
  // links below the object.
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
  // The names are single letters, so joining them in child order spells the order out as a string.
  auto order = [&] {
    std::string s;
    for (int i = 0; i < p.childCount(); ++i) s += p.GetChild(i)->gameObject().name();
    return s;
  };
  EXPECT_EQ(order(), "abc");
  EXPECT_EQ(c.GetSiblingIndex(), 2);
  c.SetAsFirstSibling();
  EXPECT_EQ(order(), "cab");
  // The index is the place after the move: taking c out of "cab" leaves "ab", and inserting it at
  // 1 gives "acb".
  c.SetSiblingIndex(1);
  EXPECT_EQ(order(), "acb");
  a.SetAsLastSibling();
  EXPECT_EQ(order(), "cba");
  b.SetSiblingIndex(99);  // clamped to the last place
  EXPECT_EQ(order(), "cab");
  b.SetSiblingIndex(-5);  // clamped to the first
  EXPECT_EQ(order(), "bca");
  // With three children the valid indexes are 0 to 2. Unlike SetSiblingIndex, GetChild does not
  // clamp; it returns null outside that range.
  EXPECT_EQ(p.GetChild(3), nullptr);
  EXPECT_EQ(p.GetChild(-1), nullptr);

  // Roots are siblings in their scene.
  Transform& q = Make("q");
  // p is the other root and was made first, so q comes second. The children of p do not count.
  EXPECT_EQ(q.GetSiblingIndex(), 1);
  q.SetAsFirstSibling();
  EXPECT_EQ(engine->ActiveScene().roots().front().get(), &q.gameObject());
}

TEST_F(TransformTest, ReparentedObjectGoesLastAmongItsNewSiblings) {
  Transform& p = Make("p");
  Make("a", &p);
  Transform& x = Make("x");
  // x leaves the list of roots as it joins p, which already holds a at index 0. That leaves p as
  // the scene's one root.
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
  // The first name matches the Button directly under the root, which has no children. The search
  // does not go on to the Button inside Panel, whose Label would match the rest.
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
  // Ref tests false once its object is destroyed, so it can be checked after the scenes are
  // unloaded, when the plain references may no longer be used.
  Ref<GameObject> kidRef(kid.gameObject());
  // Unloading the old scene must leave kid alive and unloading the new one must destroy it, which
  // shows that ownership moved along with the subtree and not just the reported scene.
  engine->UnloadScene(first);
  EXPECT_TRUE(kidRef);
  engine->UnloadScene(other);
  EXPECT_FALSE(kidRef);
}

// ---- The cached world placement ----

/// The world matrix composed afresh from the local placements up the chain, as if nothing
/// were cached.
Transform::Affine ComposedWorld(const Transform& t) {
  // Each parent's matrix goes on the left, because a point passes through the innermost placement
  // first. For a leaf the product is grand * parent * child * leaf; the reverse order would give a
  // wrong result as soon as a parent is turned or scaled.
  Transform::Affine m = t.LocalMatrix();
  for (const Transform* p = t.parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
  return m;
}
// Turns about a single axis simply add up. The sum is not wrapped, so rotation() must not wrap
// either: a parent at 30 degrees turned by -40 has to read -10, not 350.
float ComposedRotation(const Transform& t) {
  float r = t.localRotation();
  for (const Transform* p = t.parent(); p; p = p->parent()) r += p->localRotation();
  return r;
}
// Multiplies axis by axis and ignores rotation, as lossyScale() must. Under an uneven scale and a
// turn this differs from the true shape, which the matrix comparison covers.
Vector3 ComposedScale(const Transform& t) {
  Vector3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale());
  return s;
}
// Compares the cached results with values composed from local ones. The trace adds the stage and
// the object's name to a failure, since the same checks run for many transforms.
void ExpectCurrent(const Transform& t, const std::string& where) {
  SCOPED_TRACE(where + ": " + t.gameObject().name());
  const Transform::Affine want = ComposedWorld(t), got = t.WorldMatrix();
  for (auto [g, w] : {std::pair{got.a, want.a}, {got.b, want.b}, {got.c, want.c}, {got.d, want.d},
                      {got.tx, want.tx}, {got.ty, want.ty}, {got.z, want.z}, {got.sz, want.sz}})
    EXPECT_NEAR(g, w, kEps);
  // Each accessor is checked as well as the matrix, so one that answers from an outdated value is
  // caught even when WorldMatrix() is current.
  EXPECT_VEC_NEAR(t.position(), want.tx, want.ty, want.z);
  EXPECT_NEAR(t.rotation(), ComposedRotation(t), kEps);
  EXPECT_TRUE(ApproxEqual(t.lossyScale(), ComposedScale(t), kEps));
  EXPECT_TRUE(ApproxEqual(t.TransformPoint({1, 2, 0}), want.Apply({1, 2, 0}), kEps));
}

/// grand > parent > child, with a leaf below the child and an unrelated root `other`, every one
/// placed off the origin, turned and scaled.
struct Chain {
  // Members are initialized in declaration order, so each parent must be declared above its
  // children. These are references: a Chain going out of scope destroys none of its objects.
  Transform& grand = Make("grand");
  Transform& parent = Make("parent", &grand);
  Transform& child = Make("child", &parent);
  Transform& leaf = Make("leaf", &child);
  Transform& other = Make("other");
  Chain() {
    grand.SetLocalPosition({1, 2, 0});
    grand.SetLocalRotation(30);
    parent.SetLocalPosition({-2, 0.5f, 1});
    parent.SetLocalScale({2, 2, 1});
    child.SetLocalPosition({0.5f, 1, 0});
    child.SetLocalRotation(-15);
    leaf.SetLocalPosition({1, 0, 0});
    other.SetLocalPosition({4, -3, 0});
    other.SetLocalRotation(90);
    other.SetLocalScale({0.5f, 0.5f, 1});
  }
  /// Reads every placement, so each one is cached before a change.
  void ReadAll() const {
    for (const Transform* t : {&grand, &parent, &child, &leaf, &other}) (void)t->position();
  }
};

// A change made to a Chain. It is run twice on the same one, so it must also be meaningful from
// the state its first run leaves.
struct StaleCase {
  const char* name;
  std::function<void(Chain&)> change;
};

class CachedWorldPlacement : public EngineTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(CachedWorldPlacement, FollowsTheChange) {
  Chain c;
  // Fills the caches first. Without this the change might find nothing cached, and a missing
  // invalidation would go unnoticed.
  c.ReadAll();
  GetParam().change(c);
  // Reads child and leaf before their parents, so they have to notice a change higher up by
  // themselves and cannot profit from an earlier read that already refreshed the parent.
  for (const Transform* t : {&c.child, &c.leaf, &c.parent, &c.grand, &c.other}) ExpectCurrent(*t, "after the change");
  c.ReadAll();
  GetParam().change(c);  // the same change once more, from placements cached after the first
  for (const Transform* t : {&c.child, &c.leaf, &c.parent, &c.grand, &c.other}) ExpectCurrent(*t, "done twice");
}

// Cases that switch parents pick the target from the current parent, so the second run moves the
// object back and is a real change too. Expected values are composed from the local ones, so these
// cases test whether the cache is current, not whether the world placement was kept.
INSTANTIATE_TEST_SUITE_P(
    Changes, CachedWorldPlacement,
    ::testing::Values(
        StaleCase{"GrandparentMoved", [](Chain& c) { c.grand.SetLocalPosition(c.grand.localPosition() + Vector3{1, -1, 0}); }},
        StaleCase{"GrandparentMovedThroughTheWorldSetter",
                  [](Chain& c) { c.grand.SetPosition(c.grand.position() + Vector3{0.5f, 0.5f, 0}); }},
        StaleCase{"ParentTurned", [](Chain& c) { c.parent.SetLocalRotation(c.parent.localRotation() + 25); }},
        StaleCase{"ParentTurnedThroughTheWorldSetter", [](Chain& c) { c.parent.SetRotation(c.parent.rotation() - 40); }},
        StaleCase{"GrandparentScaled", [](Chain& c) { c.grand.SetLocalScale(Vector3::Scale(c.grand.localScale(), {1.5f, 0.5f, 1})); }},
        StaleCase{"ParentMovedUnderAnotherKeepingWorld",
                  [](Chain& c) { c.parent.SetParent(c.parent.parent() == &c.other ? &c.grand : &c.other, true); }},
        StaleCase{"ParentMovedUnderAnotherKeepingLocal",
                  [](Chain& c) { c.parent.SetParent(c.parent.parent() == &c.other ? &c.grand : &c.other, false); }},
        StaleCase{"ChildMovedToTheRoot",
                  [](Chain& c) { c.child.SetParent(c.child.parent() ? nullptr : &c.parent, false); }},
        StaleCase{"NewParentMovedAfterTheMove",
                  [](Chain& c) {
                    // The read after the move caches the subtree under its new parent, so the next
                    // change must reach it through the new link.
                    c.parent.SetParent(&c.other, false);
                    c.ReadAll();
                    c.other.SetLocalPosition(c.other.localPosition() + Vector3{-1, 2, 0});
                  }},
        StaleCase{"OldParentMovedAfterTheMove",
                  [](Chain& c) {
                    // The opposite direction: once child has left, moving its former parent must
                    // not affect child or leaf.
                    c.child.SetParent(&c.other, false);
                    c.ReadAll();
                    c.parent.SetLocalPosition(c.parent.localPosition() + Vector3{3, 3, 0});
                  }},
        StaleCase{"ChildMovedBetweenReadsOfItsLeaf",
                  [](Chain& c) {
                    // The read in between makes the leaf current again after the first change. The
                    // second change comes from higher up and must make it outdated once more.
                    c.child.Translate({0.25f, 0, 0});
                    (void)c.leaf.position();
                    c.parent.SetLocalRotation(c.parent.localRotation() + 10);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, ADestructionHookReadsThePlacementOfItsParentsLastMove) {
  Chain c;
  c.ReadAll();
  Vector3 heard;
  AddRecorder(c.leaf.gameObject(), "leaf").On("OnDestroy", [&](testing::Recorder& r) { heard = r.transform().position(); });
  // Moves the chain after everything was cached and reads nothing through the cache before the
  // destruction, so the hook itself makes the first read after the move.
  c.grand.SetLocalPosition({-5, 7, 0});
  // Composed before the destruction, while the chain of parents still exists, and from local
  // values, so that it does not refresh the cache the hook is going to read.
  const Vector3 want = ComposedWorld(c.leaf).Apply({0, 0, 0});
  Object::Destroy(&c.grand.gameObject());
  RunFrames(1);
  EXPECT_TRUE(ApproxEqual(heard, want, kEps));
}

TEST_F(TransformTest, ObjectsMadeAfterOthersWereDestroyedStartWithTheirOwnPlacement) {
  // The allocator may hand a new object the memory of one just destroyed; nothing cached for
  // the old one may show through.
  for (int round = 0; round < 4; ++round) {
    Chain c;
    // Gives each round its own position, such as (1,-1) and then (2,-2), so a value left over from
    // the round before cannot pass as the right one.
    c.grand.SetLocalPosition({static_cast<float>(round), -static_cast<float>(round), 0});
    c.ReadAll();
    for (const Transform* t : {&c.grand, &c.parent, &c.child, &c.leaf}) ExpectCurrent(*t, "round " + std::to_string(round));
    // Destroying grand takes parent, child and leaf with it; other is a separate root and needs
    // its own call. No member of c may be used after these two lines.
    Object::DestroyImmediate(&c.grand.gameObject());
    Object::DestroyImmediate(&c.other.gameObject());
  }
}

TEST_F(TransformTest, TheWorldStampChangesExactlyWhenThePlacementMayHave) {
  Chain c;
  const auto stamp = c.leaf.worldStamp();
  EXPECT_NE(stamp, 0u);
  // Frames pass without any change, so the stamp must depend on placement and not on time.
  RunFrames(2);
  EXPECT_EQ(c.leaf.worldStamp(), stamp) << "nothing moved";
  c.other.SetLocalPosition({9, 9, 0});
  EXPECT_EQ(c.leaf.worldStamp(), stamp) << "an unrelated object moved";
  c.grand.SetLocalRotation(5);
  const auto afterMove = c.leaf.worldStamp();
  EXPECT_NE(afterMove, stamp) << "a grandparent turned";
  // Keeps the world placement, yet the stamp must still change. A differing stamp therefore means
  // that the placement may have changed, not that it did.
  c.child.SetParent(&c.other, true);
  EXPECT_NE(c.leaf.worldStamp(), afterMove) << "the chain of parents changed";
  // A set drops duplicates, so five transforms give five entries just when all their stamps
  // differ.
  std::set<std::uint64_t> stamps;
  for (const Transform* t : {&c.grand, &c.parent, &c.child, &c.leaf, &c.other}) stamps.insert(t->worldStamp());
  EXPECT_EQ(stamps.size(), 5u) << "no two transforms share a stamp";
}

TEST_F(TransformTest, LocalChangesAdvanceTheVersion) {
  Transform& t = Make("t");
  const auto v0 = t.version();
  t.SetLocalPosition({1, 0, 0});
  t.SetLocalRotation(3);
  t.SetLocalScale({2, 2, 2});
  // Each of the three setters counts exactly once, so one that skips the version or advances it
  // twice fails here.
  EXPECT_EQ(t.version(), v0 + 3);
}

}  // namespace
}  // namespace skewers
