/*
 * Checks which vibration requests are let through to Haptics, judged by the time since the last
 * accepted one, the recent frame rate and the player's switch. Frames advance the manager's Timer
 * by 1/60 s each, and an accepted Shake() sets it back to zero. Tests therefore run at least ten
 * frames, or set Timer, before they expect a request to pass.
 */
#include "services/Sdk_VibrationMgr.h"

#include <gtest/gtest.h>

#include "platform/system/Haptics.h"
#include "services/FpsMgr.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

class VibrationMgrTest : public ServicesTest {
 protected:
  VibrationMgrTest() {
    fps = Game::AddMgr<FpsMgr>();
    vib = Game::AddMgr<Sdk_VibrationMgr>(false);
  }
  FpsMgr* fps = nullptr;
  Sdk_VibrationMgr* vib = nullptr;
};

TEST_F(VibrationMgrTest, NothingIsAcceptedDuringTheFirstCoolDown) {
  EXPECT_FALSE(vib->Shake(EHapticTypes::LightImpact));
  RunFrames(9);  // 9 frames of 1/60 s are exactly 0.15 s
  EXPECT_FALSE(vib->Shake(EHapticTypes::LightImpact));
  // The tenth frame brings the timer to about 0.167 s, past the limit; reaching 0.15 s is not
  // enough.
  RunFrames(1);
  EXPECT_TRUE(vib->Shake(EHapticTypes::LightImpact));
}

TEST_F(VibrationMgrTest, SecondRequestInOneFrameIsRefused) {
  RunFrames(10);
  EXPECT_TRUE(vib->Shake(EHapticTypes::Failure));
  EXPECT_FALSE(vib->Shake(EHapticTypes::Success));
  ASSERT_EQ(Haptics::Requests().size(), 1u);
  // The 3 is Failure, so the request that got through is the first one, not the refused Success.
  EXPECT_EQ(Haptics::Requests()[0].kind, 3);
  EXPECT_EQ(Haptics::Requests()[0].frame, 10);
}

TEST_F(VibrationMgrTest, CoolDownBoundaryIsExclusive) {
  RunFrames(10);
  ASSERT_TRUE(vib->Shake(EHapticTypes::LightImpact));
  RunFrames(9);
  EXPECT_FLOAT_EQ(vib->Timer, 0.15f);
  EXPECT_FALSE(vib->Shake(EHapticTypes::LightImpact)) << "exactly 0.15 s later";
  RunFrames(1);
  EXPECT_TRUE(vib->Shake(EHapticTypes::LightImpact)) << "one frame later";
  EXPECT_EQ(Haptics::Requests().size(), 2u);
}

TEST_F(VibrationMgrTest, SlowRecentFrameRateRefuses) {
  struct Case {
    std::list<std::int32_t> samples;
    bool accepted;
  };
  // The last five samples are averaged once there are more than five: 30, 30, 30, 30, 29 give 149
  // / 5 = 29.8, and 60, 60, 60, 60, 20 give 260 / 5 = 52.
  const Case cases[] = {
      {{}, true},                              // no samples: 40 assumed
      {{10, 10, 10, 10, 10}, true},            // five samples: still 40 assumed
      {{60, 30, 30, 30, 30, 29}, false},       // 29.8 floors to 29
      {{10, 30, 30, 30, 30, 30}, true},        // 30 is enough
      {{60, 60, 60, 60, 60, 60, 20}, true},    // 52
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples.size());
    fps->fpsList = c.samples;
    // Well past the 0.15 s cool-down, so the frame rate alone decides; no frame runs in the loop
    // to change the samples.
    vib->Timer = 1;
    EXPECT_EQ(vib->Shake(EHapticTypes::Selection), c.accepted);
    EXPECT_EQ(vib->Timer == 0, c.accepted) << "a refusal leaves the cool-down alone";
  }
}

TEST_F(VibrationMgrTest, SwitchOffRefusesWithoutResettingTheTimer) {
  RunFrames(30);
  record.isShakeOn = false;
  const float before = vib->Timer;
  for (auto kind : {EHapticTypes::Selection, EHapticTypes::Failure, EHapticTypes::HeavyImpact})
    EXPECT_FALSE(vib->Shake(kind));
  EXPECT_FLOAT_EQ(vib->Timer, before);
  EXPECT_TRUE(Haptics::Requests().empty());
  record.isShakeOn = true;
  // Passes with no further frame run, because the refusals left the half second already on the
  // timer.
  EXPECT_TRUE(vib->Shake(EHapticTypes::Selection));
}

TEST_F(VibrationMgrTest, DisposeStopsTheTimer) {
  RunFrames(3);
  vib->Dispose();
  const float before = vib->Timer;
  RunFrames(5);
  EXPECT_FLOAT_EQ(vib->Timer, before);
}

}  // namespace
}  // namespace skewers::testing
