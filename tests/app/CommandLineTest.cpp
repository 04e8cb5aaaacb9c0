// The game's flags: what each sets, and that every bad flag is refused with a line naming it.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace skewers {
namespace {

TEST(CommandLineTest, DefaultsRunTheStartSceneInAWindowForever) {
  std::string error;
  auto cl = CommandLine::Parse({}, error);
  ASSERT_TRUE(cl);
  EXPECT_FALSE(cl->headless);
  EXPECT_FALSE(cl->frames);
  EXPECT_EQ(cl->scene, "scenes/Start");
  EXPECT_EQ(cl->logLevel, LogLevel::Info);
}

TEST(CommandLineTest, FlagsSetTheirOptions) {
  std::string error;
  auto cl = CommandLine::Parse({"--headless", "--frames", "3", "--log-level", "error", "--scene",
                                "scenes/Test", "--assets", "/tmp/a"},
                               error);
  ASSERT_TRUE(cl) << error;
  EXPECT_TRUE(cl->headless);
  EXPECT_EQ(cl->frames, 3);
  EXPECT_EQ(cl->logLevel, LogLevel::Error);
  EXPECT_EQ(cl->scene, "scenes/Test");
  EXPECT_EQ(cl->assets, "/tmp/a");
}

TEST(CommandLineTest, BadFlagsAreRefusedNamingTheFlag) {
  const struct {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "'ten'"},
      {{"--frames", "-1"}, "'-1'"},
      {{"--frames", "5x"}, "'5x'"},
      {{"--log-level", "loud"}, "'loud'"},
      {{"--fullscreen-please"}, "unknown flag '--fullscreen-please'"},
      {{"--scene"}, "--scene needs a value"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CommandLine::Parse(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace skewers
