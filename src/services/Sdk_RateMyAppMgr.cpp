/*
 * Decides after a level whether to open the rating dialog and turns the answer into the record dt.
 * Awake loads dt, or keeps its defaults when nothing is loaded; TryRateMyApp checks dt and the
 * wins of this run; the dialog's callback hands the answer code to AppRated, which changes dt and
 * so steers the next check.
 */
#include "services/Sdk_RateMyAppMgr.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "platform/scene/Reflect.h"
#include "platform/system/Dialogs.h"
#include "services/AnalyserMgr.h"
#include "services/PlayerRecordView.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Sdk_RateMyAppMgr);

namespace {
constexpr std::int32_t kWinsBeforeAsking = 3;
constexpr std::int32_t kLevelsUntilAskingAgain = 4;
constexpr std::int64_t kAlertDelayFrames = 30;
}  // namespace

void Sdk_RateMyAppMgr::Date::Reflect(Reflector& r) {
  r.Field("rated", rated);
  r.Field("targetLevel", targetLevel);
}

void Sdk_RateMyAppMgr::Awake() {
  MonoSingleton<Sdk_RateMyAppMgr>::Awake();
  Game::GetMgr(saver);
  local = Game::GetMgr<LocalizeMgr>();
  if (saver)
    if (std::optional<Date> loaded = saver->Load<Date>()) dt = *loaded;
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus))
    bus->Sub<AllDelegate::GameEndUIPop>(this, [this](const AllDelegate::GameEndUIPop& e) { OnEnd(e); });
}

void Sdk_RateMyAppMgr::OnApplicationPause(bool paused) {
  if (paused && saver) saver->Save(dt);
}

void Sdk_RateMyAppMgr::OnEnd(const AllDelegate::GameEndUIPop& record) {
  // TryRateMyApp does not look at isWin, so a caller that goes to it directly must pass only won
  // levels.
  if (record.currentLevel > 3 && record.isWin) TryRateMyApp(record);
}

std::string Sdk_RateMyAppMgr::Text(std::uint32_t keyId) const {
  const LocalizeMgr* l = local.Get();
  return l ? l->GetByKey(keyId) : std::string(LocalizeMgr::kNotFound);
}

void Sdk_RateMyAppMgr::TryRateMyApp(const AllDelegate::GameEndUIPop& record) {
  const std::int32_t level = record.currentLevel;
  if (dt.rated == 0 || dt.rated == 2) return;
  // With the default record, level 3 stops here and level 4 goes on.
  if (dt.rated == -1 && dt.targetLevel > level) return;
  if (PlayerRecordView::Read().levelPassed < kWinsBeforeAsking) return;
  if (dt.rated == 1 && dt.targetLevel > level) return;
  RateDialogRequest request;
  request.title = Text(kTitleId);
  request.message = Text(kMessageId);
  request.positive = Text(kPositiveId);
  request.negative = Text(kNegativeId);
  request.neutral = Text(kNeutralId);
  const LocalizeMgr* l = local.Get();
  request.appId = l ? l->GetByKey(std::string_view("appId")) : std::string(LocalizeMgr::kNotFound);
  Log::Debug("rate my app");
  Dialogs::ShowRateDialog(request, [this](const std::string& code) { AppRated(code); });
}

Task<> Sdk_RateMyAppMgr::AppRated(std::string code) {
  AnalyserMgr* analyser = nullptr;
  // Every code is reported, even one that matches no branch below and leaves the record as it was.
  if (Game::GetMgr(analyser))
    analyser->LogAppEvent(AnalyserMgr::Event::PlayerClickRateMyApp, std::nullopt,
                          {{std::string(AnalyserMgr::Parameter::ClickRateMyAppType), code}});
  if (code == "0") {
    dt.rated = 0;
  } else if (code == "1") {
    dt.rated = 1;
    // Answered at current level 6, the target becomes 10: levels 7 to 9 return early in
    // TryRateMyApp, and 10 may ask again.
    dt.targetLevel = PlayerRecordView::Read().currentLevel + kLevelsUntilAskingAgain;
    if (saver) saver->Save(dt);
  } else if (code == "2") {
    dt.rated = 2;
    // The record is updated before this wait, so a check during the 30 frames already sees the
    // refusal.
    co_await DelayFrame(kAlertDelayFrames);
    Dialogs::ShowAlert({"Oy!", Text(kDeclinedAlertId), "Ok"});
  }
}

}  // namespace skewers
