// Templates: building instances (fields, references, nesting, activation order), cloning live
// objects, and the load errors a designer sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "support/Harness.h"
#include "support/Require.h"

namespace skewers {
namespace {

// ---------------------------------------------------------------------------------------
// Components the fixtures name
// ---------------------------------------------------------------------------------------

class TplSpike;

/// What a component saw of its fields and of its references' fields when its Awake ran.
struct AwakeSeen {
  // Type and hierarchy path joined by '@', such as "TplTip@Skewer/Tip", so one string checks both
  // which component woke and where it sits.
  std::string who;
  // A spike records its own maxCount and a tip records its owner's, or 0 without an owner. A level
  // leaves it at 0.
  int maxCount = 0;
  // The spike's tip, or the level's target. A tip leaves it null. It is kept for comparing
  // addresses only.
  const Component* tip = nullptr;
  // A tip records its own length, a spike the length of the tip it refers to, or 0 when it has
  // none.
  int tipLength = 0;
  const Component* owner = nullptr;
};

// Static, so records pile up across instances and tests. The fixture clears the list before each
// test, and tests that clone clear it again to drop the records of the original's build.
std::vector<AwakeSeen>& Seen() {
  static std::vector<AwakeSeen> seen;
  return seen;
}

// Recurses up to the root and joins the names on the way back, so a tip under a skewer in a level
// gives "Level/Skewer (2)/Tip".
std::string PathOf(const GameObject& go) {
  return go.parent() ? PathOf(*go.parent()) + "/" + go.name() : go.name();
}

class TplTip final : public Component {
  SKEWERS_TYPE(TplTip, Component, "Tests.Template.TplTip")

 public:
  std::int32_t length = 1;
  Color color;
  Vector3 offset;
  std::string clip;
  Ref<TplSpike> owner;

  // Defined below TplSpike, because Awake reads owner->maxCount and needs the complete class. The
  // two types refer to each other, so one of them has to wait.
  void Reflect(Reflector& r) override;
  void Awake() override;
};

// The int8_t base limits what a template may store here to -128..127. The EnumRange error case
// depends on it: its value 300 does not fit.
enum class SpikeMode : std::int8_t { Idle = 0, Catching = 1 };

class TplSpike final : public Component {
  SKEWERS_TYPE(TplSpike, Component, "Tests.Template.TplSpike")

 public:
  std::int32_t maxCount = 0;
  std::string label;
  SpikeMode mode = SpikeMode::Idle;
  Ref<TplTip> tip;
  Ref<GameObject> holder;
  // An empty entry keeps its place: a null in the template stays as an empty reference between its
  // neighbours, so indices match the file.
  std::vector<Ref<GameObject>> foods;

  void Reflect(Reflector& r) override {
    r.Field("maxCount", maxCount);
    r.Field("label", label);
    r.Field("mode", mode);
    r.Field("tip", tip);
    r.Field("holder", holder);
    r.Field("foods", foods);
  }
  void Awake() override {
    // Follows the tip reference instead of only storing it. That way the record shows whether the
    // tip's fields were loaded before the spike woke, although the tip wakes later.
    Seen().push_back({"TplSpike@" + PathOf(gameObject()), maxCount, tip.Get(), tip ? tip->length : 0, nullptr});
  }
};

void TplTip::Reflect(Reflector& r) {
  r.Field("length", length);
  r.Field("color", color);
  r.Field("offset", offset);
  // The clip is held as its path string, such as "sounds/pop", and listed through Asset with the
  // kind of asset it names.
  r.Asset("clip", clip, "AudioClip");
  r.Field("owner", owner);
}
void TplTip::Awake() {
  // The values follow the member order of AwakeSeen. For the Skewer fixture this gives
  // "TplTip@Skewer/Tip", 4 from the owner, null, its own length 2, and the owner's address.
  Seen().push_back({"TplTip@" + PathOf(gameObject()), owner ? owner->maxCount : 0, nullptr, length, owner.Get()});
}

class TplLevel final : public Component {
  SKEWERS_TYPE(TplLevel, Component, "Tests.Template.TplLevel")

 public:
  Ref<TplTip> target;
  std::vector<Ref<TplSpike>> spikes;
  Ref<GameObject> outside;  // set in code: a reference that leaves the tree

  void Reflect(Reflector& r) override {
    r.Field("target", target);
    r.Field("spikes", spikes);
    r.Field("outside", outside);
  }
  // The target goes into the tip slot, so a test can check that a reference into a nested template
  // was already resolved when the level, first in the hierarchy, woke.
  void Awake() override { Seen().push_back({"TplLevel@" + PathOf(gameObject()), 0, target.Get(), 0, nullptr}); }
};

/// Has type names but is not registered: it can be neither named in a template nor copied.
class TplUnregistered final : public Component {
  // Keep this class out of the registrations below: the test that clones an unregistered component
  // needs the copy to fail on it.
  SKEWERS_TYPE(TplUnregistered, Component, "Tests.Template.TplUnregistered")
};

// Templates name these types by their short names, as in "type": "TplSpike". A component used in a
// fixture has to be registered here before a template can build it.
SKEWERS_REGISTER_COMPONENT(TplTip);
SKEWERS_REGISTER_COMPONENT(TplSpike);
SKEWERS_REGISTER_COMPONENT(TplLevel);

// ---------------------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------------------

class TemplateTest : public testing::EngineTest {
 protected:
  // The root must be set before the first Load, since the tests give paths relative to it, such as
  // "skewers/Skewer".
  TemplateTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/platform/templates");
    Seen().clear();
  }
  ~TemplateTest() override { Resources::SetAssetRoot({}); }

  std::shared_ptr<Template> Load(const std::string& path) {
    return testing::Require(Resources::Load<Template>(path), "the template " + path);
  }

  // The path is relative to root and leaves out root's own name: "Skewer (2)/Tip" from the level,
  // "Tip" from the skewer.
  static GameObject& Child(GameObject& root, std::string_view path) {
    return testing::Require(root.transform().Find(path), "the child " + std::string(path))->gameObject();
  }

  /// Every object of the active scene, roots and descendants, inactive ones too.
  std::size_t ObjectCount() {
    // The visitor counts through a comma expression, raising n and then returning true. Other
    // scenes are left out, so comparing counts before and after only shows leftovers in the active
    // scene.
    std::size_t n = 0;
    for (auto& root : engine->ActiveScene().roots()) root->VisitTree(true, [&](const GameObject&) { return ++n, true; });
    return n;
  }

  // Warnings are left out and the order of the log is kept, so a test can count failures and pick
  // them by index.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
  }
};

// ---------------------------------------------------------------------------------------
// Building instances
// ---------------------------------------------------------------------------------------

TEST_F(TemplateTest, InstanceHasTheTemplatesObjectsAndFieldsWithReferencesInsideTheInstance) {
  // Two instances come from one loaded template, so the loop below can show that neither refers to
  // the other's parts or changes the shared template.
  auto skewer = Load("skewers/Skewer");
  GameObject* a = Instantiate(*skewer);
  GameObject* b = Instantiate(*skewer);
  ASSERT_TRUE(a && b);

  EXPECT_EQ(a->name(), "Skewer");
  EXPECT_EQ(a->tag(), "刺");
  EXPECT_EQ(a->layer(), 8);
  EXPECT_TRUE(ApproxEqual(a->transform().localPosition(), {0, -3.2f, 0}));
  EXPECT_FLOAT_EQ(a->transform().localRotation(), 15);
  EXPECT_TRUE(ApproxEqual(a->transform().localScale(), {1, 2, 1}));  // a missing z scale is 1
  EXPECT_TRUE(ApproxEqual(Child(*a, "Tip").transform().localPosition(), {0, 1.5f, -1}));

  for (GameObject* root : {a, b}) {
    auto* spike = root->GetComponent<TplSpike>();
    auto* tip = Child(*root, "Tip").GetComponent<TplTip>();
    GameObject& base = Child(*root, "Base");
    ASSERT_TRUE(spike && tip);
    EXPECT_EQ(spike->maxCount, 4);
    EXPECT_EQ(spike->label, "签子");
    // Catching is 1 while the field starts as Idle, so this cannot pass on the default value.
    EXPECT_EQ(spike->mode, SpikeMode::Catching);
    // Component → component and object references, each into its own instance.
    EXPECT_EQ(spike->tip.Get(), tip);
    EXPECT_EQ(tip->owner.Get(), spike);
    EXPECT_EQ(spike->holder.Get(), &base);
    ASSERT_EQ(spike->foods.size(), 3u);
    EXPECT_EQ(spike->foods[0].Get(), &tip->gameObject());
    EXPECT_FALSE(spike->foods[1]);
    EXPECT_EQ(spike->foods[2].Get(), &base);
    EXPECT_EQ(tip->length, 2);
    EXPECT_EQ(tip->clip, "sounds/pop");
    EXPECT_TRUE(ApproxEqual(tip->offset, {0.5f, 0.25f, 0}));
    EXPECT_FLOAT_EQ(tip->color.r, 1);
    // The expected green is an 8-bit 128 scaled to 0..1, about 0.502. The small tolerance covers
    // the rounding of that division.
    EXPECT_NEAR(tip->color.g, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(tip->color.b, 0);
    EXPECT_FLOAT_EQ(tip->color.a, 1);
  }
  EXPECT_NE(a->GetComponent<TplSpike>()->tip.Get(), b->GetComponent<TplSpike>()->tip.Get());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(TemplateTest, AwakeRunsInHierarchyOrderAndSeesEveryFieldAlreadySet) {
  GameObject* a = Instantiate(*Load("skewers/Skewer"));
  ASSERT_TRUE(a);
  auto* spike = a->GetComponent<TplSpike>();
  auto* tip = Child(*a, "Tip").GetComponent<TplTip>();
  // Two records for three objects: only the root and Tip carry components that write to the list,
  // and Base adds none.
  ASSERT_EQ(Seen().size(), 2u);
  // The root's Awake runs first and already sees the tip's own fields, though the tip comes
  // later in the tree; the tip sees its owner's fields.
  EXPECT_EQ(Seen()[0].who, "TplSpike@Skewer");
  // The default of maxCount is 0 and that of length is 1. Seeing 4 and 2 here therefore means the
  // loaded values were in place, not merely that the objects existed.
  EXPECT_EQ(Seen()[0].maxCount, 4);
  EXPECT_EQ(Seen()[0].tip, tip);
  EXPECT_EQ(Seen()[0].tipLength, 2);
  EXPECT_EQ(Seen()[1].who, "TplTip@Skewer/Tip");
  EXPECT_EQ(Seen()[1].owner, spike);
  EXPECT_EQ(Seen()[1].maxCount, 4);
  EXPECT_TRUE(a->activeInHierarchy());
}

TEST_F(TemplateTest, NestedTemplatesTakeTheirPlacementsOverridesAndStayLinkedToTheirOwnParts) {
  GameObject* level = Instantiate(*Load("levels/Level"));
  ASSERT_TRUE(level);
  // The message is evaluated only when the assertion fails, so front() is never called on an empty
  // list.
  ASSERT_TRUE(Errors().empty()) << Errors().front();

  GameObject& s1 = Child(*level, "Skewer (1)");
  GameObject& s2 = Child(*level, "Skewer (2)");
  GameObject& spare = Child(*level, "Spare");
  GameObject& longSkewer = Child(*level, "LongSkewer");
  auto* spike1 = s1.GetComponent<TplSpike>();
  auto* spike2 = s2.GetComponent<TplSpike>();
  auto* tip1 = Child(s1, "Tip").GetComponent<TplTip>();
  auto* tip2 = Child(s2, "Tip").GetComponent<TplTip>();

  // Placement overrides; what is not overridden comes from the skewer template.
  EXPECT_TRUE(ApproxEqual(s1.transform().localPosition(), {-1, 0, 0}));
  EXPECT_TRUE(ApproxEqual(s2.transform().localPosition(), {1, 0, 0}));
  // The second placement overrides the position but not the rotation, so the skewer template's 15
  // degrees must come through. The tag below is inherited the same way.
  EXPECT_FLOAT_EQ(s2.transform().localRotation(), 15);
  EXPECT_EQ(s2.tag(), "刺");
  EXPECT_FALSE(spare.activeSelf());

  // Field overrides reach only the instance they are written for.
  EXPECT_EQ(spike1->maxCount, 4);
  // The override lowers 4 to 3 on the second skewer only. The first must still read 4, which would
  // fail if overrides were written into the shared skewer template.
  EXPECT_EQ(spike2->maxCount, 3);
  EXPECT_EQ(tip1->length, 2);
  EXPECT_EQ(tip2->length, 5);
  EXPECT_EQ(spike2->label, "签子");

  // Inner references stay inside each instance; an override may point at a sibling instance.
  EXPECT_EQ(spike1->tip.Get(), tip1);
  EXPECT_EQ(spike2->tip.Get(), tip2);
  EXPECT_EQ(tip1->owner.Get(), spike1);
  // Differs from the line above on purpose: the override makes the second tip's owner the first
  // skewer's spike, replacing the inner reference it would otherwise have.
  EXPECT_EQ(tip2->owner.Get(), spike1);

  // The level reaches into its placed templates by "placementId/innerId".
  auto* lvl = level->GetComponent<TplLevel>();
  // Compared with the tip of the second skewer in particular. Both skewers hold a tip with the
  // same inner id, so only the placement's id tells them apart.
  EXPECT_EQ(lvl->target.Get(), tip2);
  ASSERT_EQ(lvl->spikes.size(), 3u);
  EXPECT_EQ(lvl->spikes[0].Get(), spike1);
  EXPECT_EQ(lvl->spikes[1].Get(), spike2);

  // A variant: the skewer with its own name, an override and an extra child; its base's ids
  // are its own ("long/spike").
  auto* longSpike = longSkewer.GetComponent<TplSpike>();
  // Stops the test here if the variant lost its base's component, since the checks below
  // dereference the pointer.
  ASSERT_TRUE(longSpike);
  EXPECT_EQ(lvl->spikes[2].Get(), longSpike);
  EXPECT_EQ(longSpike->maxCount, 6);
  EXPECT_FLOAT_EQ(longSkewer.transform().localRotation(), -30);
  EXPECT_EQ(Child(longSkewer, "Flag").tag(), "旗");
  EXPECT_EQ(longSpike->tip.Get(), Child(longSkewer, "Tip").GetComponent<TplTip>());

  // Awake saw the overridden values; the inactive spare woke nobody.
  std::vector<std::string> order;
  // Only the names are compared as a whole list, which fixes the order: parent before child, and
  // each placement complete before the next sibling begins.
  for (auto& s : Seen()) order.push_back(s.who);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "TplLevel@Level",
                       "TplSpike@Level/Skewer (1)",
                       "TplTip@Level/Skewer (1)/Tip",
                       "TplSpike@Level/Skewer (2)",
                       "TplTip@Level/Skewer (2)/Tip",
                       "TplSpike@Level/LongSkewer",
                       "TplTip@Level/LongSkewer/Tip",
                   }));
  EXPECT_EQ(Seen()[0].tip, tip2);
  // Index 3 is the second skewer's spike, after the level and the two components of the first
  // skewer. It must have seen 3 and 5, the overridden values, not the template's 4 and 2.
  EXPECT_EQ(Seen()[3].maxCount, 3);
  EXPECT_EQ(Seen()[3].tipLength, 5);
}

TEST_F(TemplateTest, RootPlacementIsRelativeToTheParentUnlessAskedOtherwise) {
  auto skewer = Load("skewers/Skewer");
  GameObject& parent = GameObject::Create("Parent");
  // The offset of 10 makes the modes distinguishable. With a parent at the origin, local and world
  // placement would give the same positions.
  parent.transform().SetLocalPosition({10, 0, 0});

  // By default the template's position counts as local, so (0, -3.2) lands at (10, -3.2) in the
  // world.
  GameObject* local = Instantiate(*skewer, &parent.transform());
  // The flag makes the template's position count as a world position: the object stays at (0,
  // -3.2) although its parent stands at x = 10.
  GameObject* world = Instantiate(*skewer, &parent.transform(), true);
  // An explicit position and rotation are world values even with a parent, and they replace those
  // of the template: 90 degrees, not 15 or 105.
  GameObject* at = Instantiate(*skewer, Vector3(2, 3, 0), 90.0f, &parent.transform());
  GameObject* loose = Instantiate(*skewer, Vector3(-2, 1, 0), 0.0f);
  ASSERT_TRUE(local && world && at && loose);

  EXPECT_EQ(local->parent(), &parent);
  EXPECT_TRUE(ApproxEqual(local->transform().position(), {10, -3.2f, 0}));
  EXPECT_EQ(world->parent(), &parent);
  EXPECT_TRUE(ApproxEqual(world->transform().position(), {0, -3.2f, 0}));
  EXPECT_TRUE(ApproxEqual(at->transform().position(), {2, 3, 0}));
  EXPECT_FLOAT_EQ(at->transform().rotation(), 90);
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_TRUE(ApproxEqual(loose->transform().position(), {-2, 1, 0}));
}

TEST_F(TemplateTest, InactiveRootIsBuiltCompleteButWakesNobodyUntilActivated) {
  auto t = Template::Parse(R"({"name": "Off", "active": false, "components": [{"type": "TplSpike", "fields": {"maxCount": 2}}]})",
                           "inline/Off.json");
  ASSERT_TRUE(t);
  GameObject* off = Instantiate(*t);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->activeSelf());
  EXPECT_TRUE(Seen().empty());
  // Activation is what triggers the delayed Awake. Exactly one record must follow, holding the 2
  // from the file, so the fields were set while the object was still inactive.
  off->SetActive(true);
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen()[0].maxCount, 2);
}

TEST_F(TemplateTest, FieldTheComponentDoesNotListIsAWarningNotAnError) {
  // Holds the misspelt "maxCont" next to the correct "maxCount", to show that skipping the unknown
  // field does not stop the one after it from being applied.
  auto t = Template::Parse(R"({"name": "Skewer", "components": [{"type": "TplSpike", "fields": {"maxCont": 3, "maxCount": 2}}]})",
                           "inline/Typo.json");
  ASSERT_TRUE(t);
  GameObject* go = Instantiate(*t);
  ASSERT_TRUE(go);
  EXPECT_EQ(go->GetComponent<TplSpike>()->maxCount, 2);
  EXPECT_TRUE(log.Has("Template warning in inline/Typo.json: Skewer: TplSpike has no field 'maxCont'; it is ignored"));
}

TEST_F(TemplateTest, DisabledComponentIsBuiltDisabledAndStillAwakes) {
  auto t = Template::Parse(R"({"name": "Skewer", "components": [{"type": "TplSpike", "enabled": false}]})", "inline/Off.json");
  GameObject* go = Instantiate(*t);
  ASSERT_TRUE(go);
  EXPECT_FALSE(go->GetComponent<TplSpike>()->enabled());
  // Awake depends on the object being active, not on the component being enabled, so code in Awake
  // must not assume that the component is switched on.
  EXPECT_TRUE(go->GetComponent<TplSpike>()->awakeCalled());
}

TEST_F(TemplateTest, SeveralRootsShareOneSetOfIds) {
  // Root A refers to "b/tip", a part of the template placed as the second root. The reference
  // points forward in the file, so it can only be resolved once all the roots' objects are known.
  auto t = Template::Parse(R"({"name": "Two", "roots": [
      {"name": "A", "components": [{"type": "TplLevel", "fields": {"target": {"ref": "b/tip"}}}]},
      {"template": "skewers/Skewer", "id": "b", "name": "B"}]})",
                           "inline/Two.json");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rootCount(), 2u);
  // Instantiate returns a single object and so gives null for two roots. InstantiateRoots is the
  // call that takes such a template, together with the scene to fill.
  EXPECT_EQ(Instantiate(*t), nullptr);  // a scene is not one object
  std::vector<GameObject*> roots = InstantiateRoots(*t, engine->ActiveScene());
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->GetComponent<TplLevel>()->target.Get(), Child(*roots[1], "Tip").GetComponent<TplTip>());
  // A wakes first, yet its target already points into root B, so references between roots are
  // resolved before any root wakes.
  EXPECT_EQ(Seen().front().who, "TplLevel@A");
  EXPECT_EQ(Seen().front().tip, Child(*roots[1], "Tip").GetComponent<TplTip>());
}

// ---------------------------------------------------------------------------------------
// Load errors: one clear line, no instance, nothing left behind
// ---------------------------------------------------------------------------------------

struct ErrorCase {
  // Resource path under the asset root, without the extension. The part after the slash also
  // becomes the name of the test.
  const char* path;
  const char* message;  // the whole error line, or its start when it goes on with a detail
};

// GoogleTest finds this overload by the argument's type and prints the path for a failed case
// instead of the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.path; }

class TemplateErrorTest : public TemplateTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrorTest, NamesFileObjectPathAndFieldAndLeavesNothingBehind) {
  const ErrorCase& c = GetParam();
  // The files in this suite load without trouble. Their faults come to light only when an instance
  // is built, which is why both checks below are on Instantiate.
  auto t = Load(c.path);
  ASSERT_TRUE(t);
  GameObject& bystander = GameObject::Create("Bystander");
  // Counted after the bystander is made, so it is part of the number and any later difference
  // comes from a failed build.
  const std::size_t before = ObjectCount();

  // Tried once under a parent and once as a root, as a half-built tree could be left behind in
  // either place.
  EXPECT_EQ(Instantiate(*t, &bystander.transform()), nullptr);
  EXPECT_EQ(Instantiate(*t), nullptr);

  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].substr(0, std::string(c.message).size()), c.message) << errors[0];
  // The second attempt must fail in the same words, so the first left nothing in the template that
  // changes the outcome, and the parent plays no part in the message.
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_EQ(ObjectCount(), before);
  EXPECT_TRUE(bystander.children().empty());
  // Includes inactive objects and searches every loaded scene, so it also catches a partial
  // instance that ObjectCount cannot see because it sits outside the active scene.
  EXPECT_TRUE(engine->FindObjectsOfType<TplSpike>(true).empty());
  EXPECT_TRUE(Seen().empty()) << "no Awake may run for a failed instance";
  RunFrames(2);  // nothing deferred explodes later either
  EXPECT_EQ(ObjectCount(), before);
}

// A fault inside a nested template is reported against the file that holds it, followed by the
// file that placed it, as in "errors/BadSkewer.json, placed by errors/WrongType.json". A faulty
// override is reported against the file that wrote the override.
INSTANTIATE_TEST_SUITE_P(
    Errors, TemplateErrorTest,
    ::testing::Values(
        ErrorCase{"errors/UnknownType",
                  "Template error in errors/UnknownType.json: Level/Skewer (2)/Tip: unknown component type 'Nope'"},
        ErrorCase{"errors/WrongType",
                  "Template error in errors/BadSkewer.json, placed by errors/WrongType.json: Level/Skewer (2)/Tip: "
                  "TplTip.length: expected Int32 (an integer), found string \"four\""},
        ErrorCase{"errors/BadOverride",
                  "Template error in errors/BadOverride.json: Level/Skewer (2)/Tip: TplTip.offset: expected Vector3 "
                  "([x, y] or [x, y, z]), found array [1,\"up\"]"},
        ErrorCase{"errors/BadElement",
                  "Template error in errors/BadElement.json: Level/Skewer (2): TplSpike.foods[1]: expected a reference "
                  "{\"ref\": \"id\"} or null, found string \"Base\""},
        ErrorCase{"errors/EnumRange",
                  "Template error in errors/EnumRange.json: Level/Skewer (2): TplSpike.mode: the value 300 does not fit "
                  "the enum"},
        ErrorCase{"errors/MissingRef",
                  "Template error in errors/MissingRef.json: Level: TplLevel.target: no object or component has the id "
                  "'nope' in this template"},
        ErrorCase{"errors/WrongRefType",
                  "Template error in errors/WrongRefType.json: Level: TplLevel.target: the object 'Base' (id "
                  "'s1/base') has no TplTip"},
        ErrorCase{"errors/WrongComponentId",
                  "Template error in errors/WrongComponentId.json: Level: TplLevel.target: the id 's1/spike' names a "
                  "TplSpike, not a TplTip"},
        ErrorCase{"errors/MissingNested",
                  "Template error in errors/MissingNested.json: Level/Skewer (2): the nested template 'skewers/Missing' "
                  "cannot be loaded: Resources: no Template at 'skewers/Missing'"},
        ErrorCase{"errors/LoopA",
                  "Template error in errors/LoopB.json, placed by errors/LoopA.json: LoopA/B/Holder/A: the template "
                  "'errors/LoopA' nests itself (errors/LoopA → errors/LoopB → errors/LoopA)"},
        ErrorCase{"errors/Scene",
                  "Template error in errors/Scene.json: Level/Inner: the nested template 'scenes/TestStart' has 2 "
                  "roots; only a single-root template can be placed"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
      std::string name = info.param.path;
      // GoogleTest does not accept a slash in a parameter's name, so "errors/LoopA" becomes
      // "LoopA". The names must also stay unique within the suite.
      return name.substr(name.find('/') + 1);
    });

struct ParseCase {
  const char* name;
  // A std::string rather than a pointer, because some cases are put together at run time and one
  // contains a NUL byte, which would end a C string early.
  std::string json;
  const char* message;
};

/// A level whose objects nest `depth` deep through "children".
std::string NestedLevel(int depth) {
  // Each step opens an object and an array, so depth 100 nests 200 levels and passes the limit of
  // 128. An opener is 27 characters long: 64 of them take 1728 characters and reach level 128, so
  // the error is reported at column 1729.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
  text += "{}";
  // Closes as many levels as were opened, so the text is well formed and the depth is the only
  // reason to refuse it.
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class TemplateParseErrorTest : public TemplateTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TemplateParseErrorTest, MalformedStructureIsRefusedAtLoadNamingTheObject) {
  const ParseCase& c = GetParam();
  std::string error;
  // The reason comes back through the error pointer, so the test reads it from there instead of
  // searching the log.
  EXPECT_EQ(Template::Parse(c.json, "inline/Bad.json", "", &error), nullptr);
  EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << error;
}

// The number cases hit different limits. 1e400 is too large even for a double and fails as JSON,
// while 1e39 is a valid double but exceeds the float maximum of about 3.4e38, so the error can
// name the object. In ThousandDigits, 40 characters come before the 1000 digits, hence column
// 1040. NulByte passes an explicit length because the literal would otherwise end at the NUL, its
// 14th character.
INSTANTIATE_TEST_SUITE_P(
    Structure, TemplateParseErrorTest,
    ::testing::Values(
        ParseCase{"Syntax", R"({"name": "Level", "children": [ })",
                  "Template error in inline/Bad.json: not valid JSON: syntax error while parsing value - unexpected '}'; "
                  "expected '[', '{', or a literal (line 1, column 33)"},
        ParseCase{"NumberOverflow", "{\"name\": \"Level\",\n \"layer\": 1e400}",
                  "Template error in inline/Bad.json: not valid JSON: number overflow parsing '1e400' (line 2, column 15)"},
        ParseCase{"ThousandDigits", R"({"name": "L", "transform": {"rotation": )" + std::string(1000, '9') + "}}",
                  "Template error in inline/Bad.json: not valid JSON: number overflow parsing '9999999999999999999999999"
                  "999999999999...' (line 1, column 1040)"},
        ParseCase{"PositionBeyondFloat", R"({"name": "L", "children": [{"name": "Food", "transform": {"position": [1e39, 0]}}]})",
                  "Template error in inline/Bad.json: L/Food: 'position' must be a number within float range, found "
                  "number 1e+39"},
        ParseCase{"RotationBeyondFloat", R"({"name": "L", "transform": {"rotation": -4e38}})",
                  "Template error in inline/Bad.json: L: 'rotation' must be a number within float range, found number "
                  "-4e+38"},
        ParseCase{"ScaleBeyondFloat", R"({"name": "L", "transform": {"scale": 1e300}})",
                  "Template error in inline/Bad.json: L: 'scale' must be a number within float range, found number "
                  "1e+300"},
        ParseCase{"LayerBeyondInt", R"({"name": "L", "layer": 18446744073709551616})",
                  "Template error in inline/Bad.json: L: 'layer' must be an integer 0..31, found number 1.8446744073709552e+19"},
        ParseCase{"DeepNesting", NestedLevel(100),
                  "Template error in inline/Bad.json: not valid JSON: objects and arrays nested deeper than 128 levels "
                  "(line 1, column 1729)"},
        ParseCase{"TrailingBytes", R"({"name": "L"} {"name": "M"})",
                  "Template error in inline/Bad.json: not valid JSON: syntax error while parsing value - unexpected '{'; "
                  "expected end of input (line 1, column 15)"},
        ParseCase{"LongUnknownKey", R"({"name": "L", ")" + std::string(5000, 'k') + R"(": 1})",
                  "Template error in inline/Bad.json: L: unknown key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...' in an "
                  "object"},
        ParseCase{"NulByte", std::string("{\"name\": \"L\"}\0{\"name\": \"M\"}", 26),
                  "Template error in inline/Bad.json: not valid JSON: a NUL byte (JSON text holds none) (line 1, column 14)"},
        ParseCase{"NotAnObject", R"([1, 2])", "Template error in inline/Bad.json: the file must hold one JSON object"},
        ParseCase{"UnknownKey", R"({"name": "Level", "children": [{"name": "Tip", "chidren": []}]})",
                  "Template error in inline/Bad.json: Level/Tip: unknown key 'chidren' in an object"},
        ParseCase{"Layer", R"({"name": "Level", "layer": 32})",
                  "Template error in inline/Bad.json: Level: 'layer' must be an integer 0..31, found number 32"},
        ParseCase{"DuplicateId", R"({"name": "L", "id": "a", "children": [{"name": "T", "id": "a"}]})",
                  "Template error in inline/Bad.json: L/T: the id 'a' is used twice in this file"},
        ParseCase{"SlashInId", R"({"name": "L", "id": "a/b"})",
                  "Template error in inline/Bad.json: L: the id 'a/b' must be a non-empty name without '/'"},
        ParseCase{"Position", R"({"name": "L", "transform": {"position": [1]}})",
                  "Template error in inline/Bad.json: L: 'position' must be [x, y] or [x, y, z], found array [1]"},
        ParseCase{"OverridesWithoutTemplate", R"({"name": "L", "overrides": []})",
                  "Template error in inline/Bad.json: L: 'overrides' belong to an object that places a template"},
        ParseCase{"ComponentWithoutType", R"({"name": "L", "components": [{"fields": {}}]})",
                  "Template error in inline/Bad.json: L: a component has no 'type'"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Reuses ParseCase, but here the message is expected from Instantiate and not from Parse.
class TemplateFieldRangeTest : public TemplateTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TemplateFieldRangeTest, AFieldValueOutOfItsRangeIsRefusedAtInstantiationNamingTheField) {
  const ParseCase& c = GetParam();
  std::string error;
  auto t = Template::Parse(c.json, "inline/Fields.json", "", &error);
  // Parsing must succeed: the JSON is well formed, and a field's range depends on the component's
  // declared type, which is applied when the instance is built.
  ASSERT_TRUE(t) << error;
  const std::size_t before = ObjectCount();
  EXPECT_EQ(Instantiate(*t), nullptr);
  // One attempt must log exactly one error, with no follow-up line for the abandoned object.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].substr(0, std::string(c.message).size()), c.message) << Errors()[0];
  EXPECT_EQ(ObjectCount(), before);
}

// Int32 runs from -2147483648 to 2147483647, so -2147483649 misses by one and 3000000000 is well
// above. Both are still read as integers and "do not fit". 99999999999999999999 is too large for
// 64 bits as well and arrives as the floating-point number 1e+20, so it is refused as not being an
// integer at all.
INSTANTIATE_TEST_SUITE_P(
    Fields, TemplateFieldRangeTest,
    ::testing::Values(
        ParseCase{"FloatBeyondFloat",
                  R"({"name": "Food", "components": [{"type": "Rigidbody2D", "fields": {"mass": 1e39}}]})",
                  "Template error in inline/Fields.json: Food: Rigidbody2D.mass: the value 1e+39 is beyond the range of "
                  "Single (a number)"},
        ParseCase{"VectorBeyondFloat",
                  R"({"name": "Food", "components": [{"type": "TplTip", "fields": {"offset": [0, -1e39]}}]})",
                  "Template error in inline/Fields.json: Food: TplTip.offset: the value -1e+39 is beyond the range of a "
                  "float (Vector3 ([x, y] or [x, y, z]))"},
        ParseCase{"ColourBeyondFloat",
                  R"({"name": "Food", "components": [{"type": "TplTip", "fields": {"color": [1, 1, 1e300]}}]})",
                  "Template error in inline/Fields.json: Food: TplTip.color: the value 1e+300 is beyond the range of a float"},
        ParseCase{"IntegerBeyondInt32",
                  R"({"name": "Food", "components": [{"type": "TplTip", "fields": {"length": 3000000000}}]})",
                  "Template error in inline/Fields.json: Food: TplTip.length: the value 3000000000 does not fit Int32"},
        ParseCase{"IntegerBeyondInt64",
                  R"({"name": "Food", "components": [{"type": "TplTip", "fields": {"length": 99999999999999999999}}]})",
                  "Template error in inline/Fields.json: Food: TplTip.length: expected Int32 (an integer), found number "
                  "1e+20"},
        ParseCase{"NegativeBeyondInt32",
                  R"({"name": "Food", "components": [{"type": "TplTip", "fields": {"length": -2147483649}}]})",
                  "Template error in inline/Fields.json: Food: TplTip.length: the value -2147483649 does not fit Int32"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST_F(TemplateTest, MalformedFileLoadsAsNothingWithAnErrorNamingIt) {
  EXPECT_EQ(Resources::Load<Template>("errors/Syntax"), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with position 0 can only match at the start, so this is a prefix test. The parser's own
  // detail after it is left open.
  EXPECT_EQ(Errors()[0].rfind("Template error in errors/Syntax.json: not valid JSON", 0), 0u) << Errors()[0];
}

// ---------------------------------------------------------------------------------------
// Cloning live objects
// ---------------------------------------------------------------------------------------

TEST_F(TemplateTest, CloneRemapsReferencesInsideTheCopyAndKeepsThoseThatLeaveIt) {
  GameObject* level = Instantiate(*Load("levels/Level"));
  ASSERT_TRUE(level);
  GameObject& s1 = Child(*level, "Skewer (1)");
  GameObject& s2 = Child(*level, "Skewer (2)");
  // Building the level woke its components too. Dropping those records leaves only what the clone
  // adds.
  Seen().clear();

  // The second skewer is the useful one to clone: it carries overrides, and its tip's owner lies
  // outside the copied tree, so both kinds of reference occur in one copy.
  GameObject* copy = Instantiate(s2);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_EQ(copy->name(), "Skewer (2)");
  EXPECT_EQ(copy->tag(), "刺");
  EXPECT_TRUE(ApproxEqual(copy->transform().position(), s2.transform().position()));

  auto* spike = copy->GetComponent<TplSpike>();
  auto* tip = Child(*copy, "Tip").GetComponent<TplTip>();
  ASSERT_TRUE(spike && tip);
  // 3 and 5 are the overridden values of the live object. A copy rebuilt from the skewer template
  // would show 4 and 2.
  EXPECT_EQ(spike->maxCount, 3);
  EXPECT_EQ(tip->length, 5);
  // Inside the copy: to the copies.
  EXPECT_EQ(spike->tip.Get(), tip);
  EXPECT_EQ(spike->holder.Get(), &Child(*copy, "Base"));
  EXPECT_EQ(spike->foods[0].Get(), &tip->gameObject());
  EXPECT_FALSE(spike->foods[1]);
  // Outside the copy (the tip's owner is the first skewer's spike): unchanged.
  EXPECT_EQ(tip->owner.Get(), s1.GetComponent<TplSpike>());

  // Awake of the copy saw its fields complete, in hierarchy order.
  ASSERT_EQ(Seen().size(), 2u);
  // The path has no "Level/" in front because the copy is a root and already has its final name
  // and place when it wakes.
  EXPECT_EQ(Seen()[0].who, "TplSpike@Skewer (2)");
  EXPECT_EQ(Seen()[0].tip, tip);
  EXPECT_EQ(Seen()[0].tipLength, 5);

  // The original is untouched.
  EXPECT_EQ(s2.GetComponent<TplSpike>()->tip.Get(), Child(s2, "Tip").GetComponent<TplTip>());
}

TEST_F(TemplateTest, CloneOfAWholeTreeUnderAParentKeepsLocalPlacementAndOuterReferences) {
  GameObject* level = Instantiate(*Load("levels/Level"));
  ASSERT_TRUE(level);
  GameObject& elsewhere = GameObject::Create("Elsewhere");
  // Set on the live object and found in no template, so the copy can only get it from the object's
  // current state.
  level->GetComponent<TplLevel>()->outside = Ref<GameObject>(elsewhere);
  GameObject& holder = GameObject::Create("Holder");
  holder.transform().SetLocalPosition({0, 5, 0});
  // The level and the holder both get an offset, so the kept local position (1, 1, 0) differs from
  // the copy's world position (1, 6, 0) and the two cannot be confused.
  level->transform().SetLocalPosition({1, 1, 0});

  GameObject* copy = Instantiate(*level, &holder.transform());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->parent(), &holder);
  EXPECT_TRUE(ApproxEqual(copy->transform().localPosition(), {1, 1, 0}));
  auto* lvl = copy->GetComponent<TplLevel>();
  // The whole level was copied this time, so a target inside the second skewer is inside the tree
  // and has to move to the copy's own tip.
  EXPECT_EQ(lvl->target.Get(), Child(*copy, "Skewer (2)/Tip").GetComponent<TplTip>());
  EXPECT_EQ(lvl->spikes[0].Get(), Child(*copy, "Skewer (1)").GetComponent<TplSpike>());
  // Elsewhere is not below the level, so the copy shares this reference with the original.
  EXPECT_EQ(lvl->outside.Get(), &elsewhere);
  // The override that pointed at a sibling instance now points at the sibling's copy.
  EXPECT_EQ(Child(*copy, "Skewer (2)/Tip").GetComponent<TplTip>()->owner.Get(),
            Child(*copy, "Skewer (1)").GetComponent<TplSpike>());
  EXPECT_FALSE(Child(*copy, "Spare").activeSelf());

  // Cloning through a component hands back the copy's counterpart.
  TplSpike* spikeCopy = Instantiate(*Child(*level, "Skewer (1)").GetComponent<TplSpike>());
  // The whole skewer is copied along with the component, which the last check uses: it looks for a
  // Tip below the new spike's own object.
  ASSERT_TRUE(spikeCopy);
  EXPECT_NE(spikeCopy, Child(*level, "Skewer (1)").GetComponent<TplSpike>());
  EXPECT_EQ(spikeCopy->tip.Get(), Child(spikeCopy->gameObject(), "Tip").GetComponent<TplTip>());
}

TEST_F(TemplateTest, CloneOfAnUnregisteredComponentFailsAndLeavesNothing) {
  GameObject* skewer = Instantiate(*Load("skewers/Skewer"));
  ASSERT_TRUE(skewer);
  // Placed on the child, not on the root, so the copy has to fail for a component deeper in the
  // tree and still leave no part of the root behind.
  Child(*skewer, "Tip").AddComponent<TplUnregistered>();
  Seen().clear();
  // Taken after the original was changed, so the count covers the skewer as it stands and a
  // leftover copy would raise it.
  const std::size_t before = ObjectCount();

  EXPECT_EQ(Instantiate(*skewer), nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  // Looks for the object's path and the type's name separately, leaving the rest of the wording
  // free to change.
  EXPECT_NE(Errors()[0].find("'Skewer/Tip' has a component"), std::string::npos) << Errors()[0];
  EXPECT_NE(Errors()[0].find("TplUnregistered"), std::string::npos) << Errors()[0];
  EXPECT_EQ(ObjectCount(), before);
  // The spike on the root is registered and could have been copied, yet it must not wake either: a
  // clone wakes as a whole or not at all.
  EXPECT_TRUE(Seen().empty());
}

}  // namespace
}  // namespace skewers
