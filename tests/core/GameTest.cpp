// The manager registry: the registry component, the three registration forms, lookup and its
// errors, shutdown, and the per-frame and per-step callback lists.
#include "core/Game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <typeinfo>
#include <vector>

#include "CoreFixture.h"
#include "core/FrameCallback.h"
#include "core/QuilManager.h"
#include "platform/scene/Transform.h"

namespace skewers {
namespace {

using testing::CoreTest;
using testing::TestMgr;

// Drives the static registry with small managers of its own, in three forms: components it
// creates, plain objects it builds, and objects that already exist. Two of them, EarlyMgr and
// PlainMgr, ask the registry about managers while they are being created, which shows at what
// point a registration counts. Results are read from returned pointers, object names, the name
// list and the log, which is often cleared just before the step under test. The last tests turn to
// the callback lists, where a copy of a FrameCallback stands for the same entry and an equal body
// does not.
class LateMgr;

/// Fetches an earlier and a later manager in its creation step.
class EarlyMgr : public MonoSingleton<EarlyMgr> {
  SKEWERS_TYPE(EarlyMgr, MonoSingleton<EarlyMgr>, "Tests.EarlyMgr")

 public:
  // Defined below LateMgr, because the lookup there needs the complete type.
  void Awake() override;
  TestMgr* earlier = nullptr;
  LateMgr* later = nullptr;
  // How many managers were registered while this one was being created; its own name must not be
  // among them.
  std::size_t namesAtCreation = 0;
};

class LateMgr : public MonoSingleton<LateMgr> {
  SKEWERS_TYPE(LateMgr, MonoSingleton<LateMgr>, "Tests.LateMgr")
};

void EarlyMgr::Awake() {
  // The override hides the base step, so it is called explicitly, before the lookups.
  MonoSingleton::Awake();
  earlier = Game::GetMgr<TestMgr>();
  // Not registered at this point in the tests, so this gives null and logs an error. The pointer
  // is not filled in later.
  later = Game::GetMgr<LateMgr>();
  namesAtCreation = Game::Instance()->mgrNameList().size();
}

/// A plain manager that records whether its constructor found itself registered.
class PlainMgr : public QuilManager {
  SKEWERS_TYPE(PlainMgr, QuilManager, "Tests.PlainMgr")

 public:
  // The lookup fails during construction and logs "mgr not exist", so tests that compare log lines
  // filter them or clear the log first. The member starts as true, so only a lookup that found
  // nothing makes it false.
  PlainMgr() { foundSelfAtConstruction = Game::GetMgr<PlainMgr>() != nullptr; }
  bool foundSelfAtConstruction = true;
};

class OtherPlainMgr : public QuilManager {
  SKEWERS_TYPE(OtherPlainMgr, QuilManager, "Tests.OtherPlainMgr")
};

using GameTest = CoreTest;

// ---------------------------------------------------------------------------------------
// [SECTION] The registry component
// ---------------------------------------------------------------------------------------

TEST_F(GameTest, InstanceCreatesOneRegistryThatSurvivesSceneLoads) {
  Game* game = Game::Instance();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameObject().name(), "(singleton) Quil.Game");
  // The persistent scene is not replaced by a scene load, so neither is the registry.
  EXPECT_EQ(game->gameObject().scene(), &engine->PersistentScene());
  EXPECT_EQ(Game::Instance(), game);
  EXPECT_EQ(engine->FindObjectsOfType<Game>().size(), 1u);
}

TEST_F(GameTest, TwoRegistryComponentsInTheSceneUseTheFirstAndCreateNone) {
  Game& first = GameObject::Create("first").AddComponent<Game>();
  GameObject::Create("second").AddComponent<Game>();
  // Two candidates are no error: the one created first is used.
  EXPECT_EQ(Game::Instance(), &first);
  EXPECT_EQ(engine->FindObjectsOfType<Game>().size(), 2u);
  // A registry made on demand would be a root of the persistent scene.
  EXPECT_TRUE(engine->PersistentScene().roots().empty());
}

TEST_F(GameTest, DestroyingAnotherRegistryComponentDoesNotEndTheRun) {
  Game& used = GameObject::Create("used").AddComponent<Game>();
  Game& stray = GameObject::Create("stray").AddComponent<Game>();
  // Asking for the instance settles which component is in use before the other one goes.
  ASSERT_EQ(Game::Instance(), &used);
  Object::Destroy(&stray.gameObject());
  // Destroy takes effect with the frame, not in the call.
  RunFrames(1);
  EXPECT_FALSE(Game::applicationIsQuitting());
  EXPECT_EQ(Game::Instance(), &used);
}

TEST_F(GameTest, SharedStateStartsAfreshWithEachRun) {
  // Dirties the shared state in three ways: the flag, a callback, and the quitting mark that comes
  // from destroying the registry in use. The restart must clear all three, since static state
  // would otherwise pass from one run to the next.
  Game::SetIsInited(true);
  Game::onUpdate().Add(FrameCallback([] {}));
  Object::Destroy(&Game::Instance()->gameObject());
  RunFrames(1);
  ASSERT_TRUE(Game::applicationIsQuitting());
  Restart({});
  EXPECT_FALSE(Game::isInited());
  EXPECT_FALSE(Game::applicationIsQuitting());
  EXPECT_EQ(Game::onUpdate().Count(), 0u);
  EXPECT_NE(Game::Instance(), nullptr);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Registration
// ---------------------------------------------------------------------------------------

TEST_F(GameTest, ComponentManagerLivesOnANumberedObjectUnderTheRegistry) {
  TestMgr* a = Game::AddMgr<TestMgr>();
  // A plain manager has no object to name, but it still takes place 2, which makes the next one
  // "3:LateMgr".
  PlainMgr* p = Game::AddMgr<PlainMgr>(false);
  LateMgr* b = Game::AddMgr<LateMgr>();
  ASSERT_TRUE(a && p && b);
  EXPECT_EQ(a->gameObject().name(), "1:TestMgr");
  EXPECT_EQ(b->gameObject().name(), "3:LateMgr") << "plain managers consume a number too";
  EXPECT_EQ(a->transform().parent(), &Game::Instance()->transform());
  EXPECT_EQ(Game::Instance()->mgrNameList(), (std::vector<std::string>{"TestMgr", "PlainMgr", "LateMgr"}));
  // Filtered by "add mgr", because the lookup in the PlainMgr constructor also logs a line.
  EXPECT_EQ(Lines("add mgr"), (std::vector<std::string>{"<color=#00628E>[Test]</color>add mgr : Tests.TestMgr",
                                                        "<color=#00628E>[Test]</color>add mgr : Tests.PlainMgr",
                                                        "<color=#00628E>[Test]</color>add mgr : Tests.LateMgr"}));
}

TEST_F(GameTest, RegisteringTwiceKeepsTheFirstAndLogsMgrExist) {
  TestMgr* first = Game::AddMgr<TestMgr>();
  PlainMgr* plain = Game::AddMgr<PlainMgr>(false);
  // From here on the log holds only what the repeated registrations write.
  log.Clear();
  EXPECT_EQ(Game::AddMgr<TestMgr>(), first);
  // The argument differs from the first call, but an existing manager is returned whatever it is.
  EXPECT_EQ(Game::AddMgr<PlainMgr>(true), plain);
  TestMgr& other = GameObject::Create("other").AddComponent<TestMgr>();
  EXPECT_EQ(Game::AddMgr<TestMgr>(&other), first);
  // This form returns nothing, so the lookup in the next line shows that the first manager was
  // kept.
  Game::AddMgr(TestMgr::StaticType(), &other);
  EXPECT_EQ(Game::GetMgr<TestMgr>(), first);
  EXPECT_EQ(engine->FindObjectsOfType<TestMgr>().size(), 2u) << "one made by AddMgr, one by the test";
  EXPECT_EQ(Game::Instance()->mgrNameList().size(), 2u);
  // Three repeated attempts for TestMgr: without an object, with another object, and by type.
  // PlainMgr had one.
  EXPECT_EQ(log.Count("<color=#8A0002>[Debug]</color>mgr exist : Tests.TestMgr"), 3);
  EXPECT_EQ(log.Count("<color=#8A0002>[Debug]</color>mgr exist : Tests.PlainMgr"), 1);
  EXPECT_TRUE(Lines("add mgr").empty());
}

TEST_F(GameTest, ExistingObjectsAreRegisteredUnchanged) {
  TestMgr& inScene = GameObject::Create("Audio").AddComponent<TestMgr>();
  OtherPlainMgr plain;
  Game::AddMgr(TestMgr::StaticType(), &inScene);
  EXPECT_EQ(Game::AddMgr(&plain), &plain);
  EXPECT_EQ(inScene.gameObject().name(), "Audio");
  // Neither renamed nor moved under the registry, unlike a manager that the registry creates.
  EXPECT_EQ(inScene.transform().parent(), nullptr);
  EXPECT_EQ(Game::GetMgr<TestMgr>(), &inScene);
  EXPECT_EQ(Game::GetMgr<OtherPlainMgr>(), &plain);
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>add mgr : Tests.TestMgr"));
  Game::Close();  // `plain` goes with this scope; the registry must not outlive it holding it
}

TEST_F(GameTest, ConstructorsAndCreationStepsRunBeforeTheirRegistration) {
  Game::AddMgr<TestMgr>();
  EXPECT_FALSE(Game::AddMgr<PlainMgr>(false)->foundSelfAtConstruction);
  log.Clear();
  EarlyMgr* early = Game::AddMgr<EarlyMgr>();
  Game::AddMgr<LateMgr>();
  // The two names are TestMgr and PlainMgr; a manager registered before its creation step would
  // have counted itself as the third.
  EXPECT_EQ(early->namesAtCreation, 2u) << "registered only after its creation step";
  EXPECT_EQ(early->gameObject().name(), "3:EarlyMgr");
  EXPECT_EQ(early->earlier, Game::GetMgr<TestMgr>());
  // LateMgr is registered by now, but the lookup was made before that.
  EXPECT_EQ(early->later, nullptr);
  EXPECT_TRUE(log.Has("mgr not exist : Tests.LateMgr"));
  EXPECT_TRUE(log.Contains("mgr not exist : Tests.LateMgr", LogLevel::Error));
}

// ---------------------------------------------------------------------------------------
// [SECTION] Lookup
// ---------------------------------------------------------------------------------------

TEST_F(GameTest, GetMgrOfAMissingManagerLogsAnErrorAndYieldsNothing) {
  EXPECT_EQ(Game::GetMgr<TestMgr>(), nullptr);
  OtherPlainMgr unregistered;
  // Starts out non-null, so the null below shows that a failed lookup overwrites the caller's
  // pointer.
  OtherPlainMgr* out = &unregistered;
  EXPECT_FALSE(Game::GetMgr(out));
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text, "mgr not exist : Tests.TestMgr");
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.Lines()[1].text, "mgr not exist : Tests.OtherPlainMgr");
}

TEST_F(GameTest, AManagerOfAnotherTypeUnderTheNameIsATypeError) {
  OtherPlainMgr impostor;
  // Files the object under the type PlainMgr, although its class is OtherPlainMgr.
  Game::AddMgr(PlainMgr::StaticType(), &impostor);
  EXPECT_THROW(Game::GetMgr<PlainMgr>(), std::bad_cast);
  // The name is taken, so nothing is built; the existing entry has to be returned as a PlainMgr,
  // and that fails in the same way as the lookup.
  EXPECT_THROW(Game::AddMgr<PlainMgr>(false), std::bad_cast);
  try {
    // Caught by hand, since EXPECT_THROW checks the type of an exception but not its message.
    Game::GetMgr<PlainMgr>();
    ADD_FAILURE() << "no type error";
  } catch (const std::bad_cast& e) {
    EXPECT_STREQ(e.what(), "Game: the manager registered as PlainMgr is not a Tests.PlainMgr");
  }
  Game::Close();
}

TEST_F(GameTest, ADestroyedOrNullRegistrationYieldsNothingWithoutAMessage) {
  TestMgr* mgr = Game::AddMgr<TestMgr>();
  // Null is accepted and takes the name.
  Game::AddMgr(PlainMgr::StaticType(), nullptr);
  Object::Destroy(&mgr->gameObject());
  RunFrames(1);
  log.Clear();
  // The name is still registered, so this is not the error case of an unknown manager: the result
  // is null and nothing is logged.
  EXPECT_EQ(Game::GetMgr<TestMgr>(), nullptr);
  EXPECT_EQ(Game::GetMgr<PlainMgr>(), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameTest, CloseForgetsRegistrationsButNotTheManagers) {
  TestMgr* mgr = Game::AddMgr<TestMgr>();
  Game::AddMgr<PlainMgr>(false);
  Game::Close();
  EXPECT_EQ(Game::GetMgr<TestMgr>(), nullptr);
  EXPECT_TRUE(Game::Instance()->mgrNameList().empty());
  EXPECT_EQ(engine->FindObjectOfType<TestMgr>(), mgr) << "not destroyed";
  // The old component still exists, but the registry no longer knows it. A second one is made, and
  // the numbers start at 1 again.
  EXPECT_EQ(Game::AddMgr<TestMgr>()->gameObject().name(), "1:TestMgr");
}

TEST_F(GameTest, AfterShutdownEveryRequestYieldsNothingAndLogsNothing) {
  Game::AddMgr<TestMgr>();
  Game::AddMgr<PlainMgr>(false);
  // Created before the shutdown and destroyed after it, so its own cleanup meets a registry that
  // is gone.
  testing::ListenerMono& late = GameObject::Create("late").AddComponent<testing::ListenerMono>();
  // Destroying the registry in use ends the run; from the next frame on, requests are refused.
  Object::Destroy(&Game::Instance()->gameObject());
  RunFrames(1);
  log.Clear();
  OtherPlainMgr plain;
  EXPECT_EQ(Game::Instance(), nullptr);
  EXPECT_EQ(Game::GetMgr<TestMgr>(), nullptr);
  EXPECT_EQ(Game::GetMgr<DelegateMgr>(), nullptr);
  // Before the shutdown this would have created a component; the last check makes sure that none
  // was left in the scene.
  EXPECT_EQ(Game::AddMgr<LateMgr>(), nullptr);
  EXPECT_EQ(Game::AddMgr<PlainMgr>(false), nullptr);
  EXPECT_EQ(Game::AddMgr(&plain), nullptr);
  Game::AddMgr(OtherPlainMgr::StaticType(), &plain);
  Object::Destroy(&late.gameObject());  // a QuilMono leaving after the registry
  RunFrames(1);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(engine->FindObjectOfType<LateMgr>(), nullptr);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Per-frame and per-step callbacks
// ---------------------------------------------------------------------------------------

/// Counts the physics steps the engine runs.
class StepCounter : public Component {
  SKEWERS_TYPE(StepCounter, Component, "Tests.StepCounter")

 public:
  // An independent count to compare the callbacks with, so the test need not know the exact number
  // of steps.
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

TEST_F(GameTest, OnUpdateRunsEveryFrameBeforeOrdinaryComponents) {
  Game::Instance();
  AddRecorder(GameObject::Create("ordinary"), "ordinary");
  // Added after the ordinary component, yet expected to run before it: the order does not depend
  // on which came first.
  Game::onUpdate().Add(FrameCallback([this] { trace.push_back("onUpdate"); }));
  RunFrames(3);
  std::vector<std::string> updates;
  // The recorder writes other calls to the trace as well; only the two kinds of update matter
  // here.
  for (const auto& t : trace)
    if (t == "onUpdate" || t == "ordinary.Update") updates.push_back(t);
  EXPECT_EQ(updates, (std::vector<std::string>{"onUpdate", "ordinary.Update", "onUpdate", "ordinary.Update",
                                               "onUpdate", "ordinary.Update"}));
}

TEST_F(GameTest, OnFixedUpdateRunsOncePerPhysicsStep) {
  Game::Instance();
  StepCounter& counter = GameObject::Create("counter").AddComponent<StepCounter>();
  int calls = 0;
  Game::onFixedUpdate().Add(FrameCallback([&] { ++calls; }));
  RunFor(1000);
  // The lower bound rules out a pass where both counts are 0. It is 49 rather than 50 to leave
  // room for a step on the edge of the second.
  EXPECT_GE(counter.steps, 49);
  EXPECT_EQ(calls, counter.steps);
}

TEST_F(GameTest, RemovingTakesOutTheLastOccurrenceOfThatCallback) {
  Game::Instance();
  std::vector<std::string> calls;
  int aRuns = 0;
  // The run number in the text shows how often this body ran, whichever entry called it.
  FrameCallback a([&] { calls.push_back("a" + std::to_string(++aRuns)); });
  FrameCallback b([&] { calls.push_back("b"); });
  FrameCallback sameBody([&] { calls.push_back("a" + std::to_string(++aRuns)); });
  FrameCallbackList& list = Game::onUpdate();
  list.Add(a);
  list.Add(b);
  list.Add(a);
  EXPECT_FALSE(list.Remove(sameBody)) << "another callback, though it does the same";
  // The list a, b, a becomes a, b; with c added, a run gives a1, b, c. Had the first occurrence
  // gone, it would give b, a1, c.
  EXPECT_TRUE(list.Remove(a));
  list.Add(FrameCallback([&] { calls.push_back("c"); }));
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "c"}));
  // Takes out the one a that is left. Removing b then leaves only c, so the third attempt on a
  // finds nothing.
  EXPECT_TRUE(list.Remove(a));
  EXPECT_TRUE(list.Remove(b));
  EXPECT_FALSE(list.Remove(a));
  EXPECT_EQ(list.Count(), 1u);
}

TEST_F(GameTest, ACallbackRemovedWhileTheListRunsRunsToTheEndOfThatRun) {
  Game::Instance();
  std::vector<std::string> calls;
  FrameCallback second([&] { calls.push_back("second"); });
  FrameCallback first([&] {
    calls.push_back("first");
    // Removes an entry that is still to come in the current run and adds a new one. Neither
    // changes that run; both take effect from the next.
    Game::onUpdate().Remove(second);
    Game::onUpdate().Add(FrameCallback([&] { calls.push_back("added"); }));
  });
  Game::onUpdate().Add(first);
  Game::onUpdate().Add(second);
  Game::onUpdate().Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  // Left in the list, this callback would add yet another entry on the second run. Now only
  // "added" remains.
  Game::onUpdate().Remove(first);
  calls.clear();
  Game::onUpdate().Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(GameTest, ConcurrentAddsAndRemovesLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 400;
  Game::Instance();
  FrameCallbackList& list = Game::onUpdate();  // first touch on the main thread
  std::atomic<int> runs{0};
  // One slot for each thread, made before the threads start, so each writes to its own element and
  // the outer vector does not grow meanwhile.
  std::vector<std::vector<FrameCallback>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<FrameCallback> mine;
      for (int i = 0; i < kPerThread; ++i) {
        // Each entry is a callback of its own, although the bodies are alike, so a removal can
        // only hit the entry this thread added.
        mine.emplace_back([&runs] { ++runs; });
        list.Add(mine.back());
      }
      // Takes out the even positions, 200 of the 400, while other threads add and remove. The 200
      // at odd positions are kept for the check after the join.
      for (int i = 0; i < kPerThread; i += 2) EXPECT_TRUE(list.Remove(mine[static_cast<std::size_t>(i)]));
      for (int i = 1; i < kPerThread; i += 2) kept[static_cast<std::size_t>(t)].push_back(mine[static_cast<std::size_t>(i)]);
    });
  for (auto& th : threads) th.join();
  // 8 threads times 400 callbacks, half of them removed, leaves 1600.
  EXPECT_EQ(list.Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
  for (const auto& mine : kept)
    for (const FrameCallback& cb : mine) EXPECT_TRUE(list.Contains(cb));
  // One frame runs each remaining callback once, so the counter must also reach 1600; a removed
  // entry that still ran would push it higher.
  RunFrames(1);
  EXPECT_EQ(runs.load(), kThreads * kPerThread / 2);
}

}  // namespace
}  // namespace skewers
