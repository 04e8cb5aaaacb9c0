// Animator: clips drive placement, active flags and component fields at the right frames;
// triggers and exit times switch states; events call named operations once per pass; the
// current-state queries; speeds; controllers loaded as assets and named by templates.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "support/Harness.h"

namespace skewers {
namespace {

/// A component the animator knows only by its type name and Reflect list.
class Tinted : public Component {
  // Curves bind to this type both as "Tinted" and as "Tests.Tinted"; kRise uses the two spellings
  // side by side, so changing the registered name breaks those curves.
  SKEWERS_TYPE(Tinted, Component, "Tests.Tinted")

 public:
  Color color;
  float glow = 0;
  bool lit = false;
  std::int32_t level = 0;
  // One entry per Hit call, in call order, so a test can check the order of events as well as
  // their number.
  std::vector<std::string> hits;
  // Left unset, Hit just records. The destroy test points it at the object that carries this
  // component and its animator.
  Ref<GameObject> destroyOnHit;

  // The names listed here are what curves and events look up, so they must match the JSON in the
  // tests. A channel suffix such as "color.a" is not listed; it is resolved against the field
  // "color".
  void Reflect(Reflector& r) override {
    Component::Reflect(r);
    r.Field("color", color);
    r.Field("glow", glow);
    r.Field("lit", lit);
    r.Field("level", level);
    r.Op("Hit", [this](const OpArgs& a) {
      // ToString keeps a string argument in quotes, so "start" is recorded with its quotes and the
      // number 3 as a bare 3. An event without an argument gets a marker of its own.
      hits.push_back(a.kind() == OpArgs::Kind::None ? "(none)" : a.ToString());
      if (destroyOnHit) Object::Destroy(destroyOnHit.Get());
    });
  }
};
// Instances of the template objects/Light carry a Tinted that no test adds by hand, so the type
// has to be creatable by name.
SKEWERS_REGISTER_COMPONENT(Tinted);

/// An event receiver that disables its animator and takes its controller away.
class Dropper : public Component {
  SKEWERS_TYPE(Dropper, Component, "Tests.Dropper")

 public:
  // Points to a counter owned by the test. It must be set before the first frame runs, because Hit
  // dereferences it.
  int* calls = nullptr;
  void Reflect(Reflector& r) override {
    r.Op("Hit", [this] {
      ++*calls;
      Animator* anim = GetComponent<Animator>();
      // Both calls are made from inside the animator's own step, while it is still going through
      // the events of a clip. The step must notice that its controller is gone before it reads the
      // next event or transition.
      anim->SetEnabled(false);
      anim->SetController(std::shared_ptr<const AnimatorController>());
    });
  }
};

// A failed parse is reported with its error text, but the test goes on with a null controller,
// since a function that returns a value cannot use ASSERT. The file name serves the error message;
// no file is read.
std::shared_ptr<AnimatorController> Parse(const std::string& json) {
  std::string error;
  auto c = AnimatorController::Parse(json, "test.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

class AnimatorTest : public testing::EngineTest {
 protected:
  /// An object with a Tinted, a child "Bulb" and an animator playing `json`.
  Animator& Make(const std::string& json) {
    // The object's name matters: the warnings checked in MissingTargetsWarnAndTheRestStillPlays
    // quote 'Light'.
    GameObject& go = GameObject::Create("Light");
    tinted = &go.AddComponent<Tinted>();
    GameObject& bulb = GameObject::Create("Bulb");
    bulb.transform().SetParent(&go.transform(), false);
    this->bulb = &bulb;
    Animator& a = go.AddComponent<Animator>();
    // Set last, when the Tinted and the child are already in place, so the curves find their
    // targets however early they are bound.
    a.SetController(Parse(json));
    return a;
  }
  // Both pointers are filled by Make and stay null in tests that build their own objects. They are
  // plain pointers, so they must not be used after the object is destroyed.
  Tinted* tinted = nullptr;
  GameObject* bulb = nullptr;
};

// A 0.5 s clip: y and the alpha go linearly; the active flag of the child and the bool and
// integer fields step.
const char* kRise = R"({
  "states": [{ "name": "Rise", "clip": "Rise" }],
  "clips": { "Rise": { "length": 0.5, "curves": [
    { "property": "localPosition.y", "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 2 }] },
    { "property": "localScale", "keys": [{ "time": 0, "value": [1, 1, 1] }, { "time": 0.5, "value": [3, 2, 1] }] },
    { "property": "localRotation", "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 90 }] },
    { "path": "Bulb", "property": "active", "keys": [{ "time": 0, "value": false }, { "time": 0.25, "value": true }] },
    { "component": "Tinted", "property": "color.a", "keys": [{ "time": 0, "value": 1 }, { "time": 0.5, "value": 0 }] },
    { "component": "Tests.Tinted", "property": "lit", "keys": [{ "time": 0, "value": false }, { "time": 0.25, "value": true }] },
    { "component": "Tinted", "property": "level", "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 10 }] },
    { "component": "Tinted", "property": "glow", "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 4 }] }
  ] } }
})";

TEST_F(AnimatorTest, ClipDrivesValuesAtTheirTimes) {
  Animator& a = Make(kRise);
  Transform& t = a.transform();
  struct Row {
    int frames;  // frames run in total; frame 1 shows time 0
    float y, scaleX, rotation, alpha, glow;
    bool bulbActive, lit;
    int level;
  };
  // Frame 1 enters at time 0; each later frame adds 1/60 s: frame 16 is at 0.25 s, 31 at 0.5 s.
  const Row rows[] = {
      {1, 0, 1, 0, 1, 0, false, false, 0},
      {16, 1, 2, 45, 0.5f, 2, true, true, 0},
      {31, 2, 3, 90, 0, 4, true, true, 10},
      {90, 2, 3, 90, 0, 4, true, true, 10},
  };
  // Row::frames counts from the start of the test, so each round runs just the difference: 1, then
  // 15, 15 and 59 frames.
  int ran = 0;
  for (const Row& row : rows) {
    RunFrames(row.frames - ran);
    ran = row.frames;
    SCOPED_TRACE("after frame " + std::to_string(row.frames));
    EXPECT_NEAR(t.localPosition().y, row.y, 1e-3);
    EXPECT_NEAR(t.localScale().x, row.scaleX, 1e-3);
    // The y scale goes from 1 to 2 while x goes from 1 to 3, so it covers half the distance: at x
    // = 2 it is 1.5.
    EXPECT_NEAR(t.localScale().y, 1 + (row.scaleX - 1) / 2, 1e-3);
    EXPECT_FLOAT_EQ(t.localScale().z, 1);
    EXPECT_NEAR(t.localRotation(), row.rotation, 1e-2);
    EXPECT_NEAR(tinted->color.a, row.alpha, 1e-3);
    EXPECT_FLOAT_EQ(tinted->color.r, 1);  // only the alpha channel is driven
    EXPECT_NEAR(tinted->glow, row.glow, 1e-3);
    EXPECT_EQ(bulb->activeSelf(), row.bulbActive);
    EXPECT_EQ(tinted->lit, row.lit);
    // At frame 16 a linear curve would give 5. The integer still holds its first key, 0, and jumps
    // to 10 when the key at 0.5 s is reached. The last row, at about 1.48 s, shows that the end
    // values hold after the clip is over.
    EXPECT_EQ(tinted->level, row.level);
  }
}

TEST_F(AnimatorTest, FinishedClipLeavesItsPropertiesToOthers) {
  Animator& a = Make(kRise);
  // Frame 31 is at 0.5 s, where the clip writes its end values for the last time. Were it to go on
  // writing, the next five frames would pull y back to 2 and the alpha back to 0.
  RunFrames(31);
  a.transform().SetLocalPosition({5, 5, 0});
  tinted->color.a = 0.7f;
  RunFrames(5);
  EXPECT_EQ(a.transform().localPosition(), Vector3(5, 5, 0));
  EXPECT_FLOAT_EQ(tinted->color.a, 0.7f);
}

// Idle and Gone have no clip: they are resting points that wait for a trigger. Show leaves by time
// alone, Spin loops at double speed, and the any-state transition is the one way into Gone. The
// trigger "消失" makes sure that names outside ASCII work as well.
const char* kMachine = R"({
  "defaultState": "Idle",
  "triggers": ["Show", "消失"],
  "clips": {
    "Show": { "length": 0.5, "curves": [{ "property": "localPosition.x", "keys": [{ "time": 0, "value": 0 }, { "time": 0.5, "value": 1 }] }] },
    "Spin": { "length": 1, "loop": true, "curves": [{ "property": "localRotation", "keys": [{ "time": 0, "value": 0 }, { "time": 1, "value": 360 }] }] }
  },
  "states": [
    { "name": "Idle", "tag": "Rest" },
    { "name": "Show", "tag": "Busy", "clip": "Show" },
    { "name": "Spin", "clip": "Spin", "speed": 2 },
    { "name": "Gone" }
  ],
  "transitions": [
    { "from": "Idle", "to": "Show", "trigger": "Show" },
    { "from": "Show", "to": "Spin", "exitTime": 1 },
    { "anyState": true, "to": "Gone", "trigger": "消失" }
  ]
})";

TEST_F(AnimatorTest, TriggersAndExitTimesSwitchStates) {
  Animator& a = Make(kMachine);
  RunFrames(3);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  // A trigger no transition of the current state uses stays set until one does.
  a.SetTrigger("Show");
  // One frame is enough to take the transition. It uses up the trigger, and the new state is
  // entered at time 0 without being advanced in that same frame.
  RunFrames(1);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Show"));
  EXPECT_TRUE(info.IsTag("Busy"));
  EXPECT_FALSE(a.IsTriggerSet("Show"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0);

  // Show lasts 0.5 s, then its exit time passes to Spin in the frame it ends.
  RunFrames(29);
  // 29 frames after entry Show is at 29/60 = 0.483 s, a normalized time of 0.967, still short of
  // the exit time of 1. The next frame reaches 0.5 s and leaves.
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Show"));
  RunFrames(1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Spin"));
  // Show's last key is written before the state is left. Switching first would leave x at about
  // 0.967.
  EXPECT_NEAR(a.transform().localPosition().x, 1, 1e-4);

  // Any state leaves on "消失".
  a.SetTrigger("消失");
  RunFrames(1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Gone"));

  // A reset trigger starts nothing.
  a.Play("Idle");
  // Idle goes to Show on this trigger, so had the reset not removed it, the frames below would end
  // in Show.
  a.SetTrigger("Show");
  a.ResetTrigger("Show");
  RunFrames(2);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, StateQueriesAndSpeeds) {
  Animator& a = Make(kMachine);
  // The hash is a signed 32-bit number and this check value has its top bit set, so it compares as
  // a negative number; hence the cast.
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<std::int32_t>(0xCBF43926u));  // the CRC-32 check value
  a.Play("Spin");
  RunFrames(1);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Spin"));
  EXPECT_TRUE(a.HasState(0, info.shortNameHash));
  EXPECT_FALSE(a.HasState(0, Animator::StringToHash("Nope")));
  // The length is that of the clip itself. The state's speed of 2 does not halve it.
  EXPECT_FLOAT_EQ(info.length, 1);
  EXPECT_TRUE(info.loop);

  // State speed 2: 60 frames (1 s) make two passes; normalized time counts them.
  RunFrames(60);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2, 1e-4);
  // Animator speed multiplies: 0.5 × 2 = one pass a second.
  a.SetSpeed(0.5f);
  RunFrames(30);
  // 30 frames are 0.5 s; times 0.5 and times 2 that adds half a pass to the 2 already made. Half
  // of a 360 degree turn also gives the rotation of 180 checked next.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5, 1e-4);
  EXPECT_NEAR(a.transform().localRotation(), 180, 0.1);
  a.SetSpeed(0);
  RunFrames(10);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5, 1e-4);

  // Play by hash from a given point; Play without a time keeps a playing state going.
  a.Play(Animator::StringToHash("Show"), 0, 0.5f);
  // The speed is still 0 and no frame has run, so the value read here is the starting point handed
  // to Play, unchanged.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5, 1e-6);
  a.SetSpeed(1);
  // Six frames add at most 0.1 s, a fifth of the clip, so Show is near 0.7 and has not reached its
  // exit to Spin. A restart by the second Play would drop the time back to 0.
  RunFrames(6);
  a.Play("Show");
  EXPECT_GT(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

  log.Clear();
  a.Play("Nowhere");
  // An unknown name leaves the current state playing; it does not stop the animator or send it
  // back to its default state.
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Show"));
  EXPECT_TRUE(log.Contains("no state 'Nowhere'", LogLevel::Warning));
  a.SetTrigger("Undeclared");
  EXPECT_TRUE(log.Contains("no trigger 'Undeclared'", LogLevel::Warning));
}

TEST_F(AnimatorTest, DisabledAnimatorWaitsAndEnablingStartsAfresh) {
  Animator& a = Make(kMachine);
  a.Play("Spin");
  // The first frame shows time 0 and the other nine turn 12 degrees each, so the rotation stands
  // at 108, a value that further ticking or a restart would visibly change.
  RunFrames(10);
  a.SetEnabled(false);
  const float rotation = a.transform().localRotation();
  RunFrames(10);
  EXPECT_FLOAT_EQ(a.transform().localRotation(), rotation);
  a.SetTrigger("Show");
  a.SetEnabled(true);
  // Checked without running a frame: enabling by itself puts the animator back in its default
  // state and drops the trigger set while it was off. A trigger that survived would lead on to
  // Show.
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FALSE(a.IsTriggerSet("Show"));
}

// No default state is named, so the first one listed, Tick, is where the animator starts. The two
// events of Once stand out of time order on purpose of the checks below: events may be listed so,
// while keys may not.
const char* kTicking = R"({
  "states": [{ "name": "Tick", "clip": "Tick" }, { "name": "Once", "clip": "Once" }],
  "clips": {
    "Tick": { "length": 0.5, "loop": true, "events": [
      { "time": 0, "function": "Hit", "argument": "start" },
      { "time": 0.25, "function": "Hit", "argument": 3 }
    ] },
    "Once": { "length": 0.5, "events": [{ "time": 0.5, "function": "Hit" }, { "time": 0.2, "function": "Nobody" }] }
  }
})";

TEST_F(AnimatorTest, EventsCallOperationsOncePerPass) {
  Animator& a = Make(kTicking);
  RunFrames(1);
  // An event at time 0 belongs to the frame that enters the state, so it is called before any time
  // has passed.
  EXPECT_EQ(tinted->hits, (std::vector<std::string>{"\"start\""}));
  // 1 s more is two passes: "start" at 0.5 and 1.0, 3 at 0.25 and 0.75.
  RunFrames(60);
  EXPECT_EQ(tinted->hits, (std::vector<std::string>{"\"start\"", "3", "\"start\"", "3", "\"start\""}));

  // One long frame spanning a pass and a half still calls each passed event once.
  tinted->hits.clear();
  // The explicit time 0 forces a restart, where Play without a time would let Tick go on from
  // where it is.
  a.Play("Tick", 0, 0);
  RunFrames(1);
  // The frame above has called "start" at time 0. Clearing it leaves just what the long step
  // calls.
  tinted->hits.clear();
  // From 0 to 0.8 s the step crosses 0.25 (3), 0.5, which is both the end of the pass and the
  // "start" of the next, and 0.75 (3). The order of the calls must follow the time.
  a.Tick(0.8);
  EXPECT_EQ(tinted->hits, (std::vector<std::string>{"3", "\"start\"", "3"}));

  // A clip that does not loop calls its events once, however long it stays; an event without
  // a receiver warns once.
  tinted->hits.clear();
  log.Clear();
  a.Play("Once");
  // About two seconds, four times the length of the clip. The event at 0.5 sits exactly on the
  // clip's end and must still be called.
  RunFrames(120);
  EXPECT_EQ(tinted->hits, (std::vector<std::string>{"(none)"}));
  // The count covers the whole log since Clear, so a warning repeated on later frames would fail
  // here.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("the event 'Nobody' of clip 'Once' has no receiver", LogLevel::Warning));
}

TEST_F(AnimatorTest, EventThatDestroysTheAnimatedObjectEndsThePass) {
  Animator& a = Make(kTicking);
  // A Ref turns false when its object is destroyed, so it can be asked afterwards. The reference a
  // and the pointer tinted cannot, as both belong to the same object.
  Ref<GameObject> light(&a.gameObject());
  tinted->destroyOnHit = light;
  RunFrames(1);
  Object::DestroyImmediate(nullptr);
  EXPECT_FALSE(light);
  RunFrames(5);  // nothing left to tick, nothing touched
}

TEST_F(AnimatorTest, EventThatTakesAwayTheControllerEndsTheStep) {
  Animator& a = Make(kMachine);
  // Replaces kMachine with a state that has two events and an exit all due at time 0. When the
  // first event takes the controller away, a second event and a transition are still pending in
  // the same step.
  a.SetController(Parse(R"({
    "states": [{ "name": "A", "clip": "C" }, { "name": "B" }],
    "transitions": [{ "from": "A", "to": "B", "exitTime": 0 }],
    "clips": { "C": { "length": 0.5, "events": [{ "time": 0, "function": "Hit" }, { "time": 0, "function": "Hit" }] } }
  })"));
  int calls = 0;
  // The object also carries a Tinted with a Hit of its own, added earlier; the event must still
  // reach the Dropper.
  a.gameObject().AddComponent<Dropper>().calls = &calls;
  RunFrames(2);
  EXPECT_EQ(calls, 1) << "the second event of the pass is not called once the state is gone";
  EXPECT_FALSE(a.controller());
}

TEST_F(AnimatorTest, MissingTargetsWarnAndTheRestStillPlays) {
  // The first four curves fail for different reasons: no such child, no such component, no such
  // field, and a channel asked of a plain number. The fifth is sound and must play in spite of
  // them.
  Animator& a = Make(R"({
    "states": [{ "name": "S", "clip": "C" }],
    "clips": { "C": { "length": 0.5, "curves": [
      { "path": "Nowhere", "property": "localPosition.x", "keys": [{ "time": 0, "value": 1 }] },
      { "component": "Camera", "property": "color", "keys": [{ "time": 0, "value": [1, 0, 0] }] },
      { "component": "Tinted", "property": "nothing", "keys": [{ "time": 0, "value": 1 }] },
      { "component": "Tinted", "property": "glow.y", "keys": [{ "time": 0, "value": 1 }] },
      { "component": "Tinted", "property": "color", "keys": [{ "time": 0, "value": [0.5, 0.25, 0] }] }
    ] } }
  })");
  RunFrames(1);
  EXPECT_TRUE(log.Contains("'Nowhere', which is not an object below 'Light'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("'Light' has no component Camera", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no animatable field 'nothing'", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("no animatable field 'glow'", LogLevel::Warning));
  // The key lists three numbers, so the alpha is not driven and keeps its initial 1.
  EXPECT_EQ(tinted->color, (Color{0.5f, 0.25f, 0, 1}));
  // The curve with the bad path must be dropped, not applied to the animator's own object, where
  // it would set x to 1.
  EXPECT_EQ(a.transform().localPosition(), Vector3());
}

TEST_F(AnimatorTest, SpriteColourAndAlphaAreBoundByTypeAndFieldName) {
  GameObject& go = GameObject::Create("Food");
  SpriteRenderer& sprite = go.AddComponent<SpriteRenderer>();
  Animator& a = go.AddComponent<Animator>();
  // The curves name the component in three ways: by a base type, by its short name and by its full
  // name. Two of them share the field "color", so the three-number curve must leave the alpha to
  // the other.
  a.SetController(Parse(R"({
    "states": [{ "name": "消失", "clip": "Fade" }],
    "clips": { "Fade": { "length": 0.5, "curves": [
      { "component": "Renderer", "property": "sortingOrder", "keys": [{ "time": 0, "value": 7 }] },
      { "component": "SpriteRenderer", "property": "color", "keys": [{ "time": 0, "value": [1, 0, 0] }] },
      { "component": "Skewers.SpriteRenderer", "property": "color.a", "keys": [{ "time": 0, "value": 1 }, { "time": 0.5, "value": 0 }] }
    ] } }
  })"));
  // Frame 16 is at 0.25 s, half of the fade, so the alpha is 0.5; 15 more frames reach the end at
  // 0.5 s.
  RunFrames(16);
  EXPECT_NEAR(sprite.color().a, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(sprite.color().r, 1);
  EXPECT_FLOAT_EQ(sprite.color().g, 0);
  EXPECT_EQ(sprite.sortingOrder(), 7);  // a base type's name binds too
  RunFrames(15);
  EXPECT_NEAR(sprite.color().a, 0, 1e-4);
}

TEST(AnimatorControllerTest, BadFilesAreRefusedWithTheFileAndTheFault) {
  struct Case {
    std::string json;
    const char* fault;
  };
  // The numbers are picked for the stage that refuses them: 1e400 does not fit a double, so the
  // JSON parser rejects it, while 1e39 parses but is beyond a float's maximum of about 3.4e38. The
  // NUL case passes its length, 27 characters plus the NUL, because a plain C string would end
  // before it. The 200 nested arrays exceed the limit of 128 levels.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"states": [{"name": "A", "speed": 1e400}]})", "not valid JSON: number overflow parsing '1e400' (line 1, column 40)"},
      {R"({"states": [{"name": "A", "speed": 1e39}]})", "states[0]: 'speed' is a number, not negative, within float range"},
      {R"({"triggers": ["T"], "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "T", "exitTime": -1e39}]})",
       "'exitTime' is a normalized time, not negative, within float range"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "localRotation", "keys": [{"time": 1e39, "value": 1}]}]}}})",
       "clips.C.curves[0].keys[0]: 'time' is beyond float range"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "localPosition", "keys": [{"time": 0, "value": [0, 1e39]}]}]}}})",
       "clips.C.curves[0].keys[0]: 'value' lists a number beyond float range"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"events": [{"time": 1e300, "function": "F"}]}}})",
       "clips.C.events[0]: 'time' is beyond float range"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"length": 1e300}}})", "'length' is a number of seconds, not negative, within float range"},
      {R"({"states": [{"name": "A"}]} {})", "not valid JSON: syntax error while parsing value - unexpected '{'; expected end of input"},
      {std::string("{\"states\": [{\"name\": \"A\"}]}\0", 28), "not valid JSON: a NUL byte"},
      {R"({"states": [{"name": "A"}], "clips": )" + std::string(200, '[') + std::string(200, ']') + "}",
       "not valid JSON: objects and arrays nested deeper than 128 levels"},
      {R"({"states": []})", "states: the file must list at least one state"},
      {R"({"states": [{"name": "A", "clip": "X"}]})", "states[0]: no clip named 'X' in 'clips'"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]: a second state named 'A'"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState: no state named 'B'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "trigger": "T"}]})",
       "the trigger 'T' is not listed in 'triggers'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "waits for a 'trigger', an 'exitTime' or both"},
      {R"({"states": [{"name": "A"}], "transitions": [{"anyState": true, "to": "A", "exitTime": 1}]})",
       "an any-state transition needs a 'trigger'"},
      {R"({"states": [{"name": "A"}], "stats": 1})", "unknown key 'stats'"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "position", "keys": [{"time": 0, "value": 1}]}]}}})",
       "clips.C.curves[0]: unknown property 'position'"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "localPosition.y", "keys": [{"time": 0, "value": [1, 2, 3]}]}]}}})",
       "has room for 2 value(s), the keys hold 3"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "localScale", "keys": [{"time": 1, "value": [1, 1, 1]}, {"time": 0, "value": [1, 1, 1]}]}]}}})",
       "clips.C.curves[0].keys[1]: keys must be in time order"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"curves": [{"property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": 2}]}]}}})",
       "'value' has 1 numbers where the first key has 3"},
      {R"({"states": [{"name": "A"}], "clips": {"C": {"length": 0.1, "events": [{"time": 0.5, "function": "F"}]}}})",
       "'length' is shorter than its last key or event"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Parse(c.json, "animation/Bad.json", error)) << c.json;
    EXPECT_NE(error.find("AnimatorController error in animation/Bad.json: "), std::string::npos) << error;
    // The fault is matched as a part of the message, so entries can leave out the location.
    // "localPosition.y" has room for 2 values because a curve that starts at y can go on to z, but
    // no further.
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

TEST(AnimatorControllerTest, ALengthEqualToTheLastKeyIsAccepted) {
  // 0.2 read into a float key is a hair above 0.2 as a double.
  for (const char* length : {"0.2", "0.3", "0.7"}) {
    // The same text serves as the length and as the last key's time, so the two can differ by
    // rounding alone. As floats 0.2 and 0.3 come out slightly high and 0.7 slightly low, which
    // covers both directions.
    const std::string json = std::string(R"({"states": [{"name": "A", "clip": "C"}], "clips": {"C": {"length": )") + length +
                             R"(, "curves": [{"property": "localScale.x", "keys": [{"time": 0, "value": 1}, {"time": )" +
                             length + R"(, "value": 2}]}]}}})";
    std::string error;
    EXPECT_TRUE(AnimatorController::Parse(json, "animation/Exact.json", error)) << error;
  }
}

class AnimatorAssetTest : public AnimatorTest {
 protected:
  // The asset root is static and outlives the fixture, so the destructor resets it; otherwise
  // later tests in the same process would load from this folder.
  AnimatorAssetTest() { Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/platform/animation"); }
  ~AnimatorAssetTest() override { Resources::SetAssetRoot({}); }
};

TEST_F(AnimatorAssetTest, TemplateNamesItsControllerAndClonesKeepIt) {
  auto light = Resources::Load<Template>("objects/Light");
  ASSERT_TRUE(light);
  GameObject* go = Instantiate(*light);
  ASSERT_TRUE(go);
  // Copies the live object, not the template, so the controller has to pass through both ways of
  // cloning.
  GameObject* copy = Instantiate(*go);
  ASSERT_TRUE(copy);
  for (GameObject* o : {go, copy}) {
    Animator* a = o->GetComponent<Animator>();
    ASSERT_TRUE(a && a->controller());
    // Triggers belong to the animator, not to the shared controller, so each of the two has to be
    // set.
    a->SetTrigger("Blink");
  }
  RunFrames(1);
  EXPECT_TRUE(go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsTag("Busy"));
  RunFrames(30);  // the blink ends: the event fires and the exit time returns to rest
  for (GameObject* o : {go, copy}) {
    EXPECT_TRUE(o->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
    // Exactly one hit on each object shows that the copy's events go to its own Tinted. Bound to
    // the original, they would leave two hits there and none here.
    EXPECT_EQ(o->GetComponent<Tinted>()->hits, (std::vector<std::string>{"\"blinked\""}));
    EXPECT_NEAR(o->transform().localScale().x, 2, 1e-4);
    EXPECT_NEAR(o->GetComponent<Tinted>()->color.a, 0, 1e-4);
  }
}

TEST_F(AnimatorAssetTest, ControllerSetByCodeIsKeptByCopies) {
  GameObject& go = GameObject::Create("Light");
  go.AddComponent<Tinted>();
  go.AddComponent<Animator>().SetController(Resources::Load<AnimatorController>("animation/Blink"));
  GameObject* copy = Instantiate(go);
  ASSERT_TRUE(copy);
  Animator* a = copy->GetComponent<Animator>();
  ASSERT_TRUE(a->controller());
  // The path is the name given to Load, without the extension, although error messages quote the
  // file with ".json".
  EXPECT_EQ(a->controller()->path(), "animation/Blink");
  EXPECT_EQ(a->controller(), go.GetComponent<Animator>()->controller()) << "one shared asset";
  // No frame has run yet: the copy already reports its starting state.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
}

TEST_F(AnimatorAssetTest, BrokenControllerLogsAndTheAnimatorStaysIdle) {
  GameObject& go = GameObject::Create("X");
  Animator& a = go.AddComponent<Animator>();
  // This overload takes an asset name. A load that fails is logged and leaves the animator without
  // a controller.
  a.SetController("animation/Broken");
  EXPECT_FALSE(a.controller());
  EXPECT_TRUE(log.Contains("AnimatorController error in animation/Broken.json: states[0]: no clip named 'Missing'",
                           LogLevel::Error));
  // Ticking without a controller must do nothing, and the state query must still return an info
  // that can be read.
  RunFrames(3);
  EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "");
}

}  // namespace
}  // namespace skewers
