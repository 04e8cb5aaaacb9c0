// A person's path through the real windows, tap by tap: start from the main menu, pause and
// resume, switch the sound effects off and on in the settings, lose a level by letting an order
// run out, revive, win, go home and start again; the progress, the analytics outbox and the
// saved record are checked at the end. (That a quit and a new start resume at the saved level is
// RestartTest's.) Levels the path only has to get through are won by the autoplay player, which
// taps too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autoplay/Board.h"
#include "data/SaverMgr.h"
#include "e2e/GameFixture.h"
#include "gameplay/Level.h"
#include "platform/system/AppEvents.h"

namespace skewers::testing {
namespace {

class ScriptedPlayerTest : public GameTest {
 protected:
  Level* Playing() const {
    const LevelMgr* loader = Game::GetMgr<LevelMgr>();
    return loader ? loader->curLevel.Get() : nullptr;
  }
  /// Runs until a level is in play: the input pane is up and the first food hangs.
  bool UntilPlaying(double maxMs = 5000) {
    return RunUntil([&] { return Playing() && Pointer::WindowShown("输入面板") && !Board::Read(*Playing()).hanging.empty(); },
                    maxMs);
  }
  /// Lets the autoplay player win the level in play; true once the win screen shows.
  bool WinWithAutoplay() {
    AutoPlayer& p = Autoplay({.levels = 1, .revive = false});
    const bool done = RunUntil([&] { return p.finished(); }, 600'000);
    const bool won = done && !p.results().empty() && p.results().back().won;
    player.reset();
    return won && Pointer::WindowShown("胜利");
  }
  static bool HasTimedOrder(const Level& level) {
    return std::any_of(level.orderCfgArr.begin(), level.orderCfgArr.end(), [](const OrderCfg& o) { return o.timeNeed > 0; });
  }
  static std::string Param(const AppEventRecord& e, const std::string& name) {
    for (const auto& [key, value] : e.parameters) {
      if (key != name) continue;
      if (const auto* s = std::get_if<std::string>(&value)) return *s;
      if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    }
    return {};
  }
};

TEST_F(ScriptedPlayerTest, APersonsPathThroughTheWindows) {
  ASSERT_TRUE(TapButton("主菜单", "Start")) << "the main menu shows at launch with its start button";
  ASSERT_TRUE(UntilPlaying());
  const int first = Game::GetMgr<LevelMgr>()->trueLevel;
  EXPECT_EQ(first, Record().currentLevel);

  // Pause and resume: the game stops and goes on.
  ASSERT_TRUE(TapButton("游戏信息", "Pause"));
  ASSERT_TRUE(RunUntil([] { return Pointer::WindowShown("暂停"); }, 2000));
  EXPECT_EQ(CommonMgr::timeScale, 0);
  EXPECT_FLOAT_EQ(CommonMgr::physicalScale, 0.1f);

  // The settings from the pause window: sound effects off, then on again, each saved at once.
  ASSERT_TRUE(TapButton("暂停", "Settings"));
  ASSERT_TRUE(TapButton("设置", "Panel/Row 音效/Switch"));
  EXPECT_FALSE(Record().isAudioFXOn);
  SaverMgr* saver = Game::GetMgr<SaverMgr>();
  ASSERT_TRUE(saver);
  EXPECT_FALSE(saver->Load<PlayerData>()->isAudioFXOn);
  ASSERT_TRUE(TapButton("设置", "Panel/Row 音效/Switch"));
  EXPECT_TRUE(Record().isAudioFXOn);
  ASSERT_TRUE(TapButton("设置", "Close"));
  ASSERT_TRUE(TapButton("暂停", "Continue"));
  ASSERT_TRUE(RunUntil([] { return !Pointer::WindowShown("暂停"); }, 2000));
  EXPECT_EQ(CommonMgr::timeScale, 1);

  // Levels without a timed order cannot be lost: they are won and left by the next button.
  int level = first;
  while (!HasTimedOrder(*Playing())) {
    ASSERT_TRUE(WinWithAutoplay()) << "level " << level;
    ASSERT_TRUE(TapButton("胜利", "Next"));
    ASSERT_TRUE(RunUntil([&] { return Playing() && Game::GetMgr<LevelMgr>()->trueLevel == level + 1; }, 5000));
    ASSERT_TRUE(UntilPlaying());
    ++level;
  }

  // Lose: no food is let go, and a timed order runs out.
  ASSERT_TRUE(RunUntil([] { return Pointer::WindowShown("失败"); }, 600'000));
  EXPECT_EQ(CommonMgr::timeScale, 0);
  EXPECT_EQ(Record().currentLevel, level) << "a loss keeps the level";

  // Revive: the failed order is open again with more time, and the level goes on to a win.
  ASSERT_TRUE(TapButton("失败", "Revive"));
  ASSERT_TRUE(RunUntil([] { return !Pointer::WindowShown("失败"); }, 2000));
  EXPECT_EQ(CommonMgr::timeScale, 1);
  EXPECT_EQ(Playing()->notCompleted, 0);
  ASSERT_TRUE(WinWithAutoplay());
  EXPECT_EQ(Record().currentLevel, level + 1);

  // Home, and start again: the next level.
  ASSERT_TRUE(TapButton("胜利", "Menu"));
  ASSERT_TRUE(RunUntil([] { return Pointer::WindowShown("主菜单"); }, 5000));
  ASSERT_TRUE(RunUntil([&] { return Playing() == nullptr; }, 2000)) << "the level is removed on the way home";
  ASSERT_TRUE(TapButton("主菜单", "Start"));
  ASSERT_TRUE(UntilPlaying());
  EXPECT_EQ(Game::GetMgr<LevelMgr>()->trueLevel, level + 1);

  // The progress, kept and saved.
  EXPECT_EQ(Record().currentLevel, level + 1);
  EXPECT_EQ(Record().maxLevel, level + 1);
  const std::optional<PlayerData> saved = saver->Load<PlayerData>();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currentLevel, level + 1);
  EXPECT_EQ(saved->maxLevel, level + 1);
  EXPECT_TRUE(saved->isAudioFXOn);
  EXPECT_TRUE(saved->isAudioOn);

  // The analytics outbox: every level's start and end, the loss and the win of the lost level,
  // and the visit of the main menu, in order.
  std::vector<std::string> events;
  for (const AppEventRecord& e : AppEvents::ReadOutbox()) {
    if (e.kind != "event") continue;
    std::string text = e.name;
    if (e.name == "fb_mobile_level_start" || e.name == "fb_mobile_level_end") text += " " + Param(e, "fb_lvl_level");
    if (e.name == "fb_mobile_level_end") text += " " + Param(e, "fb_end_state");
    events.push_back(text);
  }
  std::vector<std::string> expected;
  for (int l = first; l < level; ++l) {
    expected.push_back("fb_mobile_level_start " + std::to_string(l));
    expected.push_back("fb_mobile_level_end " + std::to_string(l) + " 赢了");
  }
  for (const std::string& e : {"fb_mobile_level_start " + std::to_string(level),
                               "fb_mobile_level_end " + std::to_string(level) + " 输了",
                               "fb_mobile_level_end " + std::to_string(level) + " 赢了", std::string("fb_mobile_ui_mainmenu"),
                               "fb_mobile_level_start " + std::to_string(level + 1)})
    expected.push_back(e);
  std::vector<std::string> relevant;
  for (const std::string& e : events)
    if (e.rfind("fb_mobile_level_", 0) == 0 || e == "fb_mobile_ui_mainmenu") relevant.push_back(e);
  EXPECT_EQ(relevant, expected) << ::testing::PrintToString(events);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing
