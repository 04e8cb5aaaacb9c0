// Singleton<T>: a missing, an automatic and a duplicated instance, the record kept by the
// instances' own hooks, destroying an instance that is not the recorded one, and a fresh record
// for each engine run.
#include "core/Singleton.h"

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

// Exercises the engine-wide singleton, whose single record is filled either by an instance's own
// hook or by instance(), which searches the scene and may create the object. Strict, AutoNamed and
// AutoPersistent report through hooks into the shared Errors() list, while Loose has none and
// shows what the lookup does alone. Errors of direct calls arrive as exceptions and are read with
// MessageOf. The record lasts until the recorded instance is destroyed or the engine restarts.
std::vector<std::string>& Errors() { return testing::SingletonErrors(); }

class Strict : public Reporting<Singleton, Strict> {
  SKEWERS_TYPE(Strict, Component, "Tests.Strict")
};
// Automatic but not persistent: a lookup may create it, and the object stays in the active scene.
// The flags and the name given here go to that object.
class AutoNamed : public Reporting<Singleton, AutoNamed> {
  SKEWERS_TYPE(AutoNamed, Component, "Tests.AutoNamed")
 public:
  static SingletonAttribute GetSingletonAttribute() {
    return SingletonAttribute(false, true, HideFlags::HideAndDontSave, "自动");
  }
};
// Persistent and automatic, with no name given, so it covers both the move to the persistent scene
// and the fallback name.
class AutoPersistent : public Reporting<Singleton, AutoPersistent> {
  SKEWERS_TYPE(AutoPersistent, Component, "Tests.AutoPersistent")
 public:
  static SingletonAttribute GetSingletonAttribute() { return SingletonAttribute(true, true); }
};
// Does not report from its hooks: only Instantiate records it.
class Loose : public Component {
  SKEWERS_TYPE(Loose, Component, "Tests.Loose")
};

class SingletonTest : public EngineTest {
 protected:
  // The list is shared by the process, so reports from an earlier test must be dropped before this
  // one starts.
  SingletonTest() { Errors().clear(); }
  ~SingletonTest() override {
    ShutDown();  // the instances' destruction hooks run now and may report
    Errors().clear();
  }
  // Lets tests compare the exact error text. Exceptions outside std::logic_error pass through and
  // fail the test.
  template <class F>
  static std::string MessageOf(F&& f) {
    try {
      f();
    } catch (const std::logic_error& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(SingletonTest, MissingInstanceIsAnErrorUnlessAutomatic) {
  // Asking whether an instance is recorded neither searches nor creates, so it is a harmless first
  // question.
  EXPECT_FALSE(Singleton<Strict>::instantiated());
  EXPECT_EQ(MessageOf([] { Singleton<Strict>::instance(); }), "Missing 'Tests.Strict' singleton in the scene.");
  // The failed lookup created nothing in the active scene.
  EXPECT_TRUE(engine->ActiveScene().roots().empty());

  AutoNamed* made = Singleton<AutoNamed>::instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().name(), "自动");
  EXPECT_EQ(made->gameObject().scene(), &engine->ActiveScene()) << "not persistent: stays in the scene";
  EXPECT_EQ(Singleton<AutoNamed>::instance(), made);
  // Counting the objects shows that the repeated lookup used the record and did not create another
  // instance.
  EXPECT_EQ(engine->FindObjectsOfType<AutoNamed>().size(), 1u);
  EXPECT_TRUE(Singleton<AutoNamed>::instantiated());
  EXPECT_EQ(Singleton<AutoNamed>::hideFlags(), HideFlags::HideAndDontSave);
  EXPECT_EQ(made->gameObject().hideFlags(), HideFlags::HideAndDontSave) << "the object gets the flags";
  EXPECT_EQ(made->hideFlags(), HideFlags::HideAndDontSave) << "and so does its component";

  AutoPersistent* kept = Singleton<AutoPersistent>::instance();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->gameObject().name(), "AutoPersistent") << "no Name: the type's simple name";
  EXPECT_EQ(kept->gameObject().scene(), &engine->PersistentScene());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SingletonTest, OneInstanceInTheSceneIsFoundAndRecorded) {
  Loose& only = GameObject::Create("only").AddComponent<Loose>();
  // Loose has no hook, so adding it leaves the record empty until instance() searches.
  EXPECT_FALSE(Singleton<Loose>::instantiated()) << "found only when asked for";
  EXPECT_EQ(Singleton<Loose>::instance(), &only);
  EXPECT_TRUE(Singleton<Loose>::instantiated());
  // The new instance goes unnoticed: with a record in place, instance() returns it without
  // searching for duplicates again.
  GameObject::Create("second").AddComponent<Loose>();
  EXPECT_EQ(Singleton<Loose>::instance(), &only) << "the recorded instance is kept";
}

TEST_F(SingletonTest, TwoInstancesAreAnError) {
  GameObject::Create("a").AddComponent<Loose>();
  GameObject::Create("b").AddComponent<Loose>();
  // There is no record yet, so the lookup has to search, finds two candidates and throws without
  // choosing one.
  EXPECT_EQ(MessageOf([] { Singleton<Loose>::instance(); }), "More than one 'Tests.Loose' singleton in the scene.");

  // Instances that report themselves: the second one is refused as it is created.
  Strict& first = GameObject::Create("first").AddComponent<Strict>();
  // The refusal is a report, not an exception. The component is still created, and the record
  // stays with the first.
  GameObject::Create("second").AddComponent<Strict>();
  EXPECT_EQ(Errors(), (std::vector<std::string>{"More than one 'Tests.Strict' singleton in the scene."}));
  EXPECT_EQ(Singleton<Strict>::instance(), &first);
}

TEST_F(SingletonTest, DestroyingAnInstanceThatIsNotTheRecordedOneIsAnError) {
  Strict& first = GameObject::Create("first").AddComponent<Strict>();
  GameObject& second = GameObject::Create("second");
  second.AddComponent<Strict>();
  // Removes the duplicate report from the setup, leaving the list for the destruction error alone.
  Errors().clear();

  Object::Destroy(&second);
  // One frame passes before the checks, so they hold whether Destroy acts at once or later.
  RunFrames(1);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Trying to destroy invalid instance of 'Tests.Strict' singleton."}));
  EXPECT_EQ(Singleton<Strict>::instance(), &first);

  Errors().clear();
  // This instance is the recorded one, so its hook empties the record without a report, and the
  // lookup below is back to the missing-instance error.
  Object::Destroy(&first.gameObject());
  RunFrames(1);
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(Singleton<Strict>::instantiated());
  EXPECT_EQ(MessageOf([] { Singleton<Strict>::instance(); }), "Missing 'Tests.Strict' singleton in the scene.");
}

TEST_F(SingletonTest, EachEngineRunStartsWithoutARecord) {
  Singleton<AutoNamed>::instance();
  EXPECT_TRUE(Singleton<AutoNamed>::instantiated());
  // The record must end with the engine run. If it survived, it would refer to an instance of the
  // stopped engine, and the hook of the next one would report a duplicate.
  Restart({});
  EXPECT_FALSE(Singleton<AutoNamed>::instantiated());
  AutoNamed* again = Singleton<AutoNamed>::instance();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Errors().empty()) << "the instance of the last run is not \"another one\"";
}

}  // namespace
}  // namespace skewers
