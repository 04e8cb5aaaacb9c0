// Sdk_FacebookMgr: the analytics back end that forwards the game's app events to the
// app-events SDK (platform/AppEvents.h).
//
// At construction it attaches itself to the AnalyserMgr's hooks. Before the analytics
// manager's first frame OnInit starts the SDK; until the SDK reports ready (one frame later)
// every event is dropped with "Not init" at error level — there is no queue and no retry.
//
// A plain manager, twelfth at start-up (after AnalyserMgr).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/QuilManager.h"
#include "services/AnalyserMgr.h"

namespace skewers {

class Sdk_FacebookMgr final : public QuilManager {
  SKEWERS_TYPE(Sdk_FacebookMgr, QuilManager, "Quil.Sdk_FacebookMgr")

 public:
  /// Fetches AnalyserMgr from the registry and attaches OnInit and OnLogAppEvent to it.
  Sdk_FacebookMgr();
  /// Detaches from the analytics manager, so it never calls a freed back end.
  ~Sdk_FacebookMgr() override;

  /// Reports an app activation at once when the SDK is ready, else starts the SDK with a
  /// completion that activates, sets isInited and logs the SDK's state.
  void OnInit();
  /// Forwards the event to the SDK when isInited; otherwise "Not init" at error level.
  void OnLogAppEvent(std::string_view name, std::optional<float> valueToSum, const AnalyserMgr::Parameters* map);
  /// The plain-manager disposal, then detaches from the analytics manager.
  void Dispose() override;

  Ref<AnalyserMgr> mgr;
  /// The SDK is ready; events are forwarded.
  bool isInited = false;

 private:
  void Detach();
  int initHook_ = 0;
  int eventHook_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // seen by the SDK's completion
};

}  // namespace skewers
