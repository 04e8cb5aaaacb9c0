// Lifecycle order: which hooks a component receives, in which order and in which frame, for the
// tree shapes and operations the game uses. Each case builds a small tree of Recorders, runs
// its operations and compares the whole trace; "frame N" lines mark where each frame begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
using Trace = std::vector<std::string>;

// Declared ahead because the two types need each other: a case's run takes a LifecycleTable&,
// while LifecycleTable's base is parameterised on LifecycleCase.
class LifecycleTable;

// One row of the table. The expected trace has to hold every line recorded during run, including
// hooks that fire while the tree is being built, unless run clears the trace first.
struct LifecycleCase {
  const char* name;
  std::function<void(LifecycleTable&)> run;
  Trace expected;
};

// The fixture for the table. The using declarations make the inherited helpers public here,
// because the lambdas in kCases are not members and reach them through a reference.
class LifecycleTable : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {
 public:
  using EngineTest::AddRecorder;
  using EngineTest::CreateRecorded;
  using EngineTest::CreateRecordedChild;
  using EngineTest::RunFrames;
  using EngineTest::trace;
  // Puts a marker into the same trace as the hooks, so the expected list can show which hooks came
  // before and after a given operation.
  void Note(const std::string& line) { trace.push_back(line); }
};

// The pointer is dereferenced unchecked, so the object must already carry a Recorder.
Recorder& RecorderOf(GameObject& go) { return *go.GetComponent<Recorder>(); }

// Matches whole lines, so counting "a.Update" does not pick up "a2.Update" or "a.LateUpdate".
int Count(const Trace& trace, const std::string& line) {
  return static_cast<int>(std::count(trace.begin(), trace.end(), line));
}

const LifecycleCase kCases[] = {
    {"CreateThenRun",
     [](LifecycleTable& t) {
       // Awake and OnEnable run inside the creating call, before "frame 1" is marked; Start waits
       // for the first frame and comes ahead of that frame's Update.
       t.CreateRecorded("a");
       t.RunFrames(2);
     },
     {"a.Awake", "a.OnEnable",                                  //
      "frame 1", "a.Start", "a.Update", "a.LateUpdate",         //
      "frame 2", "a.Update", "a.LateUpdate"}},

    {"AddToInactiveObjectThenActivate",
     [](LifecycleTable& t) {
       GameObject& a = GameObject::Create("a");
       a.SetActive(false);
       // A component added to an inactive object gets no hooks, so frame 1 is empty.
       // SetActive(true) then runs Awake and OnEnable on the spot, and Start follows in frame 2.
       t.AddRecorder(a, "a");
       t.RunFrames(1);
       t.Note("activate");
       a.SetActive(true);
       t.RunFrames(1);
     },
     {"frame 1", "activate", "a.Awake", "a.OnEnable",  //
      "frame 2", "a.Start", "a.Update", "a.LateUpdate"}},

    {"DisableThenEnableRunsAwakeAndStartOnce",
     [](LifecycleTable& t) {
       Recorder& a = RecorderOf(t.CreateRecorded("a"));
       t.RunFrames(1);
       // SetEnabled runs OnDisable or OnEnable immediately, which is why those lines stand before
       // the next frame marker. Frame 2 is empty, and frame 3 has Update without a second Start.
       a.SetEnabled(false);
       t.RunFrames(1);
       a.SetEnabled(true);
       t.RunFrames(1);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.Start", "a.Update", "a.LateUpdate",  //
      "a.OnDisable", "frame 2",                                                   //
      "a.OnEnable", "frame 3", "a.Update", "a.LateUpdate"}},

    {"DisabledBeforeItsFirstFrameStartsWhenEnabled",
     [](LifecycleTable& t) {
       Recorder& a = RecorderOf(t.CreateRecorded("a"));
       // Start is still owed when the component is disabled before any frame. It is held over
       // frame 1 and delivered in frame 2, after the component has been enabled again.
       a.SetEnabled(false);
       t.RunFrames(1);
       a.SetEnabled(true);
       t.RunFrames(1);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "frame 1",  //
      "a.OnEnable", "frame 2", "a.Start", "a.Update", "a.LateUpdate"}},

    {"DeactivateParentDisablesTheSubtreeParentFirst",
     [](LifecycleTable& t) {
       GameObject& p = t.CreateRecorded("p");
       t.CreateRecordedChild(p, "c");
       t.RunFrames(1);
       // Both switching off and switching on go from parent to child. Destruction runs the other
       // way, as the DestroyParent case shows.
       p.SetActive(false);
       t.RunFrames(1);
       p.SetActive(true);
       t.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable",                                        //
      "frame 1", "p.Start", "c.Start", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate",  //
      "p.OnDisable", "c.OnDisable", "frame 2",                                                  //
      "p.OnEnable", "c.OnEnable", "frame 3", "p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}},

    {"InactiveChildStaysOffWhenTheParentIsReactivated",
     [](LifecycleTable& t) {
       GameObject& p = t.CreateRecorded("p");
       GameObject& c = t.CreateRecordedChild(p, "c");
       // The child's own inactive flag outlives the parent's changes. Since c is already off, p
       // going off and on adds lines for p alone, and c gets no Start in frame 1.
       c.SetActive(false);
       p.SetActive(false);
       p.SetActive(true);
       t.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "c.OnDisable", "p.OnDisable", "p.OnEnable",  //
      "frame 1", "p.Start", "p.Update", "p.LateUpdate"}},

    {"ChildOfAnInactiveParentGetsNoHooksAtAll",
     [](LifecycleTable& t) {
       GameObject& p = GameObject::Create("p");
       p.SetActive(false);
       t.CreateRecordedChild(p, "c");
       t.RunFrames(2);
       // The recorder under the inactive parent was never woken, so its destruction is silent too:
       // a component without Awake gets no OnDestroy.
       Object::Destroy(&p);
       t.RunFrames(1);
     },
     {"frame 1", "frame 2", "frame 3"}},

    {"DestroyParentWithChildrenAtTheEndOfTheFrameChildrenFirst",
     [](LifecycleTable& t) {
       GameObject& p = t.CreateRecorded("p");
       GameObject& c = t.CreateRecordedChild(p, "c");
       t.CreateRecordedChild(c, "g");
       t.RunFrames(1);
       // Drops the creation and frame 1 lines, so the expected trace begins at the destroy
       // request.
       t.trace.clear();
       // The request changes nothing until the end of frame 2: all three objects still get Update
       // and LateUpdate. Then the deepest object goes first, with OnDisable and OnDestroy paired
       // for each component before its parent is touched.
       Object::Destroy(&p);
       t.Note("destroy requested");
       t.RunFrames(2);
     },
     {"destroy requested",                                                                      //
      "frame 2", "p.Update", "c.Update", "g.Update", "p.LateUpdate", "c.LateUpdate", "g.LateUpdate",  //
      "g.OnDisable", "g.OnDestroy", "c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy",     //
      "frame 3"}},

    {"DestroyInTheMiddleOfUpdateWaitsForTheEndOfTheFrame",
     [](LifecycleTable& t) {
       GameObject& b = t.CreateRecorded("b");
       Ref<GameObject> victim(b);
       // Priority -10 puts a ahead of b although b was created first, so the request is made
       // before b's Update in frame 2. b still gets Update and LateUpdate in that frame.
       RecorderOf(t.CreateRecorded("a", -10)).On("Update", [victim](Recorder&) {
         if (Time::frameCount() == 2) Object::Destroy(victim.Get());
       });
       t.RunFrames(1);
       t.trace.clear();
       t.RunFrames(2);
     },
     {"frame 2", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy",  //
      "frame 3", "a.Update", "a.LateUpdate"}},

    {"DestroyImmediateInTheMiddleOfUpdateSkipsTheRestOfTheFrame",
     [](LifecycleTable& t) {
       GameObject& b = t.CreateRecorded("b");
       Ref<GameObject> victim(b);
       // Same set-up as the deferred case, but b's destruction hooks run inside a's Update. The
       // loop must then pass over b, which was still due its Update and LateUpdate in frame 2.
       RecorderOf(t.CreateRecorded("a", -10)).On("Update", [victim](Recorder&) {
         if (Time::frameCount() == 2) Object::DestroyImmediate(victim.Get());
       });
       t.RunFrames(1);
       t.trace.clear();
       t.RunFrames(2);
     },
     {"frame 2", "a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate",  //
      "frame 3", "a.Update", "a.LateUpdate"}},

    {"ComponentAddedDuringUpdateStartsNextFrame",
     [](LifecycleTable& t) {
       GameObject& b = GameObject::Create("b");
       Ref<GameObject> target(b);
       LifecycleTable* table = &t;
       // The recorder writes its own line before calling the handler, so "a.Update" comes before
       // "n.Awake". The new component wakes at once but gets neither Update nor LateUpdate in
       // frame 1; its Start opens frame 2, ahead of a's Update.
       RecorderOf(t.CreateRecorded("a")).On("Update", [target, table](Recorder&) {
         if (Time::frameCount() == 1) table->AddRecorder(*target, "n");
       });
       t.RunFrames(2);
     },
     {"a.Awake", "a.OnEnable",                                                      //
      "frame 1", "a.Start", "a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate",     //
      "frame 2", "n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}},

    {"ReparentUnderAnInactiveParentDisables",
     [](LifecycleTable& t) {
       GameObject& p = GameObject::Create("p");
       p.SetActive(false);
       GameObject& c = t.CreateRecorded("c");
       t.RunFrames(1);
       // Moving an active object under an inactive parent has the effect of deactivating it:
       // OnDisable runs within SetParent. SetParent(nullptr) makes it a root again and runs
       // OnEnable, with no second Awake or Start.
       c.transform().SetParent(&p.transform());
       t.RunFrames(1);
       c.transform().SetParent(nullptr);
       t.RunFrames(1);
     },
     {"c.Awake", "c.OnEnable", "frame 1", "c.Start", "c.Update", "c.LateUpdate",  //
      "c.OnDisable", "frame 2",                                                   //
      "c.OnEnable", "frame 3", "c.Update", "c.LateUpdate"}},

    {"DestroyComponentOnlyRunsItsOwnHooks",
     [](LifecycleTable& t) {
       GameObject& a = t.CreateRecorded("a");
       Recorder& second = t.AddRecorder(a, "a2");
       t.RunFrames(1);
       t.trace.clear();
       // Two recorders share one object. Destroying the second leaves the first running in frame
       // 3, and a2 still completes frame 2 before it goes.
       Object::Destroy(&second);
       t.RunFrames(2);
     },
     {"frame 2", "a.Update", "a2.Update", "a.LateUpdate", "a2.LateUpdate", "a2.OnDisable", "a2.OnDestroy",  //
      "frame 3", "a.Update", "a.LateUpdate"}},

    {"DestroyRequestedFromOnDestroyRunsInTheSameFlush",
     [](LifecycleTable& t) {
       GameObject& b = t.CreateRecorded("b");
       Ref<GameObject> next(b);
       GameObject& a = t.CreateRecorded("a");
       // b's destruction is asked for while the requests of frame 2 are already being carried out.
       // It must be picked up in that same pass, so b's hooks come before "frame 3" and b gets no
       // Update there.
       RecorderOf(a).On("OnDestroy", [next](Recorder&) { Object::Destroy(next.Get()); });
       t.RunFrames(1);
       t.trace.clear();
       Object::Destroy(&a);
       t.RunFrames(2);
     },
     {"frame 2", "b.Update", "a.Update", "b.LateUpdate", "a.LateUpdate",  //
      "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy",         //
      "frame 3"}},

    {"AwakeThatDisablesItsComponentSkipsOnEnable",
     [](LifecycleTable& t) {
       GameObject& a = GameObject::Create("a");
       // The object is made inactive first so that the handler is in place before Awake runs; on
       // an active object Awake would already have run inside AddRecorder.
       a.SetActive(false);
       t.AddRecorder(a, "a").On("Awake", [](Recorder& r) { r.SetEnabled(false); });
       a.SetActive(true);
       t.RunFrames(1);
     },
     {"a.Awake", "frame 1"}},

    {"AwakeThatDeactivatesItsObjectStopsTheActivation",
     [](LifecycleTable& t) {
       GameObject& a = GameObject::Create("a");
       a.SetActive(false);
       // The first activation stops after a's Awake: a gets no OnEnable and a2 is not woken. The
       // second one resumes from there, with a going straight to OnEnable, because Awake and its
       // handler do not run twice, while a2 gets both hooks.
       t.AddRecorder(a, "a").On("Awake", [](Recorder& r) { r.gameObject().SetActive(false); });
       t.AddRecorder(a, "a2");
       a.SetActive(true);
       t.RunFrames(1);
       a.SetActive(true);
       t.RunFrames(1);
     },
     {"a.Awake", "frame 1", "a.OnEnable", "a2.Awake", "a2.OnEnable", "frame 2", "a.Start", "a2.Start",
      "a.Update", "a2.Update", "a.LateUpdate", "a2.LateUpdate"}},

    {"QuitSendsQuitThenDestroysEverything",
     [](LifecycleTable& t) {
       GameObject& p = t.CreateRecorded("p");
       t.CreateRecordedChild(p, "c");
       GameObject& off = t.CreateRecorded("off");
       off.SetActive(false);
       t.RunFrames(1);
       t.trace.clear();
       // Quit first tells the active components, then destroys the roots from last to first. off
       // hears no quit and gets OnDestroy without OnDisable, having been disabled earlier. The
       // second call must add nothing to the trace.
       Engine::Get().Quit();
       Engine::Get().Quit();
     },
     {"p.OnApplicationQuit", "c.OnApplicationQuit",                        //
      "off.OnDestroy",                                                     //
      "c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}},
};

// MarkFrames has to come before run, otherwise the "frame N" lines in the expected traces would be
// absent.
TEST_P(LifecycleTable, HooksArriveInOrder) {
  MarkFrames();
  GetParam().run(*this);
  EXPECT_EQ(trace, GetParam().expected);
}

// The case names become test names, so GoogleTest requires a new row to have a unique name made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, EngineTeardownDestroysEveryObjectOnce) {
  GameObject& p = CreateRecorded("p");
  CreateRecordedChild(p, "c");
  Object::Destroy(&p);  // pending when the engine goes: still destroyed only once
  CreateRecorded("q");
  // Roots are destroyed last to first and children before parents, giving q, c, p. The request for
  // p is not carried out early, so p keeps its place in that order.
  ShutDown();
  EXPECT_EQ(trace, (Trace{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "q.Awake", "q.OnEnable",  //
                          "q.OnDisable", "q.OnDestroy", "c.OnDisable", "c.OnDestroy", "p.OnDisable",
                          "p.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoPerFrameHooks) {
  GameObject& p = CreateRecorded("p");
  GameObject& c = CreateRecordedChild(p, "c");
  GameObject& off = CreateRecorded("off");
  for (GameObject* go : {&p, &c, &off}) go->GetComponent<Recorder>()->recordFixedUpdate = true;
  off.SetActive(false);
  // MarkFrames is not called in this test, so these runs leave no "frame N" lines and the trace
  // can be expected to be empty further down.
  RunFrames(2);
  p.SetActive(false);
  trace.clear();
  RunFrames(10);  // several fixed steps at 60 fps
  // The message is evaluated only when the check fails, that is when the trace has a line, so
  // front() is not called on an empty vector.
  EXPECT_TRUE(trace.empty()) << trace.front();
  p.SetActive(true);
  RunFrames(2);
  EXPECT_GE(Count(trace, "p.FixedUpdate"), 1);
  // The child must see exactly as many fixed steps as its parent. Comparing the two counts avoids
  // fixing how many steps fall in these two frames.
  EXPECT_EQ(Count(trace, "c.FixedUpdate"), Count(trace, "p.FixedUpdate"));
  EXPECT_EQ(Count(trace, "c.Update"), 2);
  EXPECT_EQ(Count(trace, "p.Start"), 0);  // Start ran once, long ago
  EXPECT_EQ(Count(trace, "off.Update"), 0);
}

TEST_F(LifecycleTest, ApplicationPauseReachesOnlyActiveEnabledComponents) {
  CreateRecorded("on");
  GameObject& off = CreateRecorded("off");
  off.SetActive(false);
  GameObject& disabled = CreateRecorded("disabled");
  // Covers the other way of being off: the object stays active and only its component is disabled.
  // Neither kind receives the pause message.
  disabled.GetComponent<Recorder>()->SetEnabled(false);
  trace.clear();
  engine->SendApplicationPause(true);
  engine->SendApplicationPause(false);
  EXPECT_EQ(trace, (Trace{"on.OnApplicationPause(true)", "on.OnApplicationPause(false)"}));
}

// ---- Deferred and immediate destruction ----

using DestroyTest = EngineTest;

TEST_F(DestroyTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject& go = CreateRecorded("a");
  Ref<GameObject> object(go);
  Ref<Recorder> component(go.GetComponent<Recorder>());
  Object::Destroy(&go);
  EXPECT_TRUE(go.IsDestroyPending());
  bool aliveAtRender = false;
  bool goneAtEndOfFrame = false;
  // Systems on both sides of the destruction step sample the handles: still alive in Render, gone
  // by EndOfFrame. Both lambdas write to locals by reference, so the frame has to run within this
  // test.
  engine->AddSystem(EnginePhase::Render, [&] { aliveAtRender = object && component; });
  engine->AddSystem(EnginePhase::EndOfFrame, [&] { goneAtEndOfFrame = !object && !component; });
  RunFrames(1);
  EXPECT_TRUE(aliveAtRender);
  EXPECT_TRUE(goneAtEndOfFrame);
  EXPECT_EQ(Count(trace, "a.OnDestroy"), 1);
}

TEST_F(DestroyTest, RepeatedRequestsRunTheHooksOnce) {
  GameObject& go = CreateRecorded("a");
  Recorder& r = *go.GetComponent<Recorder>();
  // The component is asked for by itself and then again through its object, which is requested
  // twice. The three requests overlap and must still give one OnDisable and one OnDestroy.
  Object::Destroy(&r);
  Object::Destroy(&go);
  Object::Destroy(&go);
  RunFrames(2);
  EXPECT_EQ(Count(trace, "a.OnDisable"), 1);
  EXPECT_EQ(Count(trace, "a.OnDestroy"), 1);

  GameObject& b = CreateRecorded("b");
  Object::Destroy(&b);
  Object::DestroyImmediate(&b);  // the pending request finds it gone at the end of the frame
  RunFrames(1);
  EXPECT_EQ(Count(trace, "b.OnDestroy"), 1);
}

TEST_F(DestroyTest, ChildrenGoWithTheirParentEvenWhenDestroyedThemselves) {
  GameObject& p = CreateRecorded("p");
  GameObject& c = CreateRecordedChild(p, "c");
  GameObject& g = CreateRecordedChild(c, "g");
  Ref<GameObject> child(c), grandchild(g);
  // A handle to the component as well, to show that the recorder two levels down is gone and not
  // only its GameObject.
  Ref<Recorder> grandchildRecorder(g.GetComponent<Recorder>());
  Object::Destroy(&g);  // listed before its grandparent
  Object::Destroy(&p);
  Object::Destroy(&c);  // listed after
  RunFrames(1);
  EXPECT_FALSE(child);
  EXPECT_FALSE(grandchild);
  EXPECT_FALSE(grandchildRecorder);
  for (const char* name : {"p", "c", "g"}) EXPECT_EQ(Count(trace, std::string(name) + ".OnDestroy"), 1) << name;
  // No object was detached and left behind as a root when its parent went.
  EXPECT_TRUE(engine->ActiveScene().roots().empty());
}

TEST_F(DestroyTest, DestroyImmediateFreesAtOnce) {
  GameObject& p = CreateRecorded("p");
  GameObject& c = CreateRecordedChild(p, "c");
  Ref<GameObject> parent(p), child(c);
  // The hooks run inside this call, children first, and both handles are empty before any frame
  // runs. p and c must not be used after it.
  Object::DestroyImmediate(&p);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child);
  EXPECT_EQ(trace, (Trace{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy",
                          "p.OnDisable", "p.OnDestroy"}));
  RunFrames(1);
  // Start was still owed when p was destroyed, and the next frame must not deliver it.
  EXPECT_EQ(Count(trace, "p.Start"), 0);
}

TEST_F(DestroyTest, ATransformIsNotDestroyedOnItsOwn) {
  GameObject& go = GameObject::Create("Board");
  Ref<Transform> t(go.transform());
  // Both forms of destruction refuse a Transform and log the same message naming its object, hence
  // the count of 2. The frame in between gives a wrongly accepted deferred request time to take
  // effect.
  Object::Destroy(&go.transform());
  RunFrames(1);
  Object::DestroyImmediate(&go.transform());
  EXPECT_TRUE(t);
  EXPECT_EQ(log.Count("Destroy: a Transform cannot be destroyed; destroy its GameObject ('Board')"), 2);
  EXPECT_FALSE(go.transform().IsDestroyPending());
}

// Fault guarded: a component added to an object while the object's destruction hooks run (from
// OnDestroy) was freed with the object but stayed in the frame lists, and the next frame called
// a freed component. It now gets its own destruction hooks and leaves the lists with them.
TEST_F(DestroyTest, ComponentAddedToADyingObjectIsNotLeftInTheFrameLists) {
  GameObject& go = CreateRecorded("a");
  Ref<Recorder> late;
  // The handler captures late and the fixture by reference, which works because the destruction
  // happens in RunFrames below, while both are alive. AddRecorder wakes the new component even
  // though its object is already being destroyed.
  go.GetComponent<Recorder>()->On("OnDestroy", [&](Recorder& r) { late = &AddRecorder(r.gameObject(), "late"); });
  RunFrames(1);
  Object::Destroy(&go);
  RunFrames(1);
  // Reading empty shows the late component was destroyed; the two counts show that it also got
  // matching hooks, one Awake and one OnDestroy.
  EXPECT_FALSE(late);
  EXPECT_EQ(Count(trace, "late.Awake"), 1);
  EXPECT_EQ(Count(trace, "late.OnDestroy"), 1);  // destroyed with its object, hooks included
  trace.clear();
  RunFrames(2);  // under AddressSanitizer this walked a freed component
  EXPECT_EQ(Count(trace, "late.Update"), 0);
}

// Fault guarded: activation walked the components by index, so a hook that destroyed an earlier
// sibling at once shifted the list and the next component was never woken on an active object.
TEST_F(DestroyTest, DestroyImmediateOfASiblingDuringActivationSkipsNoComponent) {
  GameObject& go = GameObject::Create("go");
  go.SetActive(false);
  // The handle is taken while A exists, so B's handler can name A without holding a bare pointer
  // to it.
  Ref<Recorder> first(AddRecorder(go, "A"));
  AddRecorder(go, "B").On("Awake", [first](Recorder&) { Object::DestroyImmediate(first.Get()); });
  AddRecorder(go, "C");
  go.SetActive(true);
  // A is fully awake when B's Awake destroys it, so A gets OnDisable and OnDestroy in the middle
  // of B's activation. B then carries on to its own OnEnable, and C must still be woken after it.
  EXPECT_EQ(trace, (Trace{"A.Awake", "A.OnEnable", "B.Awake", "A.OnDisable", "A.OnDestroy", "B.OnEnable", "C.Awake",
                          "C.OnEnable"}));
  RunFrames(1);
  // Waking is not enough: C must also have joined the frame loop, which one Update in one frame
  // shows.
  EXPECT_EQ(Count(trace, "C.Update"), 1);
}

}  // namespace
}  // namespace skewers
