// Scenes: finding components by type over every loaded scene in hierarchy order, objects that
// survive scene loads in the persistent scene, and unloading.
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;
using testing::Recorder;

class Marker : public Component {
  SKEWERS_TYPE(Marker, Component, "Tests.Marker")
 public:
  explicit Marker(std::string id) : id(std::move(id)) {}
  std::string id;
};

class SpecialMarker : public Marker {
  SKEWERS_TYPE(SpecialMarker, Marker, "Tests.SpecialMarker")
 public:
  using Marker::Marker;
};

/// Told from the others by its declared type alone (it is final and declares its names).
class FinalMarker final : public Marker {
  SKEWERS_TYPE(FinalMarker, Marker, "Tests.FinalMarker")
 public:
  using Marker::Marker;
};

/// Final but without names of its own: its declared type is Marker's, so only a dynamic_cast
/// tells it from a plain marker.
class QuietMarker final : public Marker {
 public:
  using Marker::Marker;
};

static_assert(detail::ExactlyTyped<FinalMarker>);
static_assert(!detail::ExactlyTyped<QuietMarker>, "its declared type is its base's");
static_assert(!detail::ExactlyTyped<Marker>, "a marker's subclasses are markers too");

template <class T>
std::vector<std::string> Ids(const std::vector<T*>& found) {
  std::vector<std::string> out;
  for (T* m : found) out.push_back(m->id);
  return out;
}

/// Two scenes and the persistent one:
///   A: a1 [a1c (inactive), a1d], a2 (two markers, the second special)
///   B: b1 (inactive) [b1c]
///   persistent: p1
class SceneTest : public EngineTest {
 protected:
  SceneTest() : a(engine->CreateScene("A", "scenes/A")), b(engine->CreateScene("B", "scenes/B")) {
    GameObject& a1 = Make("a1", a);
    Make("a1c", a, &a1).SetActive(false);
    Make("a1d", a, &a1);
    GameObject& a2 = Make("a2", a);
    a2.AddComponent<SpecialMarker>("a2b");
    GameObject& b1 = Make("b1", b);
    Make("b1c", b, &b1);
    b1.SetActive(false);
    Make("p1", a).DontDestroyOnLoad();
  }

  GameObject& Make(const std::string& name, Scene& scene, GameObject* parent = nullptr) {
    GameObject& go = GameObject::Create(name, &scene);
    if (parent) go.transform().SetParent(&parent->transform(), false);
    go.AddComponent<Marker>(name);
    return go;
  }
  GameObject& Named(const std::string& id) {
    for (Marker* m : engine->FindObjectsOfType<Marker>(true))
      if (m->id == id) return m->gameObject();
    throw std::runtime_error("no object " + id);
  }

  Scene& a;
  Scene& b;
};

using Ids_ = std::vector<std::string>;

TEST_F(SceneTest, FindsByTypeInHierarchyOrderOverEveryLoadedScene) {
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>()), (Ids_{"a1", "a1d", "a2", "a2b", "p1"}));
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>(true)),
            (Ids_{"a1", "a1c", "a1d", "a2", "a2b", "b1", "b1c", "p1"}));
  EXPECT_EQ(Ids(engine->FindObjectsOfType<SpecialMarker>()), Ids_{"a2b"});
  EXPECT_EQ(engine->FindObjectOfType<Marker>()->id, "a1");
  EXPECT_EQ(engine->FindObjectOfType<SpecialMarker>()->id, "a2b");

  Named("a2").transform().SetAsFirstSibling();
  Named("a1d").transform().SetAsFirstSibling();
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>()), (Ids_{"a2", "a2b", "a1", "a1d", "p1"}));
}

TEST_F(SceneTest, AFinalTypeIsFoundByItsDeclaredTypeAndOneWithoutNamesOfItsOwnByItsClass) {
  GameObject& mixed = Make("mixed", a);  // a plain marker first
  mixed.AddComponent<QuietMarker>("quiet");
  mixed.AddComponent<FinalMarker>("final");
  mixed.AddComponent<SpecialMarker>("special");
  ASSERT_NE(mixed.GetComponent<FinalMarker>(), nullptr);
  EXPECT_EQ(mixed.GetComponent<FinalMarker>()->id, "final");
  ASSERT_NE(mixed.GetComponent<QuietMarker>(), nullptr);
  EXPECT_EQ(mixed.GetComponent<QuietMarker>()->id, "quiet") << "not the plain marker that shares its declared type";
  EXPECT_EQ(Ids(mixed.GetComponents<FinalMarker>()), Ids_{"final"});
  EXPECT_EQ(Ids(mixed.GetComponents<Marker>()), (Ids_{"mixed", "quiet", "final", "special"}));
  EXPECT_EQ(Ids(engine->FindObjectsOfType<FinalMarker>()), Ids_{"final"});
  EXPECT_EQ(engine->FindObjectOfType<QuietMarker>()->id, "quiet");
  EXPECT_EQ(Named("a1").GetComponent<FinalMarker>(), nullptr) << "a plain marker is no final one";

  Object::Destroy(mixed.GetComponent<FinalMarker>());
  EXPECT_EQ(engine->FindObjectOfType<FinalMarker>(), nullptr) << "one waiting for destruction is not found";
}

TEST_F(SceneTest, InactiveObjectsAreFoundOnlyWhenAsked) {
  Named("a1").SetActive(false);
  Named("a2").SetActive(false);
  EXPECT_EQ(engine->FindObjectOfType<Marker>()->id, "p1");
  EXPECT_EQ(engine->FindObjectOfType<SpecialMarker>(), nullptr);
  EXPECT_EQ(engine->FindObjectOfType<SpecialMarker>(true)->id, "a2b");
  Named("b1").SetActive(true);
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>()), (Ids_{"b1", "b1c", "p1"}));
}

// Fault guarded: a lookup that finds a component waiting for destruction (FindObjectOfType did
// not skip them at all; both skipped only components destroyed on their own, not those of an
// object, or of a child of one, being destroyed). A singleton that finds a second instance
// destroys that object; a lookup in the same frame must not find the one that is going.
TEST_F(SceneTest, FindSkipsComponentsOfObjectsWaitingForDestruction) {
  Object::Destroy(&Named("a1"));  // a1 and its children
  Object::Destroy(Named("a2").GetComponent<SpecialMarker>());
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>(true)), (Ids_{"a2", "b1", "b1c", "p1"}));
  EXPECT_EQ(engine->FindObjectOfType<Marker>()->id, "a2");
  EXPECT_EQ(engine->FindObjectOfType<SpecialMarker>(true), nullptr);
  RunFrames(1);
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>(true)), (Ids_{"a2", "b1", "b1c", "p1"}));
}

TEST_F(SceneTest, PersistentObjectsSurviveUnloadingTheirScene) {
  GameObject& keep = GameObject::Create("Managers", &a);
  Recorder& keptRecorder = AddRecorder(keep, "keep");
  GameObject& kid = GameObject::Create("AudioMgr", &a);
  kid.transform().SetParent(&keep.transform());
  AddRecorder(GameObject::Create("Level", &a), "gone");
  kid.DontDestroyOnLoad();  // a child marks its root
  kid.DontDestroyOnLoad();  // twice is once
  Ref<Recorder> kept(keptRecorder);

  EXPECT_EQ(keep.scene(), &engine->PersistentScene());
  EXPECT_EQ(kid.scene(), &engine->PersistentScene());
  EXPECT_EQ(engine->PersistentScene().roots().size(), 2u);  // p1, Managers
  EXPECT_EQ(engine->LoadedScenes().back(), &engine->PersistentScene());

  trace.clear();
  engine->UnloadScene(a);
  EXPECT_EQ(trace, (std::vector<std::string>{"gone.OnDisable", "gone.OnDestroy"}));
  EXPECT_TRUE(kept);
  EXPECT_EQ(&engine->ActiveScene(), &b);  // the next loaded scene becomes active
  EXPECT_EQ(Ids(engine->FindObjectsOfType<Marker>()), (Ids_{"p1"}));
  RunFrames(2);
  EXPECT_TRUE(kept);

  engine->UnloadScene(engine->PersistentScene());  // empties it; the scene itself stays
  EXPECT_FALSE(kept);
  EXPECT_EQ(engine->LoadedScenes().back(), &engine->PersistentScene());
  EXPECT_TRUE(engine->PersistentScene().roots().empty());
}

TEST_F(SceneTest, ScenesListInLoadOrderAndCreationFallsIntoTheActiveOne) {
  const std::vector<Scene*> loaded = engine->LoadedScenes();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0], &a);
  EXPECT_EQ(loaded[1], &b);
  EXPECT_EQ(a.path(), "scenes/A");
  EXPECT_EQ(&engine->ActiveScene(), &a);  // the first scene made
  engine->SetActiveScene(b);
  EXPECT_EQ(GameObject::Create("new").scene(), &b);
  engine->UnloadScene(b);
  engine->UnloadScene(a);
  EXPECT_EQ(engine->LoadedScenes().size(), 1u);
  GameObject& after = GameObject::Create("after");  // a fresh scene is made for it
  EXPECT_NE(after.scene(), &engine->PersistentScene());
  EXPECT_EQ(engine->LoadedScenes().size(), 2u);
}

TEST_F(SceneTest, FindWithTagTakesTheFirstActiveObject) {
  Named("a1d").SetTag("Player");
  Named("a1c").SetTag("Player");  // inactive: never found
  Named("p1").SetTag("Player");
  EXPECT_EQ(engine->FindWithTag("Player"), &Named("a1d"));
  Named("a1").SetActive(false);
  EXPECT_EQ(engine->FindWithTag("Player"), &Named("p1"));
  EXPECT_EQ(engine->FindWithTag("Missing"), nullptr);
}

}  // namespace
}  // namespace skewers
