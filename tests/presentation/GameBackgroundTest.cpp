// The backdrops of the real start scene: the main menu's beach at launch, the play field's
// picture by the highest level, the switches hidden at the curtain's midpoint, the curtain
// alone at a level start (never a second one), and the props coming and going with the level.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/flow/CommonMgr.h"
#include "gameplay/PlayFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/GameBackground.h"

namespace skewers::testing {
namespace {

// ---- the picture for a level ------------------------------------------------------------------

struct PictureCase {
  std::int32_t maxLevel;
  std::int32_t pictures;
  std::int32_t index;
};

class PictureIndexTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureIndexTest, ChangesEveryTenLevelsAndCyclesThroughFive) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(GameBackground::PictureIndex(c.maxLevel, c.pictures), c.index)
      << "maxLevel " << c.maxLevel << ", " << c.pictures << " pictures";
}

INSTANTIATE_TEST_SUITE_P(Levels, PictureIndexTest,
                         ::testing::Values(PictureCase{0, 5, 0}, PictureCase{9, 5, 0}, PictureCase{10, 5, 1},
                                           PictureCase{19, 5, 1}, PictureCase{40, 5, 4}, PictureCase{49, 5, 4},
                                           PictureCase{50, 5, 0}, PictureCase{59, 5, 0}, PictureCase{123, 5, 2},
                                           // three pictures: the clamp keeps 30 to 49 on the last one
                                           PictureCase{20, 3, 2}, PictureCase{30, 3, 2}, PictureCase{49, 3, 2},
                                           PictureCase{50, 3, 0}, PictureCase{15, 1, 0},
                                           // a damaged record's negative counter, and no pictures at all
                                           PictureCase{-5, 5, 0}, PictureCase{-25, 5, 0}, PictureCase{7, 0, -1}));

// ---- the scene's backdrops ----------------------------------------------------------------------

class BackgroundTest : public PlayTest {
 protected:
  BackgroundTest() { bg = engine->FindObjectOfType<GameBackground>(); }

  bool MenuShown() const { return bg->bgInMainMenu->gameObject().activeInHierarchy(); }
  bool FieldShown() const { return bg->bgInGame->enabled(); }
  bool CurtainUp() const { return bg->blockAnim->gameObject().activeInHierarchy(); }
  float CurtainY() const { return bg->blockAnim->transform().position().y; }
  static bool In(const Animator& a, std::string_view state) {
    return a.GetCurrentAnimatorStateInfo(0).IsName(state);
  }
  bool Props(std::string_view state) const { return In(*bg->gameStartAnim.Get(), state); }

  GameBackground* bg = nullptr;
};

TEST_F(BackgroundTest, TheGameLaunchesOnTheMenuBeachWithItsLogo) {
  ASSERT_NE(bg, nullptr);
  ASSERT_TRUE(bg->bgInMainMenu && bg->logo && bg->bgInGame && bg->blockAnim && bg->gameStartAnim);
  EXPECT_EQ(bg->bgInGameList.size(), 5u);
  EXPECT_TRUE(MenuShown());
  EXPECT_TRUE(In(*bg->bgInMainMenu.Get(), GameBackground::kMenuLoop));
  EXPECT_TRUE(In(*bg->logo.Get(), GameBackground::kLogoShow));
  EXPECT_TRUE(bg->logo->gameObject().activeInHierarchy());
  EXPECT_FALSE(FieldShown());
  EXPECT_FALSE(CurtainUp()) << "no curtain at launch";
  EXPECT_GT(bg->bgInMainMenu->GetComponent<SpriteRenderer>()->sortingOrder(),
            bg->gameStartAnim->gameObject().GetComponentInChildren<SpriteRenderer>()->sortingOrder())
      << "the beach hides the play field's props";
  EXPECT_FALSE(log.Contains("Animator on", LogLevel::Warning)) << "every animator finds its states and objects";

  // The launch event brings the beach back at once, without a curtain, from wherever it is.
  bg->ShowPlayField();
  bg->gameStartAnim->Play(GameBackground::kPropsIn);
  ASSERT_FALSE(MenuShown());
  bus->FireAction(AllEvent::Evt_GameActive);
  EXPECT_TRUE(MenuShown());
  EXPECT_FALSE(FieldShown());
  EXPECT_TRUE(Props(GameBackground::kPropsOut));
  RunFrames(1);
  EXPECT_FALSE(CurtainUp());
}

TEST_F(BackgroundTest, OpeningTheInGameScreenSwitchesToTheLevelsPictureBehindTheCurtain) {
  ASSERT_NE(bg, nullptr);
  common->playerDt->maxLevel = 23;
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  EXPECT_TRUE(CurtainUp());
  RunFrames(1);
  ASSERT_TRUE(In(*bg->blockAnim.Get(), GameBackground::kCurtainShow)) << "one frame after the curtain is raised";
  RunFrames(29);
  EXPECT_TRUE(MenuShown());
  EXPECT_FALSE(FieldShown());
  RunFrames(1);  // 500 ms after "显示"
  EXPECT_FALSE(MenuShown());
  EXPECT_TRUE(FieldShown());
  EXPECT_EQ(bg->bgInGame->spritePath(), "sprites/backgrounds/bg-night-market") << "levels 20 to 29: picture 2";
  EXPECT_NEAR(CurtainY(), 0, 1e-4f) << "the curtain covers the screen while the backdrop changes";
  RunFrames(29);
  EXPECT_TRUE(CurtainUp());
  RunFrames(1);
  EXPECT_FALSE(CurtainUp());
  EXPECT_TRUE(FieldShown());
  EXPECT_FALSE(log.Contains("Animator on", LogLevel::Warning));
}

TEST_F(BackgroundTest, ClosingTheInGameScreenBringsBackTheBeachBehindTheCurtain) {
  ASSERT_NE(bg, nullptr);
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  RunFor(1100);
  bus->FireAction(AllEvent::BeforeStart);
  RunFor(1000);
  ASSERT_TRUE(Props(GameBackground::kPropsIn));
  ASSERT_FALSE(MenuShown());

  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  RunFrames(30);
  EXPECT_FALSE(MenuShown());
  EXPECT_TRUE(Props(GameBackground::kPropsIn));
  RunFrames(1);
  EXPECT_TRUE(MenuShown());
  EXPECT_FALSE(FieldShown());
  EXPECT_TRUE(In(*bg->bgInMainMenu.Get(), GameBackground::kMenuLoop));
  EXPECT_TRUE(In(*bg->logo.Get(), GameBackground::kLogoShow)) << "the logo pops in again";
  EXPECT_TRUE(Props(GameBackground::kPropsOut));
  RunFrames(30);
  EXPECT_FALSE(CurtainUp());
}

TEST_F(BackgroundTest, ALevelStartPlaysTheCurtainAloneButNeverASecondOne) {
  ASSERT_NE(bg, nullptr);
  // Alone: up for one frame and 1000 ms, the backdrop unchanged.
  bus->FireAction(AllEvent::Evt_Start);
  EXPECT_TRUE(CurtainUp());
  RunFrames(60);
  EXPECT_TRUE(CurtainUp());
  RunFrames(1);
  EXPECT_FALSE(CurtainUp());
  EXPECT_TRUE(MenuShown());
  RunFor(2500);  // the level started by it has loaded

  // During the curtain of the in-game screen a start adds none: a curtain that follows is not
  // cut short by it.
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  RunFrames(40);
  bus->FireAction(AllEvent::Evt_Start);
  RunFrames(30);
  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  RunFrames(60);  // 100 frames after the start: a curtain of its own would end here
  EXPECT_TRUE(CurtainUp()) << "the closing curtain runs its whole second";
  RunFrames(1);
  EXPECT_FALSE(CurtainUp());
}

TEST_F(BackgroundTest, OverlappingCurtainsOfOpeningAndClosingBothRunToTheirEnd) {
  ASSERT_NE(bg, nullptr);
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  RunFrames(20);
  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  RunFrames(11);
  EXPECT_TRUE(FieldShown()) << "the opening's switch";
  EXPECT_FALSE(MenuShown());
  RunFrames(20);
  EXPECT_TRUE(MenuShown()) << "the closing's switch";
  EXPECT_FALSE(FieldShown());
  RunFrames(10);
  EXPECT_FALSE(CurtainUp()) << "the opening's curtain ends";
  RunFrames(30);
  EXPECT_FALSE(CurtainUp());
  EXPECT_TRUE(MenuShown());
}

struct PropsCase {
  std::string_view event;
  std::string_view state;
  float buntingY;  // where the props' bunting settles
};

class PropsTest : public BackgroundTest, public ::testing::WithParamInterface<PropsCase> {};

TEST_P(PropsTest, ThePropsFollowTheLevel) {
  ASSERT_NE(bg, nullptr);
  const PropsCase& c = GetParam();
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  RunFor(1100);
  // From the opposite state, so each event is seen to move them.
  const bool in = c.state == GameBackground::kPropsIn;
  bg->gameStartAnim->Play(in ? GameBackground::kPropsOut : GameBackground::kPropsIn);
  RunFor(1000);
  bus->FireAction(c.event);
  EXPECT_TRUE(Props(c.state)) << c.event;
  RunFor(1000);
  Transform* bunting = bg->gameStartAnim->transform().Find("Bunting");
  ASSERT_NE(bunting, nullptr);
  EXPECT_NEAR(bunting->localPosition().y, c.buntingY, 1e-4f) << c.event;
}

INSTANTIATE_TEST_SUITE_P(Events, PropsTest,
                         ::testing::Values(PropsCase{AllEvent::BeforeStart, GameBackground::kPropsIn, 4.4f},
                                           PropsCase{AllEvent::Evt_Revive, GameBackground::kPropsIn, 4.4f},
                                           PropsCase{AllEvent::Win, GameBackground::kPropsOut, 5.6f},
                                           PropsCase{AllEvent::Lose, GameBackground::kPropsOut, 5.6f}));

TEST_F(BackgroundTest, WithoutPicturesThePlayFieldKeepsItsOwnAndSaysSo) {
  ASSERT_NE(bg, nullptr);
  const std::string own = bg->bgInGame->spritePath();
  bg->bgInGameList.clear();
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  RunFor(600);
  EXPECT_TRUE(FieldShown());
  EXPECT_EQ(bg->bgInGame->spritePath(), own);
  EXPECT_TRUE(log.Contains("bgInGameList holds no picture", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing
