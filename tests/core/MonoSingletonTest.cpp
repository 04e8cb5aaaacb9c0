// The singleton bases: MonoSingleton<T>::Instance, the destruction steps of QuilMono and of
// component managers, update priorities, and BaseAttribute.
#include "core/MonoSingleton.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/BaseAttribute.h"
#include "core/FrameCallback.h"

namespace skewers {
namespace {

using testing::CoreTest;
using testing::ListenerMono;
using testing::TestMgr;

using MonoSingletonTest = CoreTest;

// The made object's name is "(singleton) " followed by the name the type is registered under. The
// second call must return the same pointer, and the count of one shows that it added nothing.
TEST_F(MonoSingletonTest, InstanceWithNoneInTheScenesMakesOneThatSurvivesSceneLoads) {
  TestMgr* made = TestMgr::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().name(), "(singleton) Tests.TestMgr");
  EXPECT_EQ(made->gameObject().scene(), &engine->PersistentScene());
  EXPECT_EQ(TestMgr::Instance(), made);
  EXPECT_EQ(engine->FindObjectsOfType<TestMgr>().size(), 1u);
}

TEST_F(MonoSingletonTest, InstanceTakesTheFirstOfTheSceneAndMakesNone) {
  GameObject& inactive = GameObject::Create("inactive");
  // Deactivated before the component is added, so the component never sits on an active object.
  // Being created first, this object would win if inactive ones were considered.
  inactive.SetActive(false);
  inactive.AddComponent<TestMgr>();
  TestMgr& first = AddOn<TestMgr>("first");
  AddOn<TestMgr>("second");
  EXPECT_EQ(TestMgr::Instance(), &first) << "the first active one, in hierarchy order";
  // With inactive objects included the count is three: the inactive one, "first" and "second". A
  // fourth would mean that Instance() had made its own.
  EXPECT_EQ(engine->FindObjectsOfType<TestMgr>(true).size(), 3u);
  EXPECT_TRUE(engine->PersistentScene().roots().empty());
}

TEST_F(MonoSingletonTest, InstanceAfterTheComponentWasDestroyedYieldsNothing) {
  TestMgr* mgr = TestMgr::Instance();
  Object::Destroy(&mgr->gameObject());
  // Destroy takes effect as the frame runs, so the checks need one frame to pass.
  RunFrames(1);
  // The flag is raised by the component's destruction, although the engine is still running here.
  // While it is up, Instance() returns null instead of making a replacement.
  EXPECT_TRUE(TestMgr::applicationIsQuitting());
  EXPECT_EQ(TestMgr::Instance(), nullptr);
  EXPECT_EQ(engine->FindObjectOfType<TestMgr>(), nullptr) << "and makes no other";
  Restart({});
  EXPECT_FALSE(TestMgr::applicationIsQuitting()) << "a new run starts afresh";
  EXPECT_NE(TestMgr::Instance(), nullptr);
}

TEST_F(MonoSingletonTest, EveryComponentManagerIsFoundThroughTheCommonBase) {
  TestMgr& mgr = AddOn<TestMgr>("mgr");
  AddOn<ListenerMono>("not a manager");
  // MonoSingleton<> with its default argument is the base shared by the managers, so one search
  // finds them whatever their own type. ListenerMono does not derive from it and stays out of the
  // result.
  auto found = engine->FindObjectsOfType<MonoSingleton<>>();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &mgr);
  EXPECT_EQ(&found[0]->GetType(), &TestMgr::StaticType());
  EXPECT_NE(dynamic_cast<ISingleton*>(found[0]), nullptr);
}

TEST_F(MonoSingletonTest, DestroyingAQuilMonoDropsItsSubscriptionsAndAManagerKeepsThem) {
  DelegateMgr& bus = Bus();
  ListenerMono& mono = AddOn<ListenerMono>("mono");
  TestMgr* mgr = Game::AddMgr<TestMgr>();
  bus.SubAcion(&mono, [] {}, "k");
  bus.Sub<int>(&mono, [](int) {}, "k");
  // Same key as the mono's entry, so the count of 1 below can only be right if removal goes by
  // subscriber and not by key.
  bus.SubAcion(mgr, [] {}, "k");
  Object::Destroy(&mono.gameObject());
  Object::Destroy(&mgr->gameObject());
  RunFrames(1);
  EXPECT_EQ(bus.ActionHandlerCount("k"), 1u) << "the manager's entry";
  // Typed handlers are counted under the type's name, an underscore and the key, so Sub<int> with
  // "k" is found at "Int32_k".
  EXPECT_EQ(bus.TypedHandlerCount("Int32_k"), 0u);
}

/// A component manager that writes its Update to a trace.
class TracingMgr : public MonoSingleton<TracingMgr> {
  SKEWERS_TYPE(TracingMgr, MonoSingleton<TracingMgr>, "Tests.TracingMgr")

 public:
  void Update() override { trace->push_back("manager"); }
  // Must be set before the first frame runs, because Update() uses it without a null check.
  std::vector<std::string>* trace = nullptr;
};

TEST_F(MonoSingletonTest, RegistryListsRunBeforeManagersWhichRunBeforeOrdinaryComponents) {
  // The three participants are made in the reverse of the order expected from them, so creation
  // order cannot produce the result by accident.
  AddRecorder(GameObject::Create("ordinary"), "ordinary");
  AddOn<TracingMgr>("manager").trace = &trace;
  Game::Instance();  // made last, still first to update
  Game::onUpdate().Add(FrameCallback([this] { trace.push_back("registry"); }));
  // Drops whatever the recorder wrote while the objects were being set up.
  trace.clear();
  RunFrames(2);
  std::vector<std::string> updates;
  // The recorder also reports its Start and LateUpdate. Without them, two frames leave six
  // entries, the same three in the same order twice.
  for (const auto& t : trace)
    if (t != "ordinary.Start" && t != "ordinary.LateUpdate") updates.push_back(t);
  EXPECT_EQ(updates, (std::vector<std::string>{"registry", "manager", "ordinary.Update", "registry", "manager",
                                               "ordinary.Update"}));
}

/// An attribute as the configuration tables declare one.
class ConfigLikeAttribute : public BaseAttribute {
  SKEWERS_TYPE(ConfigLikeAttribute, BaseAttribute, "Tests.ConfigLikeAttribute")
};

TEST_F(MonoSingletonTest, AnAttributeKnowsItsOwnType) {
  ConfigLikeAttribute attribute;
  // Asked through a base reference, the attribute must still give the derived type. Types are
  // compared by address, as each has one StaticType() object.
  const BaseAttribute& base = attribute;
  EXPECT_EQ(&base.AttributeType(), &ConfigLikeAttribute::StaticType());
  EXPECT_TRUE(base.AttributeType().IsA(BaseAttribute::StaticType()));
}

}  // namespace
}  // namespace skewers
