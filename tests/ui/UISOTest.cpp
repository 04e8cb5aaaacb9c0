// UISO, the authoring table of window type strings and their event keys: the game's table lists
// every window once, and a broken table is refused naming its file.
#include "ui/UISO.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/scene/Resources.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using UISOTest = testing::EngineTest;

TEST_F(UISOTest, TheGamesTableListsEveryWindowTypeOnce) {
  auto table = Resources::Load<UISO>("design/UISO");
  ASSERT_TRUE(table);
  std::set<std::string> types;
  for (const UIPEMap& panel : table->panelList) EXPECT_TRUE(types.insert(panel.panelName).second) << panel.panelName;
  EXPECT_EQ(types, (std::set<std::string>{"主菜单", "输入面板", "后续食物", "订单", "游戏信息", "游戏内", "金钱", "胜利",
                                          "失败", "无广告失败", "暂停", "设置", "弹窗", "发行面板"}));
  for (const UIPEMap& panel : table->panelList) {
    if (panel.panelName == "弹窗") {
      EXPECT_EQ(panel.eventName, std::vector<std::string>{"弹窗信息"});
    }
  }
}

TEST_F(UISOTest, ABrokenTableIsRefusedNamingItsFileAndField) {
  Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/ui");
  std::string error;
  EXPECT_FALSE(Resources::TryLoad<UISO>("design/Broken", error));
  EXPECT_NE(error.find("design/Broken.json"), std::string::npos) << error;
  EXPECT_NE(error.find("eventName"), std::string::npos) << error;
  Resources::SetAssetRoot({});
}

}  // namespace
}  // namespace skewers
