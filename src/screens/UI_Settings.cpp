/*
 * Lets the player flip music, sound effects and vibration, and keeps the pictures, the music and
 * the saved record in step. Each handler goes through Flip, which changes the flag in the shared
 * player record, updates the picture pair, switches the music if needed and saves. Start and
 * OnShowing draw all three switches from that same record, so it is the one source of their state.
 */
#include "screens/UI_Settings.h"

#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/LevelMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_Settings);

namespace {

constexpr std::string_view kHomeMusic = "1首页背景音乐";
constexpr std::string_view kGameMusic = "2游戏背景音乐";

// A key for which the audio manager finds no sources is passed over, and null entries in the list
// are skipped.
void PauseAll(AudioMgr& audio, std::string_view key) {
  std::vector<Ref<AudioSource>> sources;
  if (!audio.TryGetAudioSource(key, sources)) return;
  for (const Ref<AudioSource>& s : sources)
    if (AudioSource* source = s.Get()) source->Pause();
}

/// Music on starts the home music; music off pauses both musics.
void SwitchMusic(bool on) {
  AudioMgr* audio = nullptr;
  if (!Game::GetMgr(audio)) return;
  if (on) {
    audio->TryPlayBg(kHomeMusic, false, 1, 0.3f, true, -1);
    return;
  }
  // Both musics are paused because this code does not check which of them is playing.
  PauseAll(*audio, kHomeMusic);
  PauseAll(*audio, kGameMusic);
}

}  // namespace

void UI_Settings::Pair::Reflect(Reflector& r) {
  r.Field("imageOn", imageOn);
  r.Field("imageOff", imageOff);
}

void UI_Settings::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("closeBtn", closeBtn);
  r.Field("audioBtn", audioBtn);
  r.Field("audioFxBtn", audioFxBtn);
  r.Field("shakeBtn", shakeBtn);
  r.Field("images", images);
  // These named operations reach the same handlers as the click listeners added in Start. A button
  // bound both ways would flip twice per click, true to false and back to true, and seem dead.
  r.Op("OnAudio", [this](const OpArgs&) { OnAudio(); });
  r.Op("OnAudioFX", [this](const OpArgs&) { OnAudioFX(); });
  r.Op("OnShake", [this](const OpArgs&) { OnShake(); });
}

// The two pictures are set to opposite states, so one shows at a time. A missing pair or picture
// is skipped, which lets a window offer fewer switches.
void UI_Settings::ShowSwitch(const std::vector<Pair>& images, std::size_t i, bool on) {
  if (i >= images.size()) return;
  if (Image* img = images[i].imageOff.Get()) img->gameObject().SetActive(!on);
  if (Image* img = images[i].imageOn.Get()) img->gameObject().SetActive(on);
}

void UI_Settings::ShowSwitches(const std::vector<Pair>& images, const CommonMgr* common) {
  // Without a player record the pictures keep the state they had.
  if (!common || !common->playerDt) return;
  const PlayerData& record = *common->playerDt;
  ShowSwitch(images, 0, record.isAudioOn);
  ShowSwitch(images, 1, record.isAudioFXOn);
  ShowSwitch(images, 2, record.isShakeOn);
}

// Static in effect: all it needs comes in as arguments, and only `common` with its record is
// required. A missing `saver` still lets the switch change for this run.
void UI_Settings::Flip(Switch which, CommonMgr* common, SaverMgr* saver, const std::vector<Pair>& images) {
  if (!common || !common->playerDt) {
    Log::Error("UI_Settings: no player record to change (CommonMgr is missing); the switch stays as it was");
    return;
  }
  PlayerData& record = *common->playerDt;
  // Pointing at the chosen flag lets one path serve all three switches, and the change lands
  // directly in the shared record.
  bool* flag = which == Switch::Audio ? &record.isAudioOn : which == Switch::AudioFX ? &record.isAudioFXOn
                                                                                      : &record.isShakeOn;
  *flag = !*flag;
  // The enum value doubles as the index into `images`, so it must match the order in ShowSwitches:
  // audio 0, sound effects 1, vibration 2.
  ShowSwitch(images, static_cast<std::size_t>(which), *flag);
  if (which == Switch::Audio) SwitchMusic(*flag);
  // Saving comes after the flip, so the record is written with the new value.
  if (saver) saver->Save(record);
  else Log::Error("UI_Settings: no save store (SaverMgr is missing); the switch is kept for this run only");
}

void UI_Settings::Report(std::string_view event) {
  AnalyserMgr* analytics = nullptr;
  if (Game::GetMgr(analytics)) analytics->LogAppEvent(event, std::nullopt, AnalyserMgr::LevelStartSet());
}

void UI_Settings::Start() {
  Game::GetMgr(saverMgr);
  commonMgr = Game::GetMgr<CommonMgr>();
  levelMgr = Game::GetMgr<LevelMgr>();
  // The listeners hold a Ref and test it on each click instead of relying on a bare `this`.
  const Ref<UI_Settings> self(this);
  if (Button* b = audioBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnAudio(); });
  if (Button* b = audioFxBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnAudioFX(); });
  if (Button* b = shakeBtn.Get()) b->onClick.AddListener([self] { if (self) self.Get()->OnShake(); });
  ShowSwitches(images, commonMgr.Get());
}

void UI_Settings::OnShowing() {
  UISub::OnShowing();
  // The member is null until Start has run, so a showing before that asks Game directly. Redrawing
  // on each showing also picks up changes made to the record while the window was hidden.
  ShowSwitches(images, commonMgr ? commonMgr.Get() : Game::GetMgr<CommonMgr>());
}

void UI_Settings::OnShowed() {
  UISub::OnShowed();
  Report(AnalyserMgr::Event::UI_Settings);
}

void UI_Settings::OnAudio() { Flip(Switch::Audio, commonMgr.Get(), saverMgr, images); }
void UI_Settings::OnAudioFX() { Flip(Switch::AudioFX, commonMgr.Get(), saverMgr, images); }
void UI_Settings::OnShake() { Flip(Switch::Shake, commonMgr.Get(), saverMgr, images); }

}  // namespace skewers
