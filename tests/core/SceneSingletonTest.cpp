// SceneSingleton<T>: one instance per scene, found or created in that scene, the errors for
// missing, duplicated and persistent ones, invalid scenes, and the map kept by the instances'
// own hooks.
#include "core/SceneSingleton.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ReportingSingleton.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

using testing::Reporting;

// Drives per-scene singletons through two scenes, Menu and Level, that the fixture creates on the
// running engine. Adding a component whose type derives from Reporting runs its hook, which maps
// the instance to its object's scene or puts an error text in the shared Errors() list; destroying
// it runs the opposite hook. Lookups made directly by a test throw instead, and MessageOf turns
// the exception into text. The error list outlives a fixture, so it is emptied on both sides of a
// test and also midway where earlier reports would blur a check.
std::vector<std::string>& Errors() { return testing::SingletonErrors(); }

class Board : public Reporting<SceneSingleton, Board> {
  SKEWERS_TYPE(Board, Component, "Tests.Board")
};
// The first two arguments are persistence and automatic creation, so this type may be created by a
// lookup; the last one names the new object.
class AutoBoard : public Reporting<SceneSingleton, AutoBoard> {
  SKEWERS_TYPE(AutoBoard, Component, "Tests.AutoBoard")
 public:
  static SingletonAttribute GetSingletonAttribute() { return SingletonAttribute(false, true, HideFlags::None, "棋盘"); }
};
// Automatic as well as persistent, so a refusal to create it can come only from persistence.
class PersistentBoard : public Reporting<SceneSingleton, PersistentBoard> {
  SKEWERS_TYPE(PersistentBoard, Component, "Tests.PersistentBoard")
 public:
  static SingletonAttribute GetSingletonAttribute() { return SingletonAttribute(true, true); }
};
// Derives from Component directly and reports nothing, so several can sit in one scene unnoticed
// until a lookup searches for them.
class LooseBoard : public Component {
  SKEWERS_TYPE(LooseBoard, Component, "Tests.LooseBoard")
};

class SceneSingletonTest : public EngineTest {
 protected:
  SceneSingletonTest() {
    Errors().clear();
    menu = &engine->CreateScene("Menu");
    level = &engine->CreateScene("Level");
  }
  ~SceneSingletonTest() override {
    // Shutting down first lets the destruction hooks add their reports before the list is cleared;
    // in the other order those reports would outlive the test.
    ShutDown();
    Errors().clear();
  }
  template <class T>
  T& AddIn(Scene* scene, const std::string& name) {
    // The object is placed in its scene before the component is added, so the component's hook
    // already finds the right scene.
    return GameObject::Create(name, scene).AddComponent<T>();
  }
  // Catches std::logic_error and what derives from it; another exception type escapes and fails
  // the test. A call that does not throw yields "no error", so the comparison shows a missing
  // exception as a plain text difference.
  template <class F>
  static std::string MessageOf(F&& f) {
    try {
      f();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "no error";
  }
  Scene* menu = nullptr;
  Scene* level = nullptr;
};

TEST_F(SceneSingletonTest, EachSceneYieldsItsOwnInstance) {
  Board& inMenu = AddIn<Board>(menu, "menu board");
  Board& inLevel = AddIn<Board>(level, "level board");
  EXPECT_EQ(SceneSingleton<Board>::InstanceIn(menu), &inMenu);
  EXPECT_EQ(SceneSingleton<Board>::InstanceIn(level), &inLevel);
  EXPECT_TRUE(SceneSingleton<Board>::InstantiatedIn(level));
  EXPECT_EQ(SceneSingleton<Board>::FindInstances(level), std::vector<Board*>{&inLevel});
  EXPECT_TRUE(Errors().empty());

  // The hook reports this duplicate into the list without throwing, so AddIn returns normally and
  // the component exists. The board in Menu does not count against Level.
  AddIn<Board>(level, "second");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"More than one 'Tests.Board' singleton in scene 'Level'."}));
}

TEST_F(SceneSingletonTest, MissingInstanceIsCreatedInThatSceneOnlyWhenAutomaticAndNotPersistent) {
  EXPECT_EQ(MessageOf([&] { SceneSingleton<Board>::InstanceIn(level); }), "Missing 'Tests.Board' singleton in scene 'Level'.");
  EXPECT_EQ(MessageOf([&] { SceneSingleton<PersistentBoard>::InstanceIn(level); }), "Scene singletons cannot be persistent.");
  // Neither refused lookup left a half-made object behind in the scene.
  EXPECT_TRUE(level->roots().empty());

  AutoBoard* made = SceneSingleton<AutoBoard>::InstanceIn(level);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().scene(), level);
  EXPECT_EQ(made->gameObject().name(), "棋盘");
  // The second lookup must return the mapped instance; creating again would give Level two root
  // objects.
  EXPECT_EQ(SceneSingleton<AutoBoard>::InstanceIn(level), made);
  EXPECT_EQ(level->roots().size(), 1u);
  EXPECT_FALSE(SceneSingleton<AutoBoard>::InstantiatedIn(menu));
}

TEST_F(SceneSingletonTest, TwoUnreportedInstancesInOneSceneAreAnError) {
  AddIn<LooseBoard>(level, "a");
  AddIn<LooseBoard>(level, "b");
  AddIn<LooseBoard>(menu, "c");
  EXPECT_EQ(MessageOf([&] { SceneSingleton<LooseBoard>::InstanceIn(level); }),
            "More than one 'Tests.LooseBoard' singleton in scene 'Level'.");
  // Menu holds a single board, so the search succeeds even though Level has two. Finding it does
  // not map it, unlike Singleton, which records what its lookup finds.
  EXPECT_NE(SceneSingleton<LooseBoard>::InstanceIn(menu), nullptr);
  EXPECT_FALSE(SceneSingleton<LooseBoard>::InstantiatedIn(menu)) << "found, but nothing mapped it";
}

TEST_F(SceneSingletonTest, InvalidScenesAreRefused) {
  EXPECT_EQ(MessageOf([] { SceneSingleton<Board>::InstanceIn(nullptr); }),
            "Scene '' is invalid and cannot be used in singleton operations.");
  AddIn<Board>(level, "board");
  engine->UnloadScene(*level);  // the board's destruction hook unmaps it while the scene is valid
  EXPECT_TRUE(Errors().empty());
  Scene* gone = level;
  // An unloaded scene gives the same text as a null one, with an empty name and not "Level".
  EXPECT_EQ(MessageOf([&] { SceneSingleton<Board>::InstantiatedIn(gone); }),
            "Scene '' is invalid and cannot be used in singleton operations.");
  // The persistent scene passes the validity check; the ban on persistent singletons is a separate
  // rule that looks at the type.
  EXPECT_NO_THROW(SceneSingleton<Board>::EnsureSceneValid(&engine->PersistentScene()));
}

TEST_F(SceneSingletonTest, DestroyingAnUnmappedInstanceIsAnErrorAndTheMappedOneUnmaps) {
  Board& first = AddIn<Board>(level, "first");
  GameObject& second = GameObject::Create("second", level);
  // This component is reported as a duplicate but stays on its object, which is how an unmapped
  // instance comes to be destroyed below.
  second.AddComponent<Board>();
  // Drops the duplicate report, so the next comparison sees only what the destruction adds.
  Errors().clear();

  Object::Destroy(&second);
  // A frame runs before the checks, so they do not depend on Destroy acting at once.
  RunFrames(1);
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{"Trying to destroy invalid instance of 'Tests.Board' singleton in scene 'Level'."}));
  // Destroying the duplicate must not remove the mapping of the first instance.
  EXPECT_EQ(SceneSingleton<Board>::InstanceIn(level), &first);

  Errors().clear();
  Object::Destroy(&first.gameObject());
  RunFrames(1);
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(SceneSingleton<Board>::InstantiatedIn(level));
  // If the old mapping had survived, this hook would report a second instance.
  Board& replacement = AddIn<Board>(level, "replacement");
  EXPECT_TRUE(Errors().empty()) << "the scene is free for a new instance";
  EXPECT_EQ(SceneSingleton<Board>::InstanceIn(level), &replacement);
}

}  // namespace
}  // namespace skewers
