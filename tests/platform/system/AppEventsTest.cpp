/*
 * Checks that app events written to the outbox file read back unchanged, and that a failed write
 * or a damaged line stays contained. Events go in through LogAppEvent and ActivateApp and come
 * back in file order from ReadOutbox, each carrying the frame it was logged in. The fixture sets a
 * fresh data directory before a test body runs, because the outbox path depends on it. Init is
 * tested apart from the file, by running a single frame.
 */
#include "platform/system/AppEvents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/DataDirectory.h"
#include "support/Harness.h"

namespace skewers::testing {
namespace {

class AppEventsTest : public EngineTest {
 protected:
  AppEventsTest() {
    // Two random numbers in the name keep test processes running side by side out of each other's
    // outbox.
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("skewers-appevents-" + std::to_string(rd()) + std::to_string(rd()));
    DataDirectory::Set(dir);
  }
  ~AppEventsTest() override {
    DataDirectory::Set({});
    // The error_code overload does not throw on a file system error; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

TEST_F(AppEventsTest, InitCompletesOneFrameLaterOnTheMainLoop) {
  int calls = 0;
  AppEvents::Init([&] { ++calls; });
  EXPECT_FALSE(AppEvents::IsInitialized());
  EXPECT_EQ(calls, 0);
  RunFrames(1);
  EXPECT_TRUE(AppEvents::IsInitialized());
  EXPECT_EQ(calls, 1);
}

TEST_F(AppEventsTest, EveryValueKindReadsBackAsWritten) {
  RunFrames(3);
  // The keys are deliberately unsorted, so a store that sorted them would fail the comparison. The
  // values cover an integer, a fraction, a boolean and non-ASCII text.
  const AppEventParameters ps = {{"z", 1}, {"a", 2.25}, {"m", true}, {"t", std::string("赢了")}};
  ASSERT_TRUE(AppEvents::LogAppEvent("e1", std::nullopt, ps));
  AppEvents::ActivateApp();
  ASSERT_TRUE(AppEvents::LogAppEvent("e2", 4.0f, {}));
  const auto out = AppEvents::ReadOutbox();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name, "e1");
  EXPECT_EQ(out[0].parameters, ps) << "order and kinds are kept";
  EXPECT_EQ(out[0].frame, 3);
  EXPECT_EQ(out[1].kind, "activate_app");
  EXPECT_EQ(out[2].valueToSum, 4.0);
}

TEST_F(AppEventsTest, UnwritableOutboxIsReportedAndTheGameGoesOn) {
  // Opening a directory for writing fails even for a privileged user, which removing write
  // permission would not ensure.
  std::filesystem::create_directories(AppEvents::OutboxPath());  // a directory where the file should be
  EXPECT_FALSE(AppEvents::LogAppEvent("e", std::nullopt, {}));
  EXPECT_TRUE(log.Contains("app_events.jsonl", LogLevel::Error));
}

TEST_F(AppEventsTest, DamagedBytesCostTheirOwnLineOnly) {
  struct Case {
    const char* name;
    std::string damage;  // appended after the first event, before the second
    const char* problem;
  };
  const Case cases[] = {
      {"TornLine", R"({"kind":"event","name":"fb_mob)", "line 2 is skipped: not valid JSON"},
      {"Garbage", std::string("\xFF\xFE\0\x01junk", 8), "line 2 is skipped: not valid JSON: a NUL byte"},
      {"Overflow", R"({"kind":"event","name":"x","valueToSum":1e400})", "line 2 is skipped: not valid JSON: number overflow"},
      {"Deep", std::string(300, '['), "line 2 is skipped: not valid JSON: objects and arrays nested deeper"},
      {"NotAnEvent", "[1,2,3]", "line 2 is skipped: not a JSON object"},
      {"WrongKinds", R"({"kind":"event","time":"noon"})", "line 2 is skipped: \"time\" is not an integer"},
      {"TrailingBytes", R"({"kind":"event","name":"x"}{"kind":"event"})", "line 2 is skipped: not valid JSON: syntax error"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(AppEvents::OutboxPath());
    ASSERT_TRUE(AppEvents::LogAppEvent("first", std::nullopt, {})) << c.name;
    { std::ofstream(AppEvents::OutboxPath(), std::ios::app | std::ios::binary) << c.damage; }
    // The damage ends without a newline, so this event can be read back only if it starts on a
    // line of its own.
    ASSERT_TRUE(AppEvents::LogAppEvent("second", std::nullopt, {{"n", 3000000000.0}})) << c.name;
    std::vector<std::string> problems;
    const auto out = AppEvents::ReadOutbox(&problems);
    ASSERT_EQ(out.size(), 2u) << c.name << ": the events around the damage are delivered";
    EXPECT_EQ(out[0].name, "first") << c.name;
    EXPECT_EQ(out[1].name, "second") << c.name;
    ASSERT_EQ(problems.size(), 1u) << c.name << ": the damaged line is counted once";
    EXPECT_NE(problems[0].find(AppEvents::OutboxPath().string() + ": " + c.problem), std::string::npos)
        << c.name << ": " << problems[0];
  }
}

}  // namespace
}  // namespace skewers::testing
