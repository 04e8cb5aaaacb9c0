// Scene files: several roots built into a new scene, woken at load in hierarchy order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "support/Harness.h"

namespace skewers {
namespace {

// Loads scene files through SceneLoader::LoadScene and checks the hierarchy built, the active
// scene and what each component saw when it woke. ScnManager components in the fixture files
// append one line each to the static list behind Woken(), so a test compares order, references and
// active scene as plain strings. The list outlives a single test, so the fixture empties it before
// each one, after pointing Resources at the template fixtures. The failure test runs several bad
// loads in a row and then checks that none of them left a trace.
std::vector<std::string>& Woken() {
  static std::vector<std::string> woken;
  return woken;
}

/// Writes what it sees at Awake: its order, its references, the active scene. The one with
/// order 3 also creates an object, as managers do at start-up.
class ScnManager final : public Component {
  SKEWERS_TYPE(ScnManager, Component, "Tests.Scene.ScnManager")

 public:
  std::int32_t order = 0;
  Ref<GameObject> camera;
  Ref<ScnManager> peer;

  void Reflect(Reflector& r) override {
    r.Field("order", order);
    r.Field("camera", camera);
    r.Field("peer", peer);
  }
  void Awake() override {
    // Prints the peer's order rather than its name, so "peer=1" shows that the peer's own fields
    // were filled too, not just the reference. A full line reads "3 Main Camera camera=Main Camera
    // peer=1 in TestStart".
    Woken().push_back(std::to_string(order) + " " + gameObject().name() + " camera=" +
                      (camera ? camera->name() : "None") + " peer=" + (peer ? std::to_string(peer->order) : "None") +
                      " in " + Engine::Get().ActiveScene().name());
    // Names no scene, so the object goes into whichever scene is active during Awake. The first
    // test relies on this to show that the new scene is active before anything wakes.
    if (order == 3) GameObject::Create("Made by Awake");
  }
};
SKEWERS_REGISTER_COMPONENT(ScnManager);

class SceneLoaderTest : public testing::EngineTest {
 protected:
  SceneLoaderTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/platform/templates");
    Woken().clear();
  }
  ~SceneLoaderTest() override { Resources::SetAssetRoot({}); }
};

TEST_F(SceneLoaderTest, LoadsEveryRootIntoANewActiveSceneAndWakesThemInHierarchyOrder) {
  Scene& before = engine->CreateScene("Before");
  Scene* scene = SceneLoader::LoadScene("scenes/TestStart");
  ASSERT_TRUE(scene);
  EXPECT_NE(scene, &before);
  EXPECT_EQ(scene->name(), "TestStart");
  EXPECT_EQ(scene->path(), "scenes/TestStart");
  EXPECT_EQ(&engine->ActiveScene(), scene);

  // The file holds two roots. The third comes from the Awake of the manager with order 3 and is
  // listed after them.
  auto roots = scene->GetRootGameObjects();
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->name(), "Managers");
  EXPECT_EQ(roots[1]->name(), "Main Camera");
  EXPECT_EQ(roots[2]->name(), "Made by Awake");
  EXPECT_EQ(roots[1]->tag(), "MainCamera");
  EXPECT_EQ(engine->FindWithTag("MainCamera"), roots[1]);

  // References across roots are set before the first Awake runs.
  EXPECT_EQ(Woken(), (std::vector<std::string>{
                         "1 Managers camera=Main Camera peer=None in TestStart",
                         "2 Audio camera=None peer=None in TestStart",
                         "3 Main Camera camera=Main Camera peer=1 in TestStart",
                     }));
  // Had the old scene still been active during Awake, "Made by Awake" would have ended up here.
  EXPECT_TRUE(before.roots().empty());
}

TEST_F(SceneLoaderTest, SingleRootTemplateLoadsAsAScene) {
  Scene* scene = SceneLoader::LoadScene("scenes/Single");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->name(), "Single");
  ASSERT_EQ(scene->roots().size(), 1u);
  EXPECT_EQ(scene->roots()[0]->name(), "Lone");
  EXPECT_EQ(Woken(), (std::vector<std::string>{"7 Lone camera=None peer=None in Single"}));
}

TEST_F(SceneLoaderTest, BrokenOrMissingSceneLeavesNoSceneAndKeepsTheActiveOne) {
  Scene& current = engine->CreateScene("Current");
  GameObject::Create("Kept", &current);
  // Counted after "Current" exists, so the four failed loads below must bring the number back to
  // exactly this.
  const std::size_t scenes = engine->LoadedScenes().size();

  EXPECT_EQ(SceneLoader::LoadScene("scenes/Broken"), nullptr);
  EXPECT_TRUE(log.Contains("Template error in scenes/Broken.json: Windows/Main: ScnManager.order: expected Int32",
                           LogLevel::Error));
  EXPECT_EQ(SceneLoader::LoadScene("scenes/Overflow"), nullptr);
  EXPECT_TRUE(log.Contains("SceneLoader: cannot load the scene 'scenes/Overflow': Template error in "
                           "scenes/Overflow.json: not valid JSON: number overflow parsing '1e400' (line 5, column 58)",
                           LogLevel::Error));
  EXPECT_EQ(SceneLoader::LoadScene("scenes/Nowhere"), nullptr);
  EXPECT_TRUE(log.Contains("SceneLoader: cannot load the scene 'scenes/Nowhere': Resources: no Template at 'scenes/Nowhere'",
                           LogLevel::Error));
  // Without the ban on '..' this path would lead back to the valid TestStart file, so the refusal
  // is due to the path alone.
  EXPECT_EQ(SceneLoader::LoadScene("../templates/scenes/TestStart"), nullptr);
  EXPECT_TRUE(log.Contains("'..' may not appear", LogLevel::Error));

  EXPECT_EQ(engine->LoadedScenes().size(), scenes);
  EXPECT_EQ(&engine->ActiveScene(), &current);
  EXPECT_EQ(current.roots().size(), 1u);
  EXPECT_TRUE(Woken().empty());
}

}  // namespace
}  // namespace skewers
