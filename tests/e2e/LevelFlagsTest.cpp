// The level flags on the real start scene: --level-jump opens the level-jump panel's way for
// testers, --level N starts level N once the game is launched, and a level the tables do not
// hold is refused by name.
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "gameplay/PlayFixture.h"

namespace skewers::testing {
namespace {

class LevelFlagsTest : public PlayTest {};

TEST_F(LevelFlagsTest, LevelJumpSwitchesTheLevelLoadersFaxingOn) {
  CommandLine options;
  ApplyLevelFlags(options);
  EXPECT_FALSE(levels->isFaxing) << "off in the start scene and without the flag";
  options.levelJump = true;
  ApplyLevelFlags(options);
  EXPECT_TRUE(levels->isFaxing);
  RunFor(3000);
  EXPECT_TRUE(At(AllEvent::BeforeBeforeStart).empty()) << "the flag alone starts no level";
}

TEST_F(LevelFlagsTest, LevelStartsThatLevelOnceTheGameIsLaunched) {
  for (std::int32_t index : {0, 14, 29}) {
    SCOPED_TRACE(index);
    CommandLine options;
    options.level = index;
    ApplyLevelFlags(options);
    ASSERT_TRUE(RunUntil([&] { return !At(AllEvent::Start).empty(); }, 3000));
    EXPECT_EQ(levels->trueLevel, index);
    ASSERT_TRUE(levels->curLevel);
    EXPECT_EQ(levels->curLevel->gameObject().name().rfind("Level" + std::to_string(index), 0), 0u);
    EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), 1u) << "one load: the regular one ignores the start";
    EXPECT_FALSE(log.Contains("", LogLevel::Error));
    Reboot(11);
  }
}

TEST_F(LevelFlagsTest, ALevelBeyondTheTablesIsRefusedNamingTheFlag) {
  CommandLine options;
  options.level = 30;
  ApplyLevelFlags(options);
  RunFor(3000);
  EXPECT_TRUE(log.Contains("skewers: --level 30 is not a level: the level tables hold 0 to 29; no level is started",
                           LogLevel::Error));
  EXPECT_TRUE(At(AllEvent::BeforeBeforeStart).empty());
  EXPECT_FALSE(levels->curLevel);
}

}  // namespace
}  // namespace skewers::testing
