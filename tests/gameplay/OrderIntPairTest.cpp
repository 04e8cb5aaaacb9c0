// Food type names: filled from the food type table in its order; a name given twice
// stops the fill with an error naming it; without a configuration manager nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "data/DataFixture.h"
#include "gameplay/OrderIntPair.h"

namespace skewers::testing {
namespace {

class OrderIntPairTest : public DataTest {
 protected:
  ~OrderIntPairTest() override {
    OrderIntPair::keyValuePairs.clear();
    OrderIntPair::keyValuePairs2.clear();
  }
  void Table(const std::string& rows) {
    WriteTable("OrderIntCfg", R"({"configType": "OrderIntCfg", "configs": [)" + rows + "]}");
  }
};

TEST_F(OrderIntPairTest, TheMapsFollowTheTableAndAnswerUnknownsWithMinusOneAndNothing) {
  Table(R"({"_id": 3, "orderName": "番茄"}, {"_id": 0, "orderName": "肉丸"}, {"_id": 7, "orderName": "虾"})");
  Configs();
  OrderIntPair::Init();
  ASSERT_EQ(OrderIntPair::keyValuePairs.size(), 3u);
  EXPECT_EQ(OrderIntPair::keyValuePairs[0], (std::pair<std::string, std::int32_t>{"番茄", 3})) << "table order";
  EXPECT_EQ(OrderIntPair::keyValuePairs[2].first, "虾");
  EXPECT_EQ(OrderIntPair::GetInt("肉丸"), 0);
  EXPECT_EQ(OrderIntPair::GetString(7), "虾");
  EXPECT_EQ(OrderIntPair::GetInt("西瓜"), -1);
  EXPECT_EQ(OrderIntPair::GetString(1), "");
}

TEST_F(OrderIntPairTest, ARepeatedNameStopsTheFillAndKeepsWhatCameBefore) {
  // (A repeated number never gets this far: reading the table refuses two rows with one id.)
  Table(R"({"_id": 1, "orderName": "香肠"}, {"_id": 2, "orderName": "香肠"}, {"_id": 3, "orderName": "番茄"})");
  Configs();
  try {
    OrderIntPair::Init();
    ADD_FAILURE() << "a repeated name is an error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("the food name '香肠' appears twice"), std::string::npos) << e.what();
  }
  EXPECT_EQ(OrderIntPair::keyValuePairs.size(), 1u) << "what was added before stays";
  EXPECT_EQ(OrderIntPair::GetString(1), "香肠");
  EXPECT_EQ(OrderIntPair::GetInt("番茄"), -1);
}

// Regression: the names of an earlier start stayed when the table was gone at the next, so the
// food supply went on with foods no table named.
TEST_F(OrderIntPairTest, WithoutAFoodTypeTableTheNamesOfAnEarlierStartAreGone) {
  Table(R"({"_id": 0, "orderName": "肉丸"})");
  Configs();
  OrderIntPair::Init();
  ASSERT_EQ(OrderIntPair::GetInt("肉丸"), 0);
  std::filesystem::remove(assets.path() / "_Configs" / "OrderIntCfg.json");
  WriteTable("OrderCfg", R"({"configType": "OrderCfg", "configs": []})");
  Restart({});  // the next start
  Configs();
  EXPECT_THROW(OrderIntPair::Init(), ConfigException) << "no table is the lookup's error";
  EXPECT_TRUE(OrderIntPair::keyValuePairs.empty());
  EXPECT_EQ(OrderIntPair::GetInt("肉丸"), -1);
  EXPECT_EQ(OrderIntPair::GetString(0), "");
}

TEST_F(OrderIntPairTest, WithoutAConfigurationManagerTheMapsStayAsTheyWere) {
  OrderIntPair::keyValuePairs = {{"留下", 5}};
  OrderIntPair::Init();
  EXPECT_EQ(OrderIntPair::GetInt("留下"), 5);
}

}  // namespace
}  // namespace skewers::testing
