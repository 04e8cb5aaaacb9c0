/*
 * Turns the start and close events into a timed replacement of the level object. The event handler
 * and the direct load both run through Load and differ in who picks the index. curLevel is the
 * state they share: Load replaces it, CloseCore clears it, and a load still waiting compares its
 * own level with it to learn whether it has been overtaken.
 */
#include "gameplay/LevelMgr.h"

#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/GameStateMgr.h"
#include "core/flow/CommonMgr.h"
#include "data/Log.h"
#include "data/ResourceRequest.h"
#include "data/SeededRandom.h"
#include "data/TaskEx.h"
#include "gameplay/Level.h"
#include "platform/animation/Tween.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/system/Input.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelMgr);

namespace {

/// The level template's self-destruct component, which a loaded level must not run.
constexpr std::string_view kSelfDestruct = "DestroySelf";

// Without a DelegateMgr the event is dropped and the caller carries on.
void Fire(std::string_view key) {
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(key);
}

}  // namespace

std::int32_t LevelMgr::currentLevel() const {
  const CommonMgr* common = commonMgr.Get();
  return common && common->playerDt ? common->playerDt->currentLevel : 0;
}

std::int32_t LevelMgr::maxLevel() const {
  const CommonMgr* common = commonMgr.Get();
  return common && common->playerDt ? common->playerDt->maxLevel : 0;
}

// Tests equality, so a counter above startRndLevel is not drawn at random but used as the index
// itself.
bool LevelMgr::isStartRnd() const { return currentLevel() == startRndLevel; }

float LevelMgr::timeScale() { return CommonMgr::timeScale; }

std::int32_t LevelMgr::RandomLevel(std::int32_t seed, std::int32_t startRndLevel) {
  // With startRndLevel 10 the upper bound would be 9, below kRandomFrom, so 10 itself is returned;
  // with 30 the draw covers 10 to 29.
  if (startRndLevel - 1 < kRandomFrom) return startRndLevel;
  // Going through uint32 keeps a negative seed from being sign-extended: -1 becomes 4294967295.
  SeededRandom rng(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)));
  return static_cast<std::int32_t>(rng.Range(kRandomFrom, startRndLevel - 1));
}

std::int32_t LevelMgr::ChooseLevel() const {
  // The test setting is checked first, so it also overrides the random draw.
  if (isTest) return testIndex;
  if (isStartRnd()) return RandomLevel(maxLevel(), startRndLevel);
  return currentLevel();
}

void LevelMgr::Start() {
  commonMgr = Game::GetMgr<CommonMgr>();
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) {
    bus->SubAcion(this, [this] { LoadCore(); }, AllEvent::Evt_Start);
    bus->SubAcion(this, [this] { CloseCore(); }, AllEvent::Evt_CloseInGameUI);
  }
  SettleProgress();
}

Task<> LevelMgr::SettleProgress() {
  co_await NextFrame();
  if (CommonMgr* common = commonMgr.Get()) common->LevelNotPass();
  co_await NextFrame();
}

void LevelMgr::Update() {
  if (Input::GetKey(SDLK_w)) Fire(AllEvent::Win);
  if (Input::GetKey(SDLK_e)) Fire(AllEvent::Lose);
}

Task<> LevelMgr::LoadCore() {
  // The flag stays set through all the waits of a direct load, so a start event arriving meanwhile
  // loads nothing.
  if (notLoadCoreThisTurn) co_return;
  co_await Load(true, 0);
}

Task<> LevelMgr::Faxing_Load(std::int32_t levelIndex) {
  notLoadCoreThisTurn = true;
  co_await Load(false, levelIndex);
  // Load reports its failures by returning, so the flag is cleared after a failed load too.
  notLoadCoreThisTurn = false;
}

Task<> LevelMgr::Load(bool choose, std::int32_t index) {
  Fire(AllEvent::BeforeBeforeStart);
  co_await Delay(kChooseDelayMs);
  // Chosen after the wait, so a counter changed during those 600 ms still counts.
  if (choose) index = ChooseLevel();
  trueLevel = index;

  const CommonMgr* common = commonMgr.Get();
  if (!common) {
    Log::Error("LevelMgr: no CommonMgr, so no level resource table; no level is loaded");
    co_return;
  }
  // With 30 rows, indices 0 to 29 pass; an empty table rejects every index.
  if (index < 0 || static_cast<std::size_t>(index) >= common->resLevelCfg.size()) {
    Log::Error("LevelMgr: level index " + std::to_string(index) + " is not in the level resource table (" +
               std::to_string(common->resLevelCfg.size()) + " rows); no level is loaded");
    co_return;
  }
  // A local copy, so neither the table nor the manager is needed once the read begins to wait.
  const std::string path = "levels/" + common->resLevelCfg[static_cast<std::size_t>(index)].path;
  std::shared_ptr<Template> original = co_await TaskEx::ToTask<Template>(ResourceRequest::Load<Template>(path));

  // The previous level stays until the read has finished, and goes even when the read failed,
  // which leaves no current level.
  if (Level* previous = curLevel.Get()) Object::Destroy(&previous->gameObject());
  curLevel.Reset();
  if (!original) {
    Log::Error(path);
    co_return;
  }
  GameObject* root = Instantiate(*original);
  if (!root) co_return;  // Instantiate named the file and the fault
  Level* level = root->GetComponent<Level>();
  if (!level) {
    Log::Error(path + ": the level template's root has no Level component; the level is not loaded");
    // The new object is already in the scene here, so it has to be removed again.
    Object::Destroy(root);
    co_return;
  }
  for (const auto& component : root->components())
    if (component->GetType().simpleName == kSelfDestruct) {
      // The loop must end after this removal, because it can change the component list being
      // walked.
      Object::DestroyImmediate(component.get());
      break;
    }
  curLevel = level;
  if (GameStateMgr* state = Game::GetMgr<GameStateMgr>()) state->isGameStart = false;
  level->Init(index);

  // Saved before the scale is zeroed, because it is the size the level grows back to.
  const Vector3 scale = root->transform().localScale();
  root->transform().SetLocalScale(Vector3::zero());
  // A later load or a removal may take this level away during the waits: its start then belongs
  // to nobody. Compared by handle, not by address: a later level can be made where this one's
  // memory was, and nothing of this one may be touched once it is gone.
  const Ref<Level> mine = level;
  co_await Delay(kGrowDelayMs);
  if (!mine || curLevel != mine) co_return;
  DOScale(mine->transform(), scale, kGrowSeconds, Ease::Flash);
  Fire(AllEvent::BeforeStart);
  co_await Delay(kStartDelayMs);
  // Checked again after the second wait: a level removed in between has had BeforeStart fired but
  // gets no Start.
  if (!mine || curLevel != mine) co_return;
  Fire(AllEvent::Start);
}

Task<> LevelMgr::CloseCore() {
  co_await Delay(kCloseDelayMs);
  // Looked up after the wait, so the level removed is the one current at that moment.
  if (Level* level = curLevel.Get()) Object::Destroy(&level->gameObject());
  curLevel.Reset();
}

// Lists the scene settings; curLevel, trueLevel and the load flag are run-time state and stay out.
void LevelMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("startRndLevel", startRndLevel);
  r.Field("isTest", isTest);
  r.Field("testIndex", testIndex);
  r.Field("isFaxing", isFaxing);
}

}  // namespace skewers
