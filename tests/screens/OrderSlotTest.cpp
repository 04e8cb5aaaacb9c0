// An order row: its countdown text for every kind of time left (the table a player reads),
// an untimed order without a countdown, the progress bar, the foods it shows and centres, and
// the marks of the older row.
#include "screens/UiOrderSlot.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Game.h"
#include "data/OrderCfg.h"
#include "gameplay/FoodMgr.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "screens/UiOrderSlot2.h"
#include "support/Harness.h"

namespace skewers::testing {
namespace {

// Tests a single order row of either kind without a level or a window. The fixture registers a
// food manager with four icons, and each test builds a row from plain objects, hands it times or
// orders directly and reads back which parts are switched on, their text, sprites, positions and
// bar value. No frames are run, so whatever a row does must be done when the call returns.
class OrderSlotTest : public EngineTest {
 protected:
  // The manager's object stays inactive and its icon list is filled by hand, so types 0 to 3 have
  // a picture and any higher type has none. The four sprites come from the same surface, so the
  // tests tell types apart by the sprite and not by its look. The list is filled before the
  // manager is registered.
  OrderSlotTest() {
    GameObject& go = GameObject::Create("FoodMgr");
    go.SetActive(false);
    foods = &go.AddComponent<FoodMgr>();
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 4; ++i) foods->spriteList.push_back(Sprite::FromSurface(*pixels, "food " + std::to_string(i)));
    SDL_FreeSurface(pixels);
    Game::AddMgr(foods->GetType(), foods);
    Game::SetIsInited(true);
  }

  // Works for both row classes because they share these field names. The number of pictures can be
  // lowered to test an order with more foods than the row can show.
  template <class Row>
  Row& MakeRow(std::size_t pictures = 4) {
    GameObject& go = GameObject::Create("Row");
    go.AddComponent<RectTransform>();
    Row& row = go.AddComponent<Row>();
    for (std::size_t i = 0; i < pictures; ++i) {
      Image& img = Child(go, "Food " + std::to_string(i + 1)).template AddComponent<Image>();
      // Pictures start switched off, so a visible one was switched on by SetOrder.
      img.gameObject().SetActive(false);
      row.imgList.emplace_back(&img);
    }
    row.timeLabel = &Child(go, "Time").template AddComponent<Text>();
    row.slider = &Child(go, "Bar").template AddComponent<Slider>();
    row.untimedImg = &Child(go, "Untimed").template AddComponent<Image>();
    // Both marks are left switched on, so a later check that one is hidden shows that the row's
    // own code hid it.
    row.completeImg = &Child(go, "Done").template AddComponent<Image>();
    row.failImg = &Child(go, "Failed").template AddComponent<Image>();
    return row;
  }
  // The child gets a RectTransform because the row places its pictures through anchoredPosition,
  // which the centring test reads.
  static GameObject& Child(GameObject& parent, const std::string& name) {
    GameObject& go = GameObject::Create(name, parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    go.AddComponent<RectTransform>();
    return go;
  }
  // Looks at the object's own switch only; whether its parents are active does not matter here.
  static bool Shown(const Component* c) { return c && c->gameObject().activeSelf(); }
  // By default the order is open, state 1, with a limit of 30 s. State 0 stands for failed and -1
  // for completed.
  static OrderCfg Order(std::vector<std::int32_t> types, std::int32_t state = 1, std::int32_t time = 30) {
    OrderCfg o;
    o.typeArr = std::move(types);
    o.scoreSupply = state;
    o.timeNeed = time;
    return o;
  }

  FoodMgr* foods = nullptr;
};

TEST_F(OrderSlotTest, TheCountdownReadsMinutesAndSecondsOfTheWholeSecondsLeft) {
  struct Case {
    float time;
    const char* text;
  };
  // Fractions are dropped, so 9.99 reads 09. Below 4 s the text is red, from 4 to under 10 yellow,
  // and from 10 on it has no colour tag. The table also fixes the format at the edges: 60.5 reads
  // "00:60", minutes are split off from 61 on, and the leading 0 stays in front of two-digit
  // minutes.
  const Case cases[] = {
      {3.9f, "<color=red>00:03</color>"},   {4.0f, "<color=yellow>00:04</color>"}, {9.99f, "<color=yellow>00:09</color>"},
      {10, "00:10"},                        {60.5f, "00:60"},                      {61, "01:01"},
      {75, "01:15"},                        {119.9f, "01:59"},                     {600, "010:00"},
      {0, "<color=red>00:00</color>"},      {0.4f, "<color=red>00:00</color>"},
  };
  UiOrderSlot& row = MakeRow<UiOrderSlot>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    row.SetTime(c.time, 600);
    EXPECT_EQ(row.timeLabel->text(), c.text);
    EXPECT_TRUE(Shown(row.timeLabel.Get()));
    EXPECT_FALSE(Shown(row.untimedImg.Get()));
    // The bar is the time left as a share of the limit: 75 of 600 gives 0.125. It uses the exact
    // time, not the whole seconds of the text.
    EXPECT_FLOAT_EQ(row.slider->value(), c.time / 600);
  }
}

TEST_F(OrderSlotTest, AnUntimedOrderShowsNoCountdownAndAFullBarUntilItIsTimedAgain) {
  UiOrderSlot& row = MakeRow<UiOrderSlot>();
  // A timed value comes first, so the label is on and the next call has something to hide.
  row.SetTime(12, 30);
  // A negative time with a negative limit stands for an order without one. Divided as they are,
  // they would also give 1, so the label and the untimed picture are what tell the two kinds
  // apart.
  row.SetTime(-1, -1);
  EXPECT_FALSE(Shown(row.timeLabel.Get())) << "no red -1 for an order without a time limit";
  EXPECT_TRUE(Shown(row.untimedImg.Get()));
  EXPECT_FLOAT_EQ(row.slider->value(), 1);

  row.SetTime(20, 40);  // the row now shows a timed order
  EXPECT_TRUE(Shown(row.timeLabel.Get()));
  EXPECT_FALSE(Shown(row.untimedImg.Get()));
  EXPECT_EQ(row.timeLabel->text(), "00:20");
  EXPECT_FLOAT_EQ(row.slider->value(), 0.5f);
}

TEST_F(OrderSlotTest, AZeroLimitFillsTheBarWhileTimeIsLeftInsteadOfDividingByZero) {
  UiOrderSlot& row = MakeRow<UiOrderSlot>();
  // 0 / 0 would be NaN and 45 / 0 infinity. With a limit of zero the bar is instead empty when no
  // time is left and full when some is.
  row.SetTime(0, 0);
  EXPECT_FLOAT_EQ(row.slider->value(), 0);
  EXPECT_EQ(row.timeLabel->text(), "<color=red>00:00</color>");
  row.SetTime(45, 0);  // a revive gave it 45 s
  EXPECT_FLOAT_EQ(row.slider->value(), 1);
}

TEST_F(OrderSlotTest, TheFoodsOfTheOrderShowLeftToRightWithTheirPicturesAndCentred) {
  UiOrderSlot2& row = MakeRow<UiOrderSlot2>();
  row.foodSpacing = 50;
  row.SetOrder(Order({3, 1, 3, 0}));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Shown(row.imgList[i].Get())) << i;
  EXPECT_EQ(row.imgList[0]->sprite(), foods->spriteList[3]);
  EXPECT_EQ(row.imgList[1]->sprite(), foods->spriteList[1]);
  EXPECT_EQ(row.imgList[3]->sprite(), foods->spriteList[0]);
  // Four foods 50 apart span 150, so the first stands at -75 and the row is centred on 0.
  EXPECT_FLOAT_EQ(row.imgList[0]->GetComponent<RectTransform>()->anchoredPosition().x, -75);

  row.SetOrder(Order({2, 2}));
  EXPECT_TRUE(Shown(row.imgList[1].Get()));
  EXPECT_FALSE(Shown(row.imgList[2].Get())) << "the pictures of the earlier order go";
  EXPECT_FALSE(Shown(row.imgList[3].Get()));
  // Two foods span 50, giving -25 and 25. The pictures are placed again for each order, so the
  // first one moves here from -75.
  EXPECT_FLOAT_EQ(row.imgList[0]->GetComponent<RectTransform>()->anchoredPosition().x, -25);
  EXPECT_FLOAT_EQ(row.imgList[1]->GetComponent<RectTransform>()->anchoredPosition().x, 25);
}

TEST_F(OrderSlotTest, FoodsBeyondTheRowsPicturesOrWithoutAPictureAreReportedAndLeftOut) {
  UiOrderSlot2& row = MakeRow<UiOrderSlot2>(2);
  row.SetOrder(Order({0, 1, 2}));
  EXPECT_TRUE(Shown(row.imgList[0].Get()));
  EXPECT_TRUE(Shown(row.imgList[1].Get()));
  EXPECT_TRUE(log.Contains("the order asks for 3 foods but the row has 2 pictures", LogLevel::Error));

  // The icon list ends at type 3. The picture for type 9 is hidden and an error logged, but the
  // loop goes on and the second food is still shown.
  row.SetOrder(Order({9, 1}));
  EXPECT_FALSE(Shown(row.imgList[0].Get()));
  EXPECT_TRUE(Shown(row.imgList[1].Get()));
  EXPECT_TRUE(log.Contains("no picture for food type 9", LogLevel::Error));
}

TEST_F(OrderSlotTest, TheOlderRowShowsTheMarkOfTheOrdersStateAndTheNewerLeavesItToItsEvents) {
  struct Case {
    std::int32_t state;
    bool done, failed;
  };
  UiOrderSlot& older = MakeRow<UiOrderSlot>();
  // State -1 shows the completed mark, 0 the failed mark, and a positive state hides both. One row
  // is used for all three, so each step must also clear the mark of the step before.
  for (const Case& c : {Case{-1, true, false}, Case{0, false, true}, Case{3, false, false}}) {
    SCOPED_TRACE(c.state);
    older.SetOrder(Order({1}, c.state));
    EXPECT_EQ(Shown(older.completeImg.Get()), c.done);
    EXPECT_EQ(Shown(older.failImg.Get()), c.failed);
  }
  older.SetOrder(Order({1}, -1));
  // State 0 would normally swap the mark to failed, but with no foods the call leaves the
  // completed mark from the line above.
  older.SetOrder(Order({}, 0));
  EXPECT_TRUE(Shown(older.completeImg.Get())) << "an order without foods leaves the marks alone";

  UiOrderSlot2& newer = MakeRow<UiOrderSlot2>();
  newer.TimeOut();
  // The newer row takes only the foods from the order: state -1 does not replace the failed mark
  // set by TimeOut. Completed and TimeOut set the marks, and Show clears both.
  newer.SetOrder(Order({1}, -1));
  EXPECT_TRUE(Shown(newer.failImg.Get()));
  EXPECT_FALSE(Shown(newer.completeImg.Get()));
  newer.Completed();
  EXPECT_TRUE(Shown(newer.completeImg.Get()));
  EXPECT_FALSE(Shown(newer.failImg.Get()));
  newer.Show();
  EXPECT_FALSE(Shown(newer.completeImg.Get()));
  EXPECT_FALSE(Shown(newer.failImg.Get()));
}

}  // namespace
}  // namespace skewers::testing
