#include "core/DelegateMgr.h"

#include <algorithm>
#include <stdexcept>

#include "core/Game.h"
#include "data/Log.h"

namespace skewers {

DelegateMgr::DelegateMgr() = default;
DelegateMgr::~DelegateMgr() = default;

// ---------------------------------------------------------------------------------------
// [SECTION] Keys
// ---------------------------------------------------------------------------------------

DelegateMgr::DelegateKey DelegateMgr::DelegateKey::Of(IDelegate* d) {
  DelegateKey key;
  key.ptr = d;
  if (auto* object = dynamic_cast<Object*>(d)) {
    key.object = object;
    key.isObject = true;
  }
  return key;
}

std::size_t DelegateMgr::KeyHash::operator()(const DelegateKey& k) const noexcept {
  const ObjectId id = k.object.Id();
  std::size_t h = std::hash<const void*>{}(k.ptr);
  h ^= (static_cast<std::size_t>(id.index) << 32 | id.generation) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

std::size_t DelegateMgr::AddressHash::operator()(const Address& a) const noexcept {
  std::size_t h = static_cast<std::size_t>(a.key) * 0x9e3779b97f4a7c15ull;
  h ^= KeyHash{}(a.target) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

std::string DelegateMgr::KeyText(std::string_view typeName, std::string_view extraKey) {
  std::string key(typeName);
  if (!extraKey.empty()) key.append("_").append(extraKey);
  return key;
}

DelegateMgr::DelegateKey DelegateMgr::TargetKey(IDelegate* targerId) const {
  return targerId ? DelegateKey::Of(targerId) : GlobalTarget();
}

const DelegateMgr::DelegateKey& DelegateMgr::GlobalTarget() const {
  // The global scope is the registry component; while the one found last lives, it is still
  // the one Game::Instance() yields (Close forgets it, but the next Instance finds it again).
  if (!globalTarget_.object) {
    Game* registry = Game::Instance();
    DelegateKey found = DelegateKey::OfObject(registry, registry);
    if (!(found == globalTarget_)) {
      globalTarget_ = found;
      TablesChanged();  // the global addresses are others now
    }
  }
  return globalTarget_;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Subscribing
// ---------------------------------------------------------------------------------------

void DelegateMgr::SubCore(IDelegate* compId, std::shared_ptr<Handler> handler, std::string_view typeName,
                          std::string_view extraKey, IDelegate* targerId) {
  SubscribeAt(eveDict, compId, KeyText(typeName, extraKey), targerId, std::move(handler));
}

void DelegateMgr::SubAcion(IDelegate* compId, std::function<void()> callback, std::string_view key,
                           IDelegate* targerId) {
  auto handler = std::make_shared<Handler>();
  handler->action = std::move(callback);
  SubscribeAt(eveDict2, compId, key, targerId, std::move(handler));
}

void DelegateMgr::SubscribeAt(Table& table, IDelegate* compId, std::string_view key, IDelegate* targerId,
                              std::shared_ptr<Handler> handler) {
  if (!compId)
    throw std::invalid_argument("DelegateMgr: a subscription at \"" + std::string(key) + "\" needs a subscriber");
  handler->subscriber = DelegateKey::Of(compId);
  Address address{EventKey::Intern(key), TargetKey(targerId)};
  auto it = table.find(address);
  if (it != table.end()) {
    for (const auto& h : it->second)
      if (!h->removed && h->subscriber == handler->subscriber)
        throw std::invalid_argument("DelegateMgr: the subscriber already holds a handler at \"" + std::string(key) +
                                    "\"");
    it->second.push_back(std::move(handler));
  } else {
    table.emplace(address, Handlers{std::move(handler)});
  }
  TablesChanged();
  keysDict[DelegateKey::Of(compId)].insert(std::move(address));
}

// ---------------------------------------------------------------------------------------
// [SECTION] Unsubscribing
// ---------------------------------------------------------------------------------------

void DelegateMgr::RemoveFrom(Table& table, const Address& address, const DelegateKey& subscriber) {
  auto it = table.find(address);
  if (it == table.end()) return;
  Handlers& handlers = it->second;
  for (auto h = handlers.begin(); h != handlers.end(); ++h)
    if (!(*h)->removed && (*h)->subscriber == subscriber) {
      (*h)->removed = true;
      // A delivery may be walking this very list: leave the entry until it has ended.
      if (walking_ > 0) {
        needsCompact_ = true;
      } else {
        handlers.erase(h);
        TablesChanged();
      }
      break;
    }
  if (handlers.empty()) {
    table.erase(it);
    TablesChanged();
  }
}

void DelegateMgr::Compact() {
  needsCompact_ = false;
  for (Table* table : {&eveDict, &eveDict2})
    for (auto it = table->begin(); it != table->end();) {
      std::erase_if(it->second, [](const std::shared_ptr<Handler>& h) { return h->removed; });
      it = it->second.empty() ? table->erase(it) : std::next(it);
    }
  TablesChanged();
}

void DelegateMgr::UnSubCore(Table& table, IDelegate* compId, std::string_view key, IDelegate* targerId) {
  const DelegateKey subscriber = DelegateKey::Of(compId);
  const Address address{EventKey::Find(key), TargetKey(targerId)};
  if (address.key != 0 && table.contains(address)) RemoveFrom(table, address, subscriber);
  else Log::Debug("不存在delegate： " + std::string(key));
  if (auto set = keysDict.find(subscriber); set != keysDict.end()) {
    set->second.erase(address);
    if (set->second.empty()) keysDict.erase(set);
  }
}

void DelegateMgr::UnSubAction(IDelegate* compId, std::string_view key, IDelegate* targerId) {
  UnSubCore(eveDict2, compId, key, targerId);
}

void DelegateMgr::UnSubAll(IDelegate* compId) {
  const DelegateKey subscriber = DelegateKey::Of(compId);
  auto set = keysDict.find(subscriber);
  if (set == keysDict.end()) return;
  const auto addresses = std::move(set->second);
  keysDict.erase(set);
  for (const Address& address : addresses) {
    RemoveFrom(eveDict, address, subscriber);
    RemoveFrom(eveDict2, address, subscriber);
  }
}

void DelegateMgr::Dispose() {
  for (Table* table : {&eveDict, &eveDict2}) {
    for (auto& [address, handlers] : *table)
      for (auto& h : handlers) h->removed = true;
    if (walking_ > 0) needsCompact_ = true;
    else table->clear();
  }
  TablesChanged();
  QuilManager::Dispose();
}

// ---------------------------------------------------------------------------------------
// [SECTION] Firing
// ---------------------------------------------------------------------------------------
//
// A delivery walks the address's handler list in place, by index, up to the length it had
// when the delivery began, so a handler may subscribe or unsubscribe (itself or others) while it
// runs: a handler removed earlier in the same walk is not called (removal only marks it until
// the last delivery in progress has ended, so the list never shifts under a walk); one added
// during the walk is not called in it and hears the next event. New subscribers always go to the
// end of the delivery order. Handlers whose subscriber is a destroyed engine object are skipped.
// Nothing is copied or allocated per delivery: the bus sits on the game's per-frame paths.

DelegateMgr::Handlers* DelegateMgr::HandlersAt(Table& table, std::uint32_t key, const DelegateKey& target) {
  auto it = table.find(Address{key, target});
  return it == table.end() ? nullptr : &it->second;
}

const DelegateMgr::GlobalAction& DelegateMgr::GlobalActionsAt(std::uint32_t key) {
  // Table nodes stay where they are while the table grows, and a handler is freed only when it
  // leaves its list; both empty globalActions_, so what is kept there is good while it is.
  const DelegateKey& global = GlobalTarget();
  if (key >= globalActions_.size()) globalActions_.resize(key + 1, GlobalAction{&notLookedUp_, nullptr});
  GlobalAction& a = globalActions_[key];
  if (a.handlers == &notLookedUp_) {
    a.handlers = HandlersAt(eveDict2, key, global);
    Handler* only = a.handlers && a.handlers->size() == 1 ? a.handlers->front().get() : nullptr;
    a.single = only && only->action ? only : nullptr;
  }
  return a;
}

void DelegateMgr::FireCore(std::string_view typeName, const void* payloadType, const void* payload,
                           std::string_view extraKey, IDelegate* targerId, std::vector<Task<>>* tasks) {
  if (!Game::isInited()) {
    Log::Error("尚未初始化完成");
    return;
  }
  const DelegateKey target = TargetKey(targerId);
  keyBuffer_.assign(typeName);
  if (!extraKey.empty()) keyBuffer_.append("_").append(extraKey);
  if (keyBuffer_ != lastTypedText_) {
    const std::uint32_t found = EventKey::Find(keyBuffer_);
    if (found == 0) return;  // a text nobody ever subscribed to
    lastTypedText_ = keyBuffer_;
    lastTypedKey_ = found;
  }
  Handlers* handlers = HandlersAt(eveDict, lastTypedKey_, target);
  if (!handlers) return;
  Walk walk(*this);
  const std::size_t count = handlers->size();
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<Handler> h = (*handlers)[i];  // keeps it alive while it runs
    if (h->removed || !h->subscriber.Alive()) continue;
    if (h->payloadType != payloadType)
      throw std::logic_error("DelegateMgr: two payload types share the name in \"" + KeyText(typeName, extraKey) +
                             "\"");
    if (h->sync) {
      h->sync(payload);
    } else if (h->async) {
      Task<> task = h->async(payload);
      if (tasks) tasks->push_back(std::move(task));
    }
  }
}

void DelegateMgr::FireAction(std::string_view key, IDelegate* targerId) {
  if (key != lastActionText_) {
    const std::uint32_t found = EventKey::Find(key);
    if (found == 0) return FireActionAt(0, targerId);  // not kept: the text may be subscribed to later
    lastActionText_.assign(key);
    lastActionKey_ = found;
  }
  FireActionNumbered(lastActionKey_, targerId);
}

[[gnu::noinline]] void DelegateMgr::DeliverOne(Handler& h) {
  Walk walk(*this);
  if (!h.removed && h.subscriber.Alive()) h.action();
}

void DelegateMgr::Deliver(const GlobalAction& a) {
  if (a.single) return DeliverOne(*a.single);
  if (a.handlers) Deliver(*a.handlers);
}

[[gnu::noinline]] void DelegateMgr::Deliver(Handlers& handlers) {
  Walk walk(*this);
  const std::size_t count = handlers.size();
  for (std::size_t i = 0; i < count; ++i) {
    Handler* h = handlers[i].get();  // entries are never freed while a walk runs
    if (h->removed || !h->subscriber.Alive() || !h->action) continue;
    h->action();
  }
}

[[gnu::noinline]] void DelegateMgr::FireActionAt(std::uint32_t key, IDelegate* targerId) {
  if (!Game::isInited()) {
    Log::Error("尚未初始化完成");
    return;
  }
  if (key == 0) return;  // a text nobody ever subscribed to
  if (!targerId) return Deliver(GlobalActionsAt(key));
  if (Handlers* handlers = HandlersAt(eveDict2, key, DelegateKey::Of(targerId))) Deliver(*handlers);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Reading the tables
// ---------------------------------------------------------------------------------------

std::size_t DelegateMgr::CountAt(const Table& table, std::string_view key, IDelegate* targerId) const {
  const std::uint32_t id = EventKey::Find(key);
  if (id == 0) return 0;
  auto it = table.find(Address{id, TargetKey(targerId)});
  if (it == table.end()) return 0;
  return static_cast<std::size_t>(
      std::count_if(it->second.begin(), it->second.end(), [](auto& h) { return !h->removed; }));
}

std::size_t DelegateMgr::TypedHandlerCount(std::string_view keyText, IDelegate* targerId) const {
  return CountAt(eveDict, keyText, targerId);
}

std::size_t DelegateMgr::ActionHandlerCount(std::string_view key, IDelegate* targerId) const {
  return CountAt(eveDict2, key, targerId);
}

std::size_t DelegateMgr::SubscribedAddressCount(IDelegate* compId) const {
  auto set = keysDict.find(DelegateKey::Of(compId));
  return set == keysDict.end() ? 0 : set->second.size();
}

}  // namespace skewers
