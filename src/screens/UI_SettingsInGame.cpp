/*
 * Runs the pause window by handing its own pictures and managers to the settings window's static
 * helpers, so the switch state lives in the player record and both windows follow one set of
 * rules. Start fetches the managers and binds the switch buttons, and each showing redraws the
 * pictures from the record. While the level loader's flag is set, a second panel opens and closes
 * along with this window.
 */
#include "screens/UI_SettingsInGame.h"

#include <string>

#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/SaverMgr.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "services/AnalyserMgr.h"
#include "ui/UIMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_SettingsInGame);

void UI_SettingsInGame::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("closeBtn", closeBtn);
  r.Field("goOnBtn", goOnBtn);
  r.Field("homeBtn", homeBtn);
  r.Field("audioBtn", audioBtn);
  r.Field("audioFxBtn", audioFxBtn);
  r.Field("shakeBtn", shakeBtn);
  r.Field("images", images);
  r.Op("OnAudio", [this](const OpArgs&) { OnAudio(); });
  r.Op("OnAudioFX", [this](const OpArgs&) { OnAudioFX(); });
  r.Op("OnShake", [this](const OpArgs&) { OnShake(); });
}

void UI_SettingsInGame::Start() {
  levelMgr = Game::GetMgr<LevelMgr>();
  commonMgr = Game::GetMgr<CommonMgr>();
  Game::GetMgr(saverMgr);
  // The listeners capture a handle instead of a bare this and test it first, so a click does
  // nothing once the handle is empty.
  const Ref<UI_SettingsInGame> self(this);
  if (Button* b = audioBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnAudio(); });
  if (Button* b = audioFxBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnAudioFX(); });
  if (Button* b = shakeBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnShake(); });
  UI_Settings::ShowSwitches(images, commonMgr.Get());
}

// The loader is fetched on first use because OnShowing can ask before Start has run; without a
// loader the answer is false.
bool UI_SettingsInGame::IsFaxing() {
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();
  const LevelMgr* loader = levelMgr.Get();
  return loader && loader->isFaxing;
}

void UI_SettingsInGame::OnShowing() {
  UISub::OnShowing();
  // The manager looked up as a fallback serves this call and is not stored; Start fills commonMgr.
  UI_Settings::ShowSwitches(images, commonMgr ? commonMgr.Get() : Game::GetMgr<CommonMgr>());
  if (!IsFaxing()) return;
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->CreateMain(std::string(kFaxingPanel));
}

void UI_SettingsInGame::OnClosing() {
  UISub::OnClosing();
  // The flag is read again, so its value at closing decides, not the one seen on showing.
  if (!IsFaxing()) return;
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->Close(std::string(kFaxingPanel), false);
}

void UI_SettingsInGame::OnShowed() {
  UISub::OnShowed();
  UI_Settings::Report(AnalyserMgr::Event::UI_Pause);
}

void UI_SettingsInGame::OnAudio() { UI_Settings::Flip(UI_Settings::Switch::Audio, commonMgr.Get(), saverMgr, images); }
void UI_SettingsInGame::OnAudioFX() {
  UI_Settings::Flip(UI_Settings::Switch::AudioFX, commonMgr.Get(), saverMgr, images);
}
void UI_SettingsInGame::OnShake() { UI_Settings::Flip(UI_Settings::Switch::Shake, commonMgr.Get(), saverMgr, images); }

}  // namespace skewers
