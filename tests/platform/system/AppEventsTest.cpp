#include "platform/system/AppEvents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "platform/storage/DataDirectory.h"
#include "support/Harness.h"

namespace skewers::testing {
namespace {

class AppEventsTest : public EngineTest {
 protected:
  AppEventsTest() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("skewers-appevents-" + std::to_string(rd()) + std::to_string(rd()));
    DataDirectory::Set(dir);
  }
  ~AppEventsTest() override {
    DataDirectory::Set({});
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
  std::filesystem::create_directories(AppEvents::OutboxPath());  // a directory where the file should be
  EXPECT_FALSE(AppEvents::LogAppEvent("e", std::nullopt, {}));
  EXPECT_TRUE(log.Contains("app_events.jsonl", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing
