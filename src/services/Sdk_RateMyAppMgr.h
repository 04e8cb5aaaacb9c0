// Sdk_RateMyAppMgr: after a won level, may ask the player to rate the app.
//
// The prompt needs at least three wins in the running program and a current level of at least
// its record's targetLevel (4 at first). The answer is kept in the persisted record Date:
// "0" (rated) and "2" (declined) are final; "1" (later) asks again four levels on. After "2"
// a short alert follows, 30 frames later. The record is saved at once after "1", and otherwise
// whenever the application pauses; an answer followed by a kill without a pause is forgotten.
//
// A component manager, thirteenth at start-up (after the save store, localisation, analytics).
// The game flow calls TryRateMyApp 2000 ms after every win.
#pragma once

#include <cstdint>
#include <string>

#include "core/AllDelegate.h"
#include "core/MonoSingleton.h"
#include "platform/tasks/Task.h"

namespace skewers {

class Reflector;
class SaverMgr;
class LocalizeMgr;

class Sdk_RateMyAppMgr final : public MonoSingleton<Sdk_RateMyAppMgr> {
  SKEWERS_TYPE(Sdk_RateMyAppMgr, MonoSingleton<Sdk_RateMyAppMgr>, "Quil.Sdk_RateMyAppMgr")

 public:
  /// The persisted record, stored as JSON under "Quil.Sdk_RateMyAppMgr+Date".
  struct Date {
    SKEWERS_TYPE(Date, void, "Quil.Sdk_RateMyAppMgr+Date")

   public:
    /// -1 never asked; 0 rated; 1 ask again later; 2 declined.
    std::int32_t rated = -1;
    /// The current level from which the prompt may be shown.
    std::int32_t targetLevel = 4;

    Date() = default;
    virtual ~Date() = default;
    Date(const Date&) = default;
    Date& operator=(const Date&) = default;
    bool operator==(const Date&) const = default;
    void Reflect(Reflector& r);
  };

  /// Localisation key ids of the dialog's texts.
  static constexpr std::uint32_t kTitleId = 17, kMessageId = 18, kPositiveId = 19, kNegativeId = 20,
                                 kNeutralId = 21, kDeclinedAlertId = 27;

  Date dt;
  SaverMgr* saver = nullptr;  ///< a plain manager, owned by the registry
  Ref<LocalizeMgr> local;

  /// Fetches the save store and localisation, loads the record, subscribes OnEnd.
  void Awake() override;
  /// Saves the record when the application pauses.
  void OnApplicationPause(bool paused) override;

  /// Shows the rate dialog when the rules allow it; `record.currentLevel` is the already
  /// advanced current level.
  void TryRateMyApp(const AllDelegate::GameEndUIPop& record);
  /// The typed GameEndUIPop handler: TryRateMyApp for a won level above level 3.
  void OnEnd(const AllDelegate::GameEndUIPop& record);
  /// The rate dialog's answer: reports it, updates the record, alerts after a decline.
  Task<> AppRated(std::string code);

 private:
  std::string Text(std::uint32_t keyId) const;
};

}  // namespace skewers
