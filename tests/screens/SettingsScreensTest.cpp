// The settings and pause windows of the game, used as a player uses them: each switch, tapped
// where it is drawn, flips its flag in the player record, shows it, saves it at once and gates
// what it names (music, sound effects, vibration); the windows report themselves to analytics;
// the pause window opens and closes the level-jump panel while isFaxing is set; a button with
// click feedback clicks and ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PlayerData.h"
#include "data/SaverMgr.h"
#include "screens/GameScreensFixture.h"
#include "services/AnalyserMgr.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers::testing {
namespace {

// The tests act through taps and then read four places: the live player record, the saved one, the
// pictures drawn and the analytics events caught here. Each test gets its own instance, so the
// event list starts empty.
class SettingsScreensTest : public GameScreensTest {
 protected:
  SettingsScreensTest() {
    // Subscribed before a test opens its window, so the first opening's events are counted too.
    // The parameters come as a pointer that may be null; an event without them leaves
    // lastParameters as an earlier event set it.
    Game::GetMgr<AnalyserMgr>()->onLogAppEvent.Add(
        [this](std::string_view name, std::optional<float>, const AnalyserMgr::Parameters* pms) {
          events.push_back(std::string(name));
          if (pms) lastParameters = *pms;
        });
    RunFor(200);  // past the haptics cool-down of the game's start
  }
  // Goes through SaverMgr instead of common->playerDt, so the expectations are about what was
  // saved and not about the live record. It returns by value: a copy kept by a test does not
  // follow later saves.
  PlayerData Saved() { return *Game::GetMgr<SaverMgr>()->Load<PlayerData>(); }
  static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }
  /// The switch `name` ("Panel/Row 音乐/Switch") shows its on picture, and only it.
  static bool ShowsOn(const UIMain& w, const std::string& name) {
    // A missing picture counts as not shown, so a misspelt name gives false for both and fails the
    // check below. That check is not fatal, and the on state is returned either way.
    const bool on = Shown(Find(w, name + "/On")), off = Shown(Find(w, name + "/Off"));
    EXPECT_NE(on, off) << name << " shows exactly one picture";
    return on;
  }
  int Count(std::string_view name) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise; the whole name must match.
    for (const std::string& e : events) n += e == name;
    return n;
  }

  std::vector<std::string> events;
  // Belongs to the latest event that carried parameters, which need not be the latest in `events`.
  AnalyserMgr::Parameters lastParameters;
};

TEST_F(SettingsScreensTest, TheMusicSwitchPausesBothMusicsAndStartsOnlyTheHomeMusicAgainSavingEachChange) {
  // Both tracks run at once here, so that switching off can be seen to stop both and switching on
  // to restart just one.
  audio->TryPlayBg("1首页背景音乐", false, 1, 0.3f, true, -1);
  audio->TryPlayBg("2游戏背景音乐", false, 1, 0.3f, true, -1);
  ASSERT_TRUE(Playing("1首页背景音乐") && Playing("2游戏背景音乐"));
  UIMain& settings = Open("设置");
  const std::string music = "Panel/Row 音乐/Switch";
  EXPECT_TRUE(ShowsOn(settings, music));

  TapOn(settings, music);
  EXPECT_FALSE(common->playerDt->isAudioOn);
  EXPECT_FALSE(Saved().isAudioOn) << "saved at once";
  EXPECT_FALSE(ShowsOn(settings, music));
  EXPECT_FALSE(Playing("1首页背景音乐"));
  EXPECT_FALSE(Playing("2游戏背景音乐"));
  EXPECT_FALSE(audio->TryPlayBg("2游戏背景音乐", false, 1, 0.3f, true, -1)) << "music stays off";

  TapOn(settings, music);
  EXPECT_TRUE(Saved().isAudioOn);
  EXPECT_TRUE(ShowsOn(settings, music));
  EXPECT_TRUE(Playing("1首页背景音乐"));
  EXPECT_FALSE(Playing("2游戏背景音乐")) << "switching music on starts only the home music";
}

TEST_F(SettingsScreensTest, TheEffectAndVibrationSwitchesChangeOnlyTheirFlagAndGateTheirRequests) {
  UIMain& settings = Open("设置");
  Sdk_VibrationMgr* vibration = Game::GetMgr<Sdk_VibrationMgr>();
  TapOn(settings, "Panel/Row 音效/Switch");
  EXPECT_FALSE(Saved().isAudioFXOn);
  EXPECT_TRUE(Saved().isAudioOn);
  EXPECT_FALSE(ShowsOn(settings, "Panel/Row 音效/Switch"));
  EXPECT_FALSE(audio->TryPlay("12签子正确完成")) << "effects are off";

  RunFor(200);
  TapOn(settings, "Panel/Row 振动/Switch");
  EXPECT_FALSE(Saved().isShakeOn);
  EXPECT_TRUE(ShowsOn(settings, "Panel/Row 音乐/Switch"));
  EXPECT_FALSE(ShowsOn(settings, "Panel/Row 振动/Switch"));
  // Waits out the haptics cool-down, so the refusal below comes from the flag and not from a
  // request made too soon.
  RunFor(200);
  EXPECT_FALSE(vibration->Shake(EHapticTypes::LightImpact)) << "vibration is off";

  TapOn(settings, "Panel/Row 音效/Switch");
  TapOn(settings, "Panel/Row 振动/Switch");
  // Both switches are on again; without this wait the cool-down could refuse the Shake that is
  // expected to succeed.
  RunFor(200);
  EXPECT_TRUE(audio->TryPlay("12签子正确完成"));
  EXPECT_TRUE(vibration->Shake(EHapticTypes::LightImpact));
  const PlayerData saved = Saved();
  EXPECT_TRUE(saved.isAudioFXOn && saved.isShakeOn);
}

TEST_F(SettingsScreensTest, TheSettingsWindowReportsEachShowingAndClosesFromItsButton) {
  UIMain& settings = Open("设置");
  EXPECT_EQ(Count("fb_mobile_ui_settings"), 2) << "shown twice on its first opening: by the manager and by itself";
  // Fatal, because the lines below index the list up to element 3.
  ASSERT_EQ(lastParameters.size(), 6u);
  EXPECT_EQ(lastParameters[0].first, "fb_lvl_level");
  EXPECT_EQ(lastParameters[3].first, "fb_is_audio_on");
  EXPECT_EQ(std::get<bool>(lastParameters[3].second), true);
  TapOn(settings, "Panel/Close");
  // Closing takes time, so the layer is read only after 300 ms.
  RunFor(300);
  EXPECT_EQ(settings.currentLayer, EWindowLayer::Hiden);
  Open("设置");
  // The second opening adds one event, 2 + 1 = 3: the doubled report belongs to the first opening
  // alone.
  EXPECT_EQ(Count("fb_mobile_ui_settings"), 3);
}

TEST_F(SettingsScreensTest, ThePauseWindowsSwitchesWorkAndTheSettingsWindowShowsWhatTheySet) {
  UIMain& pause = Open("暂停");
  EXPECT_EQ(Count("fb_mobile_ui_pause"), 2);
  EXPECT_EQ(Count("fb_mobile_ui_settings"), 0);
  // The rows are numbered here: as the saved flags below show, 1 is music, 2 sound effects and 3
  // vibration.
  TapOn(pause, "Panel/Switch 1/Switch");
  TapOn(pause, "Panel/Switch 3/Switch");
  EXPECT_FALSE(Saved().isAudioOn);
  EXPECT_TRUE(Saved().isAudioFXOn);
  EXPECT_FALSE(Saved().isShakeOn);
  EXPECT_FALSE(ShowsOn(pause, "Panel/Switch 1/Switch"));
  EXPECT_TRUE(ShowsOn(pause, "Panel/Switch 2/Switch"));

  UIMain& settings = Open("设置");  // the gear would open it over the pause window
  EXPECT_FALSE(ShowsOn(settings, "Panel/Row 音乐/Switch"));
  EXPECT_FALSE(ShowsOn(settings, "Panel/Row 振动/Switch"));
  TapOn(settings, "Panel/Row 音乐/Switch");
  TapOn(settings, "Panel/Close");
  RunFor(300);
  // The pause window was open while settings changed the flag, so it is closed and opened again to
  // check its pictures after a new showing. `pause` stays usable because closing parks the window
  // instead of destroying it.
  ui->Close("暂停");
  RunFor(300);
  Open("暂停");
  EXPECT_TRUE(ShowsOn(pause, "Panel/Switch 1/Switch")) << "the pause window shows the switch set in settings";
}

TEST_F(SettingsScreensTest, WhileIsFaxingIsSetThePauseWindowBringsTheLevelJumpPanelWithIt) {
  GameObject& go = GameObject::Create("发行面板");  // a stand-in for the level-jump panel's window
  // Kept inactive until uiType and awakeHideen are set, so the window starts up with both in place
  // and begins hidden.
  go.SetActive(false);
  go.transform().SetParent(&ui->gameObject().transform(), false);
  go.AddComponent<UIMain>().uiType = "发行面板";
  go.GetComponent<UIMain>()->awakeHideen = true;
  go.SetActive(true);
  RunFrames(2);
  UIMain* panel = ui->Get("发行面板");
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->currentLayer, EWindowLayer::Hiden);

  Open("暂停");
  EXPECT_EQ(panel->currentLayer, EWindowLayer::Hiden) << "isFaxing is clear: the panel stays closed";
  ui->Close("暂停");
  RunFor(300);

  levels->isFaxing = true;
  Open("暂停");
  EXPECT_EQ(panel->FsmState(), UIMain::State::Showed);
  EXPECT_NE(panel->currentLayer, EWindowLayer::Hiden);
  ui->Close("暂停");
  // One frame instead of the 300 ms allowed above: a panel that waited for the pause window's
  // closing to end would fail here.
  RunFrames(1);
  EXPECT_EQ(panel->FsmState(), UIMain::State::Closed) << "it closes as the pause window starts closing";
}

TEST_F(SettingsScreensTest, AButtonWithClickFeedbackClicksAndTicksOnEachTap) {
  ScreenListener listener;
  int resumes = 0;
  bus->SubAcion(&listener, [&] { ++resumes; }, AllEvent::Evt_GoOn);
  UIMain& pause = Open("暂停");
  // Cleared after the opening and before the tap, so the single Selection expected below can come
  // only from the tap.
  Haptics::ClearRequests();
  TapOn(pause, "Panel/Continue");
  EXPECT_EQ(resumes, 1);
  EXPECT_TRUE(Playing("11UI的"));
  EXPECT_EQ(Haptic(), std::vector<int>{static_cast<int>(EHapticTypes::Selection)});
}

}  // namespace
}  // namespace skewers::testing
