// The Log facade: each level's markup and platform level, the text form of messages, and the
// master switch.
#include "data/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Debug.h"

namespace skewers {
namespace {

/// Restores the master switch, whatever a test did with it.
class LogTest : public ::testing::Test {
 protected:
  // GoogleTest destroys the fixture even when an ASSERT ends the test early. The switch is static
  // and outlives the fixture, so a false left behind would silence the tests that run later in the
  // process.
  ~LogTest() override { Log::useLog = true; }
  LogCapture log;
};

struct LevelCase {
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*write)(const std::string&);
  const char* expected;
  LogLevel level;
};

// Debug, Info, Test and Warning all arrive at the platform's Info level and differ only in their
// markup. Error arrives at its own level with the bare text.
TEST_F(LogTest, EachLevelWritesItsMarkupAtItsPlatformLevel) {
  const LevelCase cases[] = {
      {[](const std::string& m) { Log::Debug(m); }, "<color=#8A0002>[Debug]</color>订单 1", LogLevel::Info},
      {[](const std::string& m) { Log::Info(m); }, "<color=#0B4D00>[Info]</color>订单 1", LogLevel::Info},
      {[](const std::string& m) { Log::Test(m); }, "<color=#00628E>[Test]</color>订单 1", LogLevel::Info},
      {[](const std::string& m) { Log::Warning(m); }, "<color=#8E7000>[Warning]</color>订单 1", LogLevel::Info},
      {[](const std::string& m) { Log::Error(m); }, "订单 1", LogLevel::Error},
  };
  for (const LevelCase& c : cases) {
    log.Clear();
    c.write("订单 1");
    // An ASSERT, since the next lines index Lines()[0].
    ASSERT_EQ(log.Lines().size(), 1u) << c.expected;
    EXPECT_EQ(log.Lines()[0].text, c.expected);
    EXPECT_EQ(log.Lines()[0].level, c.level) << c.expected;
  }
}

TEST_F(LogTest, MessagesOfEveryKindHaveTheirTextForm) {
  const std::string text = "string";
  const std::string_view view = "view";
  Log::Error(text);
  Log::Error(view);
  Log::Error("literal");
  Log::Error(std::int32_t{-42});
  // The largest 64-bit value would come out as -1 if it passed through a signed type.
  Log::Error(std::uint64_t{18446744073709551615ull});
  // Must print as 0.1; widened to double with full digits it would read 0.10000000149011612.
  Log::Error(0.1f);
  Log::Error(2.5);
  Log::Error(true);
  Log::Error('x');
  std::vector<std::string> got;
  for (const auto& line : log.Lines()) got.push_back(line.text);
  EXPECT_EQ(got, (std::vector<std::string>{"string", "view", "literal", "-42", "18446744073709551615", "0.1",
                                           "2.5", "True", "x"}));
}

TEST_F(LogTest, UseLogSilencesEveryLevelErrorsIncluded) {
  EXPECT_TRUE(Log::useLog) << "on from the start";
  Log::useLog = false;
  Log::Debug("a");
  Log::Info("b");
  Log::Test("c");
  Log::Warning("d");
  Log::Error("e");
  // Messages that are not strings obey the switch too.
  Log::Error(7);
  EXPECT_TRUE(log.Lines().empty());
  Log::useLog = true;
  Log::Error("f");
  EXPECT_TRUE(log.Has("f"));
}

}  // namespace
}  // namespace skewers
