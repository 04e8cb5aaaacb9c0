// The game's flags: what each sets, and that every bad flag is refused with a line naming it.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace skewers {
namespace {

// Pins the values an empty argument list yields, so a changed default shows up here. Parsing
// nothing counts as success, not as an error.
TEST(CommandLineTest, DefaultsRunTheStartSceneInAWindowForever) {
  std::string error;
  auto cl = CommandLine::Parse({}, error);
  // ASSERT rather than EXPECT, because the lines below dereference the result and must not run on
  // an empty one.
  ASSERT_TRUE(cl);
  EXPECT_FALSE(cl->headless);
  EXPECT_FALSE(cl->frames);
  EXPECT_EQ(cl->scene, "scenes/Start");
  EXPECT_EQ(cl->logLevel, LogLevel::Error) << "the terminal shows errors and the game's own messages";
  EXPECT_TRUE(cl->dataDir.empty());
  EXPECT_TRUE(cl->stateDir.empty());
  EXPECT_FALSE(cl->version);
  EXPECT_TRUE(cl->screenshot.empty());
  EXPECT_EQ(cl->width, 540);
  EXPECT_EQ(cl->height, 960);
}

TEST(CommandLineTest, ScreenshotAndSizeFlagsSetTheirOptions) {
  std::string error;
  // Each value differs from its default (frame 12 against 1, 720x1280 against 540x960), so the
  // checks pass only if the flags took effect. The size splits at the x into width first, then
  // height.
  auto cl = CommandLine::Parse({"--screenshot", "/tmp/shot.png", "--screenshot-frame", "12", "--size", "720x1280"},
                               error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->screenshot, "/tmp/shot.png");
  EXPECT_EQ(cl->screenshotFrame, 12);
  EXPECT_EQ(cl->width, 720);
  EXPECT_EQ(cl->height, 1280);
  auto defaults = CommandLine::Parse({"--screenshot", "a.png"}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->screenshotFrame, 1) << "the first frame unless told";
}

TEST(CommandLineTest, FlagsSetTheirOptions) {
  std::string error;
  // Flags without a value stand among flags that take one. A parser that consumed one argument too
  // many or too few would misread the flag that follows, and a later check would fail.
  auto cl = CommandLine::Parse({"--headless", "--frames", "3", "--log-level", "error", "--scene",
                                "scenes/Test", "--assets", "/tmp/a", "--window", "暂停", "--level-jump", "--until-menu"},
                               error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->window, "暂停");
  EXPECT_TRUE(cl->levelJump);
  EXPECT_FALSE(CommandLine::Parse({}, error)->levelJump) << "off unless asked";
  EXPECT_TRUE(cl->untilMenu);
  EXPECT_FALSE(CommandLine::Parse({}, error)->untilMenu) << "off unless asked";
  EXPECT_TRUE(cl->headless);
  EXPECT_EQ(cl->frames, 3);
  EXPECT_EQ(cl->logLevel, LogLevel::Error);
  EXPECT_EQ(cl->scene, "scenes/Test");
  EXPECT_EQ(cl->assets, "/tmp/a");
}

TEST(CommandLineTest, DataLanguageAndRateFlagsSetTheirOptions) {
  std::string error;
  // Asking for the version does not discard the options given before it; they are still filled in.
  auto cl = CommandLine::Parse(
      {"--data-dir", "/tmp/d", "--state-dir", "/tmp/s", "--lang", "zh_TW", "--rate-answer", "2", "--version"}, error);
  ASSERT_TRUE(cl) << error;
  EXPECT_EQ(cl->dataDir, "/tmp/d");
  EXPECT_EQ(cl->stateDir, "/tmp/s");
  EXPECT_TRUE(cl->version);
  EXPECT_EQ(cl->lang, "zh_TW");
  EXPECT_EQ(cl->rateAnswer, "2");
  // Unlike the path flags, this one accepts an empty string as an answer. The option therefore has
  // to keep "" apart from no flag at all, which the last check of this test covers.
  auto dismiss = CommandLine::Parse({"--rate-answer", ""}, error);
  ASSERT_TRUE(dismiss) << error;
  EXPECT_EQ(dismiss->rateAnswer, "") << "the empty answer dismisses";
  EXPECT_FALSE(CommandLine::Parse({}, error)->rateAnswer);
}

TEST(CommandLineTest, SeedTakesAnyUnsigned64BitNumber) {
  std::string error;
  EXPECT_EQ(CommandLine::Parse({"--seed", "57"}, error)->seed, 57u);
  // This is 2^64 - 1, the largest value that fits. A signed 64-bit parse would stop at
  // 9223372036854775807, and the refusal table below holds the next number up,
  // 18446744073709551616.
  EXPECT_EQ(CommandLine::Parse({"--seed", "18446744073709551615"}, error)->seed, 18446744073709551615ull);
  EXPECT_FALSE(CommandLine::Parse({}, error)->seed) << "no flag: the system chooses";
}

TEST(CommandLineTest, BadFlagsAreRefusedNamingTheFlag) {
  // Each row pairs an argument list with text the error must contain, so the wording around that
  // text is free to change. Rows such as "5x", "12ab" and "540x960px" require the whole value to
  // be consumed: a parser that stopped at the first bad character would accept 5, 12 and 540x960.
  // A flag with no value and a path flag with an empty one have separate messages, so both forms
  // are listed.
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
      {{"--window"}, "--window needs a value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot-frame", "0"}, "'0'"},
      {{"--screenshot-frame", "x"}, "'x'"},
      {{"--size", "540"}, "'540'"},
      {{"--size", "0x960"}, "'0x960'"},
      {{"--size", "540x"}, "'540x'"},
      {{"--size", "540x960px"}, "'540x960px'"},
      {{"--size", "99999x10"}, "'99999x10'"},
      {{"--rate-answer", "yes"}, "'yes'"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--lang"}, "--lang needs a value"},
      {{"--state-dir"}, "--state-dir needs a value"},
      // An empty path would silently mean the default.
      {{"--data-dir", ""}, "--data-dir needs a path, not an empty one"},
      {{"--state-dir", ""}, "--state-dir needs a path, not an empty one"},
      {{"--assets", ""}, "--assets needs a path, not an empty one"},
      {{"--scene", ""}, "--scene needs a path, not an empty one"},
      {{"--screenshot", ""}, "--screenshot needs a path, not an empty one"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "-3"}, "'-3'"},
      {{"--seed", "18446744073709551616"}, "'18446744073709551616'"},
      {{"--seed", "12ab"}, "'12ab'"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so the message of an earlier row cannot satisfy the search.
    std::string error;
    // The flag is printed on failure because all rows share this line and would otherwise look
    // alike.
    EXPECT_FALSE(CommandLine::Parse(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace skewers
