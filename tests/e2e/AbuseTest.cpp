// The game handled roughly, headless on the virtual clock: a thousand taps a second for a
// minute, taps while a level loads, pause and resume and every window opened and closed a
// hundred times a second, the start button pressed ten times in one frame, and the window
// resized during play (a real window on an X server of the test's own). Taps are pointer
// events (mouse, and fingers with the mouse events SDL makes of them) through Input, the event
// system and the windows. After each: no error, the saved record is the one in memory, at most
// one level exists, and the level is still won by a careful player.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "e2e/GameSession.h"
#include "gameplay/Food.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "support/Xvfb.h"
#include "ui/UIMain.h"

namespace skewers::testing {
namespace {

/// A rectangle of the screen in pixels, origin lower-left, as fractions of its size.
struct Area {
  float x0, y0, x1, y1;
};
constexpr Area kWholeScreen{0, 0, 1, 1};
/// The play field between the order list and the level badge, where only the input pane takes
/// taps while a level plays.
constexpr Area kPlayField{0.05f, 0.25f, 0.95f, 0.75f};

class AbuseTest : public GameSession {
 protected:
  static constexpr Record kBefore{.currentLevel = 1, .maxLevel = 1, .coin = 3};

  void SetUp() override {
    SaveRecord(kBefore);
    ASSERT_TRUE(Boot());
  }

  /// Taps `perSecond` times a second for `ms` of game time at random points of `area`, every
  /// third tap by a finger. Returns the number of taps.
  int Mash(double ms, Area area, double perSecond = 1000) {
    const double start = NowMs(), end = start + ms;
    long long done = 0;
    while (NowMs() < end) {
      const auto due = static_cast<long long>((NowMs() - start) * perSecond / 1000) + 1;
      for (; done < due; ++done) QueueRandomTap(area);
      RunFrames(1);
    }
    return static_cast<int>(done);
  }

  /// A tap at a random point of `area`, taken next frame; every third one by a finger.
  void QueueRandomTap(Area area) {
    std::uniform_real_distribution<float> u(0, 1);
    const Vector2 at{(area.x0 + (area.x1 - area.x0) * u(rng)) * static_cast<float>(Screen::width()),
                     (area.y0 + (area.y1 - area.y0) * u(rng)) * static_cast<float>(Screen::height())};
    if (tapsQueued_++ % 3 == 2) QueueTouchTap(at);
    else QueueTap(at);
  }

  /// Calls `act(0)`, `act(1)`, ... `act(count - 1)`, `perSecond` calls a second of game time.
  void AtRate(double perSecond, int count, const std::function<void(int)>& act) {
    const double start = NowMs();
    for (int i = 0; i < count; RunFrames(1))
      for (; i < count && start + i * 1000 / perSecond <= NowMs(); ++i) act(i);
  }

  /// Starts `index` as the level-jump panel and the main menu's start do together (the way
  /// back to a known level from wherever the game is), and runs until it plays.
  bool JumpToLevel(std::int32_t index) {
    levels->Faxing_Load(index);
    bus->FireAction(AllEvent::Evt_Start);
    ui->Close("主菜单");
    bus->FireAction(AllEvent::Evt_OpenInGameUI);
    return RunUntilStarted();
  }

  int LevelObjects() { return static_cast<int>(engine->FindObjectsOfType<Level>(true).size()); }

  /// What must hold after any handling: nothing went wrong, nothing is lost, and the level
  /// the player was in is still won by careful play.
  void ExpectTheGameIsWhole(const std::string& after) {
    SCOPED_TRACE(after);
    RunFor(3000);  // what was under way settles
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_LE(LevelObjects(), 1) << "one level at most";
    const Record memory = MemoryRecord();
    EXPECT_EQ(StoredRecord(), memory) << "every change of the record was saved";
    EXPECT_GE(memory.maxLevel, kBefore.maxLevel);
    EXPECT_EQ(memory.maxLevel - kBefore.maxLevel, static_cast<int>(Heard(AllEvent::Win).size()))
        << "each win, and nothing else, moved the record on";
    ASSERT_TRUE(JumpToLevel(1));
    EXPECT_EQ(LevelObjects(), 1);
    const std::size_t winsBefore = Heard(AllEvent::Win).size();
    EXPECT_TRUE(PlayToWin(180000)) << "the level is still won";
    RunFor(1000);
    EXPECT_EQ(Heard(AllEvent::Win).size(), winsBefore + 1);
    EXPECT_EQ(MemoryRecord().maxLevel, memory.maxLevel + 1);
    EXPECT_EQ(StoredRecord(), MemoryRecord());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
  }

  std::mt19937 rng{20240601};

 private:
  long long tapsQueued_ = 0;
};

TEST_F(AbuseTest, AThousandTapsASecondForAMinuteAnywhereOnTheScreen) {
  PressStart();
  ASSERT_TRUE(RunUntilStarted());
  const int taps = Mash(60000, kWholeScreen);
  EXPECT_NEAR(taps, 60000, 20);
  EXPECT_GE(Heard(AllEvent::SpikeFood).size(), 1u) << "the taps dropped foods";
  ExpectTheGameIsWhole("a minute of a thousand taps a second");
}

TEST_F(AbuseTest, TapsWhileTheLevelLoadsDropNothingBeforeTheFirstFoodHangs) {
  PressStart();
  const double pressed = NowMs();
  // From the press until the first food hangs: the 600 ms wait, the load, the scale-in, the
  // 700 ms after the start before the first food. A throw is taken in the frame after the one
  // that hung its food, so each frame's throws are checked against the frame before.
  int thrownEarly = 0;
  bool hung = false;
  while (!hung && NowMs() - pressed < 5000) {
    const int before = levels->curLevel ? levels->curLevel->ana_foodCount : 0;
    for (int i = 0; i < 17; ++i) QueueRandomTap(kPlayField);  // a frame's worth, at a thousand a second
    RunFrames(1);
    const int after = levels->curLevel ? levels->curLevel->ana_foodCount : 0;
    thrownEarly += std::max(0, after - before);
    hung = HangingFood() != nullptr;
  }
  ASSERT_TRUE(hung) << "a food hangs within 5 s of the press";
  ASSERT_EQ(Heard(AllEvent::Start).size(), 1u) << "one start for one press";
  EXPECT_EQ(thrownEarly, 0) << "no throw before a food hangs";
  Mash(1500, kPlayField);
  EXPECT_EQ(Heard(AllEvent::Start).size(), 1u);
  EXPECT_GE(levels->curLevel->ana_foodCount, 1) << "once a food hangs, the taps drop it";
  ExpectTheGameIsWhole("taps while the level loads");
}

TEST_F(AbuseTest, PauseAndResumeAHundredTimesASecondLeaveTheGameRunning) {
  PressStart();
  ASSERT_TRUE(RunUntilStarted());
  RunFor(1500);
  // As the pause button and the pause window's continue do, and as the system does when the
  // window loses and regains focus, alternately, a hundred times a second for ten seconds,
  // ending with a resume.
  AtRate(100, 1000, [&](int i) {
    const bool pause = i % 2 == 0;
    if (pause) {
      ui->CreateMain("暂停");
      bus->FireAction(AllEvent::Evt_Stop);
    } else {
      ui->Close("暂停");
      bus->FireAction(AllEvent::Evt_GoOn);
    }
    engine->SendApplicationPause(pause);
  });
  RunFor(1000);
  EXPECT_FLOAT_EQ(CommonMgr::timeScale, 1) << "the last word was resume";
  EXPECT_FLOAT_EQ(CommonMgr::physicalScale, 1);
  EXPECT_FALSE(Showing("暂停"));
  ExpectTheGameIsWhole("pause and resume a hundred times a second");
}

TEST_F(AbuseTest, EveryWindowOpenedAndClosedAHundredTimesASecondEndsAsAskedWithOneCopyEach) {
  PressStart();
  ASSERT_TRUE(RunUntilStarted());
  const std::vector<std::string> types = {"暂停", "设置", "弹窗", "胜利", "失败", "无广告失败", "发行面板",
                                          "主菜单", "订单", "游戏信息", "后续食物", "游戏内", "金钱", "输入面板"};
  // Each in turn opened and closed, one request every 10 ms for ten seconds, ending closed.
  AtRate(100, 1000, [&](int i) {
    const std::string& type = types[static_cast<std::size_t>(i / 2) % types.size()];
    if (i % 2 == 0) ui->CreateMain(type);
    else ui->Close(type);
  });
  RunFor(1000);
  for (const std::string& type : types) {
    EXPECT_FALSE(Showing(type)) << type << " was closed last";
    int copies = 0;
    for (UIMain* w : engine->FindObjectsOfType<UIMain>(true)) copies += w->uiType == type;
    EXPECT_EQ(copies, 1) << type;
  }
  ExpectTheGameIsWhole("every window opened and closed a hundred times a second");
}

TEST_F(AbuseTest, StartPressedTenTimesInOneFrameStartsOneLevel) {
  const auto start = ButtonAt("主菜单", "Start");
  ASSERT_TRUE(start);
  for (int i = 0; i < 10; ++i) QueueTap(*start);
  RunFrames(1);
  RunFor(4000);
  EXPECT_EQ(Heard(AllEvent::Start).size(), 1u) << "one level starts";
  EXPECT_EQ(LevelObjects(), 1);
  // The start request itself ten times in one frame, as ten buttons bound to it would send it.
  for (int i = 0; i < 10; ++i) bus->FireAction(AllEvent::Evt_Start);
  RunFor(4000);
  EXPECT_EQ(LevelObjects(), 1) << "each load replaces the one before";
  ExpectTheGameIsWhole("start pressed ten times in one frame");
}

// The same game in a real window, on an X server of the test's own; skipped, with the reason,
// when none can start.
class WindowedAbuseTest : public AbuseTest {
 protected:
  static constexpr int kWidth = 270, kHeight = 480;

  void SetUp() override {
    server_.emplace();
    if (server_->display().empty()) GTEST_SKIP() << "no X server for a real window: " << server_->failure();
    driver_.emplace(*server_);
    // The X and GL libraries SDL loads for a real window keep a few allocations to the end of
    // the program; they are not the game's to free (the other abuse tests check the game's).
    leaks_.emplace();
    WindowSettings real;
    real.width = kWidth;
    real.height = kHeight;
    real.vsync = false;
    if (!OpenWindow(real))
      GTEST_SKIP() << "Xvfb runs on " << server_->display() << " but SDL cannot open a window on it";
    AbuseTest::SetUp();
  }
  void TearDown() override { CloseWindow(); }  // while its X server still runs

  /// Resizes the window as a window manager does when the player drags its edge, and runs
  /// frames until the game has taken the new size. True when it has.
  bool Resize(int width, int height) {
    SDL_SetWindowSize(SDL_RenderGetWindow(window->renderer()), width, height);
    // The X server answers in its own time, which on a loaded machine can be many frames: the
    // limit is of wall time, and only keeps a broken server from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Screen::width() != width || Screen::height() != height) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      RunFrames(1);
    }
    return true;
  }

 private:
  std::optional<Xvfb> server_;
  std::optional<ScopedRealWindowDriver> driver_;
  std::optional<LeakCheckPause> leaks_;
};

TEST_F(WindowedAbuseTest, TheWindowResizedDuringPlayKeepsTheLevelPlayableAtEverySize) {
  PressStart();
  ASSERT_TRUE(RunUntilStarted());
  RunFor(1500);
  // Wider, narrower, landscape, a sliver, a single pixel and square, each taken while the
  // player taps on, three times over.
  struct Size {
    int width, height;
  };
  const std::vector<Size> sizes = {{540, 960}, {200, 356}, {960, 540}, {1000, 40}, {1, 1}, {1000, 1000}, {320, 568}};
  for (int round = 0; round < 3; ++round)
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
      ASSERT_TRUE(Resize(size.width, size.height)) << "the game took the size: it has " << Screen::width() << "x"
                                                   << Screen::height();
      Mash(300, kPlayField, 100);
    }
  ASSERT_TRUE(Resize(kWidth, kHeight));
  ExpectTheGameIsWhole("the window resized during play");
}

}  // namespace
}  // namespace skewers::testing
