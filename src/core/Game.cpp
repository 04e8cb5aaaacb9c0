#include "core/Game.h"

#include <mutex>

#include "data/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Transform.h"

namespace skewers {
namespace {

struct GameShared {
  Ref<Game> instance;
  bool applicationIsQuitting = false;
};
struct InstanceReleaser {
  std::function<bool(GameObject&)> release;
};
struct OnUpdateTag;
struct OnFixedUpdateTag;

GameShared& Shared() { return RunStatic<GameShared>(); }

/// Guards the lazy creation in Instance. A real mutex, shared by every run; never reset.
std::mutex gInstanceLock;

}  // namespace

SKEWERS_REGISTER_COMPONENT(Game);

Game* Game::Instance() {
  if (!Engine::Current()) return nullptr;
  GameShared& s = Shared();
  if (s.applicationIsQuitting) return nullptr;
  // Everything that reads or records the instance runs on the main thread; the lock only
  // keeps the creation whole, so the common path does not take it.
  if (Game* recorded = s.instance.Get()) return recorded;
  std::lock_guard guard(gInstanceLock);
  if (Game* recorded = s.instance.Get()) return recorded;
  if (Game* found = Engine::Get().FindObjectOfType<Game>()) {
    s.instance = found;
    return found;
  }
  GameObject& go = GameObject::Create();
  Game& made = go.AddComponent<Game>();
  s.instance = &made;
  go.SetName("(singleton) " + std::string(StaticType().fullName));
  go.DontDestroyOnLoad();
  return &made;
}

void Game::AddMgr(const TypeInfo& t, ISingleton* obj) {
  Game* registry = Instance();
  if (!registry) return;
  if (registry->Find(t.simpleName)) {
    LogExist(t.fullName);
    return;
  }
  LogAdd(t.fullName);
  registry->Register(t.simpleName, obj);
}

void Game::Register(std::string_view name, ISingleton* mgr) {
  MgrEntry entry;
  entry.mgr = mgr;
  if (auto* object = dynamic_cast<Object*>(mgr)) {
    entry.object = object;
    entry.isObject = true;
  }
  mgrDict_.emplace(std::string(name), entry);
  mgrNameList_.emplace_back(name);
}

GameObject& Game::CreateMgrObject() {
  GameObject& go = GameObject::Create();
  go.transform().SetParent(&transform(), true);
  return go;
}

void Game::LogExist(std::string_view fullName) { Log::Debug("mgr exist : " + std::string(fullName)); }
void Game::LogAdd(std::string_view fullName) { Log::Test("add mgr : " + std::string(fullName)); }
void Game::LogMissing(std::string_view fullName) { Log::Error("mgr not exist : " + std::string(fullName)); }

FrameCallbackList& Game::onUpdate() { return RunStatic<FrameCallbackList, OnUpdateTag>(); }
FrameCallbackList& Game::onFixedUpdate() { return RunStatic<FrameCallbackList, OnFixedUpdateTag>(); }

void Game::Close() {
  GameShared& s = Shared();
  if (Game* recorded = s.instance.Get()) {
    recorded->mgrDict_.clear();
    recorded->mgrNameList_.clear();
  }
  s.instance.Reset();
}

void Game::DestroySceneObject(Component& component) {
  GameObject& go = component.gameObject();
  const std::function<bool(GameObject&)> releaser = RunStatic<InstanceReleaser>().release;
  if (releaser && releaser(go)) return;
  Object::Destroy(&go);
}

void Game::SetInstanceReleaser(std::function<bool(GameObject&)> releaser) {
  RunStatic<InstanceReleaser>().release = std::move(releaser);
}

bool Game::applicationIsQuitting() { return Shared().applicationIsQuitting; }

Game::~Game() {
  while (!ownedMgrs_.empty()) ownedMgrs_.pop_back();
}

void Game::Update() { onUpdate().Invoke(); }
void Game::FixedUpdate() { onFixedUpdate().Invoke(); }

void Game::OnDestroy() {
  // Only the component in use ends the registry's run. Its own subscriptions need no
  // dropping: from here on nothing reaches the bus through the registry.
  GameShared& s = Shared();
  Game* recorded = s.instance.Get();
  if (!recorded || recorded == this) s.applicationIsQuitting = true;
}

}  // namespace skewers
