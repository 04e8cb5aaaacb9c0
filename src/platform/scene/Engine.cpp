/*
 * Drives the game frame by frame, holds the scenes, and carries out destruction. RunFrame reads
 * the clock into the time state, then calls systems and component hooks in a fixed order.
 * Components reach the per-frame lists through Enlist and their first Start through QueueStart,
 * both called on activation. Lists and systems are walked while hooks may change them, so removal
 * leaves an empty slot that Compact closes late in the frame. Objects to destroy wait in a queue
 * as Refs, so one that has died meanwhile is passed over.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cassert>

#include "platform/base/Debug.h"
#include "platform/base/FrameProfile.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/TaskScheduler.h"

namespace skewers {

namespace {
// The engine's per-hook lists, numbered as the bits of Component::FrameHook.
constexpr int kFixedUpdateList = 0, kUpdateList = 1, kLateUpdateList = 2;
// Enlist tests bit 1 << n and stores in list n, so both numberings must agree: list 2 belongs to
// the hook bit of value 4.
static_assert(Component::kFixedUpdateHook == 1 << kFixedUpdateList && Component::kUpdateHook == 1 << kUpdateList &&
              Component::kLateUpdateHook == 1 << kLateUpdateList);
}  // namespace

Engine::Engine(EngineSettings settings) : settings_(settings) {
  if (settings_.virtualClock) clock_ = std::make_unique<VirtualClock>(settings_.virtualFrameNs);
  else clock_ = std::make_unique<RealClock>();
  // Starting from the clock's present reading makes the first frame's delta count from here, not
  // from zero.
  time_.lastClockNs = clock_->Now();
  time_.fixedStepNs = settings_.fixedStepNs;
  time_.clock = clock_.get();
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", "");
  // Must be read before MakeCurrent overwrites it; the destructor hands control back to this
  // engine.
  previous_ = Engine::current_;
  MakeCurrent(this);
  ++Engine::runId_;
  TaskScheduler::Shutdown();  // nothing of an earlier run may wake in this one
}

Engine::~Engine() {
  // Engines normally end in reverse order of making. One replaced by assignment
  // (`engine = std::make_unique<Engine>()`) ends after its successor became current: it tears
  // down its own scenes as the current engine, then hands back to the successor without ending
  // the successor's routines or run-wide state.
  Engine* const outer = Engine::current_;
  // Destruction hooks and Deactivate reach the engine through Engine::Current, so this one must be
  // current while its scenes go.
  MakeCurrent(this);
  DestroyAllScenes();
  if (outer == this) {
    TaskScheduler::Shutdown();
    MakeCurrent(previous_);
    // The run number also moves when a run ends, so state kept from it already compares as old
    // before another engine is made.
    ++Engine::runId_;
    return;
  }
  MakeCurrent(outer);
  // Takes this engine out of the chain of predecessors. If B was made while A was current and A
  // ends first, B's previous_ becomes A's previous_, so B never hands back to a freed engine.
  for (Engine* e = outer; e; e = e->previous_)
    if (e->previous_ == this) {
      e->previous_ = previous_;
      break;
    }
}

void Engine::MakeCurrent(Engine* e) {
  Engine::current_ = e;
  Time::Bind(e ? &e->time_ : nullptr);
}

Engine& Engine::Get() {
  assert(Engine::current_ && "Engine::Get: no engine is running");
  return *Engine::current_;
}


// ---------------------------------------------------------------------------------------
// [SECTION] Frame loop
// ---------------------------------------------------------------------------------------

void Engine::RunFrame() {
  FrameProfile::BeginFrame();
  clock_->BeginFrame();
  const std::int64_t now = clock_->Now();
  // A clock that went backwards counts as 0. With the default limit a 10 s stop counts as about
  // 0.333 s.
  time_.unscaledDeltaNs = std::clamp<std::int64_t>(now - time_.lastClockNs, 0, settings_.maximumDeltaNs);
  // Takes the full reading, not the clamped one, so time cut off above is dropped and not made up
  // in the next frame.
  time_.lastClockNs = now;
  // Only scaled time feeds the fixed steps: at a timeScale of 0 none become due, while Update and
  // LateUpdate still run.
  time_.deltaNs = static_cast<std::int64_t>(static_cast<double>(time_.unscaledDeltaNs) * time_.timeScale);
  time_.unscaledTimeNs += time_.unscaledDeltaNs;
  time_.timeNs += time_.deltaNs;
  ++time_.frameCount;

  RunSystems(EnginePhase::Input);
  RunStarts();

  // Time short of a whole step carries over. With 20 ms steps and an empty accumulator, a 50 ms
  // delta runs two steps and leaves 10 ms for the next frame.
  time_.fixedAccumulatorNs += time_.deltaNs;
  int steps = 0;
  while (time_.fixedAccumulatorNs >= settings_.fixedStepNs && steps < settings_.maxFixedStepsPerFrame) {
    time_.inFixedStep = true;
    ForEachListed(kFixedUpdateList, [](Component& c) { c.FixedUpdate(); });
    RunSystems(EnginePhase::PhysicsStep);
    time_.inFixedStep = false;
    time_.fixedAccumulatorNs -= settings_.fixedStepNs;
    ++steps;
  }
  // Reached when the step limit ended the loop. With the defaults, a 333.3 ms delta runs 8 steps
  // (160 ms); of the 173.3 ms left, whole steps are dropped and 13.3 ms stay.
  if (time_.fixedAccumulatorNs >= settings_.fixedStepNs) time_.fixedAccumulatorNs %= settings_.fixedStepNs;

  ForEachListed(kUpdateList, [](Component& c) { c.Update(); });
  TaskScheduler::Tick();
  RunSystems(EnginePhase::Continuations);
  RunSystems(EnginePhase::Animation);
  ForEachListed(kLateUpdateList, [](Component& c) { c.LateUpdate(); });
  {
    const ProfileScope drawing(FrameSection::Drawing);
    RunSystems(EnginePhase::Render);
  }
  // Comes before Compact because destruction delists components, and the holes this makes are then
  // closed in the same frame.
  FlushDestroyed();
  Compact();
  FrameProfile::EndFrame();  // the end-of-frame systems (the autoplay player) are not the game's frame
  RunSystems(EnginePhase::EndOfFrame);
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

// Runs at least one frame, even for 0 ms, and may pass the target by part of a frame.
void Engine::RunFor(double ms) {
  const std::int64_t target = clock_->Now() + static_cast<std::int64_t>(ms * 1e6);
  do RunFrame();
  while (clock_->Now() < target);
}

template <class F>
void Engine::ForEachListed(int hook, F&& f) {
  // Buckets and their lists may grow while we walk (a hook enables a component); new entries
  // wait for the next frame. Delisted entries become holes and are skipped. A hook's lists hold
  // only the components whose type overrides it, so the rest cost nothing here.
  for (auto& [priority, bucket] : lists_) {
    std::vector<Component*>& items = bucket.items[hook];
    // The size is fixed here and entries are read by index, because a push_back during the walk
    // may move the vector's storage.
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = items[i];
      // A component enabled in mid-frame is listed at once, but gets no per-frame hook until
      // RunStarts has marked it started.
      if (c && c->startCalled_ && !c->destroyedCalled_) f(*c);
    }
  }
}

void Engine::RunStarts() {
  // Start is a phase like the others: lower update priority first, then in enable order.
  struct Due {
    int priority;
    Ref<Component> component;
  };
  // Works on a list of its own, so a component enabled by some Start is queued afresh and waits
  // for the next frame.
  std::vector<Due> pending;
  pending.reserve(pendingStarts_.size());
  for (auto& ref : pendingStarts_)
    if (Component* c = ref.Get()) pending.push_back({c->UpdatePriority(), ref});
  pendingStarts_.clear();
  // The sort has to be stable, since equal priorities must keep the order in which they were
  // queued.
  std::stable_sort(pending.begin(), pending.end(), [](const Due& a, const Due& b) { return a.priority < b.priority; });
  for (auto& due : pending) {
    Component* c = due.component.Get();
    // An earlier Start may have destroyed or disabled this one, and disabling then re-enabling
    // before Start queues it twice. One skipped as disabled is not lost: Activate queues it again
    // when it is next enabled.
    if (!c || c->startCalled_ || !c->enabledCalled_ || c->destroyedCalled_) continue;
    // Set before the call, so a Start that disables and re-enables its own component does not
    // queue a second Start.
    c->startCalled_ = true;
    c->Start();
  }
}

void Engine::RunSystems(EnginePhase phase) {
  // The size is read afresh on each turn, so a system added during the walk for this same phase
  // still runs in this pass.
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    if (systems_[i].phase != phase || !systems_[i].fn) continue;
    // The copy also keeps the function alive if it adds a system and the vector moves its storage.
    auto fn = systems_[i].fn;  // the system may remove itself while it runs
    fn();
  }
}

// Moves entries and erases systems, so it must not run inside a walk over either; RunFrame calls
// it between them.
void Engine::Compact() {
  for (auto& [priority, bucket] : lists_)
    for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
      if (bucket.holes[hook] == 0) continue;
      std::vector<Component*>& items = bucket.items[hook];
      std::erase(items, nullptr);
      // Delist finds a component by its stored index, so the indices must follow the move: in [A,
      // null, C], C goes from 2 to 1.
      for (std::uint32_t i = 0; i < items.size(); ++i) items[i]->listIndex_[hook] = i;
      bucket.holes[hook] = 0;
    }
  std::erase_if(systems_, [](const System& s) { return !s.fn; });
}

void Engine::Enlist(Component& c) {
  Bucket& bucket = lists_[c.UpdatePriority()];
  // Remembered so that Delist looks in the same bucket even if UpdatePriority later gives another
  // answer.
  c.listPriority_ = c.UpdatePriority();
  for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
    if (!(c.frameHooks_ & (1u << hook))) continue;
    c.listIndex_[hook] = static_cast<std::uint32_t>(bucket.items[hook].size());
    bucket.items[hook].push_back(&c);
  }
}

// Empties the slot instead of erasing it, because ForEachListed may be walking this list and the
// other indices must hold.
void Engine::Delist(Component& c) {
  auto it = lists_.find(c.listPriority_);
  if (it == lists_.end()) return;
  Bucket& bucket = it->second;
  for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
    std::vector<Component*>& items = bucket.items[hook];
    // The slot must really hold this component. That makes a second call harmless and passes over
    // hooks it was never listed for.
    if (c.listIndex_[hook] < items.size() && items[c.listIndex_[hook]] == &c) {
      items[c.listIndex_[hook]] = nullptr;
      ++bucket.holes[hook];
    }
  }
}

void Engine::QueueStart(Component& c) { pendingStarts_.emplace_back(c); }

// ---------------------------------------------------------------------------------------
// [SECTION] Destruction
// ---------------------------------------------------------------------------------------

void Engine::QueueDestroy(Object& o) { pendingDestroy_.emplace_back(o); }

void Engine::FlushDestroyed() {
  // Destruction hooks may destroy more; those go in the same flush, a few rounds at most.
  for (int round = 0; round < 16 && !pendingDestroy_.empty(); ++round) {
    // Taken out of the member first, since hooks may queue more while this list is walked.
    // Whatever remains after the last round waits for the next flush.
    auto list = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : list)
      if (Object* o = ref.Get()) DestroyNow(*o);
  }
}

void Engine::DestroyNow(Object& o) {
  if (auto* go = dynamic_cast<GameObject*>(&o)) {
    Ref<GameObject> ref(*go);
    // Hooks run while the object is still in its tree, so they can reach its parent and scene;
    // only then is it detached and freed.
    ComponentAccess::RunDestroyHooks(*go);
    if (!ref) return;  // a hook destroyed it already
    std::unique_ptr<GameObject> owned = ComponentAccess::Detach(*go);
    owned.reset();
    return;
  }
  auto* c = dynamic_cast<Component*>(&o);
  if (!c) return;
  if (ComponentAccess::IsTransform(*c)) {
    Debug::LogError("Destroy: a Transform cannot be destroyed; destroy its GameObject ('" +
                    c->gameObject().name() + "')");
    // The request is refused, so the mark goes too; otherwise IsBeingDestroyed would keep hiding
    // this Transform from searches.
    c->destroyPending_ = false;
    return;
  }
  Ref<Component> ref(*c);
  c->destroyPending_ = true;
  ComponentAccess::RunDestroyHooks(*c);
  if (!ref) return;
  auto& comps = const_cast<std::vector<std::unique_ptr<Component>>&>(c->gameObject().components());
  // Searched for only after the hooks, which may have added or removed components and shifted
  // positions.
  auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    // Moved out before the erase, so the destructor runs when the object's component list is
    // already whole again.
    std::unique_ptr<Component> owned = std::move(*it);
    comps.erase(it);
  }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Scenes
// ---------------------------------------------------------------------------------------

Scene& Engine::CreateScene(std::string name, std::string path) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), std::move(path)));
  if (!active_) active_ = scenes_.back().get();
  return *scenes_.back();
}

Scene& Engine::ActiveScene() {
  if (!active_) CreateScene("Untitled");
  return *active_;
}

void Engine::SetActiveScene(Scene& scene) { active_ = &scene; }

void Engine::UnloadScene(Scene& scene) {
  // Roots are destroyed last-first so that indices of the rest stay meaningful in hooks.
  while (!scene.roots_.empty()) DestroyNow(*scene.roots_.back());
  // The persistent scene is emptied but stays, as the engine needs it for its whole life.
  if (&scene == persistent_.get()) return;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  // Cleared before the scene is freed, so active_ never dangles. The oldest scene still loaded
  // then takes over, if there is one.
  if (active_ == &scene) active_ = nullptr;
  scenes_.erase(it);
  if (!active_ && !scenes_.empty()) active_ = scenes_.front().get();
}

std::vector<Scene*> Engine::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  out.push_back(persistent_.get());
  return out;
}

Scene& Engine::PersistentScene() { return *persistent_; }

GameObject* Engine::FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  for (Scene* s : LoadedScenes())
    for (auto& root : s->roots()) {
      root->VisitTree(false, [&](const GameObject& go) {
        if (go.CompareTag(tag)) found = const_cast<GameObject*>(&go);
        return found == nullptr;
      });
      if (found) return found;
    }
  return nullptr;
}

void Engine::DestroyAllScenes() {
  while (!scenes_.empty()) UnloadScene(*scenes_.back());
  UnloadScene(*persistent_);
  // Everything these Refs named went with the scenes, so nothing is left to destroy or start.
  pendingDestroy_.clear();
  pendingStarts_.clear();
}

// ---------------------------------------------------------------------------------------
// [SECTION] Systems and application events
// ---------------------------------------------------------------------------------------

Engine::SystemId Engine::AddSystem(EnginePhase phase, std::function<void()> fn) {
  systems_.push_back({nextSystemId_, phase, std::move(fn)});
  return nextSystemId_++;
}

void Engine::RemoveSystem(SystemId id) {
  // Only empties the function, since RunSystems may be walking the vector; Compact erases the
  // entry later.
  for (auto& s : systems_)
    if (s.id == id) s.fn = nullptr;
}

namespace {
template <class F>
void ForEachComponent(Engine& e, bool activeOnly, F&& f) {
  // Components are gathered as Refs before the first call, because a callback may create or
  // destroy objects and upset the tree walk. Each is checked again just before its turn.
  std::vector<Ref<Component>> all;
  for (Scene* s : e.LoadedScenes())
    for (auto& root : s->roots())
      root->VisitTree(!activeOnly, [&](const GameObject& go) {
        for (auto& c : go.components()) all.emplace_back(c.get());
        return true;
      });
  for (auto& ref : all)
    if (Component* c = ref.Get(); c && (!activeOnly || c->isActiveAndEnabled())) f(*c);
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
  ForEachComponent(*this, true, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
  if (quitting_) return;
  // Set before the hooks run, so an OnApplicationQuit that calls Quit again returns at once.
  quitting_ = true;
  ForEachComponent(*this, true, [](Component& c) { c.OnApplicationQuit(); });
  DestroyAllScenes();
}

}  // namespace skewers
