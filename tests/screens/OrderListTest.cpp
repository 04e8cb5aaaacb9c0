// The order list window of the game, over a real level: the rows follow the level's shown
// orders — a window opened at the level's start shows the first order, a later order's row
// appears 3.5 s after the order arrives, with its foods and countdown, completion and time-out
// marks come a frame after their events, and a new load hides every row. Also the older list.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "screens/GameScreensFixture.h"
#include "screens/UI_OrderList.h"
#include "screens/UI_OrderList2.h"
#include "screens/UiOrderSlot.h"
#include "screens/UiOrderSlot2.h"
#include "gameplay/FoodMgr.h"

namespace skewers::testing {
namespace {

// Runs real levels and compares the order window's rows with the level's orders. The fixture notes
// the index and arrival time of each new order from the bus, so a test can wait for the second
// order and measure the row's delay from that moment. Tests then complete, fail or revive orders
// through the level or the bus, run a frame and read the row's marks, label and bar. The level
// must be started before the window opens, because the first order is expected to be there
// already. The last test builds an older kind of list by hand.
class OrderListTest : public GameScreensTest {
 protected:
  OrderListTest() {
    // Subscribed before any level starts, so the first order is entry 0 and a size of 2 means that
    // the second order has arrived.
    bus->Sub<std::int32_t>(&newOrders, [this](std::int32_t k) { shownAt.push_back({k, NowMs()}); }, AllEvent::NewOrder);
  }
  // The index is the order's index in the level, counted from 0. A row the window does not have
  // makes `at` throw.
  UiOrderSlot2& Row(const UIMain& window, int i) {
    auto* list = window.GetComponent<UI_OrderList2>();
    EXPECT_NE(list, nullptr);
    return *list->slotList.at(static_cast<std::size_t>(i)).Get();
  }
  // Looks at the whole chain of parents: a mark that is switched on inside a hidden row counts as
  // not shown.
  static bool Shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }
  /// The food types the row's shown pictures draw, by comparing with the food supply's icons.
  std::vector<std::int32_t> Foods(const UiOrderSlot& row) {
    // Returns the types in picture order, so duplicates stay: two prawns give {7, 7}. It works
    // only while each type has an icon of its own, since a shared icon would add every type that
    // uses it.
    std::vector<std::int32_t> types;
    const FoodMgr* foods = Game::GetMgr<FoodMgr>();
    for (const Ref<Image>& img : row.imgList) {
      if (!img || !img->gameObject().activeSelf()) continue;
      for (std::size_t t = 0; t < foods->spriteList.size(); ++t)
        if (foods->spriteList[t] == img->sprite()) types.push_back(static_cast<std::int32_t>(t));
    }
    return types;
  }

  ScreenListener newOrders;
  // Pairs of order index and virtual time in milliseconds, in order of arrival.
  std::vector<std::pair<std::int32_t, double>> shownAt;
};

// Level 9 shows an untimed order of two prawns (type 7), 8 s later one of 30 s asking for a
// meatball and a prawn (types 0 and 7), then one of 40 s.
constexpr int kLevel = 9;
TEST_F(OrderListTest, RowsFollowTheShownOrdersAndANewOrdersRowAppearsThreeAndAHalfSecondsAfterIt) {
  Level& level = StartLevel(kLevel);
  UIMain& window = Open("订单");
  UiOrderSlot2& first = Row(window, 0);
  EXPECT_TRUE(Shown(&first)) << "the order shown before the window opened is there at once";
  EXPECT_EQ(Foods(first), (std::vector<std::int32_t>{7, 7}));
  EXPECT_FALSE(Shown(first.timeLabel.Get())) << "an untimed order has no countdown";
  EXPECT_TRUE(Shown(first.untimedImg.Get()));
  EXPECT_FLOAT_EQ(first.slider->value(), 1);
  EXPECT_FALSE(Shown(&Row(window, 1)));

  // The second order comes 8 s after the first, so 12 s is enough, and a level that never sends it
  // fails the test here.
  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 2; }, 12000));
  ASSERT_EQ(shownAt[1].first, 1);
  const double arrived = shownAt[1].second;
  UiOrderSlot2& second = Row(window, 1);
  // The condition is never true, so this simply runs the clock to 3.4 s after the arrival, counted
  // from the recorded time.
  RunUntil([] { return false; }, arrived + 3400 - NowMs());
  EXPECT_FALSE(Shown(&second)) << "still hidden 3.4 s after its order arrived";
  // Brings the clock to about 3.55 s after the arrival, just past the delay of 3.5 s.
  RunFor(150);
  ASSERT_TRUE(Shown(&second)) << "shown 3.5 s after its order arrived";
  EXPECT_EQ(Foods(second), (std::vector<std::int32_t>{0, 7}));
  EXPECT_EQ(level.orderCfgArr[1].timeNeed, 30);
  // About 30 - 3.55 = 26.45 s are left and the fraction is dropped, which reads 26. The order's
  // time runs from its arrival, not from the appearance of its row.
  EXPECT_EQ(second.timeLabel->text(), "00:26") << "30 s less the 3.5 s of its arrival";
  EXPECT_NEAR(second.slider->value(), level.orderTimerArr[1] / 30, 1e-4);

  CommonMgr::timeScale = 0;  // pause: the level's timers stand, and so does the countdown
  RunFor(3000);
  EXPECT_EQ(second.timeLabel->text(), "00:26");
  CommonMgr::timeScale = 1;
  // Three seconds at normal speed take 26.45 down to about 23.45. Had the pause counted as well,
  // the label would be near 20.
  RunFor(3000);
  EXPECT_EQ(second.timeLabel->text(), "00:23");
}

TEST_F(OrderListTest, CompletionAndTimeOutMarksComeTheFrameAfterTheirEventsAndANewLoadHidesTheRows) {
  Level& level = StartLevel(kLevel);
  UIMain& window = Open("订单");
  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 2; }, 12000));
  // Longer than the 3.5 s delay, so the second row is visible before its order is failed.
  RunFor(3600);
  UiOrderSlot2& first = Row(window, 0);
  UiOrderSlot2& second = Row(window, 1);
  ASSERT_TRUE(Shown(&second));

  level.FailOrder(1);
  // Read before any frame has run: the event alone does not show the mark yet.
  EXPECT_FALSE(Shown(second.failImg.Get()));
  RunFrames(1);
  EXPECT_TRUE(Shown(second.failImg.Get()));
  EXPECT_FALSE(Shown(second.completeImg.Get()));
  // Some 26 s were still left when the order was failed, so the zero comes from the failure and
  // not from the clock running out.
  EXPECT_EQ(second.timeLabel->text(), "<color=red>00:00</color>");

  level.CompOrder(0);
  RunFrames(1);
  EXPECT_TRUE(Shown(first.completeImg.Get()));
  EXPECT_FALSE(Shown(first.failImg.Get()));
  EXPECT_TRUE(log.Contains("订单完成 0"));
  EXPECT_TRUE(log.Contains("订单超时 1"));

  // Here the rows go at once, inside the event, with no frame run before the checks.
  bus->FireAction(AllEvent::BeforeBeforeStart);
  EXPECT_FALSE(Shown(&first));
  EXPECT_FALSE(Shown(&second));
}

TEST_F(OrderListTest, AnOrderThatEndsBeforeItsRowAppearsShowsItsRowWithItsMark) {
  Level& level = StartLevel(3);
  UIMain& window = Open("订单");
  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 2; }, 12000));
  UiOrderSlot2& second = Row(window, 1);
  // The row is still inside its 3.5 s delay, so the completion has to be remembered until the row
  // appears.
  level.CompOrder(1);  // a landing a second after the order arrived
  RunFrames(1);
  EXPECT_FALSE(Shown(&second));
  EXPECT_FALSE(log.Contains("no state")) << "a row still waiting plays nothing";
  RunFor(3600);
  ASSERT_TRUE(Shown(&second));
  EXPECT_TRUE(Shown(second.completeImg.Get())) << "the row appears completed, not open";
  EXPECT_FALSE(Shown(second.failImg.Get()));
}

TEST_F(OrderListTest, AReviveTakesTheFailedMarkOffTheReopenedOrdersRow) {
  Level& level = StartLevel(3);
  UIMain& window = Open("订单");
  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 2; }, 12000));
  RunFor(3600);
  UiOrderSlot2& first = Row(window, 0);
  UiOrderSlot2& second = Row(window, 1);
  level.CompOrder(0);
  // One order completed and one failed before the revive, to show that only the failed one is
  // opened again.
  level.FailOrder(1);
  RunFrames(1);
  ASSERT_TRUE(Shown(second.failImg.Get()));
  bus->FireAction(AllEvent::Evt_Revive);
  RunFrames(1);
  // scoreSupply also carries the order's state: above 0 it is open, 0 means failed and -1
  // completed.
  EXPECT_GT(level.orderCfgArr[1].scoreSupply, 0) << "the level reopened the order";
  EXPECT_TRUE(Shown(&second));
  EXPECT_FALSE(Shown(second.failImg.Get())) << "its row no longer says it failed";
  EXPECT_FALSE(Shown(second.completeImg.Get()));
  EXPECT_TRUE(Shown(first.completeImg.Get())) << "a completed order stays completed";
}

TEST_F(OrderListTest, OrderEventsForRowsTheWindowLacksAreIgnoredWithoutAMessage) {
  StartLevel(kLevel);
  Open("订单");
  // Drops what the level start and the window's opening logged, so an error found at the end comes
  // from the events fired below.
  log.Clear();
  for (std::int32_t k : {3, 7, -1}) {
    bus->Fire<std::int32_t>(k, AllEvent::NewOrder);
    bus->Fire<std::int32_t>(k, AllEvent::CompleteOneOrder);
    bus->Fire<std::int32_t>(k, AllEvent::TimeoutOrder);
  }
  // Runs past the 3.5 s delay, so a row shown late for one of these orders would also have had its
  // chance to log an error.
  RunFor(4000);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

// The older list, on a window built as a template would build it: two rows of two pictures.
TEST_F(OrderListTest, TheOlderListShowsOneRowPerShownOrderWithTheMarkOfItsState) {
  GameObject& go = GameObject::Create("OldOrders");
  // Kept inactive until the level runs. The list then starts in the middle of a level and has to
  // pick up the order already shown, having missed its event.
  go.SetActive(false);
  go.transform().SetParent(&ui->gameObject().transform(), false);
  go.AddComponent<UIMain>().uiType = "旧订单";
  auto& list = go.AddComponent<UI_OrderList>();
  for (int r = 0; r < 2; ++r) {
    GameObject& rowGo = GameObject::Create("Row " + std::to_string(r));
    rowGo.transform().SetParent(&go.transform(), false);
    auto& row = rowGo.AddComponent<UiOrderSlot>();
    for (const char* part : {"Food 1", "Food 2", "Time", "Done", "Failed"}) {
      GameObject& p = GameObject::Create(part);
      p.transform().SetParent(&rowGo.transform(), false);
      if (std::string(part) == "Time") row.timeLabel = &p.AddComponent<Text>();
      else if (std::string(part) == "Done") row.completeImg = &p.AddComponent<Image>();
      else if (std::string(part) == "Failed") row.failImg = &p.AddComponent<Image>();
      else row.imgList.emplace_back(&p.AddComponent<Image>());
    }
    // Rows begin hidden, so one that is visible later was shown by the list.
    rowGo.SetActive(false);
    list.slotList.emplace_back(&row);
  }
  Level& level = StartLevel(kLevel);
  go.SetActive(true);
  RunFrames(2);
  ASSERT_TRUE(Shown(list.slotList[0].Get())) << "a list that starts during a level shows its orders";
  EXPECT_FALSE(Shown(list.slotList[1].Get()));
  EXPECT_EQ(Foods(*list.slotList[0].Get()), (std::vector<std::int32_t>{7, 7}));

  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 2; }, 12000));
  EXPECT_TRUE(Shown(list.slotList[1].Get())) << "the older list shows a new order at once";
  level.FailOrder(0);
  RunFrames(1);
  // Failing order 0 marks row 0 alone; row 1 stays without a mark although it is visible too.
  EXPECT_TRUE(Shown(list.slotList[0]->failImg.Get()));
  EXPECT_FALSE(Shown(list.slotList[0]->completeImg.Get()));
  EXPECT_FALSE(Shown(list.slotList[1]->completeImg.Get()));
  EXPECT_FALSE(Shown(list.slotList[1]->failImg.Get()));

  // The third order has index 2 and the list has only rows 0 and 1, so it logs an error naming the
  // missing row instead of reading past its end.
  ASSERT_TRUE(RunUntil([&] { return shownAt.size() >= 3; }, 12000));
  RunFrames(1);
  EXPECT_TRUE(log.Contains("UI_OrderList on 'OldOrders': no row 2 for a shown order (the window has 2 rows)",
                           LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing
