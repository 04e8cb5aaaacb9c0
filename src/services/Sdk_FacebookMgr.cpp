/*
 * Passes events from the analytics hooks to the SDK once activation has run. The constructor
 * registers both hooks, OnInit opens the gate by setting isInited, and OnLogAppEvent checks it for
 * each event. Without an AnalyserMgr in the registry no hook is attached, and the object stays
 * idle unless called directly.
 */
#include "services/Sdk_FacebookMgr.h"

#include "core/Game.h"
#include "data/Log.h"
#include "platform/system/AppEvents.h"

namespace skewers {

Sdk_FacebookMgr::Sdk_FacebookMgr() {
  mgr = Game::GetMgr<AnalyserMgr>();
  if (AnalyserMgr* m = mgr.Get()) {
    initHook_ = m->onInit.Add([this] { OnInit(); });
    eventHook_ = m->onLogAppEvent.Add(
        [this](std::string_view name, std::optional<float> value, const AnalyserMgr::Parameters* map) {
          OnLogAppEvent(name, value, map);
        });
  }
}

Sdk_FacebookMgr::~Sdk_FacebookMgr() {
  *alive_ = false;
  Detach();
}

void Sdk_FacebookMgr::Detach() {
  if (AnalyserMgr* m = mgr.Get()) {
    m->onInit.Remove(initHook_);
    m->onLogAppEvent.Remove(eventHook_);
  }
  // Dispose and the destructor both come here; zeroing keeps a second pass from using the old ids.
  initHook_ = eventHook_ = 0;
}

void Sdk_FacebookMgr::Dispose() {
  QuilManager::Dispose();
  Detach();
}

void Sdk_FacebookMgr::OnInit() {
  if (AppEvents::IsInitialized()) {
    AppEvents::ActivateApp();
    isInited = true;
    return;
  }
  // The completion may run after this object is freed, so it checks the flag before touching any
  // member.
  std::weak_ptr<bool> alive = alive_;
  AppEvents::Init([this, alive] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    AppEvents::ActivateApp();
    isInited = true;
    const std::string state = "Sdk_FacebookMgr: IsInitialized " + Log::Text(AppEvents::IsInitialized()) +
                              " , IsLoggedIn " + Log::Text(AppEvents::IsLoggedIn());
    Log::Test(state);
    Log::Warning(state);
  });
}

void Sdk_FacebookMgr::OnLogAppEvent(std::string_view name, std::optional<float> valueToSum,
                                    const AnalyserMgr::Parameters* map) {
  if (!isInited) {
    Log::Error("Not init");
    return;
  }
  AppEvents::LogAppEvent(name, valueToSum, map ? *map : AnalyserMgr::Parameters{});
}

}  // namespace skewers
