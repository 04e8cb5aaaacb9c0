#include "core/flow/GameEntry.h"

#include <array>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/GameStateMgr.h"
#include "core/MonoSingleton.h"
#include "core/flow/CommonMgr.h"
#include "core/flow/ProcessMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/LoaderMgr.h"
#include "data/LocalizeMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/SpikeMgr.h"
#include "platform/scene/Reflect.h"
#include "platform/tasks/Time.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "services/FpsMgr.h"
#include "services/Sdk_FacebookMgr.h"
#include "services/Sdk_RateMyAppMgr.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {
namespace {

// The fixed start-up order of the game's managers. Each manager may fetch, in its creation
// step, only managers of earlier rows, so a row goes in by its number. Managers that are
// not part of the game yet have no row yet:
//   1 LoaderMgr C   2 ConfigMgr C   3 DelegateMgr P   4 SaverMgr P   5 CommonMgr C
//   6 LocalizeMgr C   7 AnalyserMgr C   8 AudioMgr S   9 FpsMgr C   10 ProcessMgr C
//   11 Sdk_VibrationMgr P   12 Sdk_FacebookMgr P   13 Sdk_RateMyAppMgr C   14 DataMgr C
//   15 GameStateMgr C   16 SpikeMgr C
constexpr std::array kStartUpRows = {
    MakeStartUpRow<MgrKind::Component, LoaderMgr>(1, "LoaderMgr"),
    MakeStartUpRow<MgrKind::Component, ConfigMgr>(2, "ConfigMgr"),
    MakeStartUpRow<MgrKind::Plain, DelegateMgr>(3, "DelegateMgr"),
    MakeStartUpRow<MgrKind::Plain, SaverMgr>(4, "SaverMgr"),
    MakeStartUpRow<MgrKind::Component, CommonMgr>(5, "CommonMgr"),
    MakeStartUpRow<MgrKind::Component, LocalizeMgr>(6, "LocalizeMgr"),
    MakeStartUpRow<MgrKind::Component, AnalyserMgr>(7, "AnalyserMgr"),
    MakeStartUpRow<MgrKind::Scene, AudioMgr>(8, "AudioMgr"),
    MakeStartUpRow<MgrKind::Component, FpsMgr>(9, "FpsMgr"),
    MakeStartUpRow<MgrKind::Component, ProcessMgr>(10, "ProcessMgr"),
    MakeStartUpRow<MgrKind::Plain, Sdk_VibrationMgr>(11, "Sdk_VibrationMgr"),
    MakeStartUpRow<MgrKind::Plain, Sdk_FacebookMgr>(12, "Sdk_FacebookMgr"),
    MakeStartUpRow<MgrKind::Component, Sdk_RateMyAppMgr>(13, "Sdk_RateMyAppMgr"),
    MakeStartUpRow<MgrKind::Component, DataMgr>(14, "DataMgr"),
    MakeStartUpRow<MgrKind::Component, GameStateMgr>(15, "GameStateMgr"),
    MakeStartUpRow<MgrKind::Component, SpikeMgr>(16, "SpikeMgr"),
};

// Rows registered after the scan of the scene's managers: the game-flow conductor
// (EvtRegisterMgr, component), whose before-the-first-frame hook subscribes to the
// start-up event, goes here once it exists.
constexpr std::array<StartUpRow, 0> kLastRows = {};

template <std::size_t N>
constexpr bool InOrder(const std::array<StartUpRow, N>& rows) {
  for (std::size_t i = 1; i < N; ++i)
    if (rows[i - 1].number >= rows[i].number) return false;
  return true;
}
static_assert(InOrder(kStartUpRows), "start-up rows go in by their number");

template <std::size_t N>
bool AddRows(const std::array<StartUpRow, N>& rows) {
  for (const StartUpRow& row : rows)
    if (!row.add()) return false;
  return true;
}

}  // namespace

SKEWERS_REGISTER_COMPONENT(GameEntry);

void LogMissingSceneMgr(std::string_view fullTypeName) {
  Log::Error("GameEntry: the start scene holds no " + std::string(fullTypeName) + "; start-up stops here");
}

void GameEntry::Awake() { StartUp(); }

Task<> GameEntry::StartUp() {
  Application::SetTargetFrameRate(60);
  if (!AddRows(kStartUpRows)) co_return;
  for (MonoSingleton<>* mgr : Engine::Get().FindObjectsOfType<MonoSingleton<>>())
    Game::AddMgr(mgr->GetType(), dynamic_cast<ISingleton*>(mgr));
  if (!AddRows(kLastRows)) co_return;
  Game::SetIsInited(true);
  co_await NextFrame();
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(AllEvent::Evt_GameActive);
}

void GameEntry::TestFunc(Component* /*button*/) { Log::Test("我跳过了游戏哦！"); }

void GameEntry::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Op("TestFunc", [this] { TestFunc(nullptr); });
}

}  // namespace skewers
