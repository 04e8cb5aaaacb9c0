// DelegateMgr: the event bus, the one publish-subscribe hub through which the subsystems talk.
//
// A publisher fires an event under a text key, optionally with one typed payload; every
// handler subscribed at that address is called at once, in subscription order.
//
//   bus->Sub<int>(this, [this](int index) { OnTimeout(index); }, "订单超时");
//   bus->Fire<int>(3, "订单超时");            // delivered under the key text "Int32_订单超时"
//   bus->SubAcion(this, [this] { OnWin(); }, "游戏胜利");
//   bus->FireAction("游戏胜利");
//
// An address is (key text, target). Key-only events use the key as passed; typed events use
// the simple name of the payload type ("Int32", "GameEndUIPop"), followed by "_" and the extra
// key when one is given. A null target stands for the registry component (Game::Instance()),
// the global scope; a handler subscribed for a target hears only events fired for it.
//
// Subscriptions belong to a subscriber, so UnSubAll drops all of one subscriber's handlers at
// once (a QuilMono does it when destroyed). Subscribers and targets are keyed by identity:
// an engine object through a generation-checked handle, so one made later at the same address
// is another key. A component manager keeps its subscriptions after it is destroyed; the bus
// never calls a handler whose subscriber is gone, it skips it.
//
// Key texts are interned (EventKey): the tables hold each address under its key's number, so a
// delivery under a key of the catalogue (AllEvent) compares no text; a key given as text costs
// one look-up of the text. A key-only event of the global scope is found through a table
// indexed by the key's number, which any change of the addresses drops.
//
// Nothing is delivered before Game::isInited() ("尚未初始化完成" is logged instead) and
// nothing is queued. Main thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/EventKey.h"
#include "core/Game.h"
#include "core/QuilManager.h"
#include "platform/base/TypeInfo.h"
#include "platform/scene/Object.h"
#include "platform/tasks/Task.h"

namespace skewers {

class DelegateMgr final : public QuilManager {
  SKEWERS_TYPE(DelegateMgr, QuilManager, "Quil.DelegateMgr")

 public:
  DelegateMgr();
  ~DelegateMgr() override;

  /// Subscribes `compId`'s handler for payloads of type T at (T's key text with `extraKey`,
  /// `targerId`). The handler is a callable taking the payload: synchronous when it returns
  /// nothing (a std::function<void(T)>), asynchronous when it returns Task<> (a
  /// std::function<Task<>(T)>). An asynchronous handler may take the payload by reference:
  /// the bus keeps a copy of the payload and the handler alive until its task completes.
  /// A subscriber holds at most one handler per address: a second one throws
  /// std::invalid_argument naming the key, and nothing changes. Also before Game::isInited().
  template <class T, class F>
  void Sub(IDelegate* compId, F&& handler, std::string_view extraKey = {}, IDelegate* targerId = nullptr);

  /// Drops `compId`'s typed handler at the address (a subscriber holds only one there, so
  /// the handler itself is not needed). An address without handlers logs
  /// "不存在delegate： " + key text at debug level.
  template <class T>
  void UnSub(IDelegate* compId, std::string_view extraKey = {}, IDelegate* targerId = nullptr) {
    UnSubCore(eveDict, compId, KeyText(TypeName<T>(), extraKey), targerId);
  }

  /// Drops every handler of `compId` in both tables; addresses left without handlers go.
  void UnSubAll(IDelegate* compId);

  /// Delivers `payload` synchronously to the handlers at the address, in subscription order.
  /// An asynchronous handler is started and not awaited. A handler's error stops the walk and
  /// reaches the caller. Before Game::isInited(): error log "尚未初始化完成", no delivery.
  template <class T>
  void Fire(const T& payload, std::string_view extraKey = {}, IDelegate* targerId = nullptr) {
    FireCore(TypeName<T>(), PayloadType<T>(), &payload, extraKey, targerId, nullptr);
  }

  /// As Fire; the result completes when every asynchronous handler's task has completed (and
  /// fails if one failed). Synchronous handlers run inside the call. Completed at once when
  /// nothing is subscribed or the registry is not initialised.
  template <class T>
  Task<> FireAsync(const T& payload, std::string_view extraKey = {}, IDelegate* targerId = nullptr) {
    std::vector<Task<>> tasks;
    FireCore(TypeName<T>(), PayloadType<T>(), &payload, extraKey, targerId, &tasks);
    if (tasks.empty()) return Task<>::CompletedTask();
    return WhenAll(std::move(tasks));
  }

  /// Subscribes `compId`'s key-only handler at (`key` exactly as given, `targerId`). A
  /// duplicate throws std::invalid_argument naming the key, and nothing changes.
  void SubAcion(IDelegate* compId, std::function<void()> callback, std::string_view key,
                IDelegate* targerId = nullptr);
  /// Drops `compId`'s key-only handler at the address; as UnSub otherwise.
  void UnSubAction(IDelegate* compId, std::string_view key, IDelegate* targerId = nullptr);
  /// Delivers a key-only event: calls each handler at the address that is not empty, in
  /// subscription order. As Fire otherwise.
  void FireAction(std::string_view key, IDelegate* targerId = nullptr);
  /// The same for an interned key (the catalogue's keys): no text is compared or hashed.
  void FireAction(const EventKey& key, IDelegate* targerId = nullptr);

  /// Empties both handler tables, then runs the plain-manager disposal (which unsubscribes the
  /// bus itself). The subscribers' address sets are left as they are.
  void Dispose() override;

  // ---- Reading the tables ----
  /// The key text of a typed event: `typeName`, or `typeName` + "_" + `extraKey`.
  static std::string KeyText(std::string_view typeName, std::string_view extraKey);
  /// Handlers stored at an address of the typed table (eveDict), including those of
  /// destroyed subscribers; 0 when the address is absent.
  std::size_t TypedHandlerCount(std::string_view keyText, IDelegate* targerId = nullptr) const;
  /// The same for the key-only table (eveDict2).
  std::size_t ActionHandlerCount(std::string_view key, IDelegate* targerId = nullptr) const;
  /// Addresses present in the typed and in the key-only table.
  std::size_t TypedAddressCount() const { return eveDict.size(); }
  std::size_t ActionAddressCount() const { return eveDict2.size(); }
  /// Addresses listed for `compId` in keysDict; 0 when it has no entry.
  std::size_t SubscribedAddressCount(IDelegate* compId) const;

 private:
  /// Identity of a subscriber or target: its address, and for an engine object its
  /// generation-checked handle, which also tells whether it is still alive.
  struct DelegateKey {
    IDelegate* ptr = nullptr;
    Ref<Object> object;
    bool isObject = false;

    static DelegateKey Of(IDelegate* d);
    /// The key of something known to be an engine object (no cast needed).
    static DelegateKey OfObject(IDelegate* d, Object* object) {
      DelegateKey key;
      key.ptr = d;
      key.object = object;
      key.isObject = object != nullptr;
      return key;
    }
    bool Alive() const { return !isObject || object.Get() != nullptr; }
    friend bool operator==(const DelegateKey& a, const DelegateKey& b) {
      return a.ptr == b.ptr && a.object == b.object;
    }
  };
  /// An address: the number of its key text (EventKey) and its target.
  struct Address {
    std::uint32_t key = 0;
    DelegateKey target;
    friend bool operator==(const Address& a, const Address& b) { return a.key == b.key && a.target == b.target; }
  };
  struct KeyHash {
    std::size_t operator()(const DelegateKey& k) const noexcept;
  };
  struct AddressHash {
    std::size_t operator()(const Address& a) const noexcept;
  };

  /// One subscription. Shared with the snapshot a delivery walks, which skips it once
  /// `removed` is set.
  struct Handler {
    bool removed = false;
    DelegateKey subscriber;
    std::function<void()> action;
    const void* payloadType = nullptr;
    std::function<void(const void*)> sync;
    std::function<Task<>(const void*)> async;
  };
  using Handlers = std::vector<std::shared_ptr<Handler>>;  // in delivery order
  using Table = std::unordered_map<Address, Handlers, AddressHash>;

  /// Identifies a payload type beyond its simple name (two types may share one).
  template <class T>
  static const void* PayloadType() {
    static constexpr char tag = 0;
    return &tag;
  }
  template <class T, class Fn>
  static Task<> RunAsyncHandler(std::shared_ptr<Fn> fn, T payload) {
    co_await (*fn)(static_cast<const T&>(payload));
  }

  /// The common body of both Sub forms.
  void SubCore(IDelegate* compId, std::shared_ptr<Handler> handler, std::string_view typeName,
               std::string_view extraKey, IDelegate* targerId);
  void SubscribeAt(Table& table, IDelegate* compId, std::string_view key, IDelegate* targerId,
                   std::shared_ptr<Handler> handler);
  void UnSubCore(Table& table, IDelegate* compId, std::string_view key, IDelegate* targerId);
  void FireCore(std::string_view typeName, const void* payloadType, const void* payload,
                std::string_view extraKey, IDelegate* targerId, std::vector<Task<>>* tasks);
  /// Delivers the key-only event of key number `key` (0: a text never interned, so nobody
  /// listens): the fast path inline, then FireActionAt.
  void FireActionNumbered(std::uint32_t key, IDelegate* targerId);
  /// The same, the general path.
  void FireActionAt(std::uint32_t key, IDelegate* targerId);
  /// The handlers at an address, or null when the address is absent. The list stays valid
  /// for a whole delivery: while one runs, removals only mark entries (see Walk).
  Handlers* HandlersAt(Table& table, std::uint32_t key, const DelegateKey& target);
  /// The key-only handlers of the global scope under one key: the list (null when the address
  /// is absent, notLookedUp_ when not asked yet) and, when it holds exactly one that is not
  /// empty, that one.
  struct GlobalAction {
    Handlers* handlers = nullptr;
    Handler* single = nullptr;
  };
  /// The key-only handlers of the global scope under key number `key`, through globalActions_.
  const GlobalAction& GlobalActionsAt(std::uint32_t key);
  /// Calls the key-only handlers of one address; see the firing section.
  void Deliver(Handlers& handlers);
  void Deliver(const GlobalAction& a);
  /// Calls the only handler of an address (not empty, see GlobalAction).
  void DeliverOne(Handler& h);
  /// Forgets what was looked up: called at every change of the tables (a handler or an address
  /// added or taken out) and of the global scope's key.
  void TablesChanged() const { globalActions_.clear(); }
  void RemoveFrom(Table& table, const Address& address, const DelegateKey& subscriber);
  /// Erases the entries marked removed during deliveries, and addresses left empty.
  void Compact();
  /// Counts a delivery in progress; the last one to end compacts the tables.
  struct Walk {
    DelegateMgr& bus;
    explicit Walk(DelegateMgr& b) : bus(b) { ++bus.walking_; }
    ~Walk() {
      if (--bus.walking_ == 0 && bus.needsCompact_) bus.Compact();
    }
  };
  DelegateKey TargetKey(IDelegate* targerId) const;
  /// The key of the global scope, found again when the registry component it names is gone.
  const DelegateKey& GlobalTarget() const;
  std::size_t CountAt(const Table& table, std::string_view key, IDelegate* targerId) const;

  Table eveDict;   // typed events
  Table eveDict2;  // key-only events
  std::unordered_map<DelegateKey, std::unordered_set<Address, AddressHash>, KeyHash> keysDict;

  mutable DelegateKey globalTarget_;  // the registry component, while it lives
  /// Key-only handlers of the global scope by key number, emptied by TablesChanged.
  mutable std::vector<GlobalAction> globalActions_;
  Handlers notLookedUp_;  // only its address is used
  /// The typed key text looked up last and its number: frame code fires the same typed event
  /// again and again, and comparing the text beats hashing it. Texts keep their numbers, so
  /// this never goes stale.
  std::string lastTypedText_;
  std::uint32_t lastTypedKey_ = 0;
  /// The same for key-only events fired by text.
  std::string lastActionText_;
  std::uint32_t lastActionKey_ = 0;

  int walking_ = 0;           // deliveries in progress (a handler may fire again)
  bool needsCompact_ = false;  // some entry was marked removed during a delivery
  std::string keyBuffer_;      // the typed key text of the delivery being looked up
};

inline void DelegateMgr::FireAction(const EventKey& key, IDelegate* targerId) {
  const std::uint32_t id = key.knownId();
  if (id == 0) return FireActionAt(key.id(), targerId);  // its first use interns it
  FireActionNumbered(id, targerId);
}

// The common case of a key-only event inline: the global scope, a key looked up before and
// nothing changed since. Everything else takes the general path.
inline void DelegateMgr::FireActionNumbered(std::uint32_t key, IDelegate* targerId) {
  if (!targerId && key < globalActions_.size() && Game::isInited()) {
    const GlobalAction& a = globalActions_[key];
    if (a.handlers != &notLookedUp_ && globalTarget_.object) {
      if (Handler* h = a.single) {
        Walk walk(*this);
        if (!h->removed && h->subscriber.Alive()) h->action();
        return;
      }
      if (a.handlers) return Deliver(*a.handlers);
      return;
    }
  }
  FireActionAt(key, targerId);
}

template <class T, class F>
void DelegateMgr::Sub(IDelegate* compId, F&& handler, std::string_view extraKey, IDelegate* targerId) {
  using Fn = std::decay_t<F>;
  static_assert(std::is_invocable_v<Fn&, const T&>, "a typed handler takes the payload");
  auto h = std::make_shared<Handler>();
  h->payloadType = PayloadType<T>();
  auto fn = std::make_shared<Fn>(std::forward<F>(handler));
  if constexpr (std::is_same_v<std::invoke_result_t<Fn&, const T&>, Task<>>)
    h->async = [fn](const void* p) { return RunAsyncHandler<T, Fn>(fn, *static_cast<const T*>(p)); };
  else
    h->sync = [fn](const void* p) { (*fn)(*static_cast<const T*>(p)); };
  SubCore(compId, std::move(h), TypeName<T>(), extraKey, targerId);
}

}  // namespace skewers
