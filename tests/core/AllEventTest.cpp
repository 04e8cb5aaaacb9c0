// The event catalogue on the bus: key-only and typed events under one key never reach each
// other's subscribers, keys are compared exactly, payload records travel under their simple
// names, and no two keys of the catalogue are the same text.
#include "core/AllEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/AllDelegate.h"
#include "core/EGameEnd.h"

namespace skewers {
namespace {

using testing::CoreTest;
using testing::PlainDelegate;
using AllEventTest = CoreTest;

// Both subscribers use the same key text, one through SubAcion with no payload and one through Sub
// with an int, so only the kind of event can keep them apart.
TEST_F(AllEventTest, CompletingAnOrderReachesEachKindOfSubscriberOnlyThroughItsOwnKind) {
  DelegateMgr& bus = Bus();
  PlainDelegate supply, list;
  std::vector<std::string> heard;
  bus.SubAcion(&supply, [&] { heard.push_back("supply"); }, AllEvent::CompleteOneOrder);
  bus.Sub<std::int32_t>(&list, [&](std::int32_t slot) { heard.push_back("list " + std::to_string(slot)); },
                        AllEvent::CompleteOneOrder);
  // The typed key is the payload's type name, an underscore and the event's text. The count is 1,
  // not 2, because the key-only subscriber is not counted here.
  EXPECT_EQ(bus.TypedHandlerCount("Int32_完成一个订单"), 1u);

  bus.FireAction(AllEvent::CompleteOneOrder);
  bus.FireAction(AllEvent::UpdateOrder);
  bus.Fire<std::int32_t>(2, AllEvent::CompleteOneOrder);
  // Three fires leave two entries: the key-only one reaches supply, UpdateOrder has no subscriber,
  // and the typed one hands 2 to list.
  EXPECT_EQ(heard, (std::vector<std::string>{"supply", "list 2"}));
}

TEST_F(AllEventTest, KeysAreComparedExactly) {
  DelegateMgr& bus = Bus();
  PlainDelegate a, b, c;
  std::vector<std::string> heard;
  bus.SubAcion(&a, [&] { heard.push_back("before-before"); }, AllEvent::BeforeBeforeStart);
  bus.SubAcion(&b, [&] { heard.push_back("before"); }, AllEvent::BeforeStart);
  bus.SubAcion(&c, [&] { heard.push_back("start"); }, AllEvent::Start);
  // This literal is the text of BeforeStart, so "before" is heard first although it was subscribed
  // second.
  bus.FireAction("游戏开始前");
  bus.FireAction(AllEvent::BeforeBeforeStart);
  // The trailing space makes this match none of the three keys, so nothing is heard between
  // "before-before" and "start".
  bus.FireAction("游戏开始 ");
  bus.FireAction(AllEvent::Start);
  EXPECT_EQ(heard, (std::vector<std::string>{"before", "before-before", "start"}));
}

TEST_F(AllEventTest, PayloadRecordsTravelUnderTheirSimpleNames) {
  DelegateMgr& bus = Bus();
  PlainDelegate s;
  std::vector<AllDelegate::GameEndUIPop> pops;
  std::vector<AllDelegate::GameStartRevive> revives;
  bus.Sub<AllDelegate::GameEndUIPop>(&s, [&](const AllDelegate::GameEndUIPop& p) { pops.push_back(p); });
  bus.Sub<AllDelegate::GameStartRevive>(&s, [&](const AllDelegate::GameStartRevive& r) { revives.push_back(r); });
  // Subscribed without an address, a record's key is its bare type name, with no underscore or
  // suffix.
  for (const char* key : {"GameEndUIPop", "GameStartRevive"}) EXPECT_EQ(bus.TypedHandlerCount(key), 1u) << key;

  bus.Fire(AllDelegate::GameEndUIPop(7, true, false));
  bus.Fire(AllDelegate::GameEndUIPop(8, false, true), "x");  // another address: nobody hears it
  bus.Fire(AllDelegate::GameStartRevive(Vector3(1, 2, 3)));
  // The size is asserted before pops[0] is read, since indexing an empty vector is undefined.
  ASSERT_EQ(pops.size(), 1u);
  EXPECT_EQ(pops[0], AllDelegate::GameEndUIPop(7, true, false));
  ASSERT_EQ(revives.size(), 1u);
  EXPECT_EQ(revives[0].positon, Vector3(1, 2, 3));

  EXPECT_EQ(TypeName<AllDelegate::BeforeGameStart>(), "BeforeGameStart");
  // The full name keeps the namespace and joins the nested type with a plus sign, while TypeName
  // drops both.
  EXPECT_EQ(TypeFullName<AllDelegate::GameEnd>(), "Quil.AllDelegate+GameEnd");
  EXPECT_EQ(TypeName<AllEvent::Evt_AddCoin>(), "Evt_AddCoin");
}

TEST(AllEvent, EveryKeyIsADistinctText) {
  const std::vector<std::string_view> keys = {
      AllEvent::Evt_GameActive, AllEvent::Evt_Start,   AllEvent::Evt_OpenInGameUI, AllEvent::Evt_CloseInGameUI,
      AllEvent::Evt_Revive,     AllEvent::Evt_Stop,    AllEvent::Evt_GoOn,         AllEvent::BeforeBeforeStart,
      AllEvent::BeforeStart,    AllEvent::Start,       AllEvent::Lose,             AllEvent::Win,
      AllEvent::NextFoods,      AllEvent::UpdateOrder, AllEvent::TimeoutOrder,     AllEvent::NewOrder,
      AllEvent::CompleteOneOrder, AllEvent::SpikeFood, AllEvent::FullSpike,
  };
  // string_view compares characters, so two keys with equal text would collapse into one and leave
  // 18 entries from these 19. A new key is checked only once it is added to the list.
  EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()).size(), keys.size());
  // Reordering the enumerators so that these values shift stops the build.
  static_assert(static_cast<int>(EGameEnd::分数不足失败) == 4 && static_cast<int>(EGameEnd::二次失败) == 3);
}

}  // namespace
}  // namespace skewers
