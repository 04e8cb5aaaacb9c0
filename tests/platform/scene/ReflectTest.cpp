// Reflection: the field list is enough to write record readers and writers on top of it,
// references are type-checked, operations are found and called by name, debug views list
// nested fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/Reflect.h"
#include "support/Harness.h"

namespace skewers {
namespace {
using json = nlohmann::json;

// Inherits from each lambda given and merges their call operators into one overload set, so
// std::visit picks a branch by the pointer type held in the FieldValue. Where a branch names its
// type, such as Vector2*, overload resolution prefers it to the generic auto* one, which is left
// with plain values such as numbers, bool and strings.
template <class... F> struct Overloaded : F... { using F::operator()...; };
// Deduction guide: lets Overloaded{...} be written without naming the lambda types, which cannot
// be spelled out.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// ---------------------------------------------------------------------------------------
// Plain records, and a JSON writer and reader written only against the Reflector interface
// ---------------------------------------------------------------------------------------

enum class Mood : std::int32_t { Calm = 0, Angry = 7 };
// One unsigned byte wide, so it holds 0 to 255 and the refusal test can offer numbers on both
// sides of that range.
enum class Small : std::uint8_t { Low = 0, High = 255 };

// Declares a type with SKEWERS_TYPE, with void where a component names its base. RflPlayer has no
// such line and still round-trips, because the JSON reader and writer only need a Reflect method.
struct RflOrder {
  SKEWERS_TYPE(RflOrder, void, "Tests.Reflect.RflOrder")

 public:
  // Has to be spelled out because the three-argument constructor suppresses the implicit one.
  // RflPlayer::current, growing a list of orders and the {} elements in the tests all depend on
  // it.
  RflOrder() = default;
  RflOrder(std::int32_t id_, std::vector<std::int32_t> foods_, Mood mood_) : id(id_), foods(std::move(foods_)), mood(mood_) {}

  std::int32_t id = 0;
  std::vector<std::int32_t> foods;
  Mood mood = Mood::Calm;

  // Serves both directions: fields are passed by reference, so a visitor may read or overwrite
  // them. The strings become the JSON keys, and the order of the calls is the order of the rows in
  // ListFields.
  void Reflect(Reflector& r) {
    r.Field("id", id);
    r.Field("foods", foods);
    r.Field("mood", mood);
  }
};

// Gives every non-reference branch of the JSON visitors at least one field to handle, including
// lists of records, lists of lists and a record inside a record.
struct RflPlayer {
  // The test stores 9'000'000'000 here, above the int32 maximum of 2'147'483'647, so narrowing
  // anywhere on the way through JSON would show up.
  std::int64_t _id = 0;
  std::string name;
  bool audio = true;
  float volume = 1;
  double total = 0;
  Vector2 aim;
  Vector3 spawn;
  Color tint;
  Small level = Small::Low;
  // vector<bool> packs its elements into bits, so no bool* can point at a stored element. Lists of
  // bool therefore need their own handling behind ListField, and this field exercises it.
  std::vector<bool> flags;
  std::vector<RflOrder> orders;
  RflOrder current;
  std::vector<std::vector<std::int32_t>> grid;
  std::vector<std::string> icons;

  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("name", name);
    r.Field("audio", audio);
    r.Field("volume", volume);
    r.Field("total", total);
    r.Field("aim", aim);
    r.Field("spawn", spawn);
    r.Field("tint", tint);
    r.Field("level", level);
    r.Field("flags", flags);
    r.Field("orders", orders);
    r.Field("current", current);
    r.Field("grid", grid);
    // The "Sprite" label has no effect on the JSON: writer and reader look only at the name, the
    // index and the value, so the icons travel as a list of strings.
    r.Asset("icons", icons, "Sprite");
  }
};

/// Writes fields into `target`: named fields as keys of an object, list elements appended.
class JsonWriter final : public Reflector {
 public:
  // Keeps a reference, so the target must outlive the writer. Callers pass a ready-made object or
  // array, which is why an empty record comes out as {} and an empty list as [] instead of null.
  explicit JsonWriter(json& target) : target_(target) {}
  void Visit(const FieldInfo& info, FieldValue value) override {
    // Every branch declares json as its return type because std::visit demands one common type,
    // while the bare expressions would give numbers, nullptr and others.
    json v = std::visit(Overloaded{
                            [](EnumField* e) -> json { return e->Get(); },
                            [](Vector2* p) -> json { return {p->x, p->y}; },
                            [](Vector3* p) -> json { return {p->x, p->y, p->z}; },
                            [](Color* p) -> json { return {p->r, p->g, p->b, p->a}; },
                            [](Ref<GameObject>*) -> json { return nullptr; },
                            [](ComponentRefField*) -> json { return nullptr; },
                            [](RecordField* r) -> json {
                              // A nested record gets its own object and its own writer, so its
                              // field names cannot collide with those of the record around it.
                              json sub = json::object();
                              JsonWriter w(sub);
                              r->Reflect(w);
                              return sub;
                            },
                            [](ListField* l) -> json {
                              // Elements come back through Visit on the nested writer with their
                              // index set and are appended there. Going up from 0 keeps array
                              // position equal to list index, which the reader depends on. Lists
                              // of lists recurse through this same branch.
                              json sub = json::array();
                              JsonWriter w(sub);
                              for (std::size_t i = 0; i < l->size(); ++i) l->VisitElement(i, w);
                              return sub;
                            },
                            [](auto* plain) -> json { return *plain; },
                        },
                        value);
    // The same writer class serves objects and arrays; only the FieldInfo decides which. In
    // "orders", the two records are appended to an array, then that array is stored under the key
    // of the outer object.
    if (info.IsElement()) target_.push_back(std::move(v));
    else target_[std::string(info.name)] = std::move(v);
  }

 private:
  json& target_;
};

/// Reads fields from `source`: named fields by key (absent keys leave the field alone), list
/// elements by their index.
class JsonReader final : public Reflector {
 public:
  // Holds a reference and later takes pointers into it, so the JSON must stay alive for as long as
  // the reader is in use.
  explicit JsonReader(const json& source) : source_(source) {}
  void Visit(const FieldInfo& info, FieldValue value) override {
    // Null stands for an absent key. Pointing into the source also avoids copying whole subtrees
    // for nested records and lists.
    const json* j = nullptr;
    // at() throws if the index is beyond the array. The list branch below first resizes the list
    // to the array's length, so its own loop stays in range.
    if (info.IsElement()) j = &source_.at(static_cast<std::size_t>(info.index));
    else if (auto it = source_.find(std::string(info.name)); it != source_.end()) j = &*it;
    if (!j) return;
    std::visit(Overloaded{
                   [&](EnumField* e) { e->Set(j->get<std::int64_t>()); },
                   [&](Vector2* p) { *p = Vector2((*j)[0].get<float>(), (*j)[1].get<float>()); },
                   [&](Vector3* p) { *p = Vector3((*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>()); },
                   [&](Color* p) { *p = Color{(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(), (*j)[3].get<float>()}; },
                   [&](Ref<GameObject>*) {},
                   [&](ComponentRefField*) {},
                   [&](RecordField* r) {
                     // The nested reader sees only this record's object, so a key missing there
                     // leaves just that one inner field unchanged.
                     JsonReader sub(*j);
                     r->Reflect(sub);
                   },
                   [&](ListField* l) {
                     // Must come before the loop, whose bound is the new size. It grows or shrinks
                     // the list: four existing orders read from an array of two become two.
                     l->Resize(j->size());
                     JsonReader sub(*j);
                     for (std::size_t i = 0; i < l->size(); ++i) l->VisitElement(i, sub);
                   },
                   [&](auto* plain) { *plain = j->get<std::remove_pointer_t<decltype(plain)>>(); },
               },
               value);
  }

 private:
  const json& source_;
};

// Takes a non-const reference because Reflect is non-const, even when it is only used for writing.
template <class R>
json ToJson(R& record) {
  json out = json::object();
  JsonWriter w(out);
  record.Reflect(w);
  return out;
}

TEST(ReflectRecordTest, JsonWriterAndReaderBuiltOnTheVisitorRoundTripEveryKindOfField) {
  RflPlayer a;
  a._id = 9'000'000'000LL;
  a.name = "玩家";
  a.audio = false;
  a.volume = 0.25f;
  a.total = 1e-9;
  a.aim = {1, 2};
  a.spawn = {3, 4, 5};
  a.tint = {0.5f, 0.25f, 0, 1};
  a.level = Small::High;
  a.flags = {true, false, true};
  a.orders = {{1, {0, 2}, Mood::Calm}, {2, {3}, Mood::Angry}};
  a.current = {5, {1, 1, 4}, Mood::Angry};
  // The empty middle row checks that an empty list is written as [] rather than dropped, which
  // would move {2, 3} from index 2 to index 1.
  a.grid = {{1}, {}, {2, 3}};
  a.icons = {"foods/Img/0-番茄", "foods/Img/1-洋葱"};

  const json written = ToJson(a);
  EXPECT_EQ(written["_id"], 9'000'000'000LL);
  // Enums are written as their number, not their name: Mood::Angry is 7.
  EXPECT_EQ(written["orders"][1]["mood"], 7);
  EXPECT_EQ(written["orders"][0]["foods"], json({0, 2}));
  EXPECT_EQ(written["flags"], json({true, false, true}));
  // Parsed from text because a braced json list can take an inner {} for something other than an
  // empty array.
  EXPECT_EQ(written["grid"], json::parse("[[1], [], [2, 3]]"));
  EXPECT_EQ(written["level"], 255);

  RflPlayer b;
  b.orders = {{}, {}, {}, {}};  // longer than what is read: the reader shrinks it
  JsonReader reader(written);
  b.Reflect(reader);
  // RflPlayer has no equality operator, so the two records are compared through their JSON.
  EXPECT_EQ(ToJson(b), written);
  EXPECT_EQ(b.orders.size(), 2u);
  EXPECT_EQ(b.orders[1].mood, Mood::Angry);
  EXPECT_EQ(b.level, Small::High);
}

TEST(ReflectRecordTest, EnumFieldRefusesValuesOutsideItsIntegerType) {
  // Overrides only Visit and inherits Field, so the test can hand it loose variables without a
  // record around them.
  struct EnumProbe final : Reflector {
    void Visit(const FieldInfo&, FieldValue value) override {
      if (auto* e = std::get_if<EnumField*>(&value)) {
        // Small refuses 256 and -1 and takes 7; Mood is 32 bits wide and takes all three. The last
        // offer is accepted by both, so 7 is what each variable ends up with.
        results.push_back((*e)->Set(256));
        results.push_back((*e)->Set(-1));
        results.push_back((*e)->Set(7));
      }
    }
    std::vector<bool> results;
  };
  Small small = Small::High;
  Mood mood = Mood::Calm;
  EnumProbe probe;
  probe.Field("small", small);
  EXPECT_EQ(probe.results, (std::vector<bool>{false, false, true}));
  // Small has no enumerator with the value 7, yet it is accepted: Set checks the integer range,
  // not the list of names.
  EXPECT_EQ(static_cast<int>(small), 7);
  // The probe appends to results, so the answers for Small must go before Mood is tried.
  probe.results.clear();
  probe.Field("mood", mood);
  EXPECT_EQ(probe.results, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(mood, Mood::Angry);
}

// ---------------------------------------------------------------------------------------
// Components: references, operations, debug listing
// ---------------------------------------------------------------------------------------

class RflSound final : public Component {
  SKEWERS_TYPE(RflSound, Component, "Tests.Reflect.RflSound")

 public:
  // The operation dereferences this without a check, so a test has to set it before invoking
  // anything.
  std::vector<std::string>* calls = nullptr;
  void Reflect(Reflector& r) override {
    // Registered with a parameter, while RflStars registers the same name without one. A single
    // InvokeOperation call with "pop" reaches both forms.
    r.Op("播放声音", [this](const OpArgs& a) { calls->push_back("RflSound.播放声音(" + a.ToString() + ")"); });
  }
};

class RflStars final : public Component {
  SKEWERS_TYPE(RflStars, Component, "Tests.Reflect.RflStars")

 public:
  std::vector<std::string>* calls = nullptr;
  Ref<Component> victim;  // destroyed by 播放声音 when set
  void Reflect(Reflector& r) override {
    r.Op("播放声音", [this] {
      calls->push_back("RflStars.播放声音");
      // Takes effect at once, while InvokeOperation is still working through the components of the
      // object. An empty reference skips it.
      if (victim) Object::DestroyImmediate(victim.Get());
    });
    r.Op("星星的1", [this](const OpArgs& a) { calls->push_back("RflStars.星星的1 " + std::to_string(a.integer())); });
  }
};

// The defaults and the order of the Reflect calls reappear literally in the expected rows of the
// ListFields test, so changing either means changing those rows.
class RflHolder final : public Component {
  SKEWERS_TYPE(RflHolder, Component, "Tests.Reflect.RflHolder")

 public:
  std::int32_t count = 3;
  float ratio = 0.5f;
  std::string label = "签";
  std::string clip = "sounds/pop";
  Mood mood = Mood::Angry;
  Ref<GameObject> target;
  Ref<RflSound> sound;
  Ref<Component> any;
  RflOrder order{5, {1, 2}, Mood::Calm};
  // The outer braces are the list and the inner ones a default RflOrder, so this starts with one
  // element.
  std::vector<RflOrder> history{{}};

  void Reflect(Reflector& r) override {
    r.Field("count", count);
    r.Field("ratio", ratio);
    r.Field("label", label);
    r.Asset("clip", clip, "AudioClip");
    r.Field("mood", mood);
    r.Field("target", target);
    r.Field("sound", sound);
    r.Field("any", any);
    r.Field("order", order);
    r.Field("history", history);
    r.Op("Reset", [this] { count = 0; });
  }
};

class ReflectTest : public testing::EngineTest {};

TEST_F(ReflectTest, ComponentReferenceAcceptsOnlyItsTypeAndSaysWhichTypeThatIs) {
  struct RefProbe final : Reflector {
    void Visit(const FieldInfo& info, FieldValue value) override {
      // Ref<GameObject> arrives as a different alternative of the variant, so "target" is passed
      // over and does not appear in types.
      if (auto* f = std::get_if<ComponentRefField*>(&value)) {
        types.push_back(std::string(info.name) + ":" + std::string((*f)->type().simpleName));
        // Every field is offered the same components in turn, so results holds one run of four
        // answers for "sound", followed by four for "any".
        for (Component* c : offers) results.push_back((*f)->Set(c));
      }
    }
    std::vector<Component*> offers;
    std::vector<std::string> types;
    std::vector<bool> results;
  };
  GameObject& go = GameObject::Create("Holder");
  auto& holder = go.AddComponent<RflHolder>();
  auto& sound = go.AddComponent<RflSound>();
  RefProbe probe;
  // The Transform is offered again after null, so the two fields end differently: "sound" stays
  // empty and "any" holds the Transform.
  probe.offers = {&sound, &go.transform(), nullptr, &go.transform()};
  holder.Reflect(probe);

  EXPECT_EQ(probe.types, (std::vector<std::string>{"sound:RflSound", "any:Component"}));
  // Ref<RflSound>: takes the sound, refuses a Transform (keeping what it held), takes null.
  // Ref<Component>: takes anything.
  EXPECT_EQ(probe.results, (std::vector<bool>{true, false, true, false, true, true, true, true}));
  // Null cleared it, and the refused fourth offer left it that way.
  EXPECT_FALSE(holder.sound);
  EXPECT_EQ(holder.any.Get(), &go.transform());
}

TEST_F(ReflectTest, InvokeOperationCallsEveryComponentThatListsTheNameInOrder) {
  std::vector<std::string> calls;
  GameObject& go = GameObject::Create("Stars");
  auto& sound = go.AddComponent<RflSound>();
  auto& stars = go.AddComponent<RflStars>();
  go.AddComponent<RflHolder>();
  // Both components write to one log, which makes the order between them visible.
  sound.calls = stars.calls = &calls;
  stars.SetEnabled(false);  // animation events reach disabled components too

  EXPECT_TRUE(InvokeOperation(go, "播放声音", "pop"));
  EXPECT_TRUE(InvokeOperation(go, "星星的1", 2.9));
  EXPECT_TRUE(InvokeOperation(stars, "星星的1", 4));
  EXPECT_FALSE(InvokeOperation(go, "星星的4"));
  // Given a component, the search covers that component only; its sibling RflStars lists the name,
  // but that does not count.
  EXPECT_FALSE(InvokeOperation(sound, "星星的1"));
  EXPECT_EQ(calls, (std::vector<std::string>{"RflSound.播放声音(\"pop\")", "RflStars.播放声音", "RflStars.星星的1 2",
                                             "RflStars.星星的1 4"}));

  // Arguments read as what the operation expects, where that makes sense.
  GameObject& other = GameObject::Create("Other");
  // The log holds four entries by now. Each of these two calls adds one from RflSound and then one
  // from RflStars, so the RflSound entries land at 4 and 6.
  InvokeOperation(go, "播放声音", OpArgs(Ref<GameObject>(other)));
  InvokeOperation(go, "播放声音");
  EXPECT_EQ(calls[4], "RflSound.播放声音('Other')");
  EXPECT_EQ(calls[6], "RflSound.播放声音((none))");
  EXPECT_DOUBLE_EQ(OpArgs(3).number(), 3.0);
  // Truncated toward zero; rounding down would give -3.
  EXPECT_EQ(OpArgs(-2.7).integer(), -2);
  EXPECT_EQ(OpArgs("x").integer(), 0);
  // A number asked for as text gives an empty string, not "5", just as text asked for as a number
  // gives 0 above.
  EXPECT_EQ(OpArgs(5).text(), "");
}

TEST_F(ReflectTest, ComponentDestroyedByAnEarlierOperationIsNotCalled) {
  std::vector<std::string> calls;
  GameObject& go = GameObject::Create("Stars");
  // Added before the sound, so its operation runs first and can destroy the sound before its turn
  // comes.
  auto& stars = go.AddComponent<RflStars>();
  auto& sound = go.AddComponent<RflSound>();
  stars.calls = sound.calls = &calls;
  stars.victim = Ref<Component>(sound);

  // Still true, because RflStars handled the call even though the second component was gone.
  EXPECT_TRUE(InvokeOperation(go, "播放声音", "pop"));
  EXPECT_EQ(calls, (std::vector<std::string>{"RflStars.播放声音"}));
  EXPECT_EQ(go.GetComponent<RflSound>(), nullptr);
}

TEST_F(ReflectTest, ListFieldsShowsNestedFieldsElementsAndOperationsForDebugViews) {
  GameObject& go = GameObject::Create("Holder");
  auto& holder = go.AddComponent<RflHolder>();
  GameObject& other = GameObject::Create("Other");
  holder.target = Ref<GameObject>(other);
  // The reference is declared as Component but holds an RflSound, so its row shows both: the
  // declared type on the left, the owner's name and the actual type in the value.
  holder.any = Ref<Component>(go.AddComponent<RflSound>());

  std::vector<std::string> rows;
  for (const FieldView& f : ListFields(holder)) rows.push_back(f.name + " : " + f.type + " = " + f.value);
  // A nested field is named by its path from the component. A record or list has a row of its own,
  // directly followed by its contents; a list shows its length, so the empty history[0].foods has
  // no element rows. An operation has an empty value, hence the trailing space.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "count : Int32 = 3",
                      "ratio : Single = 0.5",
                      "label : String = \"签\"",
                      "clip : Asset(AudioClip) = \"sounds/pop\"",
                      "mood : Enum = 7",
                      "target : GameObject = 'Other'",
                      "sound : RflSound = None",
                      "any : Component = 'Holder' (RflSound)",
                      "order : RflOrder = {…}",
                      "order.id : Int32 = 5",
                      "order.foods : List = [2]",
                      "order.foods[0] : Int32 = 1",
                      "order.foods[1] : Int32 = 2",
                      "order.mood : Enum = 0",
                      "history : List = [1]",
                      "history[0] : RflOrder = {…}",
                      "history[0].id : Int32 = 0",
                      "history[0].foods : List = [0]",
                      "history[0].mood : Enum = 0",
                      "Reset : Operation = ",
                  }));

  // A plain record works as well as a component. The four rows are id, foods, foods[0] and mood.
  RflOrder plain{1, {9}, Mood::Angry};
  EXPECT_EQ(ListFields(plain).size(), 4u);
}

}  // namespace
}  // namespace skewers
