// The game's levels with their elements: between them every element type is used, and the
// levels whose elements stand on the foods' straight way down can still be won by a player who
// taps every food as soon as it hangs, with the elements acting on the foods.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PlayFixture.h"
#include "gameplay/DiedArea.h"
#include "gameplay/LevelEle_Anim.h"
#include "gameplay/LevelEle_AreaEffector.h"
#include "gameplay/LevelEle_Bonus.h"
#include "gameplay/LevelEle_DoublePortal.h"
#include "gameplay/LevelEle_Portal.h"
#include "gameplay/LevelEle_Scaler.h"
#include "gameplay/LevelEle_ScalerHelper.h"
#include "gameplay/LevelEle_SpeedUp.h"
#include "gameplay/LevelEle_SpeedUpHelper.h"
#include "gameplay/LevelEle_Trash.h"
#include "gameplay/PhysicTrajectoryMgr.h"
#include "platform/scene/Template.h"
#include "platform/scene/TextAsset.h"

namespace skewers::testing {
namespace {

class LevelsWithElementsTest : public PlayTest {
 protected:
  /// Every level template the level resource table names, in table order.
  static std::vector<std::string> LevelPaths() {
    std::vector<std::string> paths;
    auto table = Resources::Load<TextAsset>("_Configs/ResLevelCfg");
    if (!table) return paths;
    const nlohmann::json rows = nlohmann::json::parse(table->text())["configs"];
    for (const auto& row : rows)
      paths.push_back("levels/" + row["path"].get<std::string>());
    return paths;
  }
  /// Taps the hanging food whenever a throw is accepted, until the win, a loss or `maxMs`.
  bool PlayToTheEnd(Level& level, double maxMs) {
    const double end = NowMs() + maxMs;
    while (NowMs() < end && At(AllEvent::Win).empty() && At(AllEvent::Lose).empty()) {
      Food* hanging = HangingFood(level);
      if (hanging && foods->canThrowNow() && !hanging->isDied) Tap(ScreenPointOf(hanging->transform().position()));
      RunFrames(1);
    }
    return !At(AllEvent::Win).empty();
  }
};

TEST_F(LevelsWithElementsTest, BetweenThemTheLevelsUseEveryElementType) {
  std::set<std::string> used;
  for (const std::string& path : LevelPaths()) {
    auto t = Resources::Load<Template>(path);
    ASSERT_TRUE(t) << path;
    GameObject* level = Instantiate(*t, Vector3{0, 40, 0}, 0);
    ASSERT_NE(level, nullptr) << path;
    auto note = [&](const char* name, bool present) {
      if (present) used.insert(name);
    };
    note("DiedArea", level->GetComponentInChildren<DiedArea>());
    note("LevelEle_Portal", level->GetComponentInChildren<LevelEle_Portal>());
    note("LevelEle_DoublePortal", level->GetComponentInChildren<LevelEle_DoublePortal>());
    note("LevelEle_Scaler", level->GetComponentInChildren<LevelEle_Scaler>());
    note("LevelEle_SpeedUp", level->GetComponentInChildren<LevelEle_SpeedUp>());
    note("LevelEle_Trash", level->GetComponentInChildren<LevelEle_Trash>());
    note("LevelEle_Bonus", level->GetComponentInChildren<LevelEle_Bonus>());
    note("LevelEle_AreaEffector", level->GetComponentInChildren<LevelEle_AreaEffector>());
    note("LevelEle_Anim", level->GetComponentInChildren<LevelEle_Anim>());
    for (auto* p : level->GetComponentsInChildren<LevelEle_Portal>()) EXPECT_TRUE(p->targetPlace) << path;
    for (auto* p : level->GetComponentsInChildren<LevelEle_DoublePortal>()) EXPECT_TRUE(p->targetPlace) << path;
    Object::Destroy(level);
    RunFrames(1);
  }
  EXPECT_EQ(used.size(), 9u);
}

TEST_F(LevelsWithElementsTest, EveryLevelIsWonByTappingEachFoodAsItHangs) {
  struct Case {
    std::int32_t index;
    const char* path;
    std::function<bool(Level&)> elementsActed;  // the foods met the level's elements on their way
  };
  auto foodsWith = [](Level& level, auto marker) {
    int n = 0;
    for (Food* f : level.gameObject().GetComponentsInChildren<Food>(true)) n += f->GetComponent<decltype(marker)>() != nullptr;
    return n;
  };
  const Case cases[] = {
      {15, "Level15", [&](Level& l) { return foodsWith(l, LevelEle_SpeedUpHelper{}) >= 6; }},
      {12, "Level12", [&](Level&) {
         // Each food a paired portal takes writes its side test, a negative number, to the test log.
         int taken = 0;
         for (const auto& line : log.Lines()) taken += line.text.rfind("<color=#00628E>[Test]</color>-", 0) == 0;
         return taken >= 6;
       }},
      {25, "Level25", [&](Level& l) { return foodsWith(l, LevelEle_ScalerHelper{}) >= 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    Level& level = StartLevel(c.index);
    EXPECT_EQ(level.gameObject().name().rfind(c.path, 0), 0u) << level.gameObject().name();
    EXPECT_TRUE(PlayToTheEnd(level, 240000)) << "completed " << level.completed;
    EXPECT_TRUE(c.elementsActed(level));
    EXPECT_TRUE(UnexpectedErrors().empty()) << UnexpectedErrors().front();
    Reboot(11);
  }
}

}  // namespace
}  // namespace skewers::testing
