// The player's progress and switches survive the end of the program: in a first run the player
// turns music and vibration off in the settings window and passes level 1, all through taps on
// the screen; the program then ends as a crash would end it (its data directory is copied as it
// is on disk at that moment, so nothing a clean shutdown might still write can help), and a
// second run started on that copy shows the switches as they were left and plays level 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/LocalizeMgr.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodMgr.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "support/GameGlobals.h"
#include "screens/GameScreensFixture.h"
#include "screens/UI_GameInfo.h"
#include "support/HeadlessWindow.h"
#include "support/ObjectPath.h"
#include "support/Pointer.h"

namespace skewers::testing {
namespace {

class RestartTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  RestartTest() {
    RandomHelper::SetSeed(11);
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
  }
  ~RestartTest() override {
    window.reset();
    engine.reset();
    ResetGameGlobals();
  }

  /// Starts the program on the player data in `dir`: its window (headless), the start scene and
  /// start-up, with the main menu shown.
  void Launch(const std::filesystem::path& dir) {
    DataDirectory::Set(dir);
    KeyValueStore::ResetDefault();
    window = OpenHeadlessWindow(kWidth, kHeight);
    ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    RunFrames(3);
    ui = Game::GetMgr<UIMgr>();
    ASSERT_NE(ui, nullptr);
    // The main menu as the player meets it at launch (opened here when the start scene does
    // not show it by itself).
    if (!ui->Get("主菜单")) ui->CreateMain("主菜单");
    RunFor(1000);
    bus = Game::GetMgr<DelegateMgr>();
    levels = Game::GetMgr<LevelMgr>();
    common = Game::GetMgr<CommonMgr>();
    audio = Game::GetMgr<AudioMgr>();
    ASSERT_TRUE(ui && bus && levels && common && audio);
    bus->SubAcion(&heard, [this] { ++wins; }, AllEvent::Win);
  }
  /// Ends the program as a crash would: the data directory is copied to `to` as it is on disk
  /// now, then the engine, the window and the store go without a word to each other.
  void EndAbruptly(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    window.reset();
    Restart({});
    KeyValueStore::ResetDefault();
  }

  UIMain& WindowOf(const std::string& type) {
    UIMain* w = ui->Get(type);
    EXPECT_NE(w, nullptr) << type;
    return *w;
  }
  /// Taps the object `path` of window `type` at its centre on the screen, then lets the
  /// window's fade and the flow's waits run for `ms`.
  void TapOn(const std::string& type, std::string_view path, double ms = 600) {
    GameObject* go = Find(WindowOf(type), path);
    ASSERT_NE(go, nullptr) << type << ": " << path;
    auto* rt = go->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Tap((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    RunFor(ms);
  }
  /// A press and a release of the mouse at screen pixel (x, y), origin lower-left.
  void Tap(float x, float y) {
    PushClick(static_cast<int>(x), kHeight - static_cast<int>(y));
    RunFrames(1);
  }
  /// Plays the level in play by tapping each hanging food where it is drawn; true at the win.
  bool PlayToTheWin(double maxMs) {
    FoodMgr* foods = Game::GetMgr<FoodMgr>();
    const double end = NowMs() + maxMs;
    while (wins == 0 && NowMs() < end) {
      Level* level = levels->curLevel.Get();
      Food* hanging = nullptr;
      if (level)
        for (const Ref<FoodJoint>& j : level->foodJointList)
          if (j && j->fJoint && j->fJoint->connectedBody()) hanging = j->fJoint->connectedBody()->GetComponent<Food>();
      if (hanging && foods->canThrowNow() && !hanging->isDied) {
        const Vector3 at = Camera::main()->WorldToScreenPoint(hanging->transform().position());
        Tap(at.x, at.y);
      } else {
        RunFrames(1);
      }
    }
    return wins > 0;
  }
  /// The object named `path` ("Panel/Close") below the root of `window`.
  static GameObject* Find(const UIMain& window, std::string_view path) {
    return FindBelow(window.gameObject(), path);
  }
  template <class T>
  static T* FindComponent(const UIMain& window, std::string_view path) {
    GameObject* go = Find(window, path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  static double NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }
  static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

  TempDir firstRun{"restart-first"};
  TempDir afterCrash{"restart-after"};
  std::unique_ptr<skewers::Window> window;
  UIMgr* ui = nullptr;
  DelegateMgr* bus = nullptr;
  LevelMgr* levels = nullptr;
  CommonMgr* common = nullptr;
  AudioMgr* audio = nullptr;
  ScreenListener heard;
  int wins = 0;
};

TEST_F(RestartTest, TheSwitchesAndTheLevelAreAsTheyWereAfterTheProgramEndsAndStartsAgain) {
  Launch(firstRun.path());
  ASSERT_EQ(common->playerDt->currentLevel, 1);
  ASSERT_TRUE(common->playerDt->isAudioOn && common->playerDt->isAudioFXOn && common->playerDt->isShakeOn);

  // Music and vibration off in the settings window, opened from the main menu.
  TapOn("主菜单", "Settings");
  TapOn("设置", "Panel/Row 音乐/Switch");
  TapOn("设置", "Panel/Row 振动/Switch");
  EXPECT_FALSE(common->playerDt->isAudioOn);
  EXPECT_FALSE(common->playerDt->isShakeOn);
  TapOn("设置", "Panel/Close");
  EXPECT_EQ(WindowOf("设置").FsmState(), UIMain::State::Closed);

  // Level 1, from the main menu's start button to the win.
  TapOn("主菜单", "Start", 2000);
  ASSERT_TRUE(levels->curLevel);
  EXPECT_EQ(levels->trueLevel, 1);
  ASSERT_TRUE(PlayToTheWin(180000)) << "level 1 is passed by tapping its foods";
  RunFor(500);  // the flow moves the player on as the win screen opens
  EXPECT_EQ(common->playerDt->currentLevel, 2);

  EndAbruptly(firstRun.path(), afterCrash.path() / "data");
  wins = 0;

  Launch(afterCrash.path() / "data");
  EXPECT_FALSE(common->playerDt->isAudioOn) << "music stays off";
  EXPECT_TRUE(common->playerDt->isAudioFXOn);
  EXPECT_FALSE(common->playerDt->isShakeOn) << "vibration stays off";
  EXPECT_EQ(common->playerDt->currentLevel, 2);
  std::vector<Ref<AudioSource>> music;
  ASSERT_TRUE(audio->TryGetAudioSource("1首页背景音乐", music));
  for (const Ref<AudioSource>& s : music) EXPECT_FALSE(s && s->isPlaying()) << "no home music with music off";

  TapOn("主菜单", "Settings");
  const UIMain& settings = WindowOf("设置");
  EXPECT_TRUE(Shown(Find(settings, "Panel/Row 音乐/Switch/Off")));
  EXPECT_FALSE(Shown(Find(settings, "Panel/Row 音乐/Switch/On")));
  EXPECT_TRUE(Shown(Find(settings, "Panel/Row 音效/Switch/On")));
  EXPECT_TRUE(Shown(Find(settings, "Panel/Row 振动/Switch/Off")));
  TapOn("设置", "Panel/Close");

  TapOn("主菜单", "Start", 2000);
  EXPECT_EQ(levels->trueLevel, 2) << "the game goes on at the level after the one passed";
  const Text* caption = FindComponent<Text>(WindowOf("游戏信息"), "Badge/Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), UI_GameInfo::Caption(Game::GetMgr<LocalizeMgr>(), 2));
}

}  // namespace
}  // namespace skewers::testing
