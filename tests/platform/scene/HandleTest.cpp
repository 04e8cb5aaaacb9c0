// Handles: a Ref to a destroyed object or component reads empty, whatever path destroyed it, and a
// slot reused by a new object never revives an old handle.
#include "platform/scene/Object.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

class Payload : public Component {
  SKEWERS_TYPE(Payload, Component, "Tests.Payload")
 public:
  // Two tests below read this 7 back through a handle, which shows that the handle reached the
  // live component and not just some non-null pointer.
  int value = 7;
};

// Not added to any object here; it is the mismatched target type for the failing RefCast.
class Other : public Component {
  SKEWERS_TYPE(Other, Component, "Tests.Other")
};

using HandleTest = EngineTest;

// One way to destroy an object. The test body runs one frame after calling it, so a path may
// either destroy at once or leave the work to the end of that frame.
struct DestroyPath {
  const char* name;
  /// Destroys `go` (which has a child "child" carrying a Payload) one way or another.
  void (*destroy)(Engine&, GameObject& go);
};

class HandleAfterDestruction : public EngineTest, public ::testing::WithParamInterface<DestroyPath> {};

TEST_P(HandleAfterDestruction, ReadsEmpty) {
  GameObject& go = GameObject::Create("go");
  Payload& onRoot = go.AddComponent<Payload>();
  GameObject& child = GameObject::Create("child");
  child.transform().SetParent(&go.transform());
  Payload& onChild = child.AddComponent<Payload>();

  // The handles must be taken before the destroy call. After it, go, child, onRoot and onChild
  // refer to destroyed objects, so the checks below go through handles alone.
  Ref<GameObject> object(go), childObject(child);
  Ref<Payload> rootPayload(onRoot), childPayload(onChild);
  Ref<Component> asBase(rootPayload);
  Ref<Transform> transform(go.transform());

  GetParam().destroy(*engine, go);
  RunFrames(1);
  for (bool empty : {!object, !childObject, !rootPayload, !childPayload, !asBase, !transform}) EXPECT_TRUE(empty);
  EXPECT_EQ(rootPayload.Get(), nullptr);
  // The arrow operator on a dead handle yields null instead of failing, so a caller has to test
  // the handle before using a member.
  EXPECT_EQ(childPayload.operator->(), nullptr);
  EXPECT_TRUE(object == nullptr);
  EXPECT_TRUE(nullptr == childObject);
  // A conversion of a dead handle stays dead.
  Ref<Component> converted(childPayload);
  EXPECT_FALSE(converted);
}

// The last argument turns each path's name into the test's name, so GoogleTest needs these names
// to be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Paths, HandleAfterDestruction,
    ::testing::Values(DestroyPath{"Destroy", [](Engine&, GameObject& go) { Object::Destroy(&go); }},
                      DestroyPath{"DestroyImmediate", [](Engine&, GameObject& go) { Object::DestroyImmediate(&go); }},
                      DestroyPath{"UnloadScene", [](Engine& e, GameObject& go) { e.UnloadScene(*go.scene()); }},
                      DestroyPath{"DestroyInactive",
                                  [](Engine&, GameObject& go) {
                                    go.SetActive(false);
                                    Object::Destroy(&go);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandleTest, DestroyedComponentReadsEmptyWhileItsObjectLives) {
  GameObject& go = GameObject::Create("go");
  Ref<Payload> payload(go.AddComponent<Payload>());
  Ref<GameObject> object(go);
  Object::Destroy(payload.Get());
  // Destroy only files a request, so the component can still be read through its handle until the
  // frame has run.
  EXPECT_EQ(payload->value, 7);  // alive until the end of the frame
  RunFrames(1);
  EXPECT_FALSE(payload);
  EXPECT_TRUE(object);
  EXPECT_EQ(go.GetComponent<Payload>(), nullptr);
}

TEST_F(HandleTest, ReusedSlotDoesNotReviveAnOldHandle) {
  GameObject& first = GameObject::Create("first");
  Ref<GameObject> old(first);
  const ObjectId oldId = first.GetInstanceID();
  Object::DestroyImmediate(&first);

  // Freed slots are reused; make objects until one lands in the old slot.
  GameObject* reused = nullptr;
  // Each Create makes two objects with ids, the GameObject and its Transform, so either may take
  // the freed slot. Eight tries bound the search.
  for (int i = 0; i < 8 && !reused; ++i) {
    GameObject& go = GameObject::Create("second");
    // Only the index is compared, because a reused slot gives an id with the same index that is
    // still unequal to the old id.
    if (go.GetInstanceID().index == oldId.index) reused = &go;
    else if (go.transform().GetInstanceID().index == oldId.index) reused = &go;
  }
  // ASSERT rather than EXPECT, since the checks below mean nothing without a reused slot.
  ASSERT_NE(reused, nullptr) << "the slot was never reused, so this test proves nothing";
  EXPECT_FALSE(old);
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_NE(Ref<GameObject>(reused), old);
  EXPECT_EQ(old.Id(), oldId);  // the handle still names what it was made for
}

TEST_F(HandleTest, IdsAreUniqueAndHandlesHashByTarget) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b");
  EXPECT_NE(a.GetInstanceID(), b.GetInstanceID());
  EXPECT_NE(a.GetInstanceID(), a.transform().GetInstanceID());
  // Three handles go in but a appears twice. Equal targets must hash and compare equal, so the set
  // keeps 2.
  std::unordered_set<Ref<GameObject>> set{Ref<GameObject>(a), Ref<GameObject>(b), Ref<GameObject>(a)};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(Ref<GameObject>(b)));
  EXPECT_FALSE(Ref<GameObject>());
  EXPECT_FALSE(Ref<GameObject>(nullptr));
  EXPECT_FALSE(ObjectId{});
}

TEST_F(HandleTest, RefCastChecksTheTargetType) {
  GameObject& go = GameObject::Create("go");
  Ref<Component> base(go.AddComponent<Payload>());
  EXPECT_EQ(RefCast<Payload>(base)->value, 7);
  EXPECT_FALSE(RefCast<Other>(base));
  // The same cast gave a live handle above; once the target is gone it gives an empty one.
  Object::DestroyImmediate(base.Get());
  EXPECT_FALSE(RefCast<Payload>(base));
}

}  // namespace
}  // namespace skewers
