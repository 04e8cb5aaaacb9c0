/*
 * Checks how FpsMgr samples the frame rate, averages and publishes it, and stores the run's
 * average on quitting. Every test sets the frame time of a virtual clock, so the samples are exact
 * numbers and not measurements. Make has to come before Samples, since only a living manager
 * collects them.
 */
#include "services/FpsMgr.h"

#include <gtest/gtest.h>

#include "data/Log.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

// On a virtual clock of 20 ms frames a sample is taken every 50 frames and reads 50; with
// 25 ms frames every 40 frames, reading 40. Switching at a sample boundary keeps samples clean.
class FpsMgrTest : public ServicesTest {
 protected:
  FpsMgrTest() {
    EngineSettings s;
    s.virtualFrameNs = 20'000'000;
    Restart(s);
    PlayerRecordView::SetSource([this] { return record; });
  }
  // The cast is unchecked and relies on the engine running on a virtual clock, which the
  // constructor asks for by setting virtualFrameNs.
  VirtualClock& Clock() { return static_cast<VirtualClock&>(engine->clock()); }
  /// Runs `n` samples at `fps` (50 or 40) frames a second.
  void Samples(int n, int fps) {
    // 1,000,000,000 / 50 is 20,000,000 ns and / 40 is 25,000,000 ns, so fps frames always last one
    // virtual second, the time of one sample.
    Clock().SetFrameNs(1'000'000'000 / fps);
    RunFrames(n * fps);
  }
  FpsMgr& Make() { return GameObject::Create("FpsMgr").AddComponent<FpsMgr>(); }
};

TEST_F(FpsMgrTest, RecentMeanIsTheDefaultUntilTheSixthSampleThenPublished) {
  DelegateMgr& bus = Bus();
  std::vector<std::int32_t> published;
  PlainDelegate listener;
  bus.Sub<FpsMgr::FpsAverage>(&listener, [&](const FpsMgr::FpsAverage& e) { published.push_back(e.fps); });
  FpsMgr& mgr = Make();
  Samples(3, 50);
  Samples(2, 40);
  EXPECT_EQ(mgr.fpsList, (std::list<std::int32_t>{50, 50, 50, 40, 40}));
  EXPECT_EQ(mgr.lastFps(5, 40), 40);
  // A default no average could equal shows that five samples are not yet enough for a mean over
  // five.
  EXPECT_EQ(mgr.lastFps(5, -7), -7);
  EXPECT_TRUE(published.empty());
  Samples(1, 40);
  EXPECT_EQ(mgr.fps, 40);
  EXPECT_EQ(mgr.lastFps(5, 40), 44);  // (50 + 50 + 40 + 40 + 40) / 5 = 44
  EXPECT_EQ(mgr.lastFps(2, 0), 40);
  // A count of 0 gives the default instead of a division by zero.
  EXPECT_EQ(mgr.lastFps(0, 9), 9);
  EXPECT_EQ(published, (std::vector<std::int32_t>{44}));
  // Six more samples add one value, not six: publishing happens at every sixth sample, here with
  // the newest five all at 50.
  Samples(6, 50);
  EXPECT_EQ(published, (std::vector<std::int32_t>{44, 50}));
}

TEST_F(FpsMgrTest, RunAverageNeedsMoreThanThirtySamples) {
  FpsMgr& mgr = Make();
  Samples(20, 50);
  Samples(10, 40);
  ASSERT_EQ(mgr.fpsList.size(), 30u);
  EXPECT_EQ(mgr.averageFpsSinceStart(), -1);
  Samples(1, 40);
  EXPECT_EQ(mgr.averageFpsSinceStart(), 46);  // (20 * 50 + 11 * 40) / 31 = 46.45
}

TEST_F(FpsMgrTest, KeepsTheNewest601Samples) {
  FpsMgr& mgr = Make();
  Samples(5, 40);
  Samples(600, 50);
  ASSERT_EQ(mgr.fpsList.size(), 601u);
  // 605 samples taken: the four oldest went, the fifth 40 is now the oldest.
  EXPECT_EQ(mgr.fpsList.front(), 40);
  EXPECT_EQ(*std::next(mgr.fpsList.begin()), 50);
  // One sample above the limit pushes out the last 40, so the front becomes 50 and the size stays
  // the same.
  Samples(1, 50);
  EXPECT_EQ(mgr.fpsList.size(), 601u);
  EXPECT_EQ(mgr.fpsList.front(), 50);
}

TEST_F(FpsMgrTest, WithLoggingOffTheObjectIsDeactivatedButKeepsMeasuring) {
  // Switched off only while the manager is created, which is when it deactivates its object;
  // switched back at once so that later tests still log.
  Log::useLog = false;
  FpsMgr& mgr = Make();
  Log::useLog = true;
  EXPECT_FALSE(mgr.gameObject().activeSelf());
  Samples(2, 50);
  EXPECT_EQ(mgr.fpsList.size(), 2u);
}

TEST_F(FpsMgrTest, RunsAtItsOwnUpdatePriority) { EXPECT_EQ(Make().UpdatePriority(), -10); }

}  // namespace
}  // namespace skewers::testing

namespace skewers::testing {
namespace {

TEST_F(FpsMgrTest, QuittingStoresTheRunAverageOnlyAfterThirtySamples) {
  struct Case {
    int samples;
    std::int32_t stored;
  };
  // -99 is the default of the read below, so it means nothing was stored: 30 samples are too few,
  // 31 store their average.
  for (Case c : {Case{30, -99}, Case{31, 50}}) {
    SCOPED_TRACE(c.samples);
    // Each case needs an empty store: the open one is let go first, then its file is deleted, and
    // only then does a new run begin.
    KeyValueStore::ResetDefault();
    std::filesystem::remove_all(data.path() / "store.db");
    Restart([] {
      EngineSettings s;
      s.virtualFrameNs = 20'000'000;
      return s;
    }());
    FpsMgr& mgr = Make();
    Samples(c.samples, 50);
    engine->Quit();
    KeyValueStore::ResetDefault();  // read back what reached the disk
    EXPECT_EQ(KeyValueStore::Default().GetInt("Fps", -99), c.stored);
    (void)mgr;
  }
}

}  // namespace
}  // namespace skewers::testing
