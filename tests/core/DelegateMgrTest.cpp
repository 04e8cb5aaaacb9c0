// The event bus: key texts, targets, delivery order, unsubscribing, errors, asynchronous
// delivery, changes made during a delivery, and subscribers that are gone.
#include "core/DelegateMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "platform/tasks/Task.h"

namespace skewers {
namespace {

/// A payload record, named like the game's records.
struct GameEndUIPop {
  // Key texts use only the part after the last dot, so this type's events go under "GameEndUIPop".
  SKEWERS_TYPE(GameEndUIPop, void, "Tests.GameEndUIPop")

 public:
  explicit GameEndUIPop(int s = 0) : stars(s) {}
  virtual ~GameEndUIPop() = default;
  GameEndUIPop(const GameEndUIPop&) = default;
  int stars;
};

namespace other {
/// A second record with the same simple name in another namespace.
struct GameEndUIPop {
  // Shares its last name part with the record above, so both types give the same key text although
  // they are different types.
  SKEWERS_TYPE(GameEndUIPop, void, "Tests.Other.GameEndUIPop")
};
}  // namespace other

using testing::CoreTest;
using testing::ListenerMono;
using testing::PlainDelegate;
using testing::TestMgr;

using DelegateMgrTest = CoreTest;

// ---------------------------------------------------------------------------------------
// [SECTION] Key texts and targets
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, TypedKeyTextIsTheTypeNameWithTheExtraKey) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  bus.Sub<std::int32_t>(&s, [](std::int32_t) {}, "订单超时");
  bus.Sub<GameEndUIPop>(&s, [](const GameEndUIPop&) {});
  bus.Sub<GameEndUIPop>(&s, [](const GameEndUIPop&) {}, "x");
  // An empty extra key counts as none: the text is "String", without a trailing underscore.
  bus.Sub<std::string>(&s, [](const std::string&) {}, "");
  bus.Sub<float>(&s, [](float) {}, "y");
  for (const char* key : {"Int32_订单超时", "GameEndUIPop", "GameEndUIPop_x", "String", "Single_y"})
    EXPECT_EQ(bus.TypedHandlerCount(key), 1u) << key;
  // Five subscriptions by one subscriber are allowed because each one has its own key text.
  EXPECT_EQ(bus.TypedAddressCount(), 5u);
  EXPECT_EQ(DelegateMgr::KeyText("Int32", "订单超时"), "Int32_订单超时");
  bus.UnSubAll(&s);
}

TEST_F(DelegateMgrTest, TypedAndKeyOnlyEventsUnderOneKeyNeverMeet) {
  DelegateMgr& bus = Bus();
  PlainDelegate typed, keyOnly;
  std::vector<std::string> heard;
  bus.Sub<int>(&typed, [&](int v) { heard.push_back("typed " + std::to_string(v)); }, "新的订单");
  bus.SubAcion(&keyOnly, [&] { heard.push_back("key-only"); }, "新的订单");
  // Goes to the typed address "Int32_新的订单", so the key-only handler under the bare key stays
  // silent.
  bus.Fire(3, "新的订单");
  EXPECT_EQ(heard, std::vector<std::string>{"typed 3"});
  heard.clear();
  bus.FireAction("新的订单");
  EXPECT_EQ(heard, std::vector<std::string>{"key-only"});
  heard.clear();
  // Even the full text of the typed address misses when fired as a key-only event, because the two
  // kinds are looked up in separate tables.
  bus.FireAction("Int32_新的订单");
  bus.Fire(3);
  // The payload type is part of the key: a 64-bit integer gives another type name, so the int
  // handler is not found.
  bus.Fire<std::int64_t>(3, "新的订单");
  EXPECT_TRUE(heard.empty());
  // Both handlers capture locals by reference, so they leave the bus while those locals still
  // exist.
  bus.UnSubAll(&typed);
  bus.UnSubAll(&keyOnly);
}

TEST_F(DelegateMgrTest, RecordsAreDeliveredUnderTheirName) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  std::vector<std::string> heard;
  bus.Sub<GameEndUIPop>(&s, [&](const GameEndUIPop& p) { heard.push_back("plain " + std::to_string(p.stars)); });
  bus.Sub<GameEndUIPop>(&s, [&](const GameEndUIPop& p) { heard.push_back("x " + std::to_string(p.stars)); }, "x");
  // The extra key alone separates the two handlers: 2 reaches the one without a key and 3 the one
  // under "x".
  bus.Fire(GameEndUIPop(2));
  bus.Fire(GameEndUIPop(3), "x");
  EXPECT_EQ(heard, (std::vector<std::string>{"plain 2", "x 3"}));
  bus.UnSubAll(&s);
}

TEST_F(DelegateMgrTest, AHandlerHearsOnlyItsOwnTarget) {
  DelegateMgr& bus = Bus();
  PlainDelegate global, scoped, plainTarget;
  ListenerMono& target = AddOn<ListenerMono>("target");
  std::vector<std::string> heard;
  bus.SubAcion(&global, [&] { heard.push_back("global"); }, "胜利");
  bus.SubAcion(&scoped, [&] { heard.push_back("scoped"); }, "胜利", &target);
  // A target need not be an engine object; this one is a plain delegate, combined with an empty
  // key.
  bus.Sub<int>(&scoped, [&](int) { heard.push_back("plain target"); }, "", &plainTarget);
  bus.FireAction("胜利");
  bus.FireAction("胜利", &target);
  bus.FireAction("胜利", Game::Instance());  // the registry component is the global scope
  bus.Fire(1, "", &plainTarget);
  // Without a target this event looks in the global scope, where no int handler is subscribed, so
  // it adds nothing to the four entries expected below.
  bus.Fire(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"global", "scoped", "global", "plain target"}));
  bus.UnSubAll(&global);
  bus.UnSubAll(&scoped);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Delivery order and unsubscribing
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, SubscribersAreCalledInTheOrderTheySubscribed) {
  DelegateMgr& bus = Bus();
  PlainDelegate a, b, c;
  std::vector<std::string> heard;
  // Subscribes in the order b, a, c, so an order taken from the names would give a different
  // result.
  bus.SubAcion(&b, [&] { heard.push_back("b"); }, "k");
  bus.SubAcion(&a, [&] { heard.push_back("a"); }, "k");
  bus.SubAcion(&c, [&] { heard.push_back("c"); }, "k");
  bus.FireAction("k");
  bus.UnSubAction(&b, "k");
  // The renewed subscription does not get its old first place back, so the second event is heard
  // as a, c, b again.
  bus.SubAcion(&b, [&] { heard.push_back("b again"); }, "k");
  bus.FireAction("k");
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "a", "c", "a", "c", "b again"}))
      << "a new subscriber goes to the end";
  for (auto* s : {&a, &b, &c}) bus.UnSubAll(s);
}

TEST_F(DelegateMgrTest, UnSubAllLeavesOtherSubscribersAndRemovesEmptyAddresses) {
  DelegateMgr& bus = Bus();
  PlainDelegate leaving, staying;
  int stayingHeard = 0, leavingHeard = 0;
  // The four subscriptions cover a typed and a key-only address that are shared with `staying` or
  // not, so both tables have to drop entries and also keep some.
  bus.Sub<int>(&leaving, [&](int) { ++leavingHeard; }, "k1");
  bus.SubAcion(&leaving, [&] { ++leavingHeard; }, "k1");
  bus.SubAcion(&leaving, [&] { ++leavingHeard; }, "k2");
  bus.Sub<int>(&leaving, [&](int) { ++leavingHeard; }, "k3");
  bus.SubAcion(&staying, [&] { ++stayingHeard; }, "k1");
  bus.Sub<int>(&staying, [&](int) { ++stayingHeard; }, "k3");
  EXPECT_EQ(bus.SubscribedAddressCount(&leaving), 4u) << "Int32_k1, k1, k2 and Int32_k3";

  bus.UnSubAll(&leaving);
  bus.FireAction("k1");
  bus.FireAction("k2");
  bus.Fire(0, "k1");
  bus.Fire(0, "k3");
  EXPECT_EQ(leavingHeard, 0);
  // One call comes from the key-only k1 and one from the typed k3; the events for k2 and the typed
  // k1 find nobody.
  EXPECT_EQ(stayingHeard, 2);
  EXPECT_EQ(bus.TypedHandlerCount("Int32_k1"), 0u);
  EXPECT_EQ(bus.ActionHandlerCount("k2"), 0u);
  EXPECT_EQ(bus.TypedAddressCount(), 1u) << "only Int32_k3 is left";
  EXPECT_EQ(bus.ActionAddressCount(), 1u) << "only k1 is left";
  EXPECT_EQ(bus.SubscribedAddressCount(&leaving), 0u);
  EXPECT_EQ(bus.SubscribedAddressCount(&staying), 2u);
  bus.UnSubAll(&leaving);  // nothing left to drop
  bus.UnSubAll(&staying);
  EXPECT_EQ(bus.TypedAddressCount() + bus.ActionAddressCount(), 0u);
}

TEST_F(DelegateMgrTest, UnsubscribingOneAddressKeepsTheOthersForUnSubAll) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  int heard = 0;
  bus.SubAcion(&s, [&] { ++heard; }, "k1");
  bus.SubAcion(&s, [&] { ++heard; }, "k2");
  bus.UnSubAction(&s, "k1");
  EXPECT_EQ(bus.ActionAddressCount(), 1u);
  // The subscriber's own address set has to shrink with the table, since UnSubAll below works for
  // the one address that is left.
  EXPECT_EQ(bus.SubscribedAddressCount(&s), 1u);
  bus.UnSubAll(&s);
  bus.FireAction("k2");
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(bus.ActionAddressCount(), 0u);
}

TEST_F(DelegateMgrTest, UnsubscribingWhereNothingIsSubscribedLogsTheKey) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  log.Clear();
  bus.UnSub<int>(&s, "订单超时");
  bus.UnSubAction(&s, "游戏胜利");
  // The subscriber is its own target here, so this entry lies outside the global scope that the
  // next line addresses.
  bus.SubAcion(&s, [] {}, "游戏胜利", &s);
  bus.UnSubAction(&s, "游戏胜利");  // subscribed only for another target
  // The typed call reports the full key text with the type name, the two key-only calls the bare
  // key.
  EXPECT_EQ(Lines("不存在delegate"), (std::vector<std::string>{"<color=#8A0002>[Debug]</color>不存在delegate： Int32_订单超时",
                                                               "<color=#8A0002>[Debug]</color>不存在delegate： 游戏胜利",
                                                               "<color=#8A0002>[Debug]</color>不存在delegate： 游戏胜利"}));
  // The failed attempt in the global scope must leave the entry of the other target in place.
  EXPECT_EQ(bus.ActionHandlerCount("游戏胜利", &s), 1u);
  bus.UnSubAll(&s);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Errors
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, ASecondSubscriptionAtOneAddressIsRefusedAndChangesNothing) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  std::vector<std::string> heard;
  bus.Sub<int>(&s, [&](int) { heard.push_back("first"); }, "订单超时");
  // The same subscriber and key are accepted here because the key-only table is separate from the
  // typed one; only a repeat within one table is a duplicate.
  bus.SubAcion(&s, [&] { heard.push_back("first key-only"); }, "订单超时");
  // A try block instead of EXPECT_THROW, because the message is checked too: it has to name the
  // full key text.
  try {
    bus.Sub<int>(&s, [&](int) { heard.push_back("second"); }, "订单超时");
    ADD_FAILURE() << "duplicate accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Int32_订单超时"), std::string::npos) << e.what();
  }
  EXPECT_THROW(bus.SubAcion(&s, [] {}, "订单超时"), std::invalid_argument);
  bus.Fire(1, "订单超时");
  bus.FireAction("订单超时");
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "first key-only"}));
  // Two addresses, not more: a refused subscription must leave no trace in the subscriber's set
  // either.
  EXPECT_EQ(bus.SubscribedAddressCount(&s), 2u);
  bus.UnSubAll(&s);
}

TEST_F(DelegateMgrTest, NothingIsDeliveredBeforeTheRegistryIsInitialised) {
  // Does not use Bus(), since that helper marks the registry as initialised.
  DelegateMgr& bus = *Game::AddMgr<DelegateMgr>(false);
  PlainDelegate s;
  int heard = 0;
  bus.SubAcion(&s, [&] { ++heard; }, "游戏开始");  // subscribing works already
  bus.Sub<int>(&s, [&](int) -> Task<> {
    ++heard;
    co_return;
  });
  bus.FireAction("游戏开始");
  bus.Fire(1);
  // The refused call still returns a finished task, so a publisher that awaits it goes on instead
  // of hanging.
  Task<> pending = bus.FireAsync(1);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(pending.IsCompletedSuccessfully());
  // One line for each of the three calls above, whichever way the event was fired.
  EXPECT_EQ(log.Count("尚未初始化完成"), 3);
  EXPECT_TRUE(log.Contains("尚未初始化完成", LogLevel::Error));
  Game::SetIsInited(true);
  bus.FireAction("游戏开始");
  EXPECT_EQ(heard, 1) << "nothing was queued";
  bus.UnSubAll(&s);
}

TEST_F(DelegateMgrTest, FiringWhereNobodyListensSaysNothing) {
  DelegateMgr& bus = Bus();
  log.Clear();
  bus.FireAction("无人");
  bus.Fire(1, "无人");
  EXPECT_TRUE(bus.FireAsync(1, "无人").IsCompletedSuccessfully());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DelegateMgrTest, AHandlerErrorStopsTheWalkAndReachesThePublisher) {
  DelegateMgr& bus = Bus();
  PlainDelegate a, b, c;
  std::vector<std::string> heard;
  bus.Sub<int>(&a, [&](int) { heard.push_back("a"); });
  // Placed between a and c, so the test sees both that earlier handlers ran and that later ones
  // did not.
  bus.Sub<int>(&b, [&](int) -> void { throw std::runtime_error("broken handler"); });
  bus.Sub<int>(&c, [&](int) { heard.push_back("c"); });
  EXPECT_THROW(bus.Fire(1), std::runtime_error);
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  for (auto* s : {&a, &b, &c}) bus.UnSubAll(s);
}

TEST_F(DelegateMgrTest, TwoPayloadTypesSharingASimpleNameAreRefused) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  int heard = 0;
  bus.Sub<GameEndUIPop>(&s, [&](const GameEndUIPop&) { ++heard; });
  // Both records lead to the key text "GameEndUIPop", so the lookup meets a handler for another
  // type. The bus has to throw before it calls that handler with the wrong payload.
  EXPECT_THROW(bus.Fire(other::GameEndUIPop{}), std::logic_error);
  EXPECT_EQ(heard, 0);
  bus.UnSubAll(&s);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Asynchronous handlers
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, FireAsyncCompletesWhenEveryAsynchronousHandlerHas) {
  DelegateMgr& bus = Bus();
  PlainDelegate sync, slow, slower;
  std::vector<std::string> heard;
  // The test completes these two sources by hand, so it decides when each handler goes on, without
  // running frames.
  CompletionSource<> first, second;
  bus.Sub<int>(&slow, [&](int v) -> Task<> {
    heard.push_back("slow " + std::to_string(v));
    co_await first.GetTask();
    heard.push_back("slow done");
  });
  bus.Sub<int>(&sync, [&](int v) { heard.push_back("sync " + std::to_string(v)); });
  bus.Sub<int>(&slower, [&](int) -> Task<> {
    co_await second.GetTask();
    heard.push_back("slower done");
  });
  Task<> all = bus.FireAsync(5);
  // `slow` ran up to its first wait and `sync` ran whole. `slower` waits before it records
  // anything, so it is missing here.
  EXPECT_EQ(heard, (std::vector<std::string>{"slow 5", "sync 5"})) << "synchronous work runs inside the call";
  EXPECT_FALSE(all.IsCompleted());
  // Finishes the handler that subscribed last; the combined task still has to wait for `slow`.
  second.TrySetResult();
  EXPECT_FALSE(all.IsCompleted());
  first.TrySetResult();
  EXPECT_TRUE(all.IsCompletedSuccessfully());
  // No frame has run since the result was set, so the rest of the handler ran inside TrySetResult.
  EXPECT_EQ(heard.back(), "slow done");
  for (auto* s : {&sync, &slow, &slower}) bus.UnSubAll(s);
}

TEST_F(DelegateMgrTest, FireAsyncFailsWhenAnAsynchronousHandlerFails) {
  DelegateMgr& bus = Bus();
  PlainDelegate ok, failing;
  bus.Sub<int>(&failing, [](int) -> Task<> {
    // Fails after one frame while the other handler needs two, so the combined task cannot be
    // finished when the error appears.
    co_await NextFrame();
    throw std::runtime_error("late failure");
  });
  bus.Sub<int>(&ok, [](int) -> Task<> { co_await DelayFrame(2); });
  Task<> all = bus.FireAsync(1);
  RunFrames(1);
  EXPECT_FALSE(all.IsCompleted()) << "waits for every handler, failed or not";
  RunFrames(1);
  ASSERT_TRUE(all.IsFaulted());
  // The handler's own exception type comes out again when the result is read.
  EXPECT_THROW(all.Result(), std::runtime_error);
  bus.UnSubAll(&ok);
  bus.UnSubAll(&failing);
}

TEST_F(DelegateMgrTest, FireStartsAsynchronousHandlersWithoutWaiting) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  std::vector<std::string> heard;
  bus.Sub<std::string>(&s, [&](const std::string& text) -> Task<> {
    co_await Delay(100);
    heard.push_back(text);  // the payload is the bus's copy, alive across the wait
  });
  {
    // The payload dies at the end of this block, before the handler goes on. The text is long so
    // that it is stored on the heap, where a kept reference would point to freed memory.
    std::string payload = "延迟的消息, long enough to live on the heap";
    bus.Fire(payload);
  }
  bus.UnSubAll(&s);  // the handler's closure stays alive until its routine ends
  EXPECT_TRUE(heard.empty());
  // Runs twice the handler's wait, so the text must have been recorded by the end.
  RunFor(200);
  EXPECT_EQ(heard, std::vector<std::string>{"延迟的消息, long enough to live on the heap"});
}

// ---------------------------------------------------------------------------------------
// [SECTION] Changes during a delivery
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, HandlersMayChangeTheSubscriptionsOfTheEventBeingDelivered) {
  DelegateMgr& bus = Bus();
  PlainDelegate a, b, c, d;
  std::vector<std::string> heard;
  const std::string tail = " heard, with a capture long enough to live on the heap";
  // Captures `tail` by value, so the closure owns heap memory. If unsubscribing destroyed the
  // closure at once, the later use of `tail` would read freed memory.
  bus.SubAcion(&a, [&, tail] {
    // The first six characters of `tail` are " heard", which gives "a heard".
    heard.push_back("a" + tail.substr(0, 6));
    bus.UnSubAction(&a, "k");  // itself: its closure must stay alive to the end of the call
    bus.UnSubAction(&b, "k");  // one later in this walk: not called
    bus.SubAcion(&d, [&] { heard.push_back("d"); }, "k");  // joins at the end, next event
    heard.push_back("a" + tail.substr(0, 6) + " again");
  }, "k");
  bus.SubAcion(&b, [&] { heard.push_back("b"); }, "k");
  bus.SubAcion(&c, [&] { heard.push_back("c"); }, "k");
  bus.FireAction("k");
  EXPECT_EQ(heard, (std::vector<std::string>{"a heard", "a heard again", "c"}));
  heard.clear();
  // The second event shows the lasting result: a and b have left, c kept its place and d follows
  // it.
  bus.FireAction("k");
  EXPECT_EQ(heard, (std::vector<std::string>{"c", "d"}));
  for (auto* s : {&a, &b, &c, &d}) bus.UnSubAll(s);
}

TEST_F(DelegateMgrTest, DisposeEmptiesBothTablesAndKeepsTheAddressSets) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  int heard = 0;
  bus.Sub<int>(&s, [&](int) {
    ++heard;
    bus.Dispose();  // from inside a delivery: the rest of the walk is skipped
  });
  // The bus itself subscribes second at the same address. It serves as the later handler that must
  // be skipped, and as a subscriber whose address set is checked below.
  bus.Sub<int>(&bus, [&](int) { ++heard; });
  bus.SubAcion(&s, [&] { ++heard; }, "k");
  bus.Fire(1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(bus.TypedAddressCount() + bus.ActionAddressCount(), 0u);
  // The set still lists the typed address and k although both tables are empty.
  EXPECT_EQ(bus.SubscribedAddressCount(&s), 2u);
  EXPECT_EQ(bus.SubscribedAddressCount(&bus), 0u) << "the bus unsubscribed itself";
  // Must cope with addresses whose entries are already gone, and empties the stale set.
  bus.UnSubAll(&s);
  EXPECT_EQ(bus.SubscribedAddressCount(&s), 0u);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Subscribers that are gone
// ---------------------------------------------------------------------------------------

TEST_F(DelegateMgrTest, ADestroyedComponentLeavesTheBus) {
  DelegateMgr& bus = Bus();
  ListenerMono& listener = AddOn<ListenerMono>("listener");
  PlainDelegate other;
  bus.SubAcion(&listener, [&listener] { ++listener.heard; }, "k");
  bus.Sub<int>(&listener, [&listener](int) { ++listener.heard; }, "k");
  bus.SubAcion(&other, [] {}, "k");
  // Destroy does not remove the object at once, so a frame has to run before the bus is checked.
  Object::Destroy(&listener.gameObject());
  RunFrames(1);
  EXPECT_EQ(bus.TypedAddressCount(), 0u);
  // Only the entry of `other` is left; the listener's two subscriptions went with it, without an
  // explicit UnSubAll.
  EXPECT_EQ(bus.ActionHandlerCount("k"), 1u);
  bus.FireAction("k");
  bus.Fire(1, "k");
  bus.UnSubAll(&other);
}

TEST_F(DelegateMgrTest, ADestroyedComponentManagerKeepsItsEntriesButIsNeverCalled) {
  DelegateMgr& bus = Bus();
  TestMgr* mgr = Game::AddMgr<TestMgr>();
  PlainDelegate other;
  int otherHeard = 0;
  // The handlers hold a raw pointer to the manager, so calling one after the destruction would use
  // a dead object.
  bus.SubAcion(mgr, [mgr] { ++mgr->heard; }, "k");
  bus.Sub<int>(mgr, [mgr](int v) { mgr->heard += v; }, "k");
  bus.Sub<int>(mgr, [mgr](int) -> Task<> {
    ++mgr->heard;
    co_return;
  }, "async");
  bus.SubAcion(&other, [&] { ++otherHeard; }, "k");
  Object::Destroy(&mgr->gameObject());
  RunFrames(1);
  // Makes sure that the manager is really gone, as the checks below would otherwise prove nothing.
  ASSERT_EQ(engine->FindObjectOfType<TestMgr>(), nullptr);
  EXPECT_EQ(bus.ActionHandlerCount("k"), 2u) << "the manager's entry stays";
  EXPECT_EQ(bus.TypedHandlerCount("Int32_k"), 1u);
  bus.FireAction("k");  // calling the manager's handler would touch freed memory
  bus.Fire(7, "k");
  // The only handler at this address belongs to the destroyed manager. It is skipped, so there is
  // nothing to wait for.
  EXPECT_TRUE(bus.FireAsync(1, "async").IsCompletedSuccessfully());
  EXPECT_EQ(otherHeard, 1);
  bus.UnSubAll(&other);
}

TEST_F(DelegateMgrTest, AnObjectMadeAfterAGoneSubscriberIsAnotherSubscriber) {
  DelegateMgr& bus = Bus();
  TestMgr* gone = Game::AddMgr<TestMgr>();
  bus.SubAcion(gone, [] {}, "k");
  Object::DestroyImmediate(&gone->gameObject());
  // Objects made now may reuse the freed memory; none of them holds the gone one's entry.
  int heard = 0;
  // Several rounds raise the chance that the allocator hands out the old address again. A bus that
  // knew subscribers by address alone would then refuse the new one as a duplicate.
  for (int i = 0; i < 8; ++i) {
    ListenerMono& fresh = AddOn<ListenerMono>("fresh");
    bus.SubAcion(&fresh, [&] { ++heard; }, "k");  // never a duplicate
    bus.FireAction("k");
    // Being destroyed takes the listener off the bus, so each round has one live handler and the
    // total is 8, not a growing sum.
    Object::DestroyImmediate(&fresh.gameObject());
  }
  EXPECT_EQ(heard, 8);
}


TEST_F(DelegateMgrTest, AnEventFiredWhereNobodyListenedReachesWhoeverSubscribesLater) {
  // The bus remembers its last lookup; a new subscription must make it look again.
  DelegateMgr& bus = Bus();
  PlainDelegate a;
  int heard = 0;
  // These two events find nobody and are sent first on purpose, so that the bus may remember the
  // failed lookup for both kinds.
  bus.FireAction("k");
  bus.Fire<std::int32_t>(1, "k");
  bus.SubAcion(&a, [&] { ++heard; }, "k");
  bus.Sub<std::int32_t>(&a, [&](std::int32_t v) { heard += v * 10; }, "k");
  bus.FireAction("k");
  bus.Fire<std::int32_t>(2, "k");
  // The key-only event adds 1 and the typed one 2 * 10. The sum 21 shows that each handler ran
  // once and that the early events were not delivered late.
  EXPECT_EQ(heard, 21);
  bus.UnSubAll(&a);
  // The reverse case: a remembered lookup that found handlers must not outlive their
  // unsubscribing.
  bus.FireAction("k");
  bus.Fire<std::int32_t>(2, "k");
  EXPECT_EQ(heard, 21);
}

TEST_F(DelegateMgrTest, AnAddressEmptiedDuringANestedDeliveryGoesWhenTheDeliveryEnds) {
  DelegateMgr& bus = Bus();
  PlainDelegate a, b;
  std::vector<std::string> heard;
  // The handler empties the address that is being walked and then fires it again. The inner
  // delivery must neither call anybody nor remove the address while the outer walk still uses it.
  bus.SubAcion(&a, [&] {
    heard.push_back("a");
    bus.UnSubAll(&a);
    bus.UnSubAll(&b);
    bus.FireAction("k");  // the same address, inside its own delivery: nobody is left
  }, "k");
  bus.SubAcion(&b, [&] { heard.push_back("b"); }, "k");
  bus.FireAction("k");
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  EXPECT_EQ(bus.ActionHandlerCount("k"), 0u);
  // Not only the handlers but the address itself is gone once the outer delivery has ended.
  EXPECT_EQ(bus.ActionAddressCount(), 0u);
  // Subscribing again under the same key has to build a working address, not meet leftovers of the
  // old one.
  bus.SubAcion(&b, [&] { heard.push_back("b again"); }, "k");
  bus.FireAction("k");
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b again"}));
  bus.UnSubAll(&b);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Key-only events by interned key and by text
// ---------------------------------------------------------------------------------------

/// A key-only event fired by its interned key or by its text: both must reach the same handlers
/// after every change of the subscriptions, however the bus keeps what it looked up.
struct FireMode {
  // Becomes the suffix of the test's name, so it may hold only characters that GoogleTest accepts
  // there.
  const char* name;
  // A plain function pointer is enough because the lambdas in the list below capture nothing.
  void (*fire)(DelegateMgr& bus, const EventKey& key);
};

class KeyOnlyDelivery : public CoreTest, public ::testing::WithParamInterface<FireMode> {
 protected:
  // Sends the event in the way the current parameter asks for, so the test body is the same for
  // both modes.
  void Fire(DelegateMgr& bus, const EventKey& key) { GetParam().fire(bus, key); }
};

TEST_P(KeyOnlyDelivery, ReachesExactlyTheHandlersSubscribedAtThatMoment) {
  DelegateMgr& bus = Bus();
  static constexpr EventKey kKey{"一个测试事件"};
  static constexpr EventKey kOther{"另一个测试事件"};
  PlainDelegate a, b, c;
  ListenerMono& listener = AddOn<ListenerMono>("listener");
  std::vector<std::string> heard;
  // Clears the list, fires once and returns a copy, so each check sees the calls of its own event
  // only.
  auto fired = [&] {
    heard.clear();
    Fire(bus, kKey);
    return heard;
  };
  using Heard = std::vector<std::string>;

  EXPECT_EQ(fired(), Heard{}) << "nobody yet";
  bus.SubAcion(&a, [&] { heard.push_back("a"); }, kKey);
  EXPECT_EQ(fired(), Heard{"a"}) << "the first subscriber";
  EXPECT_EQ(fired(), Heard{"a"}) << "again, from what was looked up";
  bus.SubAcion(&b, [&] { heard.push_back("b"); }, kKey);
  EXPECT_EQ(fired(), (Heard{"a", "b"})) << "a second one joins the only one";
  bus.SubAcion(&c, [&] { heard.push_back("c"); }, kOther);
  EXPECT_EQ(fired(), (Heard{"a", "b"})) << "another key changes nothing here";
  bus.UnSubAction(&a, kKey);
  EXPECT_EQ(fired(), Heard{"b"}) << "the first one left";
  bus.UnSubAction(&b, kKey);
  EXPECT_EQ(fired(), Heard{}) << "the address is gone";

  // The address was emptied just before, so this subscription has to be found in place of the
  // remembered empty result.
  bus.SubAcion(&listener, [&] { heard.push_back("listener"); }, kKey);
  EXPECT_EQ(fired(), Heard{"listener"});
  Object::DestroyImmediate(&listener.gameObject());
  EXPECT_EQ(fired(), Heard{}) << "a subscriber gone is not called";

  // The address has a single handler, which removes itself and adds b while it runs. The running
  // call must end normally, b must wait, and the next event must reach b alone.
  bus.SubAcion(&a, [&] {
    heard.push_back("a");
    bus.UnSubAction(&a, kKey);  // the only handler leaves during its own call ...
    bus.SubAcion(&b, [&] { heard.push_back("b"); }, kKey);  // ... and another joins
  }, kKey);
  EXPECT_EQ(fired(), Heard{"a"}) << "one that joins during a delivery waits for the next";
  EXPECT_EQ(fired(), Heard{"b"});

  // Calling an empty std::function throws std::bad_function_call, so the bus has to pass over this
  // entry and still call b.
  bus.SubAcion(&a, std::function<void()>(), kKey);  // an empty handler is skipped
  EXPECT_EQ(fired(), Heard{"b"});
  bus.UnSubAction(&b, kKey);
  EXPECT_EQ(fired(), Heard{}) << "only the empty handler is left";

  // The target is part of the address, so b may subscribe under the same key again, now for a.
  bus.SubAcion(&b, [&] { heard.push_back("b for a"); }, kKey, &a);
  EXPECT_EQ(fired(), Heard{}) << "a handler of another target is not the global scope's";
  heard.clear();
  // Fires directly and not through the helper, because the fire modes take no target.
  bus.FireAction(kKey, &a);
  EXPECT_EQ(heard, Heard{"b for a"});

  // Takes the initialised mark back after many lookups, so the check has to happen at each event.
  // Only the empty handler is left in the global scope, so the empty list proves little and the
  // log line shows the refusal.
  Game::SetIsInited(false);
  EXPECT_EQ(fired(), Heard{});
  EXPECT_TRUE(log.Contains("尚未初始化完成", LogLevel::Error)) << "nothing is delivered before start-up ends";
  for (auto* s : {&a, &b, &c}) bus.UnSubAll(s);
}

// Runs the whole sequence once with the interned key and once with its text, as KeyOnlyDelivery
// tests ending in ByKey and ByText.
INSTANTIATE_TEST_SUITE_P(
    Modes, KeyOnlyDelivery,
    ::testing::Values(FireMode{"ByKey", [](DelegateMgr& bus, const EventKey& key) { bus.FireAction(key); }},
                      FireMode{"ByText",
                               [](DelegateMgr& bus, const EventKey& key) {
                                 // Copies the text into a temporary string, so the bus gets equal
                                 // characters at another place in memory and has to compare
                                 // contents. The temporary lives until the call has returned.
                                 bus.FireAction(std::string_view(std::string(key.text())));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skewers
